// The thesaurus pages' rules (eng.js, utils.js) run in a script engine
// against the program's object model, on a real thesaurus made from the
// shipped template: reciprocal relationships, non-preferred terms,
// renaming, deleting, rebuilding, normalising and the search texts.
#include <gtest/gtest.h>

#include <QJSValue>
#include <memory>

#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/page_script_host.h"
#include "tests/editing/thesaurus/thesaurus_fixture.h"

namespace thestest {
namespace {

// The scripts reach the textbase through external, and the host keeps a pointer to it. The host is
// therefore made last in SetUp and dropped first in TearDown.
class ThesaurusRules : public ThesaurusTest {
 protected:
  void SetUp() override {
    ThesaurusTest::SetUp();
    external.SetObjects(new CApplicationObject([] { return CConsentAsker::Program(); }), nullptr, nullptr, nullptr);
    // Tells the object model which thesaurus the scripts work on. Tests that need another one call
    // this again.
    external.SetThesaurus("terms", QString::fromStdString(Folder()));
    host = std::make_unique<CPageScriptHost>(&external);
    // The scripts are loaded into one engine in this order. The first that fails ends SetUp with
    // its error.
    for (const char* script : {"globals.js", "messages.js", "utils.js", "eng.js"})
      ASSERT_TRUE(host->Load(QStringLiteral(":/pages/thesaurus/") + script)) << host->LastError().toStdString();
  }
  void TearDown() override {
    host.reset();
    ThesaurusTest::TearDown();
  }
  // A script's result; a raised error fails the test.
  QJSValue Js(const QString& code) {
    // The error is checked after every evaluation. It fails the test without stopping it, so the
    // caller still gets a value.
    const QJSValue value = host->Evaluate(code);
    EXPECT_TRUE(host->LastError().isEmpty()) << host->LastError().toStdString() << "\n" << code.toStdString();
    return value;
  }
  // Converts whatever the script returns: true becomes "true" and a count of one becomes "1", so
  // results of different kinds can be compared as text.
  std::string Text(const QString& code) { return Js(code).toString().toStdString(); }

  CExternalObject external;
  std::unique_ptr<CPageScriptHost> host;
};

// Empty notes, for the saves in which the notes do not matter.
const QString kNotes = QStringLiteral("{scope: '', other: ''}");

// The save call takes the stored name, the name wanted, the notes, the relationships to add and
// those to remove. Equal names mean no renaming.
TEST_F(ThesaurusRules, ANarrowerTermOfANewTermGetsItsBroaderTermBack) {
  EXPECT_TRUE(Js("savePreferredTerm('Apple', 'Apple', " + kNotes + ", [{term: 'Golden Delicious', kind: 'NT'}], [])")
                  .toBool());
  const Record apple = One("Apple");
  // Golden Delicious had no record before. Saving Apple made one, with the broader term pointing
  // back.
  const Record golden = One("Golden Delicious");
  EXPECT_EQ(apple.at("NT"), "Golden Delicious");
  EXPECT_EQ(apple.at("Status"), "0");
  EXPECT_EQ(golden.at("BT"), "Apple");
  EXPECT_EQ(golden.at("Status"), "0");

  // Related and broader terms of an existing term, and one taken away.
  EXPECT_TRUE(Js("savePreferredTerm('Pear', 'Pear', {scope: 'A pome.', other: ''}, "
                 "[{term: 'Apple', kind: 'RT'}], [{term: 'Quince', kind: 'RT'}])")
                  .toBool());
  // Quince is taken out and Apple put in by the same call, and the records at both other ends are
  // updated as well.
  EXPECT_EQ(One("Pear").at("RT"), "Apple");
  EXPECT_EQ(One("Pear").at("ScopeNote"), "A pome.");
  EXPECT_EQ(One("Apple").at("RT"), "Pear");
  EXPECT_EQ(One("Quince").at("RT"), "");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(ThesaurusRules, AUseOnlyTermIsNonPreferredAndTakesNothingElse) {
  EXPECT_TRUE(Js("saveNonPreferredTerm('Pyrus', 'Pyrus', {scope: 'none', other: 'Latin'}, "
                 "[{term: 'Pear', kind: 'Use'}], [])")
                  .toBool());
  const Record pyrus = One("Pyrus");
  EXPECT_EQ(pyrus.at("Use"), "Pear");
  EXPECT_EQ(pyrus.at("ScopeNote"), "") << "a non-preferred term has no scope note";
  EXPECT_EQ(pyrus.at("OtherNotes"), "Latin");
  EXPECT_EQ(pyrus.at("Status"), "0");
  // The new entry joins the existing one instead of replacing it; the two are stored in order with
  // 0x1F between them.
  EXPECT_EQ(One("Pear").at("UF"), Entries({"Pome", "Pyrus"}));

  // A second relationship of any kind is refused, and nothing is written.
  const char* refused[] = {
      "[{term: 'Quince', kind: 'RT'}]",
      "[{term: 'Fruit', kind: 'Use'}]",
      "[{term: 'Fruit', kind: 'Use'}, {term: 'Quince', kind: 'Use'}]",
  };
  // The removal list is empty, so the stored Use of Pear still counts. A related term beside it, a
  // second Use and two further ones are thus all too many.
  for (const char* additions : refused) {
    boxes.answer(IDOK);
    EXPECT_FALSE(Js(QStringLiteral("saveNonPreferredTerm('Pyrus', 'Pyrus', ") + kNotes + ", " + additions + ", [])")
                     .toBool())
        << additions;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "A Non-preferred term can only have a 'Use' relationship.") << additions;
  }
  // The refusal comes before anything is stored: neither Pyrus nor the intended partner Quince has
  // changed.
  EXPECT_EQ(One("Pyrus").at("Use"), "Pear");
  EXPECT_EQ(One("Quince").at("RT"), "Pear");

  // Its Use replaced: the old preferred term lets it go, the new one takes it.
  EXPECT_TRUE(Js("saveNonPreferredTerm('Pyrus', 'Pyrus', " + kNotes +
                 ", [{term: 'Fruit', kind: 'Use'}], [{term: 'Pear', kind: 'Use'}])")
                  .toBool());
  // Accepted because Pear is removed in the same call, which leaves Fruit as the single Use.
  EXPECT_EQ(One("Pyrus").at("Use"), "Fruit");
  EXPECT_EQ(One("Pear").at("UF"), "Pome");
  EXPECT_EQ(One("Fruit").at("UF"), "Pyrus");
}

TEST_F(ThesaurusRules, RenamingATermRewritesEveryReciprocalEntry) {
  // Pear has three relationships, so four records change: its own, NT in Fruit, RT in Quince and
  // Use in Pome.
  EXPECT_TRUE(Js("savePreferredTerm('Pear', 'Pears', " + kNotes + ", [], [])").toBool());
  EXPECT_TRUE(Read("Pear").empty());
  const Record pears = One("Pears");
  EXPECT_EQ(pears.at("BT"), "Fruit");
  EXPECT_EQ(pears.at("Status"), "0");
  EXPECT_EQ(One("Fruit").at("NT"), "Pears");
  EXPECT_EQ(One("Quince").at("RT"), "Pears");
  EXPECT_EQ(One("Pome").at("Use"), "Pears");

  // A term whose stored spelling differs is not renamed.
  boxes.answer(IDOK);
  // Looking a term up ignores case, but renaming needs the exact spelling: "quince" is not the
  // stored "Quince".
  EXPECT_FALSE(Js("savePreferredTerm('quince', 'Quinces', " + kNotes + ", [], [])").toBool());
  EXPECT_EQ(Boxes().back(), "Unable to change term name.");
  EXPECT_EQ(Read("Quinces").size(), 0u);
}

// The other records stay and lose just their entry for Pear. Fruit, Quince and Pome had no other
// relationship, so they join Granny's Pick among the orphans.
TEST_F(ThesaurusRules, DeletingATermLeavesItsRelatedTermsAsOrphans) {
  EXPECT_TRUE(Js("deleteTerm('Pear')").toBool());
  EXPECT_TRUE(Read("Pear").empty());
  EXPECT_EQ(One("Fruit").at("NT"), "");
  EXPECT_EQ(One("Quince").at("RT"), "");
  EXPECT_EQ(One("Pome").at("Use"), "");
  EXPECT_EQ(Text("findTermRows(specialQuery('@orphan')).map(function (r) { return r.term; }).join('|')"),
            "Fruit|Granny's Pick|Pome|Quince");

  boxes.answer(IDOK);
  EXPECT_FALSE(Js("deleteTerm('Pear')").toBool());
  EXPECT_EQ(Boxes().back(), "Could not find thesaurus record to delete.");
}

// Oak has an empty status and Acorn has "1", so these two count as broken. Tree and Mixed were
// given "0" and are not listed, although Mixed holds relationships that conflict.
TEST_F(ThesaurusRules, RebuildRepairsReciprocalsAndMarksWhatItCannotFix) {
  MakeThesaurus("repairs", {
                               {{"Term", "Tree"}, {"NT", "Oak"}},
                               {{"Term", "Oak"}, {"Status", ""}},
                               {{"Term", "Acorn"}, {"Use", "Oak\x1FTree"}, {"Status", "1"}},
                               {{"Term", "Mixed"}, {"Use", "Tree"}, {"NT", "Oak"}},
                           });
  external.SetThesaurus("repairs", QString::fromStdString(Folder()));
  Js("gRecordset = null");
  EXPECT_EQ(Text("findTermRows(specialQuery('@BROKEN')).map(function (r) { return r.term; }).join('|')"),
            "Acorn|Oak");

  EXPECT_TRUE(Js("rebuildTerm('Tree', false)").toBool());
  // Rebuilding Tree repairs the other end: its NT Oak gives Oak the missing BT.
  EXPECT_EQ(One("Oak", "repairs").at("BT"), "Tree");
  // A non-preferred term keeps its first Use only.
  EXPECT_TRUE(Js("rebuildTerm('Acorn', false)").toBool());
  // Of the stored Oak and Tree the first is kept, the status returns to "0", and Oak receives the
  // matching UF.
  EXPECT_EQ(One("Acorn", "repairs").at("Use"), "Oak");
  EXPECT_EQ(One("Acorn", "repairs").at("Status"), "0");
  EXPECT_EQ(One("Oak", "repairs").at("UF"), "Acorn");
  // Use with NT cannot be rebuilt: status "3", said when interactive.
  EXPECT_FALSE(Js("rebuildTerm('Mixed', false)").toBool());
  EXPECT_EQ(One("Mixed", "repairs").at("Status"), "3");
  boxes.answer(IDOK);
  // The second argument asks for messages. With false the same failure shows up only in the status
  // and the result.
  EXPECT_FALSE(Js("rebuildTerm('Mixed', true)").toBool());
  EXPECT_EQ(Boxes().back(),
            "The term 'Mixed' has both Preferred term and Non-preferred term relationships and cannot be "
            "automatically rebuilt.");
  // A term with no record yet is made.
  EXPECT_TRUE(Js("rebuildTerm('Beech', false)").toBool());
  EXPECT_EQ(One("Beech", "repairs").at("Status"), "0");
}

// In the first case the entries are trimmed, the blank one is dropped and repeats differing in
// case are merged, which leaves Apple and pear in sorted order. In the second, withoutEntry
// ignores case but takes out one match only, so the later Apple remains.
TEST_F(ThesaurusRules, EntriesAreNormalisedAndRowsFormatted) {
  const struct {
    // A doubled backslash reaches the script as a single one, so the script itself turns \x1F into
    // the separator.
    const char* code;
    // One expected text is split into two literals because a hex escape takes in every hex digit
    // that follows: the A of Apple would become part of it.
    const char* expected;
  } cases[] = {
      {"normalise(' pear \\x1F\\x1FApple\\x1Fpear\\x1F  \\x1FPEAR\\x1Fapple ')", "Apple\x1Fpear"},
      {"withoutEntry('Pear\\x1Fapple\\x1FApple', 'APPLE')", "Pear\x1F" "Apple"},
      {"withoutEntry('Pear', 'Quince')", "Pear"},
      {"termRow('Pome', 'Pear')", "Pome  USE  Pear"},
      {"termRow('Pear', '')", "Pear"},
      {"rowTermToUse('Pome  USE  Pear') + '|' + rowOwnTerm('Pome  USE  Pear')", "Pear|Pome"},
      {"relationshipRows({BT: 'Fruit', NT: 'Comice\\x1FConference', RT: '', Use: '', UF: 'Pome'})"
       ".map(function (r) { return r.text; }).join('|')",
       "BT:  Fruit|NT:  Comice|     Conference|UF:  Pome"},
      {"queryExact('Granny\\'s \"Pick\" *')", "find (Term =\"Granny's \\\"Pick\\\" \\*\")"},
      {"queryContains('a\\\\b')", "find (Term CT \"a\\\\b\")"},
      {"specialQuery('@Orphan') === QUERY_ORPHANS && specialQuery('@unindexed') === QUERY_NO_TERM", "true"},
      {"colourOf(0x00FF8040)", "#4080FF"},
      {"colourOf(255)", "#FF0000"},
  };
  // The colour cases show that the lowest byte is red: 0x00FF8040 has red 40, green 80 and blue
  // FF, which gives "#4080FF".
  for (const auto& c : cases) EXPECT_EQ(Text(c.code), c.expected) << c.code;
}

// Apostrophes and quotes in a user's text never break a query, and a term
// with an apostrophe is found and read with it.
TEST_F(ThesaurusRules, ATermWithAnApostropheIsSearchedAndRead) {
  EXPECT_EQ(Text("findTermRows(queryContains(\"Granny's\")).map(function (r) { return r.term; }).join('|')"),
            "Granny's Pick");
  // The lookup ignores case and returns the term in its stored spelling.
  EXPECT_EQ(Text("readTerm(\"granny's pick\").record.Term"), "Granny's Pick");
  EXPECT_EQ(Text("findTermRows(queryContains('\"Pick')).length"), "1");
  // A lone apostrophe is a valid search that finds nothing; it raises no script error.
  EXPECT_EQ(Text("findTermRows(queryContains(\"'\")).length"), "0");
  EXPECT_EQ(Text("findTermRows(queryContains('pome')).map(function (r) { return termRow(r.term, r.use); }).join('|')"),
            "Pome  USE  Pear");
}

TEST_F(ThesaurusRules, PageStateIsKeptPerThesaurusWithSemicolonsEscaped) {
  external.SetThesaurus("My terms.v2", QString::fromStdString(Folder()));
  // The key is "z", then the thesaurus name with the space and the dot turned into underscores,
  // then the name of the state.
  EXPECT_EQ(Text("stateKey('Search')"), "zMy_terms_v2Search");
  Js("setState('Search', 'a;b')");
  EXPECT_EQ(Text("getState('Search')"), "a;b");
  // Reads the store directly, past getState, to show the escaped form: the semicolon is held as
  // "__//))" and turned back on reading. The comma expression loads first and yields the
  // attribute.
  EXPECT_EQ(Text("oXMLStore.load('oXMLStore'), oXMLStore.getAttribute('zMy_terms_v2Search')"), "a__//))b");
  Js("setState('Search', '')");
  EXPECT_EQ(Text("getState('Search')"), "");
}

}  // namespace
}  // namespace thestest
