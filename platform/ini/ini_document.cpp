/*
 * Splits ini text into sections of lines and joins them again with plain line feeds. Parse fills
 * two indexes as it goes: firstSection_ leads from a lower-case section name to a place in
 * sections_, and each section's firstKey leads from a lower-case key to a line. Values are not
 * stored apart: Get cuts them out of the line text, and Set rewrites that text. Both indexes hold
 * positions, so a change that moves sections or lines must bring them up to date before the next
 * lookup. Slot 0 of sections_ has no name and is left out of the section index.
 */
#include "platform/ini/ini_document.h"

namespace vocilex::ini {
namespace {

std::string_view Trim(std::string_view text) {
  size_t first = text.find_first_not_of(" \t");
  // Text of nothing but blanks ends here, because substr throws when its start is npos.
  if (first == std::string_view::npos) return {};
  size_t last = text.find_last_not_of(" \t");
  return text.substr(first, last - first + 1);
}

// The section name of a header line, or nullopt for another line.
std::optional<std::string_view> HeaderName(std::string_view line) {
  std::string_view trimmed = Trim(line);
  if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
  trimmed.remove_prefix(1);
  size_t close = trimmed.find(']');
  // Without a closing bracket, close is npos and the rest of the line is the name, so "[E" names
  // E. Text behind the first ']' is ignored.
  return Trim(trimmed.substr(0, close));
}

// The lower-case key name of a "key=value" line; empty when the line holds no key.
std::string KeyOf(std::string_view line) {
  size_t equals = line.find('=');
  // A line such as "=x" gives an empty name further down, so it too counts as a line without a
  // key.
  if (equals == std::string_view::npos) return {};
  return LowerAscii(Trim(line.substr(0, equals)));
}

// The text written for a value: on one line, and quoted when reading would otherwise trim or
// unquote it, so that a value reads back exactly as it was set.
std::string ValueText(std::string_view value) {
  std::string text(value);
  for (char& c : text) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  // Reading strips one pair of quotes at most, so the pair added here shields whatever is inside:
  // 'x' is written as "'x'" and reads back as 'x'. A value with a quote at one end only needs no
  // shield.
  if (UnquoteValue(text) != text) text = "\"" + text + "\"";
  return text;
}

}  // namespace

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    // Other bytes pass unchanged whatever the locale, so UTF-8 text stays intact but its non-ASCII
    // letters match only in the same case.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

// The result points into raw, so it must not outlive that text. Trimming comes first, which keeps
// blanks inside the quotes.
std::string_view UnquoteValue(std::string_view raw) {
  std::string_view value = Trim(raw);
  // A lone quote is its own front and back; the size check keeps it as text and keeps size() - 2
  // from wrapping.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

IniDocument IniDocument::Parse(std::string_view text) {
  IniDocument document;
  document.sections_.emplace_back();
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);  // a byte-order mark
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line feed still counts. Start then becomes size() + 1, which ends the
    // loop.
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    // Every carriage return before the line feed goes ("\r\r\n" too): one left behind would end a
    // header's name and read differently once the file is written back.
    while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = end + 1;
    if (auto name = HeaderName(line)) {
      Section section;
      section.header = std::string(line);
      section.name = LowerAscii(*name);
      document.sections_.push_back(std::move(section));
      continue;
    }
    Section& current = document.sections_.back();
    // Lines before the first header belong to no section and never count as keys.
    std::string key = document.sections_.size() > 1 ? KeyOf(line) : std::string();
    // The index is the place the line is about to take. emplace leaves an existing entry alone,
    // which makes the first of two equal keys win. This has to run before key is moved into the
    // line.
    if (!key.empty()) current.firstKey.emplace(key, current.lines.size());
    current.lines.push_back({std::string(line), std::move(key)});
  }
  document.RebuildSectionIndex();
  return document;
}

std::string IniDocument::Serialize() const {
  std::string text;
  for (const Section& section : sections_) {
    if (!section.header.empty()) {
      text += section.header;
      text += '\n';
    }
    for (const Line& line : section.lines) {
      text += line.text;
      text += '\n';
    }
  }
  return text;
}

void IniDocument::RebuildSectionIndex() {
  firstSection_.clear();
  for (size_t i = 1; i < sections_.size(); ++i) firstSection_.emplace(sections_[i].name, i);
}

// The pointer goes into sections_, so adding or erasing a section makes it invalid.
IniDocument::Section* IniDocument::FindSection(std::string_view section) {
  auto found = firstSection_.find(LowerAscii(section));
  return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

const IniDocument::Section* IniDocument::FindSection(std::string_view section) const {
  auto found = firstSection_.find(LowerAscii(section));
  return found == firstSection_.end() ? nullptr : &sections_[found->second];
}

std::optional<std::string> IniDocument::Get(std::string_view section, std::string_view key) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return std::nullopt;
  auto line = found->firstKey.find(LowerAscii(Trim(key)));
  if (line == found->firstKey.end()) return std::nullopt;
  std::string_view text = found->lines[line->second].text;
  // An indexed line has a '=' in its text. Cutting at the first one leaves later ones in the
  // value: "a=b=c" gives "b=c".
  return std::string(UnquoteValue(text.substr(text.find('=') + 1)));
}

bool IniDocument::HasSection(std::string_view section) const { return FindSection(section) != nullptr; }

std::vector<std::string> IniDocument::SectionNames() const {
  std::vector<std::string> names;
  // A name that heads several sections is listed once for each of them.
  for (size_t i = 1; i < sections_.size(); ++i) names.push_back(sections_[i].name);
  return names;
}

std::string IniDocument::SectionSpelling(std::string_view section) const {
  const Section* found = FindSection(section);
  if (found == nullptr) return std::string(section);
  return std::string(HeaderName(found->header).value_or(section));
}

std::vector<std::string> IniDocument::Keys(std::string_view section) const {
  std::vector<std::string> keys;
  const Section* found = FindSection(section);
  if (found == nullptr) return keys;
  for (const Line& line : found->lines) {
    if (!line.key.empty()) {
      std::string_view text = line.text;
      keys.emplace_back(Trim(text.substr(0, text.find('='))));
    }
  }
  return keys;
}

void IniDocument::Set(std::string_view section, std::string_view key, std::string_view value) {
  // A default-constructed document has no slot 0 yet. Without it the first section added would
  // land there, where the loops that start at 1 pass it by.
  if (sections_.empty()) sections_.emplace_back();
  std::string keyName(Trim(key));
  std::string lowerKey = LowerAscii(keyName);
  std::string text = keyName + "=" + ValueText(value);
  Section* found = FindSection(section);
  if (found == nullptr) {
    Section added;
    added.header = "[" + std::string(Trim(section)) + "]";
    added.name = LowerAscii(Trim(section));
    sections_.push_back(std::move(added));
    firstSection_.emplace(sections_.back().name, sections_.size() - 1);
    // Taken after push_back, which may move the sections to new memory.
    found = &sections_.back();
  }
  auto existing = found->firstKey.find(lowerKey);
  if (existing != found->firstKey.end()) {
    // Keep the spelling the file already uses for the key.
    std::string& line = found->lines[existing->second].text;
    // Blanks around the '=' are dropped: "Lang = en" set to de becomes "Lang=de". The lower-case
    // key and its index stay valid, as neither the name nor the line's place changes.
    line = std::string(Trim(std::string_view(line).substr(0, line.find('=')))) + "=" + ValueText(value);
    return;
  }
  AppendKeyLine(*found, {std::move(text), std::move(lowerKey)});
}

void IniDocument::AppendKeyLine(Section& section, Line line) {
  // Walks back over the lines without a key at the end. For "crash=1", "Lang = en" and a blank
  // line, position goes from 3 to 2; a section without keys gets the new line right below its
  // header.
  size_t position = section.lines.size();
  while (position > 0 && section.lines[position - 1].key.empty()) --position;
  if (position != section.lines.size()) {
    for (auto& entry : section.firstKey) {
      if (entry.second >= position) ++entry.second;
    }
  }
  section.firstKey.emplace(line.key, position);
  section.lines.insert(section.lines.begin() + static_cast<std::ptrdiff_t>(position), std::move(line));
}

void IniDocument::AddMissingFrom(const IniDocument& older) {
  if (sections_.empty()) sections_.emplace_back();
  for (size_t i = 1; i < older.sections_.size(); ++i) {
    const Section& theirs = older.sections_[i];
    // Only the first section of a name is ever read; later ones add nothing.
    if (older.firstSection_.at(theirs.name) != i) continue;
    Section* mine = FindSection(theirs.name);
    if (mine == nullptr) {
      // The copy brings its firstKey along, which still fits because the line order is the same.
      sections_.push_back(theirs);
      firstSection_.emplace(theirs.name, sections_.size() - 1);
      continue;
    }
    for (size_t n = 0; n < theirs.lines.size(); ++n) {
      const Line& line = theirs.lines[n];
      // Passes over lines without a key, repeats of a key within the older section, and keys this
      // document already has.
      if (line.key.empty() || theirs.firstKey.at(line.key) != n || mine->firstKey.contains(line.key)) continue;
      AppendKeyLine(*mine, line);
    }
  }
}

void IniDocument::DeleteSection(std::string_view section) {
  std::string name = LowerAscii(Trim(section));
  // Goes from the back so that an erase moves only sections already looked at, and stops before
  // slot 0.
  for (size_t i = sections_.size(); i-- > 1;) {
    if (sections_[i].name == name) sections_.erase(sections_.begin() + static_cast<std::ptrdiff_t>(i));
  }
  // Erasing moves the later sections down, so their stored positions no longer fit.
  RebuildSectionIndex();
}

void IniDocument::Clear() {
  sections_.clear();
  sections_.emplace_back();
  firstSection_.clear();
}

}  // namespace vocilex::ini
