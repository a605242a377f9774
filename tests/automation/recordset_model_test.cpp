// Recordsets from scripts on the books catalogue ("Black cats", "White
// cats", "Dogs"): every place a move can start from and where each move
// goes, omitting, the validation flag, the field objects' types and
// checks, sorting by names, adding twice, the errors of a record that is
// not there or locked by another session, opening with passwords; and on
// the orders textbase, sorting by fields of its linked publishers and a
// required field left empty.
#include <gtest/gtest.h>

#include <map>

#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/recordset.h"
#include "engine/header.h"
#include "engine/records.h"
#include "tests/automation/page_script.h"
#include "tests/engine/orders_fixture.h"
#include "tests/textbase/document_fixture.h"

namespace {

// Fixture that gives each test a script page over an external object, with a script global named
// rs: a recordset on the books, made with an empty password. Tests drive the recordset through Js,
// which runs a piece of script and hands back its result as text, so expectations compare strings.
// Globals and functions defined by one Js call stay for the later ones until the host is replaced.
// Refusals by a recordset are not script errors: they land in its Errors collection, which the
// tests read themselves.
class RecordsetModel : public doctest::DocumentTest {
 protected:
  // The base fixture comes first because the script at the end needs tb.folder(). The application
  // object is given a function that names the program itself as the one asking for consent.
  void SetUp() override {
    DocumentTest::SetUp();
    external = std::make_unique<CExternalObject>();
    external->SetObjects(new CApplicationObject([] { return CConsentAsker::Program(); }), nullptr, nullptr, nullptr);
    host = std::make_unique<PageScript>(external.get());
    Js("var rs = window.external.Application.newRecordset('books', '" + tb.folder() + "', '');");
  }
  // Goes in the reverse order of SetUp: the host was built on a plain pointer to the external
  // object, so it must be gone before that object is.
  void TearDown() override {
    host.reset();
    external.reset();
    DocumentTest::TearDown();
  }
  // An exception or syntax error in the script fails the test but does not end it, and the failure
  // message shows the code that was run. The result is the value of the last expression, so a
  // snippet that is to be checked ends with the expression wanted.
  std::string Js(const std::string& code) {
    std::string error;
    const std::string value = host->Run(QString::fromStdString(code), error);
    EXPECT_EQ(error, "") << code;
    return value;
  }

  // Declared before the host, so that even without TearDown the members' reverse destruction would
  // take the host first.
  std::unique_ptr<CExternalObject> external;
  // Replacing it during a test drops the page together with its globals, rs among them.
  std::unique_ptr<PageScript> host;
};

// Runs each row of a table of start, move and expected place in one page, reopening the recordset
// for each row. The last check covers what a move does to a record that is being added.
TEST_F(RecordsetModel, EveryMoveFromEveryPlace) {
  // Where the recordset starts: the three books (or an empty set), just
  // opened (on the first record; after the last of an empty set), before
  // the first record, after the last, at a record; "added": a record
  // written with AddNew and Update, which is current without being one of
  // the set's.
  const std::map<std::string, std::string> starts = {
      {"empty", "rs.Open(none);"},
      {"empty, EOF", "rs.Open(none); rs.MoveFirst();"},
      {"empty, added", "rs.Open(none); add();"},
      {"opened", "rs.Open(all);"},
      {"opened, added", "rs.Open(all); add();"},
      {"BOF", "rs.Open(all); rs.MoveFirst(); rs.MovePrevious();"},
      {"EOF", "rs.Open(all); rs.MoveLast(); rs.MoveNext();"},
      {"1", "rs.Open(all); rs.MoveFirst();"},
      {"2", "rs.Open(all); rs.MoveFirst(); rs.MoveNext();"},
      {"3", "rs.Open(all); rs.MoveLast();"},
  };
  // The 'Mice' records written by add() stay in the textbase from row to row. They match neither
  // search, so the sets keep their three records and none, however many rows have added one
  // before.
  Js("var all = 'find Title CT cats / dogs', none = 'find Title CT horses';"
     "function add() { rs.AddNew(); rs.Fields('Title').Value = 'Mice'; rs.Update(); }"
     "function at() { return rs.AbsolutePosition + ':' + rs.Fields('Title').Value; }");
  // One row: start is a key of the map above, move is the script to run from there (empty to look
  // at the start itself), and at is the expected answer.
  struct Cell {
    const char* start;
    const char* move;
    const char* at;  // position and the current record's title
  };
  // Negative positions stand for places without a record of the set: -2 before the first, -3 after
  // the last, and -1 where BOF and EOF are both false, as after MoveLast on an empty set. Moves
  // that overshoot stop at the ends: from EOF of three records Move(-3) gives 3 + 1 - 3 = 1, Black
  // cats, while Move(-4) gives 0 and so -2; from record 1 Move(3) gives 4 and so -3. After adding,
  // moves count from the set's position, so MoveNext goes from 1 to 2.
  const Cell cells[] = {
      // The places themselves.
      {"empty", "", "-3:"},
      {"empty, EOF", "", "-3:"},
      {"empty", "[rs.BOF, rs.EOF].join()", "false,true"},
      {"empty, added", "", "-3:Mice"},
      {"opened", "", "1:Black cats"},
      {"opened, added", "", "1:Mice"},
      {"BOF", "", "-2:"},
      {"EOF", "", "-3:"},
      {"2", "", "2:White cats"},
      {"opened", "[rs.BOF, rs.EOF].join()", "false,false"},
      // MoveFirst.
      {"empty", "rs.MoveFirst()", "-3:"},
      {"empty, EOF", "rs.MoveFirst()", "-3:"},
      {"opened", "rs.MoveFirst()", "1:Black cats"},
      {"BOF", "rs.MoveFirst()", "1:Black cats"},
      {"EOF", "rs.MoveFirst()", "1:Black cats"},
      {"2", "rs.MoveFirst()", "1:Black cats"},
      // MoveLast.
      {"empty", "rs.MoveLast()", "-1:"},
      {"empty, EOF", "rs.MoveLast()", "-1:"},
      {"empty", "rs.MoveLast(); [rs.BOF, rs.EOF].join()", "false,false"},
      {"opened", "rs.MoveLast()", "3:Dogs"},
      {"BOF", "rs.MoveLast()", "3:Dogs"},
      {"EOF", "rs.MoveLast()", "3:Dogs"},
      {"1", "rs.MoveLast()", "3:Dogs"},
      // MoveNext.
      {"empty", "rs.MoveNext()", "-1:"},
      {"empty, EOF", "rs.MoveNext()", "-1:"},
      {"empty, added", "rs.MoveNext()", "-1:"},
      {"opened", "rs.MoveNext()", "2:White cats"},
      {"opened, added", "rs.MoveNext()", "2:White cats"},
      {"BOF", "rs.MoveNext()", "1:Black cats"},
      {"EOF", "rs.MoveNext()", "-3:"},
      {"1", "rs.MoveNext()", "2:White cats"},
      {"3", "rs.MoveNext()", "-3:"},
      // MovePrevious.
      {"empty", "rs.MovePrevious()", "-1:"},
      {"empty, EOF", "rs.MovePrevious()", "-1:"},
      {"opened", "rs.MovePrevious()", "-2:"},
      {"opened, added", "rs.MovePrevious()", "-2:"},
      {"BOF", "rs.MovePrevious()", "-2:"},
      {"EOF", "rs.MovePrevious()", "3:Dogs"},
      {"1", "rs.MovePrevious()", "-2:"},
      {"3", "rs.MovePrevious()", "2:White cats"},
      // Move(n): from BOF to n, from EOF to N + 1 + n, from p to p + n.
      {"empty, EOF", "rs.Move(1)", "-1:"},
      {"empty, added", "rs.Move(0)", "-1:"},
      {"opened", "rs.Move(2)", "3:Dogs"},
      {"opened, added", "rs.Move(1)", "2:White cats"},
      {"BOF", "rs.Move(2)", "2:White cats"},
      {"BOF", "rs.Move(0)", "-2:"},
      {"EOF", "rs.Move(-1)", "3:Dogs"},
      {"EOF", "rs.Move(-3)", "1:Black cats"},
      {"EOF", "rs.Move(-4)", "-2:"},
      {"EOF", "rs.Move(1)", "-3:"},
      {"2", "rs.Move(0)", "2:White cats"},
      {"3", "rs.Move(-5)", "-2:"},
      {"3", "rs.Move(-2)", "1:Black cats"},
      {"1", "rs.Move(2)", "3:Dogs"},
      {"1", "rs.Move(3)", "-3:"},
      // Writing AbsolutePosition.
      {"empty, EOF", "rs.AbsolutePosition = 1", "-1:"},
      {"opened", "rs.AbsolutePosition = 2", "2:White cats"},
      {"opened, added", "rs.AbsolutePosition = 0", "-2:"},
      {"BOF", "rs.AbsolutePosition = 3", "3:Dogs"},
      {"EOF", "rs.AbsolutePosition = 1", "1:Black cats"},
      {"1", "rs.AbsolutePosition = 0", "-2:"},
      {"1", "rs.AbsolutePosition = 4", "-3:"},
  };
  // A failed row is reported with its start and move, and the rest still run.
  for (const Cell& cell : cells) {
    const std::string move = cell.move;
    // Rows that join BOF and EOF end in their own answer; appending at() would replace it with the
    // position and title.
    const bool ownAnswer = move.find("join") != std::string::npos;
    // An open recordset is closed first, so no row depends on where the one before it ended. With
    // an empty move the script has just an empty statement before at(). A start that is not in the
    // map makes at throw, so a mistyped key cannot pass for a row without a start.
    const std::string got = Js("if (rs.isOpen) rs.Close();" + starts.at(cell.start) + move +
                               (ownAnswer ? "" : "; at()"));
    EXPECT_EQ(got, cell.at) << "from " << cell.start << ": " << move;
  }
  // Moving to a record ends adding: what is assigned next changes that record.
  EXPECT_EQ(Js("rs.Close(); rs.Open(all); var before = rs.textbase.recordCount; rs.AddNew(); rs.MoveFirst();"
               "rs.Fields('Notes').Value = 'first'; rs.Update(); var added = rs.textbase.recordCount - before;"
               "rs.MoveLast(); rs.MoveFirst(); [rs.Errors.Count, rs.Fields('Notes').Value, added].join()"),
            "0,first,0");
}

// A second context on the same textbase holds the lock while the script tries to update, delete
// and omit. Each attempt must fail with its own error and leave the record and the set unchanged.
TEST_F(RecordsetModel, ARecordLockedByAnotherSessionIsLeftAsItWas) {
  CDBCtx other;
  ASSERT_EQ(tb.Open(other), ST_OK);
  // The lock is taken on the database beneath the other context, so to the script's recordset it
  // belongs to a different user.
  CFVDatabase& data = other.engPrimaryDBh()->Database();
  // Record 1 is Black cats, the first of the two the search below finds, and so the one that is
  // current after MoveFirst.
  ASSERT_EQ(data.LockRecord(1), ST_OK);
  // Puts the count in front of the first error's number and source. The expected 1 each time shows
  // that a new failure replaces the errors of the previous call and does not add to them.
  Js("function error() { return rs.Errors.Count + ':' + rs.Errors(0).Number + ':' + rs.Errors(0).Source; }");
  EXPECT_EQ(Js("rs.Open('find Title CT cats'); rs.MoveFirst(); rs.Fields('Title').Value = 'Grey cats';"
               "rs.Update(); [error(), rs.Errors(0).Description].join()"),
            "1:16957:Recordset.Update,Record not changed because it was locked by another user.");
  // The values assigned are gone with the refused update.
  EXPECT_EQ(Js("rs.Fields('Title').Value"), "Black cats");
  // Delete and omit report a different number from Update for the same lock, and the source names
  // the method that was called.
  EXPECT_EQ(Js("rs.Delete(); error()"), "1:16924:Recordset.Delete");
  // The refused omission keeps both records in the set and the position on the first.
  EXPECT_EQ(Js("rs.OmitCurrentRecord(); [error(), rs.RecordCount, rs.AbsolutePosition].join()"),
            "1:16924:Recordset.OmitCurrentRecord,2,1");
  // With the lock gone the same assignment and update succeed, and the count of 0 shows that the
  // earlier error has been cleared.
  ASSERT_EQ(data.UnlockRecord(1), ST_OK);
  EXPECT_EQ(Js("rs.Fields('Title').Value = 'Grey cats'; rs.Update(); rs.Errors.Count"), "0");
  // Read through the other context, so this proves that the title was written to the textbase and
  // not merely held by the script's recordset.
  EXPECT_EQ(testing_support::TextbaseFixture::Value(other, 1, "Title"), "Grey cats");
}

// Writes passwords into the header of the books and then opens recordsets from scripts with right,
// wrong and empty ones. What each password allows is read from the error numbers of the four steps
// that open() takes.
TEST_F(RecordsetModel, NewRecordsetOpensWithTheMasterOrAnAccessPasswordOnly) {
  host = std::make_unique<PageScript>(external.get());  // the books' recordset goes
  // Called twice, without and with the silent setting. The assertions inside return from the
  // lambda only, so the test itself would go on after a failure here.
  const auto protect = [&](bool silent) {
    auto header = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
    ASSERT_TRUE(header);
    header->SetMasterPassword("Open Sesame");
    header->AddAccessPassword("reader", PWR_READ_ONLY);
    // The number returned is the new password's index in accessPasswords, used to reach its field
    // settings.
    const uint16_t editor = header->AddAccessPassword("editor", 0);
    // One entry more than there are fields, so that the highest field number is still a valid
    // index. All are zero but that of Notes, which makes Notes the one field this password may not
    // write.
    header->accessPasswords[editor].fieldSettings.assign(header->FieldCount() + 1, 0);
    header->accessPasswords[editor].fieldSettings[header->FldNameToFldNo("Notes")] = PWF_READ_ONLY;
    // Decides whether an empty password opens the textbase: the checks after protect(false) expect
    // 'none' for it, those after protect(true) do not.
    header->silentExists = silent ? 1 : 0;
    // The header has to be written, since the scripts' recordsets open the textbase by folder and
    // name and not through this object.
    ASSERT_EQ(header->WriteDBh(), ST_OK);
  };
  protect(false);
  // What the recordset may do: add (AddNew's error), assign Notes and Title
  // (their errors) and write the new record (Update's error).
  Js("function open(password) {"
     "  var r = window.external.Application.newRecordset('books', '" + tb.folder() + "', password);"
     "  if (r === null) return 'none';"
     "  function error() { return r.Errors.Count ? r.Errors(0).Number : 0; }"
     "  r.Open(''); r.AddNew(); var done = [error()];"
     "  r.Fields('Notes').Value = 'n'; done.push(error());"
     "  r.Fields('Title').Value = 't'; done.push(error());"
     "  r.Update(); done.push(error()); return done.join();"
     "}");
  // The four numbers belong to AddNew, the assignment to Notes, the assignment to Title and
  // Update, with 0 for no error.
  EXPECT_EQ(Js("open('Open Sesame')"), "0,0,0,0");
  // A leading space, the missing space between the words and the lower case make no difference to
  // the master password.
  EXPECT_EQ(Js("open(' opensesame')"), "0,0,0,0");
  // Only the assignment to Notes fails. The zeros after it show that the next successful step
  // clears the error, and that the new record can still be written.
  EXPECT_EQ(Js("open('editor')"), "0,18282,0,0");
  // The same refusal by its text, on a record that is not being added, and with a password that
  // differs from the stored one in case.
  EXPECT_EQ(Js("var r = window.external.Application.newRecordset('books', '" + tb.folder() +
               "', 'Editor'); r.Open(''); r.Fields('Notes').Value = 'n'; r.Errors(0).Description"),
            "Cannot update read-only field.");
  // With the read-only password the recordset opens, but AddNew is refused. The later steps are
  // not checked, as no record is being added.
  EXPECT_EQ(Js("open('READER').split(',')[0]"), "17411");
  EXPECT_EQ(Js("open('')"), "none");
  // A part of the master password is not enough.
  EXPECT_EQ(Js("open('sesame')"), "none");
  // A silent password opens without one, but a wrong one is still refused.
  protect(true);
  // This checks just that a recordset is given, not what it may do.
  EXPECT_NE(Js("open('')"), "none");
  EXPECT_EQ(Js("open('sesame')"), "none");
}

// Sorts orders by a field of the publishers they link to, written as the field, then "@", then the
// link field. It then tries names that cannot be resolved, and a new order without its required
// customer.
TEST_F(RecordsetModel, OrdersSortByTheirPublishersAndNeedACustomer) {
  testing_support::OrdersFixture orders;
  ASSERT_TRUE(orders.Make());
  {
    // The block ends this context before the script opens its own recordset on the orders.
    CDBCtx db;
    ASSERT_EQ(orders.OpenOrders(db), ST_OK);
    // The customers are entered in alphabetical order while their publishers are not, so a sort by
    // publisher visibly changes the order. The first pair names its type and the loop's list takes
    // its element type from it.
    for (const auto& [customer, publisher] : {std::pair{"Ada", "PEN"}, {"Bob", "HAR"}, {"Cy", "OUP"}})
      testing_support::TextbaseFixture::Write(db, {{"Customer", customer}, {"Publisher", publisher}});
  }
  // sorted() starts with MoveFirst, so each call walks the whole set wherever the last one ended,
  // and it puts the error count in front so that a failed sort shows up.
  Js("var o = window.external.Application.newRecordset('orders', '" + orders.folder() +
     "', ''); o.Open('find Customer CT ada / bob / cy'); var d = o.newSortDescriptor();"
     "function sorted() { var c = []; o.MoveFirst(); while (!o.EOF) { c.push(o.Fields('Customer').Value);"
     " o.MoveNext(); } return o.Errors.Count + ':' + c.join('/'); }");
  EXPECT_EQ(Js("sorted()"), "0:Ada/Bob/Cy");
  // Harper, Oxford University Press, Penguin.
  EXPECT_EQ(Js("d.sortFieldName(0, 'Name@Publisher'); o.Sort(d); sorted()"), "0:Bob/Cy/Ada");
  // Field 2 of the publishers is their name.
  EXPECT_EQ(Js("d.sortFieldName(0, '#2@Publisher'); d.sortFieldFlags(0, d.FieldFlagREVERSE); o.Sort(d); sorted()"),
            "0:Ada/Cy/Bob");
  // A field number that cannot be resolved in the publishers, an unknown field name, and a name
  // after "@" that is not a link field all give the same error.
  EXPECT_EQ(Js("d.sortFieldName(0, '#9@Publisher'); o.Sort(d); o.Errors(0).Number"), "16425");
  EXPECT_EQ(Js("d.sortFieldName(0, 'Nothing@Publisher'); o.Sort(d); o.Errors(0).Number"), "16425");
  EXPECT_EQ(Js("d.sortFieldName(0, 'Name@Customer'); o.Sort(d); o.Errors(0).Number"), "16425");

  // A new order without its customer is not written.
  EXPECT_EQ(Js("o.AddNew(); o.Fields('Publisher').Value = 'PEN'; o.Update();"
               "[o.Errors.Count, o.Errors(0).Number, o.Errors(0).Source, o.Errors(0).Description,"
               " o.textbase.recordCount].join('|')"),
            "1|16500|Recordset.Update|Required field 'Customer' cannot be empty.|3");
}

// Omitting takes a record out of the set without deleting it. With the last record omitted there
// is no next one to become current, so the set stands at EOF.
TEST_F(RecordsetModel, OmittingTheLastRecordLeavesTheSetAtItsEnd) {
  // Open leaves the first record current, so one MoveNext reaches the second of two.
  EXPECT_EQ(Js("rs.Open('find (Title CT cats)'); rs.MoveNext(); [rs.RecordCount, rs.AbsolutePosition].join()"),
            "2,2");
  EXPECT_EQ(Js("rs.MoveFirst(); rs.MoveNext(); var last = rs.Fields('Title').Value;"
               "rs.OmitCurrentRecord(); [rs.Errors.Count, rs.EOF, rs.RecordCount].join()"),
            "0,true,1");
  // The textbase keeps the record.
  EXPECT_EQ(Js("rs.textbase.recordCount"), "3");
  // The record that remains is the other one, which shows that the current record was omitted and
  // not the first.
  EXPECT_EQ(Js("rs.MoveFirst(); rs.Fields('Title').Value != last"), "true");
  // With no current record: "No record found."
  EXPECT_EQ(Js("rs.MoveNext(); rs.OmitCurrentRecord(); rs.Errors(0).Number"), "16411");
  // MoveNext went past the single record left, so Delete finds no current record either and must
  // not fall back on the last one.
  EXPECT_EQ(Js("rs.Delete(); rs.Errors(0).Number"), "16411");
}

// Only 1, 2 and 3 are accepted. Any other number is ignored without a script error.
TEST_F(RecordsetModel, TheValidationFlagTakesOneToThreeAndIgnoresTheRest) {
  EXPECT_EQ(Js("[rs.validationFlag, rs.ValidationFlagNORMAL, rs.ValidationFlagOVERRIDE,"
               " rs.ValidationFlagOVERRIDEUPDATE].join()"),
            "1,1,2,3");
  EXPECT_EQ(Js("rs.validationFlag = 7; rs.validationFlag"), "1");
  // The refused 0 leaves the 3 set just before it, so a bad value does not put the flag back to
  // its initial 1.
  EXPECT_EQ(Js("rs.validationFlag = 3; rs.validationFlag = 0; rs.validationFlag"), "3");
}

// Checks what a field object reports for fields of the books, then the names of the type numbers.
TEST_F(RecordsetModel, FieldsTellTheirTypesIndexingAndChecks) {
  EXPECT_EQ(Js("var t = rs.Fields('Title'); [t.type, t.isTermIndexed, t.isWordIndexed, t.isWriteable,"
               " t.isValidRequired, t.isValidList].join()"),
            "Text,true,true,true,false,false");
  EXPECT_EQ(Js("rs.Fields('Year').type"), "Number");
  // Numbers without a name answer "unknown": 2 lies among the named ones, 0 and 17 just outside
  // them.
  const std::pair<int, const char*> names[] = {{1, "Text"},          {5, "Computed Number"}, {9, "Link"},
                                               {13, "Automatic ID"}, {16, "Rich Text"},      {2, "unknown"},
                                               {0, "unknown"},       {17, "unknown"}};
  for (const auto& [type, name] : names) EXPECT_EQ(CTextbaseField::TypeName(type).toStdString(), name) << type;
}

// One sort descriptor is reused throughout, so each check changes entry 0 and keeps the flags set
// before it.
TEST_F(RecordsetModel, SortResolvesOwnNamesAndRefusesUnknownOnes) {
  Js("rs.Open('find (Title CT cats)'); var d = rs.newSortDescriptor();");
  // The search finds Black cats and White cats; in reverse order White cats comes first.
  EXPECT_EQ(Js("d.sortFieldName(0, 'Title'); d.sortFieldFlags(0, d.FieldFlagREVERSE); rs.Sort(d);"
               "rs.MoveFirst(); rs.Errors.Count + ':' + rs.Fields('Title').Value"),
            "0:White cats");
  EXPECT_EQ(Js("d.sortFieldName(0, 'Nothing'); rs.Sort(d); rs.Errors(0).Number"), "16425");
  // A name after "@" must be a link field.
  EXPECT_EQ(Js("d.sortFieldName(0, 'Title@Author'); rs.Sort(d); rs.Errors(0).Number"), "16425");
  // Giving the field by number does not get round the rule: Author is still not a link field.
  EXPECT_EQ(Js("d.sortFieldName(0, '#1@Author'); rs.Sort(d); rs.Errors(0).Number"), "16425");
  // The books have no sort order of their own.
  EXPECT_EQ(Js("d.sortFieldName(0, 'Title'); d.sortFlags = d.SortFlagTEXTBASESORT; rs.Sort(d);"
               "rs.Errors(0).Number + ' ' + rs.Errors(0).Description"),
            "16426 The textbase does not have a default sort descriptor.");
}

// Update does not end adding: the assignment after it starts another new record, so the three
// books become five. A value assigned can be read back before it is written, as seen shows.
TEST_F(RecordsetModel, AddNewThenUpdateTwiceAddsTwoRecords) {
  EXPECT_EQ(Js("rs.Open('find (Title CT cats)'); rs.AddNew(); rs.Fields('Title').Value = 'Mice';"
               "var seen = rs.Fields('Title').Value; rs.Update(); rs.Fields('Title').Value = 'Rats'; rs.Update();"
               "[seen, rs.Errors.Count, rs.textbase.recordCount].join()"),
            "Mice,0,5");
}

// With two arguments value() stores, with one it reads. Both stores are filled through one
// recordset's textbase and read back through that of a later recordset, made after the first page
// has gone.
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

// Here the recordset is the open document's own set, not one the script made. It can be walked but
// neither closed nor reopened, and once the document has closed, the objects scripts still hold
// must answer with empty values and an error.
TEST_F(RecordsetModel, TheCurrentRecordsetWalksTheDocumentsSetAndAnswersClosedOnceItWent) {
  // Although rs exists, no textbase is active, because no document is open yet.
  EXPECT_EQ(Js("window.external.Application.activeTextbase === null"), "true");
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  EXPECT_EQ(Js("var tb = window.external.Application.activeTextbase; var cur = tb.currentRecordset;"
               "var titles = []; cur.MoveFirst(); while (!cur.EOF) { titles.push(cur.Fields('Title').Value);"
               " cur.MoveNext(); } [tb.name, tb.recordCount, cur.isOpen, titles.join('/')].join()"),
            "books,3,true,Black cats/White cats/Dogs");
  // Close is refused, and the set stays open for the document it belongs to.
  EXPECT_EQ(Js("cur.Close(); cur.Errors(0).Number + ' ' + cur.isOpen"), "16414 true");
  EXPECT_EQ(Js("cur.Open('find (Title CT cats)'); cur.Errors(0).Number"), "16412");
  // Where scripts may not delete, a script's recordset may not either.
  doc->GetDBCtx()->SetState(STATE_NO_SCRIPT_DELETE, true);
  EXPECT_EQ(Js("cur.MoveFirst(); cur.Delete(); [cur.Errors(0).Number, cur.textbase.recordCount].join()"), "17411,3");
  doc->GetDBCtx()->SetState(STATE_NO_SCRIPT_DELETE, false);
  // Taken while the document is open, so that the checks below use a field and a textbase object
  // that outlive it.
  Js("var title = cur.Fields('Title'), books = cur.textbase;");
  doc->OnFileClose();
  // Lets pending events run so that the close can finish; the next line makes sure that the
  // document really is gone before anything is asked of it.
  Pump();
  ASSERT_FALSE(Alive(doc));
  EXPECT_EQ(Js("[cur.isOpen, cur.RecordCount, cur.Errors.Count].join()"), "false,0,1");
  // A field of the closed recordset answers with empty text, and its error appears in the Errors
  // of the recordset it came from.
  EXPECT_EQ(Js("[title.Name, title.Value, title.type, cur.Errors(0).Number].join()"), ",,,16413");
  EXPECT_EQ(Js("[books.name, books.recordCount, books.isThesaurus].join()"), ",0,false");
  EXPECT_EQ(Js("cur.MoveFirst(); cur.Errors(0).Number"), "16413");
}

}  // namespace
