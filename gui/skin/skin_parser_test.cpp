/*
 * Runs the skin parser on small skins written to temporary folders: line and section rules, typed
 * getters, fonts, file names and links, cursors, and files that Open must turn down. The getter
 * tests list their entries under one "[A]" section and read them back in turn, so the ReadEntry
 * calls must follow the order of the text. Failures are judged by the return value, by what is
 * left in the target and, for files, by the number of warnings. Cursor files are put together byte
 * by byte by helpers further down.
 */
#include "gui/skin/skin_parser.h"

#include <gtest/gtest.h>

#include <QFontInfo>
#include <utility>
#include <vector>

#include "gui/skin/dyn_bitmap.h"
#include "gui/skin/dyn_rgn.h"
#include "gui/skin/testing/skin_fixture.h"

namespace vocilex {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Every entry ReadEntry gives for the section, or nullopt when the section is not found.
std::optional<Entries> SectionEntries(CSkinParser& parser, const std::string& section) {
  // Tells a missing section (nullopt) from one that is there but holds no entries (an empty list).
  if (!parser.FindSection(section)) return std::nullopt;
  Entries entries;
  while (parser.ReadEntry()) entries.emplace_back(parser.Key(), parser.Value());
  return entries;
}

TEST(SkinParser, FileFormatRules) {
  struct Case {
    const char* name;
    std::string file;
    std::string section;
    // An empty list here means that the header was found and the line after it, if there is one,
    // is no entry.
    std::optional<Entries> expected;
  };
  const Case cases[] = {
      {"entries trimmed, values keep further equals signs", "[A]\n  key =  value = more  \r\n\tx=1\n", "[A]",
       Entries{{"key", "value = more"}, {"x", "1"}}},
      {"CR LF line ends", "[A]\r\nk=v\r\n", "[A]", Entries{{"k", "v"}}},
      {"a blank line ends the section", "[A]\n\nk=v\n", "[A]", Entries{}},
      {"a comment without = ends the section", "[A]\na=1\n# note\nb=2\n", "[A]", Entries{{"a", "1"}}},
      {"a line with = counts as an entry", "[A]\n; colour = red\na=1\n", "[A]",
       Entries{{"; colour", "red"}, {"a", "1"}}},
      {"the next header ends the section", "[A]\na=1\n[B]\nb=2\n", "[A]", Entries{{"a", "1"}}},
      {"first of two sections with one identifier", "[A]\na=1\n\n[A]\na=2\n", "[A]", Entries{{"a", "1"}}},
      {"duplicate keys are all read", "[A]\na=1\na=2\n", "[A]", Entries{{"a", "1"}, {"a", "2"}}},
      {"identifiers compare whole, brackets included", "[MonitorLvl]\na=1\n[Monitor]\nb=2\n", "[Monitor]",
       Entries{{"b", "2"}}},
      {"text after the header is ignored", "  [Exit] closes the window\nk=v\n", "[Exit]", Entries{{"k", "v"}}},
      {"identifiers are case-sensitive", "[exit]\nk=v\n", "[Exit]", std::nullopt},
      {"lines outside sections are ignored", "k=v\n[A]\n", "[A]", Entries{}},
      {"empty key and value", "[A]\n=\n", "[A]", Entries{{"", ""}}},
      {"no newline at the end", "[A]\nk=v", "[A]", Entries{{"k", "v"}}},
      {"a UTF-8 byte-order mark before the first line", "\xEF\xBB\xBF[A]\nk=v\n", "[A]", Entries{{"k", "v"}}},
      {"binary bytes", std::string("\x01\xff[A]\0\n[A]\nk=\x80\x00v\n", 19), "[A]",
       Entries{{"k", std::string("\x80\x00v", 3)}}},
  };
  // Each case gets a folder and parser of its own, so no cursor position or key carries over from
  // the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing::SkinFolder skin;
    CSkinParser& parser = skin.Open(c.file);
    EXPECT_EQ(SectionEntries(parser, c.section), c.expected);
  }
}

TEST(SkinParser, TypedGettersTakeOnlyTheirKeyAndKeepTheTargetOtherwise) {
  testing::SkinFolder skin;
  // The keys "size" and "Size" differ only in case, and "empty" has no value; each of these lines
  // is met by a getter that must leave its target alone.
  CSkinParser& parser = skin.Open("[A]\nsize = 3, 4\nSize = 9, 9\nempty =\ncolor = 300, 20\nflag = 2\n");
  ASSERT_TRUE(parser.FindSection("[A]"));
  int w = -1, h = -1;
  ASSERT_TRUE(parser.ReadEntry());
  // Offering the entry to the wrong getter must not use it up: GetSize still takes the same entry
  // on the next line.
  EXPECT_FALSE(parser.GetValue("width", w));
  EXPECT_TRUE(parser.GetSize("size", w, h));
  EXPECT_EQ(std::make_pair(w, h), std::make_pair(3, 4));
  ASSERT_TRUE(parser.ReadEntry());
  EXPECT_FALSE(parser.GetSize("size", w, h)) << "keys are case-sensitive";
  ASSERT_TRUE(parser.ReadEntry());
  std::string text = "kept";
  // The key is right but the value is empty, so the getter declines; IsKey below still recognises
  // the entry, as it looks at the key alone.
  EXPECT_FALSE(parser.GetString("empty", text));
  EXPECT_EQ(text, "kept");
  EXPECT_TRUE(parser.IsKey("empty"));
  ASSERT_TRUE(parser.ReadEntry());
  QColor colour;
  EXPECT_TRUE(parser.GetColor("color", colour));
  // Red is cut from 300 to 255, and the blue that the value leaves out becomes 0.
  EXPECT_EQ(colour, QColor(255, 20, 0));
  ASSERT_TRUE(parser.ReadEntry());
  bool flag = false;
  // Any number other than 0 is true, so 2 counts as well as 1.
  EXPECT_TRUE(parser.GetBool("flag", flag));
  EXPECT_TRUE(flag);
  // The text is used up here, so this read fails without touching the key and value of the last
  // entry.
  EXPECT_FALSE(parser.ReadEntry());
  EXPECT_EQ(parser.Key(), "flag") << "a failed read keeps the entry";
}

TEST(SkinParser, FontsMapToQtFonts) {
  testing::SkinFolder skin;
  CSkinParser& parser = skin.Open(
      "[A]\nfont = DejaVu Sans,-20,bold,italic,underline\nfont = No Such Face Anywhere,-11\nfont = DejaVu Sans,30\n"
      "font = DejaVu Sans,21474837\nfont = DejaVu Sans,2147483647\nfont = DejaVu Sans,-2147483648\n");
  ASSERT_TRUE(parser.FindSection("[A]"));
  std::optional<QFont> font;
  ASSERT_TRUE(parser.ReadEntry());
  ASSERT_TRUE(parser.GetFont("font", font));
  // A negative height is the pixel size itself, so -20 gives 20 with no metrics involved.
  EXPECT_EQ(font->pixelSize(), 20);
  EXPECT_TRUE(font->bold());
  EXPECT_TRUE(font->italic());
  EXPECT_TRUE(font->underline());
  ASSERT_TRUE(parser.ReadEntry());
  ASSERT_TRUE(parser.GetFont("font", font));
  EXPECT_EQ(font->pixelSize(), 11);
  EXPECT_FALSE(font->bold()) << "a new font replaces the old one";
  // The getter succeeds for a face that is not installed; the font then keeps the desktop's own
  // family.
  EXPECT_NE(QFontInfo(*font).family(), "No Such Face Anywhere");
  ASSERT_TRUE(parser.ReadEntry());
  ASSERT_TRUE(parser.GetFont("font", font));
  const QFontMetrics metrics(*font);
  EXPECT_NEAR(metrics.ascent() + metrics.descent(), 30, 2) << "a positive height is the cell height";
  // For this face ascent plus descent is more than the pixel size, so a cell of 30 needs a font
  // smaller than 30. Taking the height for the pixel size would fail here.
  EXPECT_LT(font->pixelSize(), 30);
  // These heights sit where 32-bit arithmetic breaks: 21474837 * 100 is 2147483700, just above the
  // limit of 2147483647, and -2147483648 has no positive counterpart in 32 bits. All three must
  // end at the cap of 4096.
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(parser.ReadEntry());
    ASSERT_TRUE(parser.GetFont("font", font));
    EXPECT_EQ(font->pixelSize(), 4096) << parser.Value() << ": the largest size, however large the height";
  }
}

TEST(SkinParser, FilesStayInsideTheSkinFolder) {
  testing::TempFolder outside;
  // A real picture that decodes, 4 pixels wide against 2 for the one in the skin, so a name
  // wrongly followed would show in the width.
  testing::WriteBytes(outside.File("secret.bmp"), EncodeBmp24(testing::SolidImage(4, 4, Qt::red)));
  testing::SkinFolder skin;
  skin.Picture("up.bmp", 2, 2, Qt::blue);
  testing::WriteWholeFile(skin.File("readme.txt"), "x");
  const std::string escape =
      "../" + std::filesystem::path(outside.Path()).parent_path().filename().string() + "/secret.bmp";
  CSkinParser& parser =
      skin.Open("[A]\nbitmap = up.bmp\nbitmap = " + outside.File("secret.bmp") + "\nbitmap = " + escape +
                "\nbitmap = sub\\..\\..\\secret.bmp\nbitmap = missing.bmp\nfile = readme.txt\n"
                "file = .\nregion = up.bmp\ncursor = up.bmp\n");
  ASSERT_TRUE(parser.FindSection("[A]"));
  CDynBitmap bitmap;
  ASSERT_TRUE(parser.ReadEntry());
  ASSERT_TRUE(parser.GetBitmap("bitmap", bitmap));
  EXPECT_EQ(bitmap.GetWidth(), 2);
  // In turn an absolute name, one that climbs out with "..", one that does so with backslashes,
  // and a file that does not exist.
  for (int i = 0; i < 4; ++i) {
    ASSERT_TRUE(parser.ReadEntry());
    SCOPED_TRACE(parser.Value());
    EXPECT_FALSE(parser.GetBitmap("bitmap", bitmap));
    EXPECT_EQ(bitmap.GetWidth(), 2) << "the previous picture stays";
  }
  std::string path;
  ASSERT_TRUE(parser.ReadEntry());
  EXPECT_TRUE(parser.GetFilePath("file", path));
  EXPECT_EQ(path, skin.File("readme.txt"));
  ASSERT_TRUE(parser.ReadEntry());
  // The value "." names the skin folder itself, which is no file to hand out.
  EXPECT_FALSE(parser.GetFilePath("file", path));
  ASSERT_TRUE(parser.ReadEntry());
  CDynRgn region;
  EXPECT_FALSE(parser.GetRegion("region", region)) << "a picture is no region";
  ASSERT_TRUE(parser.ReadEntry());
  std::optional<QCursor> cursor;
  EXPECT_TRUE(parser.GetCursor("cursor", cursor)) << "any picture Qt reads makes a static cursor";
  // Four pictures, the folder given as a file and the picture given as a region leave one line
  // each; the three entries that load leave none.
  EXPECT_EQ(parser.Warnings().size(), 6u);
}

// A symbolic link in the skin folder counts where it leads: into the folder it is followed,
// out of it it is refused, whatever its name looks like. A skin folder reached through a link
// is still the skin's folder.
TEST(SkinParser, SymbolicLinksCountWhereTheyLead) {
  namespace fs = std::filesystem;
  testing::TempFolder outside;
  testing::WriteBytes(outside.File("secret.bmp"), EncodeBmp24(testing::SolidImage(4, 4, Qt::red)));
  testing::WriteWholeFile(outside.File("secret.txt"), "x");
  testing::SkinFolder skin;
  skin.Picture("up.bmp", 2, 2, Qt::blue);
  fs::create_directory(skin.File("sub"));
  fs::create_symlink("up.bmp", skin.File("same.bmp"));
  // A link's target counts from the folder the link is in, so this one climbs out of sub but lands
  // on the skin's own up.bmp.
  fs::create_symlink("../up.bmp", skin.File("sub/up.bmp"));
  fs::create_symlink(outside.File("secret.bmp"), skin.File("link.bmp"));
  fs::create_symlink(outside.File("secret.txt"), skin.File("link.txt"));
  // Here the folder is the link: elsewhere/secret.bmp has no ".." and is no link itself, yet it
  // leads outside.
  fs::create_symlink(outside.Path(), skin.File("elsewhere"));
  // Leads outside only at the second hop, through link.bmp, so looking at the first target alone
  // would not be enough.
  fs::create_symlink("sub/../link.bmp", skin.File("chain.bmp"));
  testing::TempFolder aside;
  fs::create_symlink(fs::path(skin.SkinFile()).parent_path(), aside.File("skin"));

  const std::string text =
      "[A]\nbitmap = same.bmp\nbitmap = sub/up.bmp\nbitmap = link.bmp\nbitmap = elsewhere/secret.bmp\n"
      "bitmap = chain.bmp\nfile = link.txt\ncursor = link.bmp\nregion = elsewhere/secret.bmp\n";
  testing::WriteWholeFile(skin.SkinFile(), text);
  CSkinParser parser;
  // Opened through a link to the folder. Both the folder and the files are resolved before they
  // are compared, so the skin's own pictures still count as inside.
  ASSERT_TRUE(parser.Open(aside.File("skin/Default.sdf")));
  ASSERT_TRUE(parser.FindSection("[A]"));
  for (const auto& [value, loads] :
       {std::pair{"same.bmp", true}, std::pair{"sub/up.bmp", true}, std::pair{"link.bmp", false},
        std::pair{"elsewhere/secret.bmp", false}, std::pair{"chain.bmp", false}}) {
    ASSERT_TRUE(parser.ReadEntry());
    CDynBitmap bitmap;
    EXPECT_EQ(parser.GetBitmap("bitmap", bitmap), loads) << value;
    // The bitmap is new for each entry, so a refused picture leaves it at width 0.
    EXPECT_EQ(bitmap.GetWidth(), loads ? 2 : 0) << value;
  }
  std::string path;
  ASSERT_TRUE(parser.ReadEntry());
  EXPECT_FALSE(parser.GetFilePath("file", path));
  ASSERT_TRUE(parser.ReadEntry());
  std::optional<QCursor> cursor;
  EXPECT_FALSE(parser.GetCursor("cursor", cursor));
  ASSERT_TRUE(parser.ReadEntry());
  CDynRgn region;
  EXPECT_FALSE(parser.GetRegion("region", region));
  // Three pictures, the text file, the cursor and the region, one line each.
  EXPECT_EQ(parser.Warnings().size(), 6u) << ::testing::PrintToString(parser.Warnings());
}

TEST(SkinParser, DotComponentsStayInTheSkinFolder) {
  testing::SkinFolder skin;
  skin.Picture("up.bmp", 3, 2, Qt::blue);
  // The folder has to exist, so that "sub/./.././up.bmp" is refused for its ".." and not for a
  // missing folder.
  std::filesystem::create_directory(skin.File("sub"));
  // A "." component is harmless, but ".." is refused even where the path would come back to the
  // skin folder. The last name is absolute in spite of its dot.
  const std::pair<const char*, bool> cases[] = {{".\\up.bmp", true},          {"./up.bmp", true},
                                                {"sub/./.././up.bmp", false}, {".", false},
                                                {"./../up.bmp", false},       {"/./up.bmp", false}};
  std::string text = "[A]\n";
  for (const auto& [value, loads] : cases) text += std::string("bitmap = ") + value + "\n";
  CSkinParser& parser = skin.Open(text);
  ASSERT_TRUE(parser.FindSection("[A]"));
  // Walks the same table that produced the text, which keeps each entry paired with its
  // expectation.
  for (const auto& [value, loads] : cases) {
    ASSERT_TRUE(parser.ReadEntry());
    CDynBitmap bitmap;
    EXPECT_EQ(parser.GetBitmap("bitmap", bitmap), loads) << value;
    EXPECT_EQ(bitmap.GetWidth(), loads ? 3 : 0) << value;
  }
}

void Put(std::string& out, uint32_t value, int bytes) {
  // Writes the low byte first: the value 40 in 4 bytes becomes 28 00 00 00 in hexadecimal.
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// A cursor file of one 8 x 8 picture (32 bits, with its mask) and the given hot spot.
std::string CursorFile(int hotX, int hotY) {
  std::string dib;
  Put(dib, 40, 4);
  Put(dib, 8, 4);
  Put(dib, 16, 4);  // the picture and its mask
  Put(dib, 1, 2);
  Put(dib, 32, 2);
  // Six zero fields of 4 bytes bring the header to the 40 bytes it announces: 16 written above and
  // 24 here.
  for (int i = 0; i < 6; ++i) Put(dib, 0, 4);
  // One opaque green value for each of the 64 pixels.
  for (int i = 0; i < 64; ++i) Put(dib, 0xFF00FF00, 4);
  // The mask has one bit a pixel, so a row needs 1 byte, padded to 4; eight rows make 32 bytes.
  for (int i = 0; i < 8; ++i) Put(dib, 0, 4);
  std::string file;
  Put(file, 0, 2);
  Put(file, 2, 2);
  Put(file, 1, 2);
  Put(file, 8, 1);
  Put(file, 8, 1);
  Put(file, 0, 2);
  // The ten bytes before this put the hot spot at offsets 10 and 12, where the loader reads it.
  Put(file, static_cast<uint32_t>(hotX), 2);
  Put(file, static_cast<uint32_t>(hotY), 2);
  Put(file, static_cast<uint32_t>(dib.size()), 4);
  // The picture starts right behind the 6-byte file header and the single 16-byte directory entry.
  Put(file, 22, 4);
  return file + dib;
}

std::string Chunk(const std::string& id, const std::string& data) {
  std::string chunk = id;
  Put(chunk, static_cast<uint32_t>(data.size()), 4);
  chunk += data;
  // Chunks start at even offsets. The padding byte is not counted in the length, and the loader
  // skips it by the same rule.
  if (data.size() % 2 != 0) chunk.push_back('\0');
  return chunk;
}

// An animated cursor of the frames, as the RIFF "ACON" format keeps them.
std::string AnimatedCursor(const std::vector<std::string>& frames) {
  // The fields add up to the 36 bytes that the first one states: three numbers, four zeros and two
  // more numbers, 4 bytes each.
  std::string header;
  Put(header, 36, 4);
  Put(header, static_cast<uint32_t>(frames.size()), 4);
  Put(header, static_cast<uint32_t>(frames.size()), 4);
  for (int i = 0; i < 4; ++i) Put(header, 0, 4);
  Put(header, 10, 4);  // jiffies a frame
  Put(header, 1, 4);   // the frames are cursor files
  // The list type comes before the frames and counts towards the length of the LIST chunk.
  std::string list = "fram";
  for (const std::string& frame : frames) list += Chunk("icon", frame);
  return Chunk("RIFF", "ACON" + Chunk("anih", header) + Chunk("LIST", list));
}

TEST(SkinParser, CursorsStaticAndAnimated) {
  testing::SkinFolder skin;
  testing::WriteWholeFile(skin.File("arrow.cur"), CursorFile(3, 5));
  // The two frames have different hot spots, so the expected (2, 6) shows that the first one was
  // taken.
  testing::WriteWholeFile(skin.File("busy.ani"), AnimatedCursor({CursorFile(2, 6), CursorFile(7, 7)}));
  // Announces 16 bytes after the RIFF header but has only 8. The search ends at the real end of
  // the file, where 4 bytes are too few for a chunk header.
  testing::WriteWholeFile(skin.File("cut.ani"), std::string("RIFF\x10\0\0\0ACONanih", 16));
  // The list is there but holds only its type, so the loader finds the list and no frame in it.
  testing::WriteWholeFile(skin.File("empty.ani"), AnimatedCursor({}));
  // Starts like a cursor file, with 0 and type 2, but what follows is no picture.
  testing::WriteWholeFile(skin.File("broken.cur"), std::string("\0\0\2\0garbage", 11));
  struct Case {
    const char* value;
    std::optional<QPoint> hotSpot;  // none: the standard cursor, and a trace line
  };
  const Case cases[] = {{"arrow.cur", QPoint(3, 5)},  {"./busy.ani", QPoint(2, 6)}, {"cut.ani", std::nullopt},
                        {"empty.ani", std::nullopt},  {"broken.cur", std::nullopt}, {"../arrow.cur", std::nullopt},
                        {"missing.cur", std::nullopt}};
  std::string text = "[A]\n";
  for (const Case& c : cases) text += std::string("cursor = ") + c.value + "\n";
  CSkinParser& parser = skin.Open(text);
  ASSERT_TRUE(parser.FindSection("[A]"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    ASSERT_TRUE(parser.ReadEntry());
    const size_t warnings = parser.Warnings().size();
    // Starts from a cursor that is set, so a failed load has to clear it and not merely leave it
    // alone.
    std::optional<QCursor> cursor = QCursor(Qt::CrossCursor);
    EXPECT_EQ(parser.GetCursor("cursor", cursor), c.hotSpot.has_value());
    ASSERT_EQ(cursor.has_value(), c.hotSpot.has_value());
    if (c.hotSpot) {
      EXPECT_EQ(cursor->hotSpot(), *c.hotSpot);
      EXPECT_EQ(cursor->pixmap().size(), QSize(8, 8));
      EXPECT_EQ(parser.Warnings().size(), warnings);
    } else {
      // Exactly one line for each failure, whether the name was refused or the file could not be
      // loaded.
      ASSERT_EQ(parser.Warnings().size(), warnings + 1);
      EXPECT_TRUE(parser.Warnings().back().starts_with("couldn't load cursor from file "));
    }
  }
}

TEST(SkinParser, OpenRefusesMissingHugeAndNonRegularFiles) {
  testing::SkinFolder skin;
  CSkinParser parser;
  EXPECT_FALSE(parser.Open(skin.File("missing.sdf")));
  // One byte over the limit, which makes the size alone the reason to refuse it.
  testing::WriteWholeFile(skin.File("huge.sdf"), std::string(CSkinParser::kMaxSkinFileBytes + 1, '='));
  EXPECT_FALSE(parser.Open(skin.File("huge.sdf")));
  // A device that never ends, so reading it to the end is not an option.
  EXPECT_FALSE(parser.Open("/dev/zero"));
  EXPECT_FALSE(parser.Open(skin.File("")));
  EXPECT_FALSE(parser.IsOpen());
  // The failed opens have left no lines behind, so there is no section to find.
  EXPECT_FALSE(parser.FindSection("[A]"));
}

}  // namespace
}  // namespace vocilex
