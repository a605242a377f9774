// Recordsets from scripts on the books catalogue ("Black cats", "White
// cats", "Dogs"): navigation with omitting, the validation flag, the field
// objects' types and checks, sorting by names, adding twice, and the
// errors of a record that is not there.
#include <gtest/gtest.h>

#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/recordset.h"
#include "tests/automation/page_script.h"
#include "tests/textbase/document_fixture.h"

namespace {

class RecordsetModel : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    external = std::make_unique<CExternalObject>();
    external->SetObjects(new CApplicationObject, nullptr, nullptr, nullptr);
    host = std::make_unique<PageScript>(external.get());
    Js("var rs = window.external.Application.newRecordset('books', '" + tb.folder() + "', '');");
  }
  void TearDown() override {
    host.reset();
    external.reset();
    DocumentTest::TearDown();
  }
  std::string Js(const std::string& code) {
    std::string error;
    const std::string value = host->Run(QString::fromStdString(code), error);
    EXPECT_EQ(error, "") << code;
    return value;
  }

  std::unique_ptr<CExternalObject> external;
  std::unique_ptr<PageScript> host;
};

TEST_F(RecordsetModel, OmittingTheLastRecordLeavesTheSetAtItsEnd) {
  EXPECT_EQ(Js("rs.Open('find (Title CT cats)'); rs.MoveNext(); [rs.RecordCount, rs.AbsolutePosition].join()"),
            "2,-1");
  EXPECT_EQ(Js("rs.MoveFirst(); rs.MoveNext(); var last = rs.Fields('Title').Value;"
               "rs.OmitCurrentRecord(); [rs.Errors.Count, rs.EOF, rs.RecordCount].join()"),
            "0,true,1");
  // The textbase keeps the record.
  EXPECT_EQ(Js("rs.textbase.recordCount"), "3");
  EXPECT_EQ(Js("rs.MoveFirst(); rs.Fields('Title').Value != last"), "true");
  // With no current record: "No record found."
  EXPECT_EQ(Js("rs.MoveNext(); rs.OmitCurrentRecord(); rs.Errors(0).Number"), "16411");
  EXPECT_EQ(Js("rs.Delete(); rs.Errors(0).Number"), "16411");
}

TEST_F(RecordsetModel, TheValidationFlagTakesOneToThreeAndIgnoresTheRest) {
  EXPECT_EQ(Js("[rs.validationFlag, rs.ValidationFlagNORMAL, rs.ValidationFlagOVERRIDE,"
               " rs.ValidationFlagOVERRIDEUPDATE].join()"),
            "1,1,2,3");
  EXPECT_EQ(Js("rs.validationFlag = 7; rs.validationFlag"), "1");
  EXPECT_EQ(Js("rs.validationFlag = 3; rs.validationFlag = 0; rs.validationFlag"), "3");
}

TEST_F(RecordsetModel, FieldsTellTheirTypesIndexingAndChecks) {
  EXPECT_EQ(Js("var t = rs.Fields('Title'); [t.type, t.isTermIndexed, t.isWordIndexed, t.isWriteable,"
               " t.isValidRequired, t.isValidList].join()"),
            "Text,true,true,true,false,false");
  EXPECT_EQ(Js("rs.Fields('Year').type"), "Number");
  const std::pair<int, const char*> names[] = {{1, "Text"},          {5, "Computed Number"}, {9, "Link"},
                                               {13, "Automatic ID"}, {16, "Rich Text"},      {2, "unknown"},
                                               {0, "unknown"},       {17, "unknown"}};
  for (const auto& [type, name] : names) EXPECT_EQ(CTextbaseField::TypeName(type).toStdString(), name) << type;
}

TEST_F(RecordsetModel, SortResolvesOwnNamesAndRefusesUnknownOnes) {
  Js("rs.Open('find (Title CT cats)'); var d = rs.newSortDescriptor();");
  EXPECT_EQ(Js("d.sortFieldName(0, 'Title'); d.sortFieldFlags(0, d.FieldFlagREVERSE); rs.Sort(d);"
               "rs.MoveFirst(); rs.Errors.Count + ':' + rs.Fields('Title').Value"),
            "0:White cats");
  EXPECT_EQ(Js("d.sortFieldName(0, 'Nothing'); rs.Sort(d); rs.Errors(0).Number"), "16425");
  // A name after "@" must be a link field.
  EXPECT_EQ(Js("d.sortFieldName(0, 'Title@Author'); rs.Sort(d); rs.Errors(0).Number"), "16425");
  EXPECT_EQ(Js("d.sortFieldName(0, '#1@Author'); rs.Sort(d); rs.Errors(0).Number"), "16425");
}

TEST_F(RecordsetModel, AddNewThenUpdateTwiceAddsTwoRecords) {
  EXPECT_EQ(Js("rs.Open('find (Title CT cats)'); rs.AddNew(); rs.Fields('Title').Value = 'Mice';"
               "var seen = rs.Fields('Title').Value; rs.Update(); rs.Fields('Title').Value = 'Rats'; rs.Update();"
               "[seen, rs.Errors.Count, rs.textbase.recordCount].join()"),
            "Mice,0,5");
}

TEST_F(RecordsetModel, ARecordsetsTextbaseKeepsItsStoreAcrossRecordsets) {
  EXPECT_EQ(Js("var tb = rs.textbase; tb.textbaseStore.value('shelf', 'B4'); tb.trlTextbaseStore.value('t', '1');"
               "[tb.currentRecordset === null, tb.printReport('Any'), tb.textbaseStore.value('shelf')].join()"),
            "true,false,B4");
  // The recordset goes with the page's objects: its store is saved then.
  host = std::make_unique<PageScript>(external.get());
  EXPECT_EQ(Js("var again = window.external.Application.newRecordset('books', '" + tb.folder() +
               "', ''); [again.textbase.textbaseStore.value('shelf'), again.textbase.trlTextbaseStore.value('t')].join()"),
            "B4,1");
}

TEST_F(RecordsetModel, TheCurrentRecordsetWalksTheDocumentsSetAndAnswersClosedOnceItWent) {
  EXPECT_EQ(Js("window.external.Application.activeTextbase === null"), "true");
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  EXPECT_EQ(Js("var tb = window.external.Application.activeTextbase; var cur = tb.currentRecordset;"
               "var titles = []; cur.MoveFirst(); while (!cur.EOF) { titles.push(cur.Fields('Title').Value);"
               " cur.MoveNext(); } [tb.name, tb.recordCount, cur.isOpen, titles.join('/')].join()"),
            "books,3,true,Black cats/White cats/Dogs");
  EXPECT_EQ(Js("cur.Close(); cur.Errors(0).Number + ' ' + cur.isOpen"), "16414 true");
  EXPECT_EQ(Js("cur.Open('find (Title CT cats)'); cur.Errors(0).Number"), "16412");
  doc->OnFileClose();
  Pump();
  ASSERT_FALSE(Alive(doc));
  EXPECT_EQ(Js("[cur.isOpen, cur.RecordCount, cur.Errors.Count].join()"), "false,0,1");
  EXPECT_EQ(Js("cur.MoveFirst(); cur.Errors(0).Number"), "16413");
}

}  // namespace
