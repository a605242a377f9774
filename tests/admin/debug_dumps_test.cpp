// Dump Textbase File(s) as support staff run it, and the Undocumented SQL
// Function: the dialog and its output folder, each choice's file, the
// structure dump against its golden file, the single-record range, the
// message table and the character tables.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/debug_dumps.h"
#include "admin/field_choice_dlg.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/values.h"
#include "engine/records.h"
#include "engine/textfile.h"
#include "engine/xlist.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/folder_dialog.h"
#include "platform/profile/private_profile.h"
#include "tests/admin/maintenance_fixture.h"

namespace maintest {
namespace {

namespace fs = std::filesystem;
using testing_support::readFile;
using testing_support::TextbaseFixture;

// Runs the debug dump and SQL function commands by their command ids and checks the files, tables
// and message boxes they leave. A test first queues the answers to the dialogs, then runs the
// command, then reads what was written. DebugDumpCommands keeps that path in Dump and
// DumpTextbase, and UndocumentedSqlFunction builds on the same set-up. The DebugDumpWriters tests
// need neither a command nor a textbase and call the writing functions directly.
constexpr UINT ID_DUMP_FILES = 32859;
constexpr UINT ID_SQL_FUNCTION = 33214;

// One field of each kind with lines of its own, and every flag word.
const char* const kEveryKind = R"([textbase]
format=1
description=Every kind of line
created-date=2024-01-02
created-time=10:11
modified-date=2024-02-03
modified-time=12:13
log=1
log-field1=1
log-field2=2
max-users=25
stop-words=the of
leading-articles=a an
[field 1]
name=Title
type=1
index=0x31b
flags=0x70
valid-flags=0x4f1
valid-mask=AA##
[field 2]
name=Count
type=3
index=0x13
valid-flags=0x2a7
valid-min=3:0:1.5
valid-max=3:0:99
[field 3]
name=When
type=4
index=0x13
valid-flags=0x6
valid-min=4:0:2020-01-31
valid-max=4:0:2030-12-01
[field 4]
name=Twice
type=5
index=0x13
calc-format=0x36
calc-decimals=2
formula=[Count] * 2
[field 5]
name=Later
type=6
calc-format=0x20
formula=[When] + 30
[field 6]
name=Record ID
type=10
index=0x13
auto-format=0x10
auto-next=100
auto-increment=5
[field 7]
name=Added
type=11
index=0x13
date-when=2
date-what=1
date-format=0x221
[field 8]
name=Borrowed
type=9
index=0x1
link-textbase=books
link-field=1
[field 9]
name=Shelf
type=1
index=0x1b
flags=0x10
)";

// Gives each test an output folder of its own and points the Output_Path setting at it, so that
// what Dump makes can be found and does not land in the default temporary folder.
class DebugDumpCommands : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    // A failed ASSERT in the base set-up only returns from that function, so it has to be asked
    // for here before its textbase folder is used.
    if (HasFatalFailure()) return;
    out = tb.dir().file("dumps") + "/";
    fs::create_directories(out);
    // Read from where the program reads its settings, written where it writes them.
    app.Context().GetSettingsFilePath(0, reading);
    app.Context().GetSettingsFilePath(1, settings);
    ASSERT_TRUE(WritePrivateProfileString("Debugging", "Output_Path", out.c_str(), reading));
  }

  // Runs the command with radio `index` chosen; `then` queues what the
  // choice asks next.
  void Dump(int index, const std::function<void()>& then = {}) {
    // Where the program reads its settings moves once a textbase has made
    // sure of the user file path.
    if (useOut) {
      app.Context().GetSettingsFilePath(0, reading);
      ASSERT_TRUE(WritePrivateProfileString("Debugging", "Output_Path", out.c_str(), reading));
    }
    // Everything is queued before Run, in the order the command asks: this dialog first, then
    // whatever `then` adds. Answers queued after Run would come too late.
    dialogs.then<CAskDebugDump>([index](CAskDebugDump& dlg) {
      platform::Press(dlg, admDebugDumpChoice(index));
      platform::Press(dlg, IDOK);
    });
    if (then) then();
    Run(ID_DUMP_FILES);
  }
  // The same on the textbase `name`.
  void DumpTextbase(int index, const std::string& name = "books", const std::function<void()>& then = {}) {
    // The order matters: the file choice, then the questions of this dump, then the OK for the
    // closing message. A dump that shows two boxes of its own queues their answers in `then`, and
    // the OK added here serves the third.
    Dump(index, [&] {
      ChooseFile(tb.path(name));
      if (then) then();
      boxes.answer(IDOK);
    });
  }
  // Turns a DUMP_ value into the radio's position by walking the choices until admDebugDumpChoice
  // gives 0, which ends the list. A value that is not in the list gives -1.
  static int Index(int choice) {
    for (int i = 0; admDebugDumpChoice(i); ++i)
      if (admDebugDumpChoice(i) == choice) return i;
    return -1;
  }
  // Reads from the file the program writes to, not from the one it reads, so it shows what the
  // program itself has saved.
  std::string Setting() { return GetPrivateProfileString("Debugging", "Output_Path", "", settings); }

  std::string out, reading, settings;
  // While true, Dump sets the output folder again before each run. The test of the setting itself
  // turns it off.
  bool useOut = true;
};

TEST_F(DebugDumpCommands, TheStructureDumpWritesEveryKindOfLine) {
  ASSERT_TRUE(tb.Create("every", kEveryKind));
  {
    // The lists are filled in a block of their own, so the textbase is closed again before the
    // command opens it.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "every"), ST_OK);
    CXListEdit shelves;
    ASSERT_EQ(shelves.RedirectList(db.engPrimaryDBh(), XLIST_SUBSTITUTION, 9), ST_OK);
    ASSERT_EQ(shelves.InsertListEntry("TS:Top shelf"), ST_OK);
    CXListEdit titles;
    ASSERT_EQ(titles.RedirectList(db.engPrimaryDBh(), XLIST_VALIDATION, 1), ST_OK);
    ASSERT_EQ(titles.InsertListEntry("Known title"), ST_OK);
  }
  DumpTextbase(Index(DUMP_DEFINITION), "every");
  ASSERT_EQ(Boxes().back(), "Successfully created file " + out + "every.cba.DMP.");
  std::string text = readFile(out + "every.cba.DMP");
  // The folder differs from run to run, so its name is taken out before the comparison. The loop
  // ends because the replacement does not contain the folder's name.
  for (size_t at; (at = text.find(tb.folder())) != std::string::npos;) text.replace(at, tb.folder().size(), "<folder>/");
  // The textbase's own dates are those of its making.
  for (const std::string label : {"\r\nCreated: ", "\r\nModified: "}) {
    const size_t at = text.find(label);
    ASSERT_NE(at, std::string::npos) << label;
    // Replaces what stands between the label and the end of its line. The label begins with a line
    // end itself, so the search starts at + 2 to find the next one. For Created the label is 11
    // characters long, and the value's length is the end found, less at, less 11.
    text.replace(at + label.size(), text.find("\r\n", at + 2) - at - label.size(), "<when>");
  }
  const std::string golden = std::string(QUILLON_SOURCE_DIR) + "/tests/admin/golden/every.cba.DMP";
  // With this variable set the golden file is written anew and nothing is compared. Binary mode
  // keeps the line ends as the dump wrote them.
  if (std::getenv("QUILLON_UPDATE_GOLDEN")) {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  EXPECT_EQ(text, readFile(golden));
}

TEST_F(DebugDumpCommands, EachChoiceWritesItsFile) {
  struct Case {
    int choice;
    std::string file;   // in the output folder
    std::string first;  // how it begins
  };
  const Case cases[] = {
      {DUMP_TEXTBASE_FILE, "books.cba.DMP", "Application definition (textbase) file: '" + tb.path("books") + "'\r\n"},
      {DUMP_OBJECTS, "books.cba.DMP", "Objects in application definition (textbase) file: '" + tb.path("books") + "'"},
      {DUMP_VALIDATION_LISTS, "books.cba.DMP", "Dump of database 'books': Validation lists\r\n\r\n"},
      {DUMP_SUBSTITUTION_LISTS, "books.cba.DMP", "Dump of database 'books': Substitution lists\r\n\r\n"},
      {DUMP_ANNOTATIONS, "books.cba.DMP", "Dump of database 'books': Annotation list\r\n\r\n"},
      {DUMP_ALL_INDEXES, "books.cba.DMP", "Field 1 'Title': term index, "},
      {DUMP_DEFINITION, "books.cba.DMP", "Textbase structure for file " + tb.folder() + "books.dbs\r\n"},
  };
  for (const Case& c : cases) {
    // All these choices write to the same file name, so the last one's file is removed first.
    // Otherwise a choice that wrote nothing could be judged by its predecessor's text.
    fs::remove(out + c.file);
    DumpTextbase(Index(c.choice));
    const std::string text = readFile(out + c.file);
    // rfind from position 0 can match only at the start, so this asks whether the text begins with
    // c.first.
    EXPECT_EQ(text.rfind(c.first, 0), 0u) << c.choice << ": " << text.substr(0, 200);
    EXPECT_EQ(Boxes().back(), "Successfully created file " + out + c.file + ".") << c.choice;
  }
  // Those that need no textbase.
  Dump(Index(DUMP_MESSAGES), [&] { boxes.answer(IDOK); });
  EXPECT_NE(readFile(out + "messages.dmp").find("\r\n17201=0x4331 Successfully created file %s.\r\n"),
            std::string::npos);
  Dump(Index(DUMP_GROUPS), [&] { boxes.answer(IDOK); });
  EXPECT_EQ(readFile(out + "GroupMemberships.dmp").rfind("Group memberships:\r\n  ", 0), 0u);
  EXPECT_NE(readFile(out + "GroupMemberships.dmp").find(" (Group)\r\n"), std::string::npos);
  // Two answers, because this choice makes two files, intl.dmp and collation.dmp.
  Dump(Index(DUMP_INTL), [&] { boxes.answer(IDOK).answer(IDOK); });
  const std::string intl = readFile(out + "intl.dmp");
  EXPECT_LT(intl.find("Locale Information:"), intl.find("Character table:")) << "the locale comes first";
  // Each row gives the code in decimal and hex, the character and its other case: 65 is 0x41, A
  // with a, and 233 is 0xE9, whose two forms take two bytes each in UTF-8.
  EXPECT_NE(intl.find("\r\n   65  0x0041   'A'   'a'  "), std::string::npos);
  EXPECT_NE(intl.find("  tisUpper  tisAlpha  tisAlnum  tisPrint\r\n"), std::string::npos);
  EXPECT_NE(intl.find("\r\n  233  0x00e9   '\xC3\xA9'   '\xC3\x89'"), std::string::npos) << "printable forms in UTF-8";
  const std::string collation = readFile(out + "collation.dmp");
  EXPECT_NE(collation.find("\r\n   65  0x0041  U    ANP  \r\n"), std::string::npos);
  // A choice whose file cannot be made says so.
  fs::remove_all(out);
  // Dump sets the path again but does not make the folder, so the file cannot be created there.
  Dump(Index(DUMP_MESSAGES), [&] { boxes.answer(IDOK); });
  EXPECT_NE(Boxes().back().find(out + "messages.dmp"), std::string::npos) << Boxes().back();
  EXPECT_EQ(Boxes().back().find("Successfully"), std::string::npos);
}

TEST_F(DebugDumpCommands, TheElementFilesListTheirElements) {
  {
    CDBCtx db;
    ASSERT_EQ(tb.Open(db, 0, "books", {}, &app.Context()), ST_OK);
    CDBHeader& h = *db.engPrimaryDBh();
    // The same three bytes serve as the body of both the form and the query screen. The dump has
    // to list an element by name whatever its body holds.
    const std::vector<uint8_t> garbage{1, 2, 3};
    TBOBJINFO broken;
    broken.name = "Broken";
    broken.flags = OBJF_PUBLIC;
    ASSERT_EQ(tbfSaveObject(h, OBJ_FORM, broken, garbage), 0);
    TBOBJINFO mine;
    mine.name = "Mine";
    mine.flags = OBJF_PRIVATE;
    ASSERT_EQ(tbfSaveObject(h, OBJ_QUERY_SCREEN, mine, garbage), 0);
    CFValueList values;
    values.Initialize(db);
    values.AddValue(1)->setData("Draft title");
    uint32_t address = 0;
    // Stores the skeleton's values first, because the element saved below consists of the address
    // this call gives back.
    ASSERT_EQ(h.Database().WriteRecSkel(values, h.Database().GetObjFile(OBJF_PUBLIC), address), ST_OK);
    TBOBJINFO draft;
    draft.name = "Draft";
    draft.flags = OBJF_PUBLIC;
    // The low two bytes of the address, lowest first, then two zeros: 0x0102 becomes 2, 1, 0, 0.
    const std::vector<uint8_t> body{static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8), 0, 0};
    ASSERT_EQ(tbfSaveObject(h, OBJ_SKELETON, draft, body), 0);
  }
  DumpTextbase(Index(DUMP_TEXTBASE_FILE));
  const std::string text = readFile(out + "books.cba.DMP");
  EXPECT_NE(text.find("  TBA/TBU cell file header info\r\n"), std::string::npos);
  EXPECT_NE(text.find("  tbType=TBTypePrimary  name='books'  nextID="), std::string::npos) << text;
  EXPECT_NE(text.find("  name='Broken'  flags=1  objID="), std::string::npos) << text;
  // Each element through the definition dump.
  EXPECT_NE(text.find("    comment=''\r\nForm Name: 'Broken' (public)\r\n"), std::string::npos);
  EXPECT_NE(text.find("      Skeleton 'Draft' datPtr="), std::string::npos);
  EXPECT_NE(text.find("\r\nTO BE DONE\r\n"), std::string::npos);
  EXPECT_EQ(text.find("'Mine'"), std::string::npos) << "private elements are the user file's";
  // Writes to the same file name as the dump above, whose text has already been read. The two
  // elements now change places: Mine is listed and Broken is not.
  DumpTextbase(Index(DUMP_USER_FILE));
  const std::string user = readFile(out + "books.cba.DMP");
  EXPECT_EQ(user.rfind("User file: '" + app.Context().userFilePath + "books.cbu'\r\n", 0), 0u) << user.substr(0, 300);
  EXPECT_NE(user.find("  tbType=TBTypeUser  name='books'\r\n"), std::string::npos);
  EXPECT_NE(user.find("Name: 'Mine' (private)\r\n"), std::string::npos) << user.substr(user.find("'Mine'"), 300);
  EXPECT_EQ(user.find("'Broken'"), std::string::npos);
}

TEST_F(DebugDumpCommands, DatabaseFilesGivesAnEmptyFile) {
  DumpTextbase(Index(DUMP_FILES));
  // Checked on its own, so that the empty text below is known to come from a file that was made.
  EXPECT_TRUE(fs::exists(out + "books.cba.DMP"));
  EXPECT_EQ(readFile(out + "books.cba.DMP"), "");
  EXPECT_EQ(Boxes().back(), "Successfully created file " + out + "books.cba.DMP.");
}

TEST_F(DebugDumpCommands, ASingleRecordIsOneToTheHighest) {
  std::vector<std::string> refused;
  DumpTextbase(Index(DUMP_SINGLE_RECORD), "books", [&] {
    dialogs.then<CAskOneRecord>([&](CAskOneRecord& dlg) {
      EXPECT_EQ(dlg.m_highest, 15);
      // The two values just outside 1 to 15. Each is refused with a message box and the dialog
      // stays open, so the same handler can go on to type 15.
      for (const char* wrong : {"0", "16"}) {
        platform::Type(dlg, CAskOneRecord::IDC_RECORD, QString::fromLatin1(wrong));
        platform::Press(dlg, IDOK);
      }
      platform::Type(dlg, CAskOneRecord::IDC_RECORD, QStringLiteral("15"));
      platform::Press(dlg, CAskOneRecord::IDC_TAGGED);
      platform::Press(dlg, IDOK);
    });
    boxes.answer(IDOK).answer(IDOK);  // the two refusals
  });
  const std::vector<std::string> said = Boxes();
  // Two refusals and the closing message. An extra box, or a wrong value let through, changes the
  // count.
  ASSERT_EQ(said.size(), 3u);
  EXPECT_EQ(said[0], "Please enter a value between 1 and 15.");
  EXPECT_EQ(said[1], "Please enter a value between 1 and 15.");
  const std::string text = readFile(out + "books.cba.DMP");
  EXPECT_EQ(text.rfind("Dump of record 15 (with data)\r\nTextbase structure for file ", 0), 0u);
  EXPECT_NE(text.find("\r\nDatabase records: Total records=15, Highest record ID=15\r\n  Record 15\r\n"),
            std::string::npos);
  EXPECT_NE(text.find("Title number 12"), std::string::npos);
}

TEST_F(DebugDumpCommands, TheOutputFolderIsWrittenOnlyAfterAChange) {
  useOut = false;
  // A null value removes the key, so the dialog has to fall back on its default folder.
  ASSERT_TRUE(WritePrivateProfileString("Debugging", "Output_Path", nullptr, reading));
  dialogs.then<CAskDebugDump>([](CAskDebugDump& dlg) {
    // The temporary path may or may not end in a slash; the dialog's folder has to end in exactly
    // one added or already there.
    EXPECT_EQ(dlg.m_folder, uGetTempPath().back() == '/' ? uGetTempPath() : uGetTempPath() + "/");
    platform::Press(dlg, IDCANCEL);
  });
  Run(ID_DUMP_FILES);
  dialogs.then<CAskDebugDump>([](CAskDebugDump& dlg) {
    platform::Press(dlg, admDebugDumpChoice(Index(DUMP_MESSAGES)));
    platform::Press(dlg, IDOK);
  });
  boxes.answer(IDOK);
  Run(ID_DUMP_FILES);
  EXPECT_EQ(Setting(), "") << "OK alone writes nothing";
  fs::remove(uGetTempPath() + "messages.dmp");  // written into the default folder
  const std::string chosen = tb.dir().file("chosen");
  fs::create_directories(chosen);
  dialogs.then<CAskDebugDump>([](CAskDebugDump& dlg) {
    platform::Press(dlg, CAskDebugDump::IDC_SPECIFY_FOLDER);
    platform::Press(dlg, admDebugDumpChoice(Index(DUMP_MESSAGES)));
    platform::Press(dlg, IDOK);
  });
  // Answers the folder dialog that the Specify Folder button opens. The path is given without a
  // slash at its end, and the setting is expected with one.
  files.answer<CFolderDialog>([&](CFolderDialog& dlg) {
    dlg.SetFolderPath(QString::fromStdString(chosen));
    return IDOK;
  });
  boxes.answer(IDOK);
  Run(ID_DUMP_FILES);
  EXPECT_EQ(Setting(), chosen + "/");
  EXPECT_TRUE(fs::exists(chosen + "/messages.dmp"));
}

TEST(DebugDumpWriters, TheMessageTableListsOnlyTheIdsThere) {
  testing_support::TempDir dir;
  std::string saved;
  // Copied into a string at once, since the pointer getenv gives may no longer hold after setenv.
  if (const char* env = std::getenv("QUILLON_STRINGS")) saved = env;
  fs::create_directories(dir.file("strings/en"));
  // Four messages around the limits: 100 is left out, while 12288 (0x3000) and 32767 (0x7fff) are
  // both listed. The %d and %s of 20000 must come out as they stand, not be filled in.
  testing_support::writeFile(dir.file("strings/en/a.txt"),
                             "100\tbelow the range\n12288\tfirst\n20000\tRecord %d of %s\n32767\tlast\n");
  setenv("QUILLON_STRINGS", dir.file("strings").c_str(), 1);
  CTX ctx;
  ASSERT_EQ(ctx.LoadLangDLL(), ST_OK);
  // Put back as soon as the strings are loaded; the dump below still gives the test's own
  // messages.
  setenv("QUILLON_STRINGS", saved.c_str(), 1);
  const std::string path = dir.file("messages.dmp");
  tagTFILE* file = tFileOpen(ctx, path, TFO_CREATE);
  ASSERT_NE(file, nullptr);
  admDumpMessageTable(file, ctx);
  tclose(file);
  EXPECT_EQ(readFile(path), "12288=0x3000 first\r\n20000=0x4e20 Record %d of %s\r\n32767=0x7fff last\r\n");
}

TEST(DebugDumpWriters, ACharacterShowsAsACLiteralDoes) {
  // The expected texts are four characters wide: an escape such as '\0' fills them, and a plain
  // character gets a space in front. 26 is shown as a hyphen, and 0xE9 as its UTF-8 bytes.
  const std::pair<char32_t, std::string> cases[] = {
      {0, "'\\0'"}, {7, "'\\a'"}, {8, "'\\b'"}, {9, "'\\t'"}, {10, "'\\n'"},       {11, "'\\v'"},
      {12, "'\\f'"}, {13, "'\\r'"}, {26, " '-'"}, {'A', " 'A'"}, {0xE9, " '\xC3\xA9'"},
  };
  for (const auto& [c, shown] : cases) EXPECT_EQ(admCharDisplay(c), shown) << static_cast<int>(c);
}

// The Undocumented SQL Function on the open textbase.
class UndocumentedSqlFunction : public DebugDumpCommands {};

TEST_F(UndocumentedSqlFunction, TheTableIsMadeAndTheTextbaseStillOpens) {
  ASSERT_NE(Open("books"), nullptr);
  boxes.answer(IDOK);
  Run(ID_SQL_FUNCTION);
  EXPECT_EQ(Boxes().back(), "The field parameter table (field_parameters) was created in the textbase.");
  // The textbase is closed, and the pending events are run, before the file is queried directly
  // and opened a second time.
  Current()->OnFileClose();
  Pump();
  EXPECT_EQ(SqlInt(tb.path("books"), "SELECT count(*) FROM field_parameters"), 6);
  EXPECT_NE(Open("books"), nullptr) << "the textbase still opens";
}

}  // namespace
}  // namespace maintest
