// Structure headers of textbases that are not open, the check of a Link
// field's secondary textbase, and field lines, on temporary textbases.
#include <gtest/gtest.h>

#include <filesystem>

#include "admin/field_lines.h"
#include "admin/structure_header.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/structure_edit.h"
#include "tests/textbase/document_fixture.h"

namespace {

// The secondary textbase, created as "pubs". Its field 1, Code, is the one that Publisher in
// kCatalog links to.
const char* const kPublishers = R"([textbase]
format=1
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Name
type=1
index=0x31b
)";

// The primary textbase. Its maximum of 7 users is there to be found again in the header, and its
// Link field 2 names no folder for "pubs".
const char* const kCatalog = R"([textbase]
format=1
max-users=7
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Publisher
type=9
index=0x1b
link-textbase=pubs
link-folder=
link-field=1
)";

class StructureHeaderAccess : public doctest::DocumentTest {
 protected:
  // A Link field to the textbase `name` in `folder`.
  static FLDDEF Link(const std::string& name, const std::string& folder = {}) {
    FLDDEF field;
    field.name = "Link to " + name;
    field.type = FT_LINK;
    LinkInfoEx info;
    info.textbase = name;
    info.folder = folder;
    info.field = 1;
    field.typeInfo = info;
    return field;
  }
};

TEST_F(StructureHeaderAccess, AClosedTextbasesHeaderCarriesItsMaximumOfUsers) {
  ASSERT_TRUE(tb.Create("catalog", kCatalog));
  CDBCtx db;
  // The context is initialised but has no textbase open, so what the header holds comes from the
  // closed textbase itself.
  db.Init(tb.ctx());
  std::unique_ptr<CDBHeader> header = admOpenStructureHeader(db, tb.folder(), "unused", "catalog", 0);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->maxUsers, 7);
  EXPECT_EQ(header->FieldCount(), 2);
  EXPECT_EQ(header->Field(2)->name, "Publisher");
  // Success leaves no error text behind, whereas the missing textbase below gives a null header
  // and sets one.
  EXPECT_EQ(testing_support::TextbaseFixture::ErrorText(tb.ctx(), nullptr), "");

  EXPECT_FALSE(admOpenStructureHeader(db, tb.folder(), "", "missing", 0));
  EXPECT_NE(testing_support::TextbaseFixture::ErrorText(tb.ctx(), nullptr), "");
}

TEST_F(StructureHeaderAccess, TheLinkedHeaderIsPreferredToAFreshOpen) {
  ASSERT_TRUE(tb.Create("pubs", kPublishers));
  ASSERT_TRUE(tb.Create("catalog", kCatalog));
  CDBCtx db;
  ASSERT_EQ(tb.Open(db, 0, "catalog"), ST_OK);
  // This opens the secondary of field 2 and leaves it attached to db, which is the header the
  // linked lookup has to find later.
  ASSERT_TRUE(lnkGetLinkedTB(db, 2));
  // With the secondary's file gone, only the open link still knows it.
  std::filesystem::rename(tb.path("pubs"), tb.path("moved"));
  // The plain open must fail here. Otherwise the success below could come from a fresh open and
  // would prove nothing about the link.
  EXPECT_FALSE(admOpenStructureHeader(db, tb.folder(), "", "pubs", 0));
  // Clears the error of the failure just provoked.
  uResetError(tb.ctx(), nullptr);

  // Either folder may be the secondary's; names and folders ignore case.
  std::unique_ptr<CDBHeader> linked = admOpenLinkedStructureHeader(db, "/nowhere/", tb.folder(), "PUBS");
  ASSERT_TRUE(linked);
  EXPECT_EQ(linked->FieldCount(), 2);
  EXPECT_EQ(linked->Field(2)->name, "Name");
  // The name is the one stored with the link, not the "PUBS" that was asked for.
  EXPECT_EQ(linked->name, "pubs");

  // A textbase the primary does not link to is opened afresh.
  std::unique_ptr<CDBHeader> other = admOpenLinkedStructureHeader(db, tb.folder(), "", "books");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->Field(1)->name, "Title");
  // Neither linked nor present in the folder, so both ways fail and the answer is null.
  EXPECT_FALSE(admOpenLinkedStructureHeader(db, tb.folder(), "", "moved-away"));
}

// The limit counts distinct secondaries, leaving out the field being defined. Fields 1 to 9 give
// s1 to s9, field 10 repeats s1 in another case, and field 11 adds s10: ten in all. A new s12 on
// field 12 would be the eleventh and is refused. On field 11 it takes the place of s10, which
// leaves nine others, so it is accepted.
TEST_F(StructureHeaderAccess, TheLinkCheckRefusesThePrimaryAndAnEleventhSecondary) {
  DBEDIT edit;
  edit.path = tb.folder();
  edit.name = "books";
  edit.header = std::make_unique<CDBHeader>();
  // Ten distinct secondaries, one of them named twice and one named by the
  // primary's folder spelled out (the same as no folder); field 12 is the
  // field being defined, with no secondary yet.
  for (int i = 1; i <= 9; ++i) edit.header->fields.push_back(Link("s" + std::to_string(i)));
  edit.header->fields.push_back(Link("S1"));
  edit.header->fields.push_back(Link("s10", tb.folder()));
  edit.header->fields.push_back(Link(""));
  CDBCtx db;
  db.Init(tb.ctx());
  const std::string folder = tb.folder();
  // The same directory written differently, so a plain comparison of the two strings would miss
  // that it is the primary.
  const std::string sameFolder = folder + "./";

  struct Case {
    const char* what;
    std::string folder;
    std::string name;
    uint16_t fno;
    int answer;
    // The text of the box expected with a refusal; null means accepted without a box.
    const char* message;
  };
  const Case cases[] = {
      {"the primary itself", "", "books", 12, 0, "You cannot link the primary textbase to itself."},
      {"the primary under another spelling of its folder", sameFolder, "books", 12, 0,
       "You cannot link the primary textbase to itself."},
      {"an eleventh secondary", "", "s12", 12, 0,
       "This textbase is already linked to 10 different secondary textbases, which is the maximum number "
       "permitted."},
      {"one of the ten again", "", "S3", 12, 1, nullptr},
      {"one of the ten with the primary's folder", folder, "s10", 12, 1, nullptr},
      {"a secondary of its own field replaced", "", "s12", 11, 1, nullptr},
  };
  for (const Case& c : cases) {
    // Queued for every case because a refusal shows a box. An accepted case leaves its answer
    // unused, and this test does not check for leftovers.
    boxes.answer(IDOK);
    // Boxes are collected across the cases, so each case is judged by how many it added.
    const size_t before = Boxes().size();
    EXPECT_EQ(admCheckSecondaryLink(db, edit, c.fno, c.folder, c.name), c.answer) << c.what;
    const std::vector<std::string> shown = Boxes();
    if (c.message) {
      ASSERT_EQ(shown.size(), before + 1) << c.what;
      EXPECT_EQ(shown.back(), c.message) << c.what;
    } else {
      EXPECT_EQ(shown.size(), before) << c.what;
    }
  }
}

// Adds nothing to the document fixture; it gives the field line tests a suite name of their own.
class FieldLines : public doctest::DocumentTest {};

// The fields differ in few settings, so each column of the field line can be seen both filled and
// empty.
const char* const kLines = R"([textbase]
format=1
[field 1]
name=Title
type=1
index=0x31b
flags=0x10
valid-flags=0x20
[field 2]
name=Zero
type=1
index=0x31b
valid-flags=0
[field 3]
name=Plain
type=1
index=0x319
[field 4]
name=Words
type=1
index=0x100
[field 5]
name=Year
type=3
index=0x13
[field 6]
name=Cover
type=7
index=0
[field 7]
name=Subject
type=1
index=0x31b
thes-name=subjects
[field 8]
name=Price
type=5
index=0x13
formula=[Year] * 2
)";

TEST_F(FieldLines, EachColumnShowsWhatTheFieldCarries) {
  ASSERT_TRUE(tb.Create("lines", kLines));
  CDBCtx db;
  db.Init(tb.ctx());
  std::unique_ptr<CDBHeader> header = admOpenStructureHeader(db, tb.folder(), "", "lines", 0);
  ASSERT_TRUE(header);
  // Entries deleted since: the line names no field.
  header->fields.push_back(header->fields[0]);
  header->fields.back().flags |= FF_DELETED;
  header->fields.push_back(header->fields[0]);
  header->fields.back().flags |= FF_DELETED_DATA;

  const std::pair<uint16_t, const char*> cases[] = {
      {1, "Title\tText\tTW\tValid\tSubst\t\t"},  // substitution list, validation that requires an entry
      {2, "Zero\tText\tTW\t\t\t\t"},             // a validation record with no flag set
      {3, "Plain\tText\tTW\t\t\tSpc\t"},         // terms not filed word by word
      {4, "Words\tText\tW\t\t\tSpc\t"},          // words without the stop word list
      {5, "Year\tNumber\tT\t\t\t\t"},
      {6, "Cover\tImage\t\t\t\t\t"},
      {7, "Subject\tText\tTW\t\t\t\tThes"},
      {8, "Price\tCompNumb\tT\t\t\t\t"},
      {9, "<Deleted>"},
      {10, "<Deleted>"},
  };
  for (const auto& [fno, line] : cases) {
    // The old content shows that the line replaces the string instead of being added to it.
    std::string out = "old";
    const size_t length = admFormatFieldLine(tb.ctx(), *header, fno, out, true);
    EXPECT_EQ(out, line) << "field " << fno;
    EXPECT_EQ(length, out.size()) << "field " << fno;
  }
  std::string blanks;
  admFormatFieldLine(tb.ctx(), *header, 3, blanks, false);
  // Without tabs each separator becomes one blank, and empty columns keep theirs: three blanks
  // stand between TW and Spc.
  EXPECT_EQ(blanks, "Plain Text TW   Spc ");
}

TEST_F(FieldLines, TheFirstLiveFieldIsSoughtUpwardThenDownward) {
  CDBHeader header;
  // With no fields at all the answer is 0, which is not a field number.
  EXPECT_EQ(admFirstLiveField(header, 1), 0);
  for (const int flags : std::initializer_list<int>{FF_DELETED, 0, FF_DELETED_DATA, 0, FF_DELETED}) {
    FLDDEF field;
    field.flags = static_cast<uint16_t>(flags);
    header.fields.push_back(field);
  }
  // Fields 2 and 4 are live. From 3 the search goes up to 4, although 2 is just as near; from 5,
  // and from 9 beyond the end, it finds nothing above and comes back down to 4.
  const std::pair<uint16_t, uint16_t> cases[] = {{0, 2}, {1, 2}, {2, 2}, {3, 4}, {5, 4}, {9, 4}};
  for (const auto& [start, live] : cases) EXPECT_EQ(admFirstLiveField(header, start), live) << "from " << start;
  header.fields[1].flags = FF_DELETED;
  header.fields[3].flags = FF_DELETED;
  // Once both are deleted, neither direction finds a field.
  EXPECT_EQ(admFirstLiveField(header, 3), 0);
}

TEST_F(FieldLines, AStringTextIsCutToFiftyOneCharacters) {
  std::string text = "Field: ";
  admAppendStringId(tb.ctx(), text, 20518, true);
  EXPECT_EQ(text, "Field: <Deleted>");
  // With false the string is replaced, not extended: "Field: " is gone, and the 51 characters
  // counted are those of the new text alone.
  EXPECT_EQ(admAppendStringId(tb.ctx(), text, 16923, false), 51u);
  EXPECT_EQ(text, "This record cannot be edited or copied because it h");
}

}  // namespace
