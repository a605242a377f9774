// The thesaurus of a field: bindings kept in the structure, a thesaurus
// bound and shown as a list with its rows, searched, printed, and the
// statuses of a thesaurus that is missing, locked or no thesaurus.
#include <gtest/gtest.h>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/textfile.h"
#include "engine/thesaurus.h"
#include "engine/xlist.h"
#include "tests/engine/orders_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

using testing_support::OrdersFixture;

// Runs against textbases made anew for the test, with the orders open in db. The tests share one
// path: a binding on a field of the orders names the thesaurus, getThesCtx() gives the context
// that opens it, and once bound that context serves as the source of a list and of term searches.
// A failed ASSERT in SetUp keeps the test body from running.
class ThesaurusEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Make());
    ASSERT_EQ(tb.OpenOrders(db), ST_OK);
  }
  // Asked of db on every call, not held, because the bindings test closes and reopens the textbase
  // while it goes on using H().
  CDBHeader& H() { return *db.engPrimaryDBh(); }
  uint16_t Field(const char* name) { return H().FldNameToFldNo(name); }

  // Declared before db, so it is destroyed after it: the open context goes before the textbases it
  // reads.
  OrdersFixture tb;
  CDBCtx db;
};

TEST_F(ThesaurusEngine, BindingsAreKeptWithTheFieldsDefinitions) {
  const auto subject = H().getFldThesaurus(Field("Subject"));
  ASSERT_TRUE(subject);
  // The empty folder stands for a thesaurus in the textbase's own folder.
  EXPECT_EQ(*subject, (CFldThes{"", "subjects", Field("Subject")}));
  EXPECT_FALSE(H().getFldThesaurus(Field("Customer")));

  // A thesaurus beside the textbase is kept by its name alone.
  H().Field(Field("Customer"))->addThesaurusBinding(tb.folder(), "names", tb.folder());
  // This folder differs from the textbase's, so it has to come back in full, unlike the one for
  // Customer.
  H().Field(Field("Region"))->addThesaurusBinding("/thesauri/", "places", tb.folder());
  H().Field(Field("Subject"))->removeThesaurusBinding();
  // Until this call the changes are made on the field objects; closing and reopening then proves
  // they were stored, not just remembered.
  ASSERT_EQ(H().UpdateThesaurusBindings(), ST_OK);
  dbCloseTextbase(db);
  ASSERT_EQ(tb.OpenOrders(db), ST_OK);
  EXPECT_EQ(*H().getFldThesaurus(Field("Customer")), (CFldThes{"", "names", Field("Customer")}));
  EXPECT_EQ(*H().getFldThesaurus(Field("Region")), (CFldThes{"/thesauri/", "places", Field("Region")}));
  EXPECT_FALSE(H().getFldThesaurus(Field("Subject")));
  // The rest of each definition stays as it was.
  ASSERT_TRUE(H().Field(Field("Topic"))->valid);
  EXPECT_EQ(H().Field(Field("Topic"))->valid->flags, VF_USEVLIST | VF_THESLIST);
  // Region has just been given a binding, so its substitution flag shows that the update left the
  // other flags of a changed field alone.
  EXPECT_EQ(H().Field(Field("Region"))->flags & FF_SUBSTITUTION, FF_SUBSTITUTION);
}

TEST_F(ThesaurusEngine, ABoundThesaurusIsAListOfTermsWithTheirRelationships) {
  CFldThesCtx* thes = H().getThesCtx();
  // Binding comes first: the list below takes its entries from whatever thesaurus the context has
  // bound.
  ASSERT_EQ(thes->bindThesaurusField(db, H(), Field("Subject")), ST_OK);
  EXPECT_EQ(thes->BoundField(), Field("Subject"));
  CXListScroll list;
  ASSERT_EQ(list.RedirectList(thes), ST_OK);
  ASSERT_EQ(list.LoadFromStart(), ST_OK);
  EXPECT_TRUE(list.State() & XLS_THESAURUS);
  std::vector<std::string> rows;
  for (int32_t i = 0; i < list.LoadedCount(); ++i) {
    std::string line;
    uint16_t start = 0, own = 0;
    // start is where the preferred term begins and own is the length of the entry's own term. In
    // "Horticulture  USE  Gardening" the own term has 12 characters, and 12 + 2 + 3 + 2 puts
    // Gardening at 19. A row without USE starts at 0 and its own length is the whole line.
    ASSERT_EQ(thes->formatBrowserLine(list.Entry(i), line, start, own), ST_OK);
    rows.push_back(line + " |" + std::to_string(start) + "," + std::to_string(own));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"Cooking |0,7", "Gardening |0,9", "Horticulture  USE  Gardening |19,12",
                                            "Roses |0,5"}));
  // Row 1 is Gardening. Its number is the term's record number, which the search below confirms.
  const int32_t gardening = list.Entry(1).number;
  std::string text;
  ASSERT_EQ(thes->GetFieldText(gardening, THES_NT, text), ST_OK);
  EXPECT_EQ(text, "Roses");
  ASSERT_EQ(thes->GetFieldText(gardening, THES_SCOPE_NOTE, text), ST_OK);
  EXPECT_EQ(text, "Growing plants.");
  EXPECT_EQ(thes->GetFieldName(THES_UF), "UF");
  EXPECT_EQ(thes->GetFieldName(THES_OTHER_NOTES), "OtherNotes");

  // The term is stored as "Gardening", so this also shows that case is ignored.
  auto found = thes->searchTerm("GARDENING");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Recnos(), std::vector<int32_t>{gardening});
  // Quotes, asterisks and backslashes are text, never query syntax.
  for (const char* text : {"nothing's here", "a \"quoted\" word", "back\\slash", "star*", "'", "\""}) {
    // A search that matches nothing still returns a result, one without records; a null here would
    // be a failed search.
    found = thes->searchTerm(text);
    ASSERT_TRUE(found) << text;
    EXPECT_TRUE(found->Recnos().empty()) << text;
  }

  const std::string path = tb.dir().file("thesaurus.lst");
  tagTFILE* file = tFileOpen(tb.ctx(), path, TFO_CREATE);
  ASSERT_TRUE(file);
  ASSERT_EQ(thes->DumpList(file), ST_OK);
  // Closed before the file is read back, so that all rows are in it.
  tclose(file);
  EXPECT_EQ(testing_support::readFile(path), "Cooking\r\nGardening\r\nHorticulture  USE  Gardening\r\nRoses\r\n");
}

TEST_F(ThesaurusEngine, ATermWithAnApostropheIsFoundWithIt) {
  {
    // This context ends with the block, so the added term is in place and subjects is closed here
    // before the field is bound.
    CDBCtx subjects;
    ASSERT_EQ(tb.Open(subjects, 0, "subjects"), ST_OK);
    testing_support::TextbaseFixture::Write(subjects, {{"Term", "Granny's Pick"}, {"Status", "0"}});
  }
  CFldThesCtx* thes = H().getThesCtx();
  ASSERT_EQ(thes->bindThesaurusField(db, H(), Field("Subject")), ST_OK);
  // One word of "Granny's Pick" in another case is enough to find it, provided the apostrophe
  // stays part of the word.
  auto found = thes->searchTerm("granny's");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->getSetCount(), 1);
}

TEST_F(ThesaurusEngine, ATermHeldTwiceIsMarkedInTheList) {
  CDBCtx subjects;
  ASSERT_EQ(tb.Open(subjects, 0, "subjects"), ST_OK);
  // Differs from the "Roses" already held by case alone, so both records fall under one entry of
  // the list.
  OrdersFixture::Write(subjects, {{"Term", "roses"}});
  CFldThesCtx* thes = H().getThesCtx();
  ASSERT_EQ(thes->bindThesaurusField(db, H(), Field("Subject")), ST_OK);
  CXlist list;
  ASSERT_EQ(list.RedirectList(thes), ST_OK);
  ASSERT_EQ(list.LoadAround("Roses"), ST_OK);
  const int32_t at = list.FindEntryByStgEx("roses", false);
  ASSERT_GE(at, 0);
  // A term held once carries its record number, as Gardening does above. Held by two records it
  // carries -2, so code that takes number for a record must look at the sign first.
  EXPECT_EQ(list.Entry(at).number, -2);
}

TEST_F(ThesaurusEngine, AThesaurusThatCannotServeSaysWhy) {
  // One context goes through all four refusals, so a failed attempt must not spoil the next.
  CFldThesCtx* thes = H().getThesCtx();
  EXPECT_EQ(thes->bindThesaurusField(db, H(), Field("Customer")), ST_FAIL);  // no binding
  EXPECT_EQ(thes->ErrorCtx()->ErrorDesc().stringId, 16670);

  H().Field(Field("Customer"))->addThesaurusBinding(tb.folder(), "nowhere", tb.folder());
  // The binding exists but its textbase does not. The open error is kept in the thesaurus's own
  // error context, and db stays without a pending error.
  EXPECT_EQ(thes->bindThesaurusField(db, H(), Field("Customer")), ST_NO_THESAURUS);
  EXPECT_EQ(H().getThesErrorDBCtx()->ErrorDesc().errType, ERRT_OPEN);
  EXPECT_FALSE(db.ErrorDesc().Pending());

  // This textbase exists and is no thesaurus, which gives the general failure with its own
  // message, not ST_NO_THESAURUS.
  H().Field(Field("Customer"))->addThesaurusBinding(tb.folder(), "publishers", tb.folder());
  EXPECT_EQ(thes->bindThesaurusField(db, H(), Field("Customer")), ST_FAIL);
  EXPECT_EQ(H().getThesErrorDBCtx()->ErrorDesc().stringId, 16668);

  {
    auto h = dbGetDBh(tb.ctx(), tb.folder(), "subjects", 0, DBH_READ);
    ASSERT_TRUE(h);
    // The password is set on the header in memory; WriteDBh stores it, so the bind below meets a
    // locked textbase.
    h->SetMasterPassword("keeper");
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  EXPECT_EQ(thes->bindThesaurusField(db, H(), Field("Subject")), ST_NO_SILENT_PW);
  EXPECT_FALSE(thes->IsBound());
}

}  // namespace
