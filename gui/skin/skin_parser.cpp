#include "gui/skin/skin_parser.h"

#include <unistd.h>

#include <cstdarg>
#include <filesystem>

#include "audio/base/paths.h"
#include "audio/base/text_format.h"
#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/dyn_rgn.h"
#include "gui/skin/read_file_bytes.h"
#include "gui/skin/skin_cursor.h"
#include "gui/skin/skin_font.h"
#include "gui/skin/skin_values.h"

namespace vocilex {

CSkinParser::~CSkinParser() { Close(); }

bool CSkinParser::Open(const std::string& path) {
  Close();
  const std::string systemPath = ToSystemPath(path);
  FileBytes bytes;
  if (systemPath.empty() || !ReadFileBytes(systemPath, kMaxSkinFileBytes, bytes)) {
    Trace("Error initializing parser from file [%s] - cause [%d]", path.c_str(), errno);
    return false;
  }
  // Each byte is one character; lines end with LF (a CR before it is white space).
  size_t start = 0;
  const char* text = reinterpret_cast<const char*>(bytes.data.get());
  for (size_t i = 0; i <= bytes.size; ++i) {
    if (i == bytes.size || text[i] == '\n') {
      if (i > start || i < bytes.size) lines_.emplace_back(text + start, i - start);
      start = i + 1;
    }
  }
  std::error_code error;
  std::filesystem::path full = std::filesystem::absolute(systemPath, error);
  if (error) full = systemPath;
  folder_ = full.parent_path().string() + "/";
  open_ = true;
  return true;
}

void CSkinParser::Close() {
  open_ = false;
  lines_.clear();
  nextLine_ = 0;
  folder_.clear();
  key_.clear();
  value_.clear();
  pictures_.clear();
}

bool CSkinParser::FindSection(const std::string& identifier) {
  for (nextLine_ = 0; nextLine_ < lines_.size();) {
    std::string_view line = lines_[nextLine_++];
    while (!line.empty() && IsSkinSpace(line.front())) line.remove_prefix(1);
    if (line.substr(0, identifier.size()) == identifier) return true;
  }
  Trace("couldn't find skin object %s", identifier.c_str());
  return false;
}

bool CSkinParser::ReadEntry() {
  if (nextLine_ >= lines_.size()) return false;
  const std::string_view line = TrimSkinSpace(lines_[nextLine_++]);
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos || line.front() == '[') return false;
  key_ = std::string(TrimSkinSpace(line.substr(0, equals)));
  value_ = std::string(TrimSkinSpace(line.substr(equals + 1)));
  return true;
}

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

bool CSkinParser::ResolvePath(std::string& path) {
  const std::string relative = ToSystemPath(value_);
  if (!IsContainedRelativeName(relative)) return false;
  path = ResolvePathCase(folder_, relative);
  return true;
}

bool CSkinParser::GetBitmap(const char* name, CDynBitmap& target) {
  if (!Matches(name)) return false;
  std::string path;
  if (ResolvePath(path)) {
    const auto known = pictures_.find(path);
    if (known != pictures_.end()) {
      target.SetImage(known->second);
      return true;
    }
    if (target.Load(path)) {
      pictures_.emplace(path, target.Image());
      return true;
    }
  }
  Trace("couldn't load bitmap %s", value_.c_str());
  return false;
}

bool CSkinParser::GetRegion(const char* name, CDynRgn& target) {
  if (!Matches(name)) return false;
  std::string path;
  if (!ResolvePath(path) || !target.LoadFromFile(path, 1.0, 1.0)) {
    Trace("couldn't load region %s", value_.c_str());
    return false;
  }
  return true;
}

bool CSkinParser::GetFilePath(const char* name, std::string& target) {
  if (!Matches(name)) return false;
  std::string path;
  std::error_code error;
  if (!ResolvePath(path) || !std::filesystem::is_regular_file(path, error) || ::access(path.c_str(), R_OK) != 0) {
    Trace("couldn't find file %s", value_.c_str());
    return false;
  }
  target = path;
  return true;
}

bool CSkinParser::GetCursor(const char* name, std::optional<QCursor>& target) {
  if (!Matches(name)) return false;
  std::string path;
  if (!ResolvePath(path)) {
    target.reset();
    return false;
  }
  target = LoadSkinCursor(path);
  if (!target) Trace("couldn't load cursor from file %s", path.c_str());
  return target.has_value();
}

void CSkinParser::Trace(const char* fmt, ...) {
  va_list args;
  va_start(args, fmt);
  std::string line = FormatStringV(kLogBufferSize - 1, fmt, args);
  va_end(args);
  LogWarning("skin: %s", line.c_str());
  warnings_.push_back(std::move(line));
}

}  // namespace vocilex
