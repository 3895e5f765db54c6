/*
 * Reads a whole skin file into memory as lines and hands out its entries through a cursor over
 * them: Open fills the lines, FindSection moves the cursor behind a header, ReadEntry makes the
 * next line the current key and value, and the getters convert that one entry. Getters that name
 * files go through ResolvePath before they touch the disk. Decoded pictures are cached and charged
 * to one budget until Close. A conversion or load that fails leaves a warning, while Refuse also
 * marks the skin as a whole.
 */
#include "gui/skin/skin_parser.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <filesystem>

#include "audio/base/paths.h"
#include "audio/base/text_format.h"
#include "gui/skin/bmp_reader.h"
#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/dyn_rgn.h"
#include "gui/skin/skin_cursor.h"
#include "gui/skin/skin_font.h"
#include "gui/skin/skin_values.h"
#include "platform/files/whole_file.h"

namespace vocilex {

CSkinParser::~CSkinParser() { Close(); }

bool CSkinParser::Open(const std::string& path) {
  Close();
  const std::string systemPath = ToSystemPath(path);
  FileBytes bytes;
  // Stands when the name converts to nothing and no read is tried, so OpenError() still has a
  // cause.
  int cause = ENOENT;
  if (systemPath.empty() || !ReadFileBytes(systemPath, kMaxSkinFileBytes, bytes, &cause)) {
    openError_ = cause;
    Trace("Error initializing parser from file [%s] - cause [%d]", path.c_str(), cause);
    return false;
  }
  // Each byte is one character; lines end with LF (a CR before it is white space). Editors
  // that save UTF-8 may put a byte-order mark before the first line.
  size_t start = 0;
  const char* text = reinterpret_cast<const char*>(bytes.data.get());
  if (std::string_view(text, bytes.size).starts_with("\xEF\xBB\xBF")) start = 3;
  // The loop runs one step past the last byte to catch a final line without LF: in "a\nb" the step
  // i = 3 adds "b". For "a\n" start is already 2 at that step, so no extra empty line appears.
  // Blank lines inside the file are kept, because they end a section.
  for (size_t i = start; i <= bytes.size; ++i) {
    if (i == bytes.size || text[i] == '\n') {
      if (i > start || i < bytes.size) lines_.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(systemPath, error);
  if (error) full = systemPath;
  folder_ = full.parent_path().string() + "/";
  // Resolved here so that ResolvePath compares two paths free of links. Left empty after an error,
  // it makes ResolvePath refuse every name.
  realFolder_ = std::filesystem::weakly_canonical(full.parent_path(), error);
  if (error) realFolder_.clear();
  open_ = true;
  return true;
}

void CSkinParser::Close() {
  open_ = false;
  openError_ = 0;
  lines_.clear();
  nextLine_ = 0;
  folder_.clear();
  realFolder_.clear();
  key_.clear();
  value_.clear();
  pictures_.clear();
  // Must be reset together with the cache it counts, or the next file would start with part of its
  // budget gone.
  pictureBytes_ = 0;
  section_.clear();
  refusedSection_.clear();
}

bool CSkinParser::FindSection(const std::string& identifier) {
  for (nextLine_ = 0; nextLine_ < lines_.size();) {
    std::string_view line = lines_[nextLine_++];
    while (!line.empty() && IsSkinSpace(line.front())) line.remove_prefix(1);
    // A prefix test is enough because the closing bracket belongs to the identifier: "[Monitor]"
    // does not match "[MonitorLvl]", and text behind the header does no harm.
    if (line.substr(0, identifier.size()) == identifier) {
      section_ = identifier;
      return true;
    }
  }
  // The cursor now stands at the end, so ReadEntry gives nothing; section_ keeps the section found
  // before.
  Trace("couldn't find skin object %s", identifier.c_str());
  return false;
}

bool CSkinParser::ReadEntry() {
  if (nextLine_ >= lines_.size()) return false;
  // The line is consumed even when it turns out to be no entry, so a caller that goes on after
  // false reads the line behind it.
  const std::string_view line = TrimSkinSpace(lines_[nextLine_++]);
  const size_t equals = line.find('=');
  // front() needs a non-empty line, which the search for '=' has established by the time it is
  // called.
  if (equals == std::string_view::npos || line.front() == '[') return false;
  key_ = std::string(TrimSkinSpace(line.substr(0, equals)));
  value_ = std::string(TrimSkinSpace(line.substr(equals + 1)));
  return true;
}

// An entry without a value, such as "empty =", matches no getter, so the target keeps what the
// caller put there.
bool CSkinParser::Matches(const char* name) const { return !key_.empty() && key_ == name && !value_.empty(); }

bool CSkinParser::GetValue(const char* name, int& target) {
  if (!Matches(name)) return false;
  target = ParseSkinNumber(value_);
  return true;
}

bool CSkinParser::GetBool(const char* name, bool& target) {
  if (!Matches(name)) return false;
  target = ParseSkinNumber(value_) != 0;
  return true;
}

bool CSkinParser::GetSize(const char* name, int& first, int& second) {
  if (!Matches(name)) return false;
  int32_t values[2];
  ParseSkinNumberList(value_, values, 2);
  first = values[0];
  second = values[1];
  return true;
}

bool CSkinParser::GetPositions(const char* name, int& x, int& y, int& x2, int& y2) {
  if (!Matches(name)) return false;
  int32_t values[4];
  ParseSkinNumberList(value_, values, 4);
  x = values[0];
  y = values[1];
  x2 = values[2];
  y2 = values[3];
  return true;
}

bool CSkinParser::GetColor(const char* name, QColor& target) {
  if (!Matches(name)) return false;
  const SkinColour colour = ParseSkinColour(value_);
  target = QColor(colour.red, colour.green, colour.blue);
  return true;
}

bool CSkinParser::GetString(const char* name, std::string& target) {
  if (!Matches(name)) return false;
  target = value_;
  return true;
}

bool CSkinParser::GetFont(const char* name, std::optional<QFont>& target) {
  if (!Matches(name)) return false;
  const SkinFontSpec spec = ParseSkinFont(value_);
  if (spec.face.empty()) {
    Trace("couldn't dissolve %s to font", value_.c_str());
    return false;
  }
  target = MakeSkinFont(spec);
  return true;
}

// Checks the name first, then the place it leads to. On success the path handed back is the one
// with links unresolved, and the caller opens that.
const char* CSkinParser::ResolvePath(std::string& path) {
  static const char* const kOutside = "outside the skin folder";
  const std::string relative = ToSystemPath(value_);
  if (!IsContainedRelativeName(relative)) return kOutside;
  const std::string resolved = ResolvePathCase(folder_, relative);
  if (resolved.empty()) return "longer than the system's path limit";
  // The name stays inside, but a symbolic link on the way may lead anywhere: what counts is
  // where the name leads.
  std::error_code error;
  const std::filesystem::path real = std::filesystem::weakly_canonical(resolved, error);
  if (error || realFolder_.empty()) return kOutside;
  // Compares by path component, not by character, so /s/ab does not count as inside /s/a. For
  // folder /s/a and file /s/a/up.bmp the folder is used up and realAt stands at up.bmp. If realAt
  // is at the end too, the value names the folder itself and is refused.
  const auto [folderEnd, realAt] = std::mismatch(realFolder_.begin(), realFolder_.end(), real.begin(), real.end());
  if (folderEnd != realFolder_.end() || realAt == real.end()) return kOutside;
  path = resolved;
  return nullptr;
}

bool CSkinParser::LoadPicture(const std::string& path, CDynBitmap& target) { return LoadPicture(path, path, target); }

bool CSkinParser::LoadPicture(const std::string& path, const std::string& shownName, CDynBitmap& target) {
  // A picture found here costs neither a read nor any budget, since its pixels were charged when
  // it was first decoded.
  const auto known = pictures_.find(path);
  if (known != pictures_.end()) {
    target.SetImage(known->second);
    return true;
  }
  FileBytes bytes;
  int cause = 0;
  if (!ReadFileBytes(path, kMaxBmpFileBytes, bytes, &cause)) {
    Trace("couldn't load bitmap %s: %s", shownName.c_str(), std::strerror(cause));
    return false;
  }
  // Weighed before decoding: a few small files can announce gigabytes of pixels.
  const QSize size = BmpImageSize(bytes.data.get(), bytes.size);
  // Computed in 64 bits: 1024 x 1024 pixels take 4 MB, so 64 such pictures fill the budget of 256
  // MB exactly.
  const uint64_t decoded = uint64_t{4} * static_cast<uint64_t>(size.width()) * static_cast<uint64_t>(size.height());
  // The subtraction cannot wrap: pictureBytes_ grows only by amounts that passed this test, so it
  // never exceeds the maximum.
  if (decoded > kMaxPictureBytes - pictureBytes_) {
    Refuse("couldn't load bitmap %s: the skin's pictures would take more than %llu MB", shownName.c_str(),
           static_cast<unsigned long long>(kMaxPictureBytes >> 20));
    return false;
  }
  std::string why;
  // The decoder gets the remaining budget as a number of pixels, hence the division by 4 bytes a
  // pixel.
  if (!target.Read(bytes.data.get(), bytes.size, (kMaxPictureBytes - pictureBytes_) / 4, &why)) {
    Trace("couldn't load bitmap %s: %s", shownName.c_str(), why.c_str());
    return false;
  }
  // Charged only after a successful decode, so a broken picture uses up nothing.
  pictureBytes_ += decoded;
  pictures_.emplace(path, target.Image());
  return true;
}

bool CSkinParser::GetBitmap(const char* name, CDynBitmap& target) {
  if (!Matches(name)) return false;
  std::string path;
  if (const char* why = ResolvePath(path)) {
    // A name may be of any length; the trace line shows its start.
    Trace("couldn't load bitmap %.100s%s: %s", value_.c_str(), value_.size() > 100 ? "..." : "", why);
    return false;
  }
  return LoadPicture(path, value_, target);
}

bool CSkinParser::AcceptGeometry(int64_t x, int64_t y, int64_t width, int64_t height) {
  // Both bounds are included: 16384 and -16384 pass, 16385 does not.
  const auto inside = [](int64_t v) { return v >= -kMaxExtent && v <= kMaxExtent; };
  if (inside(x) && inside(y) && inside(width) && inside(height)) return true;
  Refuse("couldn't place %s at %lld, %lld with size %lld x %lld: beyond %d pixels", section_.c_str(),
         static_cast<long long>(x), static_cast<long long>(y), static_cast<long long>(width),
         static_cast<long long>(height), kMaxExtent);
  return false;
}

void CSkinParser::Refuse(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  TraceV(fmt, args);
  va_end(args);
  // The first refusal wins, and later ones only add trace lines. The "?" matters when no section
  // has been found yet, because Refused() takes an empty name to mean accepted.
  if (refusedSection_.empty()) refusedSection_ = section_.empty() ? std::string("?") : section_;
}

bool CSkinParser::GetRegion(const char* name, CDynRgn& target) {
  if (!Matches(name)) return false;
  std::string path;
  if (ResolvePath(path) != nullptr || !target.LoadFromFile(path, 1.0, 1.0)) {
    Trace("couldn't load region %s", value_.c_str());
    return false;
  }
  return true;
}

bool CSkinParser::GetFilePath(const char* name, std::string& target) {
  if (!Matches(name)) return false;
  std::string path;
  std::error_code error;
  // Wants a regular file, so a folder such as "." is turned down; a file the user may not read
  // counts as not found.
  if (ResolvePath(path) != nullptr || !std::filesystem::is_regular_file(path, error) ||
      ::access(path.c_str(), R_OK) != 0) {
    Trace("couldn't find file %s", value_.c_str());
    return false;
  }
  target = path;
  return true;
}

bool CSkinParser::GetCursor(const char* name, std::optional<QCursor>& target) {
  if (!Matches(name)) return false;
  std::string path;
  if (ResolvePath(path) != nullptr) {
    // Unlike the other getters, this one clears the target on failure, so a control falls back to
    // the standard cursor instead of keeping an earlier one.
    target.reset();
    Trace("couldn't load cursor from file %s", value_.c_str());
    return false;
  }
  target = LoadSkinCursor(path);
  if (!target) Trace("couldn't load cursor from file %s", path.c_str());
  return target.has_value();
}

void CSkinParser::Trace(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  TraceV(fmt, args);
  va_end(args);
}

void CSkinParser::TraceV(const char* fmt, va_list args) {
  std::string line = FormatStringV(kLogBufferSize - 1, fmt, args);
  // The finished line goes in as an argument, not as the format, since it may hold percent signs
  // from the skin's own values.
  LogWarning("skin: %s", line.c_str());
  warnings_.push_back(std::move(line));
}

}  // namespace vocilex
