#include "tests/editing/editing_fixture.h"

#include <QTest>

#include "engine/recset.h"
#include "engine/xlist.h"
#include "forms/box_list.h"
#include "textbase/textbase_doc.h"

namespace edittest {

namespace {

const char* const kCatalog = R"(# catalog: the editing tests' textbase
[textbase]
format=1
options=0x2
description=Books for editing
[field 1]
name=Title
type=1
index=0x31b
valid-flags=0x20
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Price
type=3
index=0x13
[field 4]
name=Quantity
type=3
index=0x13
[field 5]
name=Total
type=5
index=0x13
formula=[Price] * [Quantity]
[field 6]
name=Number
type=10
index=0x13
auto-next=100
auto-increment=1
[field 7]
name=Genre
type=1
index=0x1b
valid-flags=0x411
[field 8]
name=Publisher
type=9
index=0x1b
link-textbase=publishers
link-folder=
link-field=1
[field 9]
name=Format
type=1
index=0x1b
valid-flags=0x40
[field 10]
name=Issued
type=4
index=0x13
[field 11]
name=Code
type=13
index=0x1b
[field 12]
name=State
type=1
index=0x1b
flags=0x10
[field 13]
name=Subject
type=1
index=0x1b
valid-flags=0x810
thes-name=nothere
[field 14]
name=Cover
type=7
index=0
[field 15]
name=Shelf Mark
type=1
index=0x1b
)";

const char* const kPublishers = R"(# publishers: the catalog's secondary textbase
[textbase]
format=1
description=Publishers
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Name
type=1
index=0x31b
)";

}  // namespace

void EditingTest::SetUp() {
  DocumentTest::SetUp();
  ASSERT_TRUE(tb.Create("catalog", kCatalog));
  ASSERT_TRUE(tb.Create("publishers", kPublishers));
  {
    CDBCtx catalog, publishers;
    ASSERT_EQ(tb.Open(catalog, 0, "catalog"), ST_OK);
    ASSERT_EQ(tb.Open(publishers, 0, "publishers"), ST_OK);
    using testing_support::TextbaseFixture;
    TextbaseFixture::Write(catalog, {{"Title", "Dune"},
                                     {"Author", "Herbert"},
                                     {"Price", "10"},
                                     {"Quantity", "2"},
                                     {"Genre", "Fiction"},
                                     {"Publisher", "PEN"}});
    TextbaseFixture::Write(catalog, {{"Title", "Emma"}, {"Author", "Austen"}, {"Genre", "Romance"}, {"Publisher", "XYZ"}});
    TextbaseFixture::Write(catalog, {{"Title", "Ulysses"}, {"Author", std::string("Joyce\x1F" "Anon")}});
    TextbaseFixture::Write(publishers, {{"Code", "PEN"}, {"Name", "Penguin"}});
    TextbaseFixture::Write(publishers, {{"Code", "HAR"}, {"Name", "Harper"}});
    CDBHeader& header = *catalog.engPrimaryDBh();
    CXlist genres;
    ASSERT_EQ(genres.RedirectList(&header, XLIST_VALIDATION, F_GENRE), ST_OK);
    ASSERT_EQ(genres.InsertListEntry("Fiction"), ST_OK);
    ASSERT_EQ(genres.InsertListEntry("History"), ST_OK);
    CXlist states;
    ASSERT_EQ(states.RedirectList(&header, XLIST_SUBSTITUTION, F_STATE), ST_OK);
    ASSERT_EQ(states.InsertListEntry("TX:Texas"), ST_OK);
  }
  Options().AutoReportOpt = RESULTS_DISPLAY;
  // Numbers and dates as the U.S. write them.
  app.Context().SetLocale("en_US");
  doc = Open("catalog");
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  ASSERT_EQ(tb.Open(other, 0, "catalog"), ST_OK);
}

void EditingTest::TearDown() {
  // What a test left changed is dropped: closing asks nothing.
  if (doc && Alive(doc)) {
    if (CEditingViewHelper* secondary = Secondary()) secondary->DiscardChanges();
    if (CEditingViewHelper* edit = Edit()) edit->DiscardChanges();
    if (CFormWindowViewHelper* skeleton = doc->FormHelperOfKind(KIND_RECORD_SKELETON)) skeleton->DiscardRecordChanges();
  }
  dbCloseTextbase(other);
  DocumentTest::TearDown();
}

CEditingViewHelper* EditingTest::Edit() const {
  return dynamic_cast<CEditingViewHelper*>(doc->EditWindowOfKind(KIND_EDIT));
}

CEditingViewHelper* EditingTest::Secondary() const {
  return dynamic_cast<CEditingViewHelper*>(doc->EditWindowOfKind(KIND_EDIT_SECONDARY));
}

CEditingViewHelper* EditingTest::EditRecord(int32_t recno) {
  doc->ActivateView(KIND_DISPLAY);
  if (doc->EditRecord(MOVE_AT, true, true) != 0) return nullptr;
  for (int32_t i = 1; i < recno; ++i)
    if (doc->EditRecord(MOVE_NEXT, true, false) != 0) return nullptr;
  Pump();
  return Edit();
}

CEditBox* EditingTest::Box(CEditingViewHelper* window, uint16_t field) {
  if (!window) return nullptr;
  for (const auto& box : window->Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->GetEditFieldNumber() == field) return dynamic_cast<CEditBox*>(box.get());
  return nullptr;
}

std::string EditingTest::Shown(const CBox* box) {
  return box && box->Contents() ? box->Contents()->Text().toStdString() : std::string();
}

void EditingTest::Keys(CBox* box, const std::string& text) {
  if (!box || !box->Contents() || !box->Contents()->Widget()) return;
  box->OnGotFocus();
  QTest::keyClicks(box->Contents()->Widget(), QString::fromStdString(text));
}

std::string EditingTest::Stored(int32_t recno, uint16_t field) {
  const FLDDEF* def = other.engPrimaryDBh()->Field(field);
  return def ? testing_support::TextbaseFixture::Value(other, recno, def->name) : std::string();
}

}  // namespace edittest
