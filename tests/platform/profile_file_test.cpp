// Profile files in memory: lookups, integer reads and order-keeping edits.
#include <gtest/gtest.h>

#include <functional>

#include "platform/profile/profile_file.h"

using platform::ProfileFile;

namespace {

// A file as people and older versions leave them: comments, blanks around
// names, quotes, a duplicate key, a line without "=", keys before any section.
constexpr char kSettings[] =
    "; settings\n"
    "Orphan=before any section\n"
    "[Trellic Archivon]\n"
    "  MaxMRU = 6  \n"
    "UserFilePath=/home/ann/trellic/\n"
    "Quoted=\"  padded  \"\n"
    "Single='x'\n"
    "Lonely\"=\"\n"
    "Empty=\n"
    "maxmru=9\n"
    "just some words\n"
    "\n"
    "; fonts below\n"
    "[ Box Font ]\n"
    "FontFace=Times New Roman\n"
    "[Überschrift]\n"
    "Grösse=12\n";

// Blanks around section names, keys and values are ignored, and one matching pair of quotes is
// taken off a value, which keeps the blanks inside it. An empty value counts as present, so it
// wins over the default, while a line without "=" is no key. The umlaut cases need case folding
// beyond ASCII.
TEST(ProfileFile, ReadsValuesWithoutRegardToCase) {
  ProfileFile file = ProfileFile::parse(kSettings);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    const char* expected;
  } cases[] = {
      {"Trellic Archivon", "MaxMRU", "", "6"},
      {"TRELLIC ARCHIVON", "maxmru", "", "6"},  // first of two duplicates
      {"trellic archivon", " UserFilePath ", "", "/home/ann/trellic/"},
      {"Trellic Archivon", "Quoted", "", "  padded  "},
      {"Trellic Archivon", "Single", "", "x"},
      {"Trellic Archivon", "Lonely\"", "", "\""},  // one quote is not a pair
      {"Trellic Archivon", "Empty", "dflt", ""},
      {"Trellic Archivon", "Missing", "dflt  ", "dflt"},  // trailing blanks of a default go
      {"Trellic Archivon", "just some words", "dflt", "dflt"},
      {"Trellic Archivon", "Orphan", "dflt", "dflt"},
      {"box font", "FONTFACE", "", "Times New Roman"},
      {"ÜBERSCHRIFT", "GRÖSSE", "", "12"},
      {"No Such Section", "MaxMRU", "4", "4"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(file.readString(c.section, c.key, c.def), c.expected) << c.section << " / " << c.key;
}

// Reading stops at the first character that is no digit: "42abc" gives 42 and "abc" gives 0, not
// the default. Only an empty or missing value gives the default 5. Large numbers wrap at 32 bits:
// 4294967297 is 2^32 + 1 and becomes 1, and 2147483648 becomes the smallest int, written as a
// subtraction because its positive part does not fit an int.
TEST(ProfileFile, ReadsIntegersAsTheOriginalPlatformDoes) {
  struct Case {
    const char* value;  // null: key missing
    int expected;
  } cases[] = {
      {"42", 42},        {"-107", -107},        {"+1", 1},       {"  7", 7},
      {"42abc", 42},     {"abc", 0},            {"", 5},         {nullptr, 5},
      {"0x1F", 31},      {"0b101", 5},          {"0o17", 15},    {"'12'", 12},
      {"4294967297", 1}, {"-4294967297", -1},   {"2147483648", -2147483647 - 1},
  };
  for (const Case& c : cases) {
    ProfileFile file;
    // For a null value nothing is written, so both the section and the key are missing from the
    // file.
    if (c.value) {
      ASSERT_TRUE(file.writeString("S", "K", c.value));
    }
    EXPECT_EQ(file.readInt("s", "k", 5), c.expected) << (c.value ? c.value : "(missing)");
  }
}

TEST(ProfileFile, ReadsWholeSectionsAndNames) {
  ProfileFile file = ProfileFile::parse(kSettings);
  // A section is returned as lines, not as parsed pairs: quotes, duplicates, comments and lines
  // without "=" stay, blank lines go, and blanks around names and values are trimmed. "; fonts
  // below" is listed here because a section runs up to the next header, whatever its last comment
  // is about.
  EXPECT_EQ(file.readSection("trellic archivon"),
            (std::vector<std::string>{"MaxMRU=6", "UserFilePath=/home/ann/trellic/", "Quoted=\"  padded  \"",
                                      "Single='x'", "Lonely\"=\"", "Empty=", "maxmru=9", "just some words",
                                      "; fonts below"}));
  EXPECT_TRUE(file.readSection("Nowhere").empty());
  EXPECT_EQ(file.sectionNames(), (std::vector<std::string>{"Trellic Archivon", "Box Font", "Überschrift"}));
  EXPECT_EQ(file.keyNames("BOX FONT"), (std::vector<std::string>{"FontFace"}));
}

// Each edit must change only what it names and keep everything else in place.
TEST(ProfileFile, EditsKeepOrderCommentsAndUnknownLines) {
  // The odd line, the spaced "Beta = 2", the gap and the comment above the second header are there
  // to catch an edit that tidies up lines it was not asked to touch.
  const std::string base =
      "; top comment\n"
      "[Main]\n"
      "Alpha=1\n"
      "odd line\n"
      "Beta = 2\n"
      "\n"
      "; about Fonts\n"
      "[Fonts]\n"
      "Face=Arial\n";
  // The remove functions report nothing, so their lambdas return true to fit the common signature.
  // Note that "; about Fonts" lies in Main by position: it survives the removal of Fonts, and
  // rewriting Main replaces the lines before the gap but not this comment.
  struct Case {
    const char* what;
    std::function<bool(ProfileFile&)> edit;
    std::string expected;
  } cases[] = {
      {"existing key in other case keeps its spelling and place",
       [](ProfileFile& f) { return f.writeString("MAIN", "beta", "20"); },
       "; top comment\n[Main]\nAlpha=1\nodd line\nBeta=20\n\n; about Fonts\n[Fonts]\nFace=Arial\n"},
      {"new key goes after the section's last line, before the gap",
       [](ProfileFile& f) { return f.writeString("main", "Gamma", " 3 "); },
       "; top comment\n[Main]\nAlpha=1\nodd line\nBeta = 2\nGamma=3\n\n; about Fonts\n[Fonts]\nFace=Arial\n"},
      {"new section goes at the end",
       [](ProfileFile& f) { return f.writeString("Highlight", "Color", "255 0 0"); },
       base + "\n[Highlight]\nColor=255 0 0\n"},
      {"key deleted in other case",
       [](ProfileFile& f) { f.removeKey("main", "ALPHA"); return true; },
       "; top comment\n[Main]\nodd line\nBeta = 2\n\n; about Fonts\n[Fonts]\nFace=Arial\n"},
      {"section deleted in other case, up to the next section",
       [](ProfileFile& f) { f.removeSection("fonts"); return true; },
       "; top comment\n[Main]\nAlpha=1\nodd line\nBeta = 2\n\n; about Fonts\n"},
      {"whole section written keeps the gap after it",
       [](ProfileFile& f) { return f.writeSection("MAIN", {"One=1", "Two=2"}); },
       "; top comment\n[Main]\nOne=1\nTwo=2\n\n; about Fonts\n[Fonts]\nFace=Arial\n"},
      {"missing key deleted changes nothing",
       [](ProfileFile& f) { f.removeKey("Main", "Nope"); f.removeSection("Nope"); return true; }, base},
  };
  for (Case& c : cases) {
    // Every case parses the base text again, so that no edit builds on the one before.
    ProfileFile file = ProfileFile::parse(base);
    EXPECT_TRUE(c.edit(file)) << c.what;
    EXPECT_EQ(file.serialize(), c.expected) << c.what;
  }
}

// A line break or a misplaced bracket would let a value write other keys or
// sections into the file; such writes are refused and change nothing.
TEST(ProfileFile, RefusesNamesAndValuesThatWouldBreakTheFile) {
  const std::string base = "[Main]\nA=1\n";
  ProfileFile file = ProfileFile::parse(base);
  // Written as it stands, this value would end A's line, open a section named Other and set B in
  // it.
  EXPECT_FALSE(file.writeString("Main", "A", "1\n[Other]\nB=2"));
  // A key with "=" inside would be read back as key A with the value "B=1".
  EXPECT_FALSE(file.writeString("Main", "A=B", "1"));
  // A leading semicolon would turn the entry into a comment, and the leading bracket in the next
  // call would make it look like a section header.
  EXPECT_FALSE(file.writeString("Main", ";A", "1"));
  EXPECT_FALSE(file.writeString("Main", "[A", "1"));
  EXPECT_FALSE(file.writeString("Ma]in", "A", "1"));
  EXPECT_FALSE(file.writeString("", "A", "1"));
  EXPECT_FALSE(file.writeString("Main", "", "1"));
  // One bad line refuses the whole section; the good "A=1" before it is not written on its own.
  EXPECT_FALSE(file.writeSection("Main", {"A=1", "[Other]"}));
  EXPECT_FALSE(file.writeSection("Main", {"A=1\r\nB=2"}));
  // A single comparison after all the refused writes is enough, as a change by any of them would
  // still show in the text.
  EXPECT_EQ(file.serialize(), base);
}

TEST(ProfileFile, KeepsLineEndsAndByteOrderMark) {
  ProfileFile crlf = ProfileFile::parse("[Main]\r\nA=1\r\n");
  // The new line takes the line end that the file already uses, so the file does not end up with a
  // mixture.
  ASSERT_TRUE(crlf.writeString("Main", "B", "2"));
  EXPECT_EQ(crlf.serialize(), "[Main]\r\nA=1\r\nB=2\r\n");

  // The mark must be set aside before the first line is read, or "[Main]" would not be seen as a
  // header and A would belong to no section. It is put back on writing, and the missing final line
  // end is added.
  ProfileFile bom = ProfileFile::parse("\xEF\xBB\xBF[Main]\nA=1");  // no final line end
  EXPECT_EQ(bom.readString("Main", "A"), "1");
  EXPECT_EQ(bom.serialize(), "\xEF\xBB\xBF[Main]\nA=1\n");
}

// Files written by the original program are Windows-1252, sometimes with
// lines added later in UTF-8.
TEST(ProfileFile, ReadsWindows1252AndWritesUtf8) {
  // The encoding is decided line by line. Bytes that are not valid UTF-8 are read as Windows-1252,
  // where E9 is é, 95 a bullet, 93 and 94 curly quotes and 80 the euro sign. The last line is
  // valid UTF-8 already; converting it as well would garble its letters.
  ProfileFile file = ProfileFile::parse("[Caf\xE9]\nMark=\x95\nQuote=\x93q\x94 \x80\nKept=\u00E9t\u00E9\n");
  EXPECT_EQ(file.readString("CAFÉ", "Mark"), "\u2022");
  // Curly quotes are part of the value; unlike straight ones they are not taken off as a pair.
  EXPECT_EQ(file.readString("café", "Quote"), "\u201Cq\u201D \u20AC");
  EXPECT_EQ(file.readString("café", "Kept"), "été");  // a line already in UTF-8 stays as it is
  // Writing gives UTF-8 throughout, even for the header and lines that no edit has touched.
  EXPECT_EQ(file.serialize(), "[Café]\nMark=\u2022\nQuote=\u201Cq\u201D \u20AC\nKept=été\n");
}

}  // namespace
