#pragma once
// An ini file in memory, with the rules the configuration relies on: section and key names
// match without regard to (ASCII) case, the first match wins, new keys are appended to their
// section and new sections to the file, whole sections can be deleted, values read trimmed and
// unquoted. Lines the document does not touch are kept as they were, so keys it does not know
// survive a rewrite.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vocilex::ini {

class IniDocument {
 public:
  static IniDocument Parse(std::string_view text);
  std::string Serialize() const;

  // The value of the first key `key` in the first section `section`; nullopt when absent.
  std::optional<std::string> Get(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  // The key names of the first section `section`, in file order.
  std::vector<std::string> Keys(std::string_view section) const;
  // The names of all sections (lower case), in file order.
  std::vector<std::string> SectionNames() const;
  // The name of the first section `section` as its header spells it; `section` when absent.
  std::string SectionSpelling(std::string_view section) const;

  // Replaces the first such key's value, or appends the key to the first such section, or
  // appends the section. Line breaks in the value become blanks, so a value cannot add lines;
  // a value with blanks or quotes around it is written quoted, so Get gives it back unchanged.
  void Set(std::string_view section, std::string_view key, std::string_view value);
  // Removes every section of that name with all its lines.
  void DeleteSection(std::string_view section);
  // Takes from `older` what this document lacks: its sections that are missing here, whole and
  // as written, and the key lines of the sections both have that only `older` holds.
  void AddMissingFrom(const IniDocument& older);
  void Clear();

 private:
  struct Line {
    std::string text;  // the line as written, without line end
    std::string key;   // lower-case key name; empty for lines that hold no key
  };
  struct Section {
    std::string header;  // the header line; empty for the lines before the first section
    std::string name;    // lower-case name
    std::vector<Line> lines;
    std::unordered_map<std::string, size_t> firstKey;  // lower-case key -> line index
  };

  Section* FindSection(std::string_view section);
  const Section* FindSection(std::string_view section) const;
  void RebuildSectionIndex();
  // Behind the section's last key, so blank lines that separate sections stay at the end.
  static void AppendKeyLine(Section& section, Line line);

  std::vector<Section> sections_;  // sections_[0] holds the lines before the first header
  std::unordered_map<std::string, size_t> firstSection_;
};

// Trims blanks and tabs, then removes one pair of matching surrounding quotes (" or ').
std::string_view UnquoteValue(std::string_view raw);
std::string LowerAscii(std::string_view text);

}  // namespace vocilex::ini
