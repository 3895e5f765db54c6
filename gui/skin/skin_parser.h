#pragma once
// Reads a skin file: sections headed by "[Identifier]" whose lines are entries "key = value".
// The main window opens one parser, and every skinned control finds its section, reads the
// entries one by one and offers each to the typed getters of the keys it knows.
//
// The file and every file it names are untrusted. Names of pictures, regions, files and cursors
// are relative to the skin file's folder and must stay inside it: absolute names, ".."
// components and symbolic links that lead out of the folder are refused, so a skin cannot make
// the program read files elsewhere.
//
// GUI thread only.

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QImage>
#include <cstdarg>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "audio/base/log.h"

namespace vocilex {

class CDynBitmap;
class CDynRgn;

class CSkinParser {
 public:
  // Larger skin files are refused: a skin is a few kilobytes of text.
  static constexpr uint64_t kMaxSkinFileBytes = 1 << 20;
  // What a skin may ask of the machine. Window and control sides and positions stay within
  // what a screen can show; the decoded pictures of one skin (4 bytes a pixel) stay within a
  // budget far above any real skin. Past a bound the skin is refused (Refused()).
  static constexpr int kMaxExtent = 16384;
  static constexpr uint64_t kMaxPictureBytes = 256ull << 20;

  CSkinParser() = default;
  virtual ~CSkinParser();
  CSkinParser(const CSkinParser&) = delete;
  CSkinParser& operator=(const CSkinParser&) = delete;

  // Opens the skin file (a stored name with "\\" separators is accepted; relative names are
  // taken from the current directory) and sets the folder. False when it cannot be read;
  // OpenError() then holds the cause (an errno value).
  bool Open(const std::string& path);
  int OpenError() const { return openError_; }
  void Close();
  bool IsOpen() const { return open_; }
  const std::string& Folder() const { return folder_; }

  // Rewinds and reads up to the header line of the section (identifier with its brackets).
  bool FindSection(const std::string& identifier);
  // The next line as an entry; false (key and value kept) when it is not one.
  bool ReadEntry();
  const std::string& Key() const { return key_; }
  const std::string& Value() const { return value_; }
  bool IsKey(const char* name) const { return key_ == name; }

  // Typed getters: false at once, target untouched, unless the current entry has the key and a
  // non-empty value; then the converted value goes into the target (true), or the conversion
  // fails (false, target untouched).
  bool GetValue(const char* name, int& target);
  bool GetBool(const char* name, bool& target);
  bool GetSize(const char* name, int& first, int& second);
  bool GetPositions(const char* name, int& x, int& y, int& x2, int& y2);
  bool GetColor(const char* name, QColor& target);
  bool GetString(const char* name, std::string& target);
  bool GetFont(const char* name, std::optional<QFont>& target);
  bool GetBitmap(const char* name, CDynBitmap& target);
  bool GetRegion(const char* name, CDynRgn& target);
  bool GetFilePath(const char* name, std::string& target);
  // The target becomes the loaded cursor (the first picture of an animated one), or none (the
  // standard cursor) when the file cannot be read; true only when a cursor was loaded.
  bool GetCursor(const char* name, std::optional<QCursor>& target);

  // Loads a picture of the skin (a full path) within the skin's picture budget; a picture that
  // would exceed it is not decoded and the skin is refused. Pictures loaded once are shared.
  // A picture that cannot be read or decoded leaves a trace line with the file and the reason.
  bool LoadPicture(const std::string& path, CDynBitmap& target);
  // True when the rectangle lies within kMaxExtent in every coordinate; otherwise the skin is
  // refused, naming the section being read.
  bool AcceptGeometry(int64_t x, int64_t y, int64_t width, int64_t height);
  // Refuses the skin: the trace gets the line, and the section being read is remembered.
  void Refuse(const char* fmt, ...) VOCILEX_PRINTF(2, 3);
  bool Refused() const { return !refusedSection_.empty(); }
  // The section that asked too much (with its brackets); empty while the skin is accepted.
  const std::string& RefusedSection() const { return refusedSection_; }

  // The lines written to the trace since Open: a skin that loads cleanly leaves none.
  const std::vector<std::string>& Warnings() const { return warnings_; }

 private:
  bool Matches(const char* name) const;
  // folder + the value into `path`, and null; otherwise the reason the value is refused: it
  // names a file outside the skin folder, by its name or through a symbolic link, or it is
  // longer than the system allows (the getter's trace line then names the value).
  const char* ResolvePath(std::string& path);
  // LoadPicture, naming the file in the trace as the skin names it.
  bool LoadPicture(const std::string& path, const std::string& shownName, CDynBitmap& target);
  void Trace(const char* fmt, ...) VOCILEX_PRINTF(2, 3);
  void TraceV(const char* fmt, va_list args);

  bool open_ = false;
  int openError_ = 0;
  std::vector<std::string> lines_;
  size_t nextLine_ = 0;
  std::string folder_;
  std::filesystem::path realFolder_;  // the folder with every symbolic link resolved
  std::string key_;
  std::string value_;
  std::vector<std::string> warnings_;
  // Pictures decoded while the file is open, by path: controls that share a picture (the three
  // slot buttons) decode it once and share the image.
  std::map<std::string, QImage> pictures_;
  uint64_t pictureBytes_ = 0;
  std::string section_;  // the section last found
  std::string refusedSection_;
};

}  // namespace vocilex
