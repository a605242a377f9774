// Record-level security and field access: what each password may read,
// write, delete, find and list in a textbase with record classes, a hidden
// and a read-only field and a link to a secondary textbase with classes of
// its own; and the groups kept in the textbase and its definition file.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/links.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/security.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "engine/xlist.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

// The primary: documents filed in classes, with a field one password
// hides (Secret), one it may only read (Locked), a link to people and an
// Automatic Number.
const char* const kDocs = R"([textbase]
format=1
date-order=ymd
decimal-point=.
locale=en_US
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Class
type=14
index=0x1b
valid-flags=0x10
[field 3]
name=Secret
type=1
index=0x31b
[field 4]
name=Locked
type=1
index=0x1b
[field 5]
name=Owner
type=9
index=0x1b
link-textbase=people
link-folder=
link-field=1
[field 6]
name=Serial
type=10
index=0x13
auto-next=1
auto-increment=1
)";

// The secondary, with classes and a silent password of its own.
const char* const kPeople = R"([textbase]
format=1
date-order=ymd
decimal-point=.
locale=en_US
[field 1]
name=Code
type=1
index=0x1b
[field 2]
name=Name
type=1
index=0x31b
[field 3]
name=Level
type=14
index=0x1b
valid-flags=0x10
)";

// The numbers follow the [field N] sections of kDocs, so renumbering a field there means changing
// it here. Serial has no constant because the tests fetch it by name.
enum : uint16_t { kTitle = 1, kClass = 2, kSecret = 3, kLocked = 4, kOwner = 5 };

// Adds classes to a textbase's class list; their access-control indexes.
std::vector<int32_t> addClasses(CDBHeader& h, std::initializer_list<const char*> classes) {
  // The list edited is the validation list of the header's access-control field, so the textbase
  // passed in needs such a field. Indexes are returned in the order the classes were given, which
  // lets callers pair cls[0], cls[1] and so on with their names.
  CXListEdit list;
  EXPECT_EQ(list.RedirectList(&h, XLIST_VALIDATION, h.acFieldNo), ST_OK);
  std::vector<int32_t> indexes;
  for (const char* c : classes) {
    // MaxACIndex is asked again for each class, after the one before it went in, so no two classes
    // share an index.
    EXPECT_EQ(list.InsertListEntry(c, list.MaxACIndex() + 1), ST_OK);
    indexes.push_back(list.GetACIndex(c));
  }
  return indexes;
}

// A recno of 0 makes a new record and comes back holding its number. The status is returned, not
// asserted, because a refusal is often the outcome wanted; the error it leaves in the context is
// for the caller to reset.
STATUS write(CDBCtx& db, int32_t& recno, const std::vector<std::pair<uint16_t, std::string>>& values) {
  CFValueList list;
  list.Initialize(db);
  for (const auto& [fno, value] : values) list.AddValue(fno)->setData(value);
  return db.engPrimaryDBh()->Database().WriteRecord(list, recno, 0, 1);
}

// An access callback that types a password; an empty one takes the
// silent password.
ACCESSPROC typingRecordPassword(const std::string& password) {
  // The password is captured by copy, so the callback stays valid after the argument is gone. It
  // returns 1 to let the caller in and 0 to refuse. The empty password returns before any
  // matching, leaving the level and password index in the header as they were.
  return [password](CDBHeader& h, uint16_t, int32_t) {
    if (password.empty()) return 1;
    ASKPASSWD ask;
    ask.header = &h;
    h.matchPsWd(1, password, ask);
    // A result other than 0 means no match. Level and index go into the header only after a match,
    // so a wrong password changes neither.
    if (ask.result != 0) return 0;
    h.accessLevel = ask.level;
    h.passwordIndex = ask.index;
    return 1;
  };
}

// Puts one space between items and none at either end: 4, 3, 2 gives "4 3 2", and an empty list
// gives "". The expected strings in kTable rely on this exact form.
template <typename T>
std::string joined(const std::vector<T>& items) {
  std::ostringstream out;
  for (size_t i = 0; i < items.size(); ++i) out << (i ? " " : "") << items[i];
  return out.str();
}

// Two textbases made and protected by their masters: docs r1 Public, r2
// Internal, r3 Secret, r4 of no class; people P1 Ann (Staff), P2 Bob
// (Board, which the people's silent password hides).
class SecuredTextbases {
 public:
  // In both textbases the classes and records go in before the passwords are set. People is made
  // first and its context is closed at the end of the inner block, before docs, which links to it,
  // is opened. What is set on a header lives in memory until WriteDBh stores it for the contexts
  // that tests open later.
  SecuredTextbases() {
    EXPECT_TRUE(tb.Create("docs", kDocs));
    EXPECT_TRUE(tb.Create("people", kPeople));
    {
      CDBCtx people;
      EXPECT_EQ(tb.Open(people, 0, "people"), ST_OK);
      CDBHeader& h = *people.engPrimaryDBh();
      // This cls is local and hides the member of the same name, which is to hold the indexes of
      // the docs classes and is filled further down.
      const auto cls = addClasses(h, {"Staff", "Board"});
      for (const auto& [code, name, level] : {std::tuple{"P1", "Ann", "Staff"}, std::tuple{"P2", "Bob", "Board"}})
        TextbaseFixture::Write(people, {{"Code", code}, {"Name", name}, {"Level", level}});
      h.SetMasterPassword("people boss");
      h.silentExists = 1;
      h.silent.rights = PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS;
      // cls[1] is Board, so Bob is out of reach through the link even for the master of docs: docs
      // record 2 is owned by P2, and its linked name reads as '' in all four columns or is hidden
      // with the record.
      h.silentGroup.setItemACFlag(cls[1], RAC_NONE);
      EXPECT_EQ(h.WriteDBh(), ST_OK);
    }
    CDBCtx docs;
    EXPECT_EQ(tb.Open(docs, 0, "docs"), ST_OK);
    CDBHeader& h = *docs.engPrimaryDBh();
    cls = addClasses(h, {"Public", "Internal", "Secret"});
    // Runs parallel to titles: entry i describes record i + 1. The empty class of the fourth makes
    // the record that falls under a group's default permission instead of a class's own flag.
    const char* classOf[] = {"Public", "Internal", "Secret", ""};
    const char* titles[] = {"alpha report", "alpha memo", "alpha plan", "alpha note"};
    for (int i = 0; i < 4; ++i)
      TextbaseFixture::Write(docs, {{"Title", titles[i]},
                                    {"Class", classOf[i]},
                                    {"Secret", "s" + std::to_string(i + 1) + " classified"},
                                    {"Locked", "l" + std::to_string(i + 1)},
                                    {"Owner", i == 1 ? "P2" : "P1"}});
    h.SetMasterPassword("boss");
    // Alpha: Internal read-only, Secret hidden; the field Secret hidden,
    // Locked read-only, linked people read-only.
    const uint16_t alpha = h.AddAccessPassword("alpha", PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS);
    // Settings are indexed by field number, which starts at 1, so the vector needs one slot more
    // than there are fields: seven for the six in kDocs. The index AddAccessPassword returned
    // selects both the password and its group.
    h.accessPasswords[alpha].fieldSettings.assign(h.FieldCount() + 1, 0);
    h.accessPasswords[alpha].fieldSettings[kSecret] = PWF_HIDDEN;
    h.accessPasswords[alpha].fieldSettings[kLocked] = PWF_READ_ONLY;
    h.accessPasswords[alpha].fieldSettings[kOwner] = PWF_LINK_READ_ONLY;
    h.acGroups.Group(alpha)->setItemACFlag(cls[1], RAC_READ_ONLY);
    // With the flag above this gives alpha the levels 2 4 8 2 in kTable: record 2 is Internal and
    // read-only, record 3 is Secret and hidden, and records 1 and 4 keep full access.
    h.acGroups.Group(alpha)->setItemACFlag(cls[2], RAC_NONE);
    // Beta: only Public records (every other hidden); linked information hidden.
    const uint16_t beta = h.AddAccessPassword("beta", PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS);
    h.accessPasswords[beta].fieldSettings.assign(h.FieldCount() + 1, 0);
    h.accessPasswords[beta].fieldSettings[kOwner] = PWF_LINK_HIDDEN;
    // The default covers Internal, Secret and also record 4, which has no class. The flag on the
    // next line then overrides it for Public, giving the levels 2 8 8 8.
    h.acGroups.Group(beta)->setDefaultPermission(RAC_NONE);
    h.acGroups.Group(beta)->setItemACFlag(cls[0], RAC_WRITE);
    // Gamma: nothing but the field Locked read-only.
    const uint16_t gamma = h.AddAccessPassword("gamma", PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS);
    h.accessPasswords[gamma].fieldSettings.assign(h.FieldCount() + 1, 0);
    // Gamma's group is left as created, so any refusal this password meets comes from the field
    // setting and not from a record's class.
    h.accessPasswords[gamma].fieldSettings[kLocked] = PWF_READ_ONLY;
    // Silent: every record read-only, Secret hidden.
    h.silentExists = 1;
    h.silent.rights = PWR_EDIT_LISTS | PWR_SAVE_ELEMENTS;
    h.silentGroup.setDefaultPermission(RAC_READ_ONLY);
    h.silentGroup.setItemACFlag(cls[2], RAC_NONE);
    // Works out acFlags from the groups as they now stand, so it has to follow the last change to
    // a group and come before WriteDBh stores the header.
    h.setACFldNo();
    EXPECT_EQ(h.WriteDBh(), ST_OK);
  }

  TextbaseFixture tb;
  // Access-control indexes of the docs classes: 0 is Public, 1 Internal, 2 Secret.
  std::vector<int32_t> cls;
};

// Every outcome the table looks at, for the password the textbase was
// opened with. Reads and finds come first, then writes and deletes.
std::map<std::string, std::string> outcomes(CDBCtx& db) {
  // Keys must match the call column of kTable. The order of the steps matters: the writes change
  // titles and add records and the deletes remove them, so a read placed after them would no
  // longer see the four records as the fixture made them.
  std::map<std::string, std::string> out;
  CDBHeader& h = *db.engPrimaryDBh();
  CFVDatabase& data = h.Database();
  const std::vector<int32_t> records{1, 2, 3, 4};
  // Runs one call on records 1 to 4 and joins the answers in that order. Refused calls leave an
  // error in the context, which is cleared here so that it does not reach the next outcome.
  const auto each = [&](auto call) {
    std::vector<std::string> r;
    for (int32_t recno : records) r.push_back(call(recno));
    uResetError(*db.Ctx(), &db);
    return joined(r);
  };
  // The quotes tell an empty value from a status: '' is a read that worked and gave nothing, while
  // -31 is a record the password hides.
  const auto title = [&](int32_t recno) {
    CFldVal reader;
    reader.Initialize(db);
    const STATUS st = reader.InitField(recno, kTitle);
    return st == ST_OK ? "'" + reader.LoadField() + "'" : std::to_string(st);
  };

  out["level"] = each([&](int32_t r) { return std::to_string(data.GetRecordACLevel(r)); });
  out["GetRecord"] = each([&](int32_t r) {
    CFValueList values;
    values.Initialize(db);
    return std::to_string(data.GetRecord(r, GETREC_ALL, values));
  });
  {
    CFValueList values;
    values.Initialize(db);
    data.GetRecord(1, GETREC_ALL, values);
    // A hidden field does not make GetRecord fail. Alpha gets status 0 for record 1, but the value
    // is absent or empty, and both show as "".
    const CFormattedValue* secret = values.FindField(&h, kSecret);
    out["GetRecord Secret"] = secret ? secret->getData() : "";
  }
  out["CFldVal Title"] = each(title);
  out["CFldVal Secret"] = each([&](int32_t r) {
    CFldVal reader;
    reader.Initialize(db);
    const STATUS st = reader.InitField(r, kSecret);
    return st == ST_OK ? "'" + reader.LoadField() + "'" : std::to_string(st);
  });
  out["LoadCompStgs"] = each([&](int32_t r) {
    CFValueList values;
    values.Initialize(db);
    return std::to_string(values.LoadCompStgs(r));
  });
  {
    // The title is read even where GetBatchedRecord refused the record. Inside the batch such a
    // record reads as an empty value, so kTable has '' under "batched Title" where "CFldVal
    // Title", read outside a batch, has -31.
    CRecSet set(records);
    std::vector<std::string> statuses, titles;
    EXPECT_EQ(data.BeginBatchedRecordGet(set, 0), ST_OK);
    for (int32_t i = 0; i < 4; ++i) {
      statuses.push_back(std::to_string(data.GetBatchedRecord(i)));
      titles.push_back(title(records[static_cast<size_t>(i)]));
    }
    data.EndBatchedRecordGet();
    uResetError(*db.Ctx(), &db);
    out["batched"] = joined(statuses);
    out["batched Title"] = joined(titles);
  }

  // "refused" covers a query that does not parse as well as one whose evaluation leaves no result.
  // A query that runs and finds nothing gives "{}" instead, as beta's "query all but" does.
  const auto find = [&](const std::string& query) -> std::string {
    std::unique_ptr<STATEMENT> statement = quParseQuery(db, query, QP_EVALUATE);
    std::string result = "refused";
    if (statement) {
      CQEvalCtx ctx(&db, statement.get());
      quDoQuery(&ctx);
      if (ctx.result) result = "{" + joined(ctx.result->Recnos()) + "}";
    }
    uResetError(*db.Ctx(), &db);
    return result;
  };
  out["query field"] = find("find Title CT alpha");
  out["query two fields"] = find("find Title / Locked CT alpha / l3");
  out["query hidden field"] = find("find Secret CT classified");
  out["query all records"] = find("findall");
  out["query all but"] = find("findall not (Title CT report)");
  // Ann owns records 1, 3 and 4. Record 2 belongs to Bob, whom the people's silent password hides,
  // so even the master gets {1 3 4}; alpha also loses record 3 and gets {1 4}.
  out["query linked"] = find("find Name@Owner CT ann / bob");
  out["query set"] = find("find {Mine}");
  {
    // The title "alpha plan" belongs to record 3 alone, the one of class Secret, so the master
    // finds {3} and the others get an empty set, not a failure.
    auto set = data.tiQuery(kTitle, "alpha plan");
    out["tiQuery"] = set ? "{" + joined(set->Recnos()) + "}" : "failed";
    auto all = data.tiQuery(kSecret, "s1 classified");
    out["tiQuery hidden field"] = all ? "{" + joined(all->Recnos()) + "}" : "failed";
  }
  {
    // Reads the set the test saved under this name and flag before calling outcomes. The stored
    // order 4 3 2 1 is kept and hidden records are left out and counted: alpha gets {4 2 1} with 1
    // dropped. Starting dropped at -1 makes a count that was never filled in show up.
    TBOBJINFO info;
    info.name = "Mine";
    info.flags = OBJF_PRIVATE;
    int32_t dropped = -1;
    auto set = rsReadSet(db, info, dropped);
    out["saved set"] = set ? "{" + joined(set->getRecSet()->Recnos()) + "} dropped " + std::to_string(dropped) : "failed";
  }
  // Gives text:number for each entry, the number being the records the password may see. The word
  // alpha stands in all four titles: the master gets alpha:4, alpha gets alpha:3 without record 3,
  // and beta alpha:1. An entry found only in hidden records, such as plan, is not listed at all.
  const auto list = [&](int kind, uint16_t fno) -> std::string {
    CXlist l;
    if (l.RedirectList(&h, kind, fno) != ST_OK || l.LoadFromStart() != ST_OK) {
      uResetError(*db.Ctx(), &db);
      return "refused";
    }
    std::vector<std::string> lines;
    for (int32_t i = 0; i < l.LoadedCount(); ++i)
      lines.push_back(l.Entry(i).text + ":" + std::to_string(l.Entry(i).number));
    if (kind == XLIST_TERMS) {
      EXPECT_EQ(l.WholeCount(), l.LoadedCount()) << "the list's place counts what it lists";
    }
    return joined(lines);
  };
  out["term list"] = list(XLIST_TERMS, kTitle);
  out["word list"] = list(XLIST_WORDS, kTitle);
  out["term list hidden field"] = list(XLIST_TERMS, kSecret);
  // Name is looked up in the people header because field numbers belong to their own textbase. The
  // result is -31 where the docs record itself is hidden, and '' where that record is readable but
  // the person or the linked information is not.
  out["linked Name"] = each([&](int32_t r) {
    CFldVal reader;
    reader.Initialize(db);
    CDBHeader* people = lnkGetLinkedTB(db, kOwner);
    const STATUS st = people ? reader.InitField(r, people->FldNameToFldNo("Name"), kOwner, 0) : STATUS{ST_FAIL};
    return st == ST_OK ? "'" + reader.LoadField() + "'" : std::to_string(st);
  });

  // The key is stored in docs, so record 2 still shows 'P2' to the master although Bob cannot be
  // reached; the count of linked records on the next line is 0 for it. Beta, with linked
  // information hidden, gets neither.
  out["link key"] = each([&](int32_t r) { return "'" + lnkGetLinkKey(db, r, kOwner) + "'"; });
  out["linked records"] = each([&](int32_t r) { return std::to_string(lnkGetLinkEntryCnt(db, r, kOwner)); });

  // Writes and deletes.
  out["write Title"] = each([&](int32_t r) { return std::to_string(write(db, r, {{kTitle, "changed"}})); });
  // The single writes all use record 1, which is Public and so writable for alpha and beta. A
  // refusal there comes from the field or the new class, not from the record's present one.
  int32_t r1 = 1;
  out["write Locked"] = std::to_string(write(db, r1, {{kLocked, "changed"}}));
  out["write Secret"] = std::to_string(write(db, r1, {{kSecret, "changed"}}));
  // Alpha reads Secret as empty, so handing that empty value back along with a new title counts as
  // no change and is accepted, while "changed" on the line before is refused with -29.
  out["write Secret as read"] = std::to_string(write(db, r1, {{kSecret, ""}, {kTitle, "again"}}));
  // The right to write the record as it stands is not enough: the class it would move to is
  // checked too. Alpha and beta may write Public records but get -29 for moving one into a class
  // hidden from them.
  out["move to Secret"] = std::to_string(write(db, r1, {{kClass, "Secret"}}));
  uResetError(*db.Ctx(), &db);
  int32_t fresh = 0;
  out["new Public"] = std::to_string(write(db, fresh, {{kTitle, "new"}, {kClass, "Public"}}));
  // The write before may have left the new record's number in fresh. Without this reset the next
  // call would change that record instead of making another.
  fresh = 0;
  // With no class the group's default decides: beta's default is RAC_NONE, giving -29, while
  // alpha's group has no such default and gives 0.
  out["new of no class"] = std::to_string(write(db, fresh, {{kTitle, "new"}}));
  uResetError(*db.Ctx(), &db);
  {
    CDBHeader* people = lnkGetLinkedTB(db, kOwner);
    CFValueList values;
    values.Initialize(*people->DBCtx());
    values.AddValue(people->FldNameToFldNo("Name"))->setData("Anne");
    // A record number in people, not in docs: 1 is Ann, whom the people's silent password may see.
    // Alpha is refused because its setting for Owner makes linked people read-only.
    int32_t p1 = 1;
    out["linked write"] = people ? std::to_string(people->Database().WriteRecord(values, p1, 0, 1)) : "failed";
    uResetError(*db.Ctx(), &db);
  }
  // Deletes follow the same levels as "write Title": alpha may delete records 1 and 4 but not the
  // read-only 2 or the hidden 3, hence 0 -29 -29 0.
  out["delete"] = each([&](int32_t r) { return std::to_string(data.DeleteRecord(r, DEL_IMMEDIATE)); });
  return out;
}

// One row per outcome, filled by position, so the four password columns must keep the order of the
// passwords array in the test below. A row whose call is missing from outcomes fails the test, but
// an outcome without a row goes unchecked.
struct Expected {
  const char* call;
  const char* master;
  const char* alpha;
  const char* beta;
  const char* silent;
};

// (password, call) -> outcome. -31 is a record the password hides, -29 a
// write it refuses; lists show text:records.
const Expected kTable[] = {
    {"level", "2 2 2 2", "2 4 8 2", "2 8 8 8", "4 4 8 4"},
    {"GetRecord", "0 0 0 0", "0 0 -31 0", "0 -31 -31 -31", "0 0 -31 0"},
    {"GetRecord Secret", "s1 classified", "", "s1 classified", "s1 classified"},
    {"CFldVal Title", "'alpha report' 'alpha memo' 'alpha plan' 'alpha note'",
     "'alpha report' 'alpha memo' -31 'alpha note'", "'alpha report' -31 -31 -31",
     "'alpha report' 'alpha memo' -31 'alpha note'"},
    {"CFldVal Secret", "'s1 classified' 's2 classified' 's3 classified' 's4 classified'", "'' '' -31 ''",
     "'s1 classified' -31 -31 -31", "'s1 classified' 's2 classified' -31 's4 classified'"},
    {"LoadCompStgs", "0 0 0 0", "0 0 -31 0", "0 -31 -31 -31", "0 0 -31 0"},
    {"batched", "0 0 0 0", "0 0 -31 0", "0 -31 -31 -31", "0 0 -31 0"},
    {"batched Title", "'alpha report' 'alpha memo' 'alpha plan' 'alpha note'", "'alpha report' 'alpha memo' '' 'alpha note'",
     "'alpha report' '' '' ''", "'alpha report' 'alpha memo' '' 'alpha note'"},
    {"query field", "{1 2 3 4}", "{1 2 4}", "{1}", "{1 2 4}"},
    {"query two fields", "{1 2 3 4}", "{1 2 4}", "{1}", "{1 2 4}"},
    {"query hidden field", "{1 2 3 4}", "refused", "{1}", "{1 2 4}"},
    {"query all records", "{1 2 3 4}", "{1 2 4}", "{1}", "{1 2 4}"},
    {"query all but", "{2 3 4}", "{2 4}", "{}", "{2 4}"},
    {"query linked", "{1 3 4}", "{1 4}", "refused", "{1 4}"},
    {"query set", "{1 2 3 4}", "{1 2 4}", "{1}", "{1 2 4}"},
    {"tiQuery", "{3}", "{}", "{}", "{}"},
    {"tiQuery hidden field", "{1}", "{}", "{1}", "{1}"},
    {"saved set", "{4 3 2 1} dropped 0", "{4 2 1} dropped 1", "{1} dropped 3", "{4 2 1} dropped 1"},
    {"term list", "alpha memo:1 alpha note:1 alpha plan:1 alpha report:1", "alpha memo:1 alpha note:1 alpha report:1",
     "alpha report:1", "alpha memo:1 alpha note:1 alpha report:1"},
    {"word list", "alpha:4 memo:1 note:1 plan:1 report:1", "alpha:3 memo:1 note:1 report:1", "alpha:1 report:1",
     "alpha:3 memo:1 note:1 report:1"},
    {"term list hidden field", "s1 classified:1 s2 classified:1 s3 classified:1 s4 classified:1", "refused",
     "s1 classified:1", "s1 classified:1 s2 classified:1 s4 classified:1"},
    // P2 (Bob) is hidden by the people's own silent password, whoever asks.
    {"linked Name", "'Ann' '' 'Ann' 'Ann'", "'Ann' '' -31 'Ann'", "'' -31 -31 -31", "'Ann' '' -31 'Ann'"},
    {"link key", "'P1' 'P2' 'P1' 'P1'", "'P1' 'P2' '' 'P1'", "'' '' '' ''", "'P1' 'P2' '' 'P1'"},
    {"linked records", "1 0 1 1", "1 0 0 1", "0 0 0 0", "1 0 0 1"},
    {"write Title", "0 0 0 0", "0 -29 -29 0", "0 -29 -29 -29", "-29 -29 -29 -29"},
    {"write Locked", "0", "-29", "0", "-29"},
    {"write Secret", "0", "-29", "0", "-29"},
    {"write Secret as read", "0", "0", "0", "-29"},
    {"move to Secret", "0", "-29", "-29", "-29"},
    {"new Public", "0", "0", "0", "-29"},
    {"new of no class", "0", "0", "-29", "-29"},
    {"linked write", "0", "-29", "0", "0"},
    {"delete", "0 0 0 0", "0 -29 -29 0", "0 -29 -29 -29", "-29 -29 -29 -29"},
};

// p picks the password to type and also the column of kTable to compare with. The textbases are
// made afresh in each round because outcomes writes to and deletes the records it looks at.
TEST(RecordSecurity, EachPasswordReadsWritesAndFindsWhatItsGroupAllows) {
  const std::pair<const char*, std::string> passwords[] = {
      {"master", "boss"}, {"alpha", "alpha"}, {"beta", "beta"}, {"silent", ""}};
  for (size_t p = 0; p < std::size(passwords); ++p) {
    SCOPED_TRACE(passwords[p].first);
    SecuredTextbases s;
    CDBCtx db;
    ASSERT_EQ(s.tb.Open(db, 0, "docs", typingRecordPassword(passwords[p].second)), ST_OK)
        << TextbaseFixture::ErrorText(s.tb.ctx(), &db);
    // A set of all four records, in reverse, saved by this user.
    auto set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{4, 3, 2, 1}), nullptr, nullptr);
    // The set is encoded and saved with all four numbers, including those the password hides, so
    // that reading it back has something to drop. Name and flag must be those outcomes uses to
    // read it.
    std::vector<uint8_t> body;
    ASSERT_EQ(set->EncodeSet(db.engPrimaryDBh()->Database().GetObjFile(OBJF_PRIVATE), body), ST_OK);
    TBOBJINFO info;
    info.name = "Mine";
    info.flags = OBJF_PRIVATE;
    ASSERT_EQ(tbfSaveObject(*db.engPrimaryDBh(), OBJ_SET, info, body), 0);

    const std::map<std::string, std::string> got = outcomes(db);
    for (const Expected& e : kTable) {
      const char* want[] = {e.master, e.alpha, e.beta, e.silent};
      const auto it = got.find(e.call);
      // Stops the test on a missing key, since the next line reads through the iterator.
      ASSERT_NE(it, got.end()) << e.call;
      EXPECT_EQ(it->second, want[p]) << passwords[p].first << ", " << e.call;
    }
  }
}

// Shows that the check on a read-only field compares values: record 2 already holds "l2" in
// Locked, so writing "l2" again along with a new title passes, and a different value is refused.
TEST(RecordSecurity, AReadOnlyFieldAloneRefusesChangesOfItsValue) {
  SecuredTextbases s;
  CDBCtx db;
  ASSERT_EQ(s.tb.Open(db, 0, "docs", typingRecordPassword("gamma")), ST_OK)
      << TextbaseFixture::ErrorText(s.tb.ctx(), &db);
  int32_t r2 = 2;
  EXPECT_EQ(write(db, r2, {{kLocked, "l2"}, {kTitle, "unchanged lock"}}), ST_OK);
  EXPECT_EQ(write(db, r2, {{kLocked, "changed"}}), ST_NO_WRITE_ACCESS);
  // The error text has to be looked at before the reset that follows clears it.
  EXPECT_NE(TextbaseFixture::ErrorText(s.tb.ctx(), &db).find("Locked"), std::string::npos) << "the field is named";
  uResetError(s.tb.ctx(), &db);
  EXPECT_EQ(TextbaseFixture::Value(db, r2, "Locked"), "l2");
  EXPECT_EQ(TextbaseFixture::Value(db, r2, "Title"), "unchanged lock");
}

// A new record the user's rights refuse takes no Automatic Number: the
// next record written takes the number after the last one given (a
// server draws a number with the record's own only where no such check
// follows).
TEST(RecordSecurity, ANewRecordItsRightsRefuseTakesNoAutomaticNumber) {
  SecuredTextbases s;
  CDBCtx db;
  ASSERT_EQ(s.tb.Open(db, 0, "docs", typingRecordPassword("beta")), ST_OK)
      << TextbaseFixture::ErrorText(s.tb.ctx(), &db);
  int32_t recno = 0;
  EXPECT_EQ(write(db, recno, {{kTitle, "of no class"}}), ST_NO_WRITE_ACCESS);
  uResetError(s.tb.ctx(), &db);
  // Set back to 0 so that the second write also asks for a new record, whatever the refused one
  // left here.
  recno = 0;
  ASSERT_EQ(write(db, recno, {{kTitle, "public"}, {kClass, "Public"}}), ST_OK)
      << TextbaseFixture::ErrorText(s.tb.ctx(), &db);
  // Had the refused write drawn a number, it would have taken 5 and this record 6, as
  // auto-increment is 1.
  EXPECT_EQ(TextbaseFixture::Value(db, recno, "Serial"), "5") << "the fixture's four records took 1 to 4";
}

// The header is read afresh from the stored textbase, so the first checks show what WriteDBh kept.
// Groups stand in the order the passwords were added: 0 alpha, 1 beta, 2 gamma.
TEST(RecordSecurity, GroupsAreKeptInTheTextbaseAndItsDefinitionFile) {
  SecuredTextbases s;
  auto h = dbGetDBh(s.tb.ctx(), s.tb.folder(), "docs", 0, DBH_READ);
  ASSERT_TRUE(h);
  ASSERT_EQ(h->acGroups.Count(), 3u);
  EXPECT_EQ(h->acGroups.Group(0)->getItem(s.cls[1]), RAC_READ_ONLY);
  EXPECT_EQ(h->acGroups.Group(0)->getItem(s.cls[2]), RAC_NONE);
  // Alpha's group was never given a flag for Public, and a class without one answers RAC_DEFAULT.
  EXPECT_EQ(h->acGroups.Group(0)->getItem(s.cls[0]), RAC_DEFAULT);
  EXPECT_EQ(h->acGroups.Group(1)->getDefaultPermission(), RAC_NONE);
  EXPECT_EQ(h->silentGroup.getDefaultPermission(), RAC_READ_ONLY);
  EXPECT_EQ(h->silentGroup.levelOf(s.cls[2]), RAC_NONE);
  EXPECT_EQ(h->Database().getACEntryByIndex(s.cls[2]), "Secret");
  EXPECT_EQ(h->Database().getACEntryByIndex(99), "");
  // Classes a group names must stay in the class list.
  EXPECT_EQ(h->acFlags & AC_CLASSES_REMOVABLE, 0);

  // Takes the groups through the definition file and back. The file is closed after the backup
  // before it is opened for reading, and the callback types the master password for the restore.
  const std::string cbb = s.tb.dir().file("docs.cbb");
  tagTFILE* out = tFileOpen(s.tb.ctx(), cbb, TFO_CREATE);
  ASSERT_EQ(dbBackup(s.tb.ctx(), *h, out), ST_OK);
  ASSERT_EQ(tclose(out), ST_OK);
  CDBHeader again;
  tagTFILE* in = tFileOpen(s.tb.ctx(), cbb, TFO_READ);
  ASSERT_EQ(dbRestore(s.tb.ctx(), again, in, typingRecordPassword("boss")), ST_OK)
      << TextbaseFixture::ErrorText(s.tb.ctx(), nullptr);
  tclose(in);
  EXPECT_EQ(again.silentGroup, h->silentGroup);
  EXPECT_EQ(again.acGroups, h->acGroups);

  // A group the definition cannot hold is refused, naming the line.
  for (const char* bad : {"access-group=3", "access-group=2:0=8", "access-group=2:1=7", "access-group=2:1=8,"}) {
    // The same file is created anew for each bad line. The hashes come from the real header, and
    // the definition has a single access password, so the lines differ from round to round only in
    // the group at the end.
    tagTFILE* f = tFileOpen(s.tb.ctx(), s.tb.dir().file("bad.cbb"), TFO_CREATE);
    txtfPutS(std::string("[textbase]\r\nformat=1\r\n[field 1]\r\nname=A\r\ntype=1\r\n[passwords]\r\n") +
                 "master=" + h->masterHash + "\r\naccess=" + h->accessPasswords[0].hash + ":2:\r\n" + bad + "\r\n",
             f);
    tclose(f);
    CDBHeader badHeader;
    tagTFILE* r = tFileOpen(s.tb.ctx(), s.tb.dir().file("bad.cbb"), TFO_READ);
    EXPECT_EQ(dbRestore(s.tb.ctx(), badHeader, r, {}), ST_FAIL) << bad;
    tclose(r);
    uResetError(s.tb.ctx(), nullptr);
  }

  // Before editing: one group per access password, each new one full.
  h->accessPasswords.emplace_back();
  // The password added above has no group yet; this call supplies the fourth, which restricts
  // nothing.
  h->CanonicalizeACGroups();
  ASSERT_EQ(h->acGroups.Count(), 4u);
  EXPECT_FALSE(h->acGroups.Group(3)->Restricts());
  // Group and password are both taken out again, so that the two lists match in length for the
  // steps that follow.
  h->acGroups.delGroup(3);
  h->accessPasswords.pop_back();
  // Once no group names a class, classes may be removed again.
  h->acGroups.Group(0)->setItemACFlag(s.cls[1], RAC_DEFAULT);
  // Alpha, beta and the silent password each name classes, and all those flags have to go. Beta's
  // default of RAC_NONE may stay, because it names no class.
  h->acGroups.Group(0)->setItemACFlag(s.cls[2], RAC_DEFAULT);
  h->acGroups.Group(1)->setItemACFlag(s.cls[0], 0);
  h->silentGroup.setItemACFlag(s.cls[2], RAC_DEFAULT);
  // Clearing the flags does not itself update acFlags; this call works it out again from the
  // groups.
  h->setACFldNo();
  EXPECT_EQ(h->acFlags, AC_CLASSES_REMOVABLE);
}

}  // namespace
