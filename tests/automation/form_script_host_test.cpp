// The form script host: the engine's answers, the languages, the states,
// and form scripts in real display and edit windows over the catalog
// textbase.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJSEngine>
#include <QThread>
#include <QTreeWidget>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include "app/window_kind_ids.h"
#include "automation/encoded_script.h"
#include "automation/form_script_host.h"
#include "editing/editing_view_helper.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "output/display_view.h"
#include "output/record_commands.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/message_box.h"
#include "platform/framework/message_box_watch.h"
#include "app/app_context.h"
#include "app/consent_gate.h"
#include "app/prefs/user_preferences_dlg.h"
#include "app/prefs/user_prefs.h"
#include "app/profile_values.h"
#include "app/program_settings.h"
#include "tests/editing/editing_fixture.h"
#include "tests/support/loopback_http.h"
#include "tests/support/temp_dir.h"
#include "tests/forms/window_fixture.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/report_window.h"

namespace {

using edittest::F_AUTHOR;
using edittest::F_TITLE;

class ProbingHost;

// A script written as an encoded block, character by character through
// the program's encodings: what the program's decoder must read back.
std::string Encoded(const std::string& plain) {
  const auto number = [](uint32_t value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    return QByteArray(bytes, 4).toBase64().toStdString();
  };
  std::string coded;
  uint32_t sum = 0;
  size_t position = 0;
  for (const unsigned char c : plain) {
    sum += c;
    const char* escape = c == '\n' ? "@&" : c == '\r' ? "@#" : c == '>' ? "@*" : c == '<' ? "@!" : c == '@' ? "@$" : nullptr;
    if (escape) coded += escape;
    else if (const char e = EncodeScriptCharacter(c, position)) coded += e;
    else coded += char(c);
    if (c < 0x80) ++position;
  }
  return "#@~^" + number(uint32_t(coded.size())) + coded + number(sum) + "^#~@";
}

// Runs the event loop until `done` (a started program's work is seen).
bool Until(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > 20000) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(2);
  }
  return true;
}

// What the script of a ProbingHost calls: look() records the host's state
// and whether it would stop; nested(name) runs another procedure inside the
// running one.
class Probe : public QObject {
  Q_OBJECT
 public:
  explicit Probe(ProbingHost& host) : m_host(host) {}
  Q_INVOKABLE void look();
  Q_INVOKABLE int nested(const QString& name);

 private:
  ProbingHost& m_host;
};

// A host whose script can look at the host while one of its procedures
// runs.
class ProbingHost : public CScriptCtlCtx {
 public:
  int StartWithProbe(CFormWindowViewHelper& helper, const std::string& script) {
    const int started = Start(helper, 1, script);
    if (started != 0) return started;
    Engine()->globalObject().setProperty(QStringLiteral("probe"), Engine()->newQObject(&m_probe));
    QJSEngine::setObjectOwnership(&m_probe, QJSEngine::CppOwnership);
    return AddScriptCode(script);
  }

  std::vector<int> states;
  std::vector<bool> stops;

 private:
  Probe m_probe{*this};
};

void Probe::look() {
  m_host.states.push_back(m_host.State());
  m_host.stops.push_back(m_host.RequestStop());
}

int Probe::nested(const QString& name) { return m_host.RunProcedure(name.toStdString()); }

class FormScriptHost : public edittest::EditingTest {
 protected:
  // A form of the Title and Author fields, the boxes named by the field,
  // with the script.
  static FORMDEF ScriptForm(const std::string& script, uint8_t language = 1) {
    FORMDEF def = formtest::EmptyForm();
    for (const auto& [field, label] : {std::pair<uint16_t, std::string>{F_TITLE, "Title"}, {F_AUTHOR, "Author"}}) {
      BOXDEF box = formtest::FieldBoxDef(field, label);
      box.m_name = label;
      if (def.recordBoxes.empty()) {
        box.m_anchorMode = ANCHOR_FORM;
      } else {
        box.m_top = 10;
        box.anchors = {0};
      }
      def.recordBoxes.push_back(box);
    }
    def.form.script = script;
    def.form.scriptLanguage = language;
    return def;
  }
  void SaveCurrentForm(const FORMDEF& def, int formClass, const std::string& name) {
    TBOBJINFO info;
    info.name = name;
    info.flags = OBJF_PUBLIC;
    ASSERT_EQ(tbfSaveObject(Header(), OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
    ASSERT_EQ(tbfUpdateCurrent(Header(), formClass, info, CURRENT_BY_USER), ST_OK);
  }
  // The display window on the current set with the script's form.
  CDisplayView* ShowDisplay(const std::string& script, uint8_t language = 1) {
    SaveCurrentForm(ScriptForm(script, language), CUR_DISPLAY, "Scripted");
    doc->CloseWindowOfKind(KIND_DISPLAY);
    Pump();
    auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
    Pump();
    return view;
  }
  static std::string Shown(CFormWindowViewHelper& helper, const std::string& label) {
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      if (box->m_label == label && box->Contents()) return box->Contents()->Text().toStdString();
    return "<no box " + label + ">";
  }
  // A host started on the display window's helper with the script.
  std::unique_ptr<CScriptCtlCtx> Host(const std::string& script) {
    CDisplayView* view = ShowDisplay("");
    EXPECT_NE(view, nullptr);
    auto host = std::make_unique<CScriptCtlCtx>();
    if (!view) return host;
    EXPECT_EQ(host->Start(view->DisplayHelper(), 1, script), 0);
    EXPECT_EQ(host->AddScriptCode(script), 0);
    return host;
  }
  size_t Count(const std::string& text) {
    size_t count = 0;
    for (const std::string& box : Boxes()) count += box.find(text) != std::string::npos;
    return count;
  }
};

TEST_F(FormScriptHost, ProceduresAnswerAsTheirResults) {
  auto host = Host(
      "function nothing() { return; }\n"
      "function refuse() { return false; }\n"
      "function agree() { return true; }\n"
      "function big() { return 70000; }\n"
      "function negative() { return -2; }\n"
      "function fails() { throw new Error('broken'); }\n"
      "function legacy() { var x = new ActiveXObject('Scripting.FileSystemObject'); return 0; }\n"
      "Object.defineProperty(this, 'guarded', {get: function () { throw new Error('no'); }});\n");
  const struct {
    const char* procedure;
    int answer;
  } cases[] = {
      {"missing", 1}, {"nothing", 1}, {"refuse", 0}, {"agree", -1}, {"big", 4464}, {"negative", -2},
      {"fails", 1},   {"legacy", 1},
      // A name whose lookup raises is no procedure, and leaves no error
      // behind for the next run.
      {"guarded", 1}, {"agree", -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(host->RunProcedure(c.procedure), c.answer) << c.procedure;
    EXPECT_EQ(host->State(), CScriptHost::HOST_STARTED) << c.procedure;
  }
  EXPECT_NE(host->ErrorText().find("ActiveXObject"), std::string::npos) << host->ErrorText();
}

TEST_F(FormScriptHost, LanguagesAndEncodedScripts) {
  CDisplayView* view = ShowDisplay("");
  ASSERT_NE(view, nullptr);
  CScriptCtlCtx host;
  // An encoded script is recorded without its mark; one that holds no
  // encoded block cannot start.
  EXPECT_NE(host.Start(view->DisplayHelper(), 1, "*abc"), 0);
  EXPECT_EQ(host.LanguageName(), "JScript.Encode");
  EXPECT_EQ(host.ScriptText(), "abc");
  EXPECT_EQ(host.ErrorText(),
            "The form's encoded script cannot be read: it holds no encoded block; the form opens without its script.");
  host.Shutdown();
  const std::string encoded = Encoded("var a = 1;");
  EXPECT_EQ(host.Start(view->DisplayHelper(), 1, "*" + encoded), 0);
  EXPECT_EQ(host.LanguageName(), "JScript.Encode");
  EXPECT_EQ(host.ScriptText(), encoded);
  host.Shutdown();
  EXPECT_NE(host.Start(view->DisplayHelper(), 2, "Sub onFormOpen\nEnd Sub"), 0);
  EXPECT_EQ(host.LanguageName(), "VBScript");
  EXPECT_EQ(host.ErrorText(), "VBScript is not available on this system; the form opens without its script.");
  host.Shutdown();
  EXPECT_EQ(host.Start(view->DisplayHelper(), 3, "x"), CScriptCtlCtx::E_FAIL_);
  host.Shutdown();
  // Started, a second start does nothing.
  EXPECT_EQ(host.Start(view->DisplayHelper(), 1, "var a = 1;"), 0);
  EXPECT_EQ(host.LanguageName(), "JScript");
  EXPECT_EQ(host.Start(view->DisplayHelper(), 2, "x"), 0);
  EXPECT_EQ(host.LanguageName(), "JScript");
}

TEST_F(FormScriptHost, EncodedBlocksReadBackAsTheirScripts) {
  // Blocks the platform's encoder wrote (not this program's tables run
  // backwards), with their escapes, tabs and every encoding in use.
  const struct {
    const char* block;
    const char* plain;
  } samples[] = {
      {"#@~^EgAAAA==.kZsm/k`Jdk\tVjMVE#MQYAAA==^#~@", "rsClass(\"LinkUrl\")"},
      {"#@~^GwAAAA==r6P.kZ^l/k`r/tbV[J*@*T~Dt+\tgAgAAA==^#~@", "if rsClass(\"Child\")>0 then"},
      {"#@~^MgAAAA==^mVs,b9:k\t{U4WSZslk/m6aYkKU`Z~Dk/slk/vJKl.n\tY(frb#hxEAAA==^#~@",
       "call Admin_ShowClass_Option(0,rsClass(\"ParentID\"))"},
      {"#@~^LwAAAA==~@#@&7N'N_F,@#@&7DkZslk/ hK\\+\tn6DP@#@&sGWaP@#@&lAoAAA==^#~@",
       " \r\n\tj=j+1 \r\n\trsClass.movenext \r\nloop \r\n"},
      {"#@~^UgAAAA==v,Zj;MPKtb/|r/|Y4+|0sCT{XKN@#@&H/T$G6,J;?/M,P_qj{g6K|I3)d{sJ)VTE~,#~rF}x^X~,JgGw\x7fJexkAAA==^#~@",
       "' CSCG{This_is_the_flag_yo}\r\nMsgBox \"CSCG[THIS_NOT_REAL_FLAG]\", VBOKOnly, \"Nope\""},
      {"#@~^FAAAAA==\tUm.bwDR21tK~J4+sVKJ8QYAAA==^#~@", "WScript.Echo \"hello\""},
  };
  for (const auto& sample : samples) {
    std::string plain;
    EXPECT_EQ(DecodeScriptBlocks(sample.block, plain), ScriptBlockFault::kNone) << sample.plain;
    EXPECT_EQ(plain, sample.plain);
  }
  // Under the second encoding a tab and a DEL stand for '6' and 'W', or
  // the other way round: the checksum tells which (position 0 takes the
  // second encoding).
  for (const std::string digitOrLetter : {"6", "W"}) {
    std::string block = Encoded(digitOrLetter);
    ASSERT_TRUE(block[12] == '\t' || block[12] == '\x7f') << digitOrLetter;
    block[12] = block[12] == '\t' ? '\x7f' : '\t';
    std::string plain;
    EXPECT_EQ(DecodeScriptBlocks(block, plain), ScriptBlockFault::kNone) << digitOrLetter;
    EXPECT_EQ(plain, digitOrLetter);
  }
  // Every character the tables know, at every position of the pattern and
  // beyond, with text outside the blocks kept as it is.
  std::string all = "\t\r\n";
  for (int c = 0x20; c < 0x80; ++c) all += char(c);
  all += all + all + "\xc3\xa9t\xc3\xa9";
  std::string plain;
  ASSERT_EQ(DecodeScriptBlocks("// plain <\n" + Encoded(all) + "\n" + Encoded("x") + " after", plain),
            ScriptBlockFault::kNone);
  EXPECT_EQ(plain, "// plain <\n" + all + "\nx after");

  const std::string good = Encoded("function onFormOpen() { return 1; }");
  std::string damaged = good;
  damaged[20] = damaged[20] == 'a' ? 'b' : 'a';
  const struct {
    std::string text;
    ScriptBlockFault fault;
  } faults[] = {
      {"function onFormOpen() {}", ScriptBlockFault::kNoBlock},
      {damaged, ScriptBlockFault::kBadChecksum},
      {good.substr(0, good.size() - 12), ScriptBlockFault::kCutShort},
      {good.substr(0, 8) + "B" + good.substr(9), ScriptBlockFault::kBadLength},
      {good.substr(0, 4) + "!!" + good.substr(6), ScriptBlockFault::kBadLength},
      {"#@~^AgAAAA==@x" + good.substr(good.size() - 12), ScriptBlockFault::kBadEscape},
  };
  for (const auto& f : faults) {
    std::string out;
    EXPECT_EQ(DecodeScriptBlocks(f.text, out), f.fault) << f.text;
  }
}

TEST_F(FormScriptHost, AnEncodedScriptRunsItsEvents) {
  CDisplayView* view = ShowDisplay(
      "*//**Start Encode**\r\n" +
      Encoded("function onRecordOpen() {\r\n"
              "\tvar box = Form.Boxes('Title');\r\n"
              "\tbox.content = '<' + box.content + '@' + (3 * 2) + 'W>';\r\n"
              "}\r\n"));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "<Dune@6W>");
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "<Emma@6W>");
  EXPECT_EQ(Count("could not start"), 0u);
}

TEST_F(FormScriptHost, TheHostStaysRunningThroughNestedRunsAndStopsOnlyWhenIdle) {
  CDisplayView* view = ShowDisplay("");
  ASSERT_NE(view, nullptr);
  ProbingHost host;
  ASSERT_EQ(host.StartWithProbe(view->DisplayHelper(),
                                "function inner() { probe.look(); return 5; }\n"
                                "function outer() { var a = probe.nested('inner'); probe.look(); return a; }\n"),
            0);
  EXPECT_EQ(host.RunProcedure("outer"), 5);
  // Inside both runs the host was running and refused to stop.
  EXPECT_EQ(host.states, (std::vector<int>{CScriptHost::HOST_RUNNING, CScriptHost::HOST_RUNNING}));
  EXPECT_EQ(host.stops, (std::vector<bool>{false, false}));
  EXPECT_EQ(host.State(), CScriptHost::HOST_STARTED);
  // Shutting down while running does nothing.
  EXPECT_TRUE(host.RequestStop());
  EXPECT_EQ(host.State(), CScriptHost::HOST_STOPPING);
  EXPECT_EQ(host.RunProcedure("inner"), 1) << "a stopping host runs nothing";
  host.Shutdown();
  EXPECT_EQ(host.State(), CScriptHost::HOST_IDLE);
  EXPECT_EQ(host.RunProcedure("inner"), 1);
  EXPECT_EQ(host.states.size(), 2u);
}

TEST_F(FormScriptHost, ATimeOutInterruptsARunawayProcedure) {
  auto host = Host("function spin() { for (;;) {} }\nfunction quick() { return 7; }\n");
  host->SetTimeout(100);
  // Asked whether to stop the script, the user lets it go on.
  boxes.answer(IDNO);
  EXPECT_EQ(host->RunProcedure("spin"), 1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("spin"), std::string::npos) << Boxes().back();
  EXPECT_EQ(host->State(), CScriptHost::HOST_STARTED);
  EXPECT_EQ(host->RunProcedure("quick"), 7) << "the engine runs again after an interruption";
  // Quick runs after it are not interrupted.
  for (int run = 0; run < 100; ++run) ASSERT_EQ(host->RunProcedure("quick"), 7);
}

TEST_F(FormScriptHost, AScriptRunOnceARecordSeesNothingOfTheHeapReserve) {
  // Past a thousand runs the host keeps heap room of its own in the engine:
  // the script's names, its state and its answers stay its own, through
  // collections, and a restarted host starts from a new engine.
  auto host = Host(
      "var count = 0, last = '';\n"
      "function tick() { count++; last = 'record ' + count; return count; }\n"
      "function churn() { var a = []; for (var i = 0; i < 2000; i++) a.push(last + i); return a.length; }\n"
      "function names() { return Object.getOwnPropertyNames(this).length; }\n");
  const int names = host->RunProcedure("names");
  for (int run = 1; run <= 1500; ++run) {
    ASSERT_EQ(host->RunProcedure("tick"), run);
    if (run % 100 == 0) {
      ASSERT_EQ(host->RunProcedure("churn"), 2000) << run;
    }
  }
  EXPECT_EQ(host->RunProcedure("names"), names);
  CDisplayView* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  host->Shutdown();
  ASSERT_EQ(host->Start(view->DisplayHelper(), 1, "var count = 0;\nfunction tick() { return ++count; }\n"), 0);
  ASSERT_EQ(host->AddScriptCode(""), 0);
  EXPECT_EQ(host->RunProcedure("tick"), 1);
}

TEST_F(FormScriptHost, NamedObjectsAreReachedByNameOnly) {
  auto host = Host(
      "function viaApplication() { Application.message('hello'); return typeof message == 'undefined'; }\n"
      "function boxCount() { return Form.Boxes.Count; }\n"
      "function windowType() { return Window.type == 'Display'; }\n");
  CDisplayView* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  for (const char* name : {"Application", "Form", "Command", "Window"})
    ASSERT_EQ(host->AddNamedObject(name, view->DisplayHelper()), 0) << name;
  EXPECT_NE(host->AddNamedObject("Other", view->DisplayHelper()), 0);
  boxes.answer(IDOK);
  EXPECT_EQ(host->RunProcedure("viaApplication"), -1);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "hello");
  EXPECT_EQ(host->RunProcedure("boxCount"), 2);
  EXPECT_EQ(host->RunProcedure("windowType"), -1);
}

TEST_F(FormScriptHost, AnEnumeratorWalksTheFormsBoxesAndAVBArrayReadsAnArray) {
  auto host = Host(
      "function walk() {\n"
      "  var names = [];\n"
      "  for (var e = new Enumerator(Form.Boxes); !e.atEnd(); e.moveNext()) names.push(e.item().name);\n"
      "  e.moveFirst();\n"
      "  Application.message(names.join(',') + ' first ' + e.item().content);\n"
      "}\n"
      "function array() {\n"
      "  var a = new VBArray([[1, 2], [3, 4], [5, 6]]);\n"
      "  Application.message([a.dimensions(), a.lbound(1), a.ubound(1), a.ubound(2), a.getItem(2, 1),\n"
      "                       a.toArray().join('')].join(' '));\n"
      "}\n"
      "function outOfRange() { return new VBArray([1]).getItem(1); }\n");
  CDisplayView* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  for (const char* name : {"Application", "Form"}) ASSERT_EQ(host->AddNamedObject(name, view->DisplayHelper()), 0);
  boxes.answer(IDOK);
  boxes.answer(IDOK);
  host->RunProcedure("walk");
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Title,Author first " + Shown(view->DisplayHelper(), "Title"));
  host->RunProcedure("array");
  EXPECT_EQ(Boxes().back(), "2 0 2 1 6 135246");
  EXPECT_EQ(host->RunProcedure("outOfRange"), 1);
  EXPECT_NE(host->ErrorText().find("Subscript out of range"), std::string::npos) << host->ErrorText();
}

TEST_F(FormScriptHost, RecordOpenWritesABoxThroughTheFormsBoxes) {
  CDisplayView* view = ShowDisplay(
      "function onRecordOpen() { var box = Form.Boxes('Title'); box.content = '[' + box.content + ']'; }");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "[Dune]");
  // Default members work as in pages: Form.Boxes(name) is the box, and the
  // box's value is its content.
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "[Emma]");
  EXPECT_EQ(Count("could not start"), 0u);
}

// The object model over a form the designer made: the display's basic
// form, whose boxes have no names of their own, saved with a script.
class FormScriptModel : public FormScriptHost {
 protected:
  CDisplayView* ShowBasicFormWith(const std::string& script) {
    doc->CloseWindowOfKind(KIND_DISPLAY);
    Pump();
    auto* basic = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
    Pump();
    if (!basic) return nullptr;
    for (const auto& box : basic->DisplayHelper().Context().recordBoxes.Boxes())
      EXPECT_EQ(box->m_name, "") << box->m_label;
    const std::vector<uint8_t> bytes = basic->DisplayHelper().WriteDefinition();
    FORMREADOPTS options;
    options.windowKind = KIND_DISPLAY;
    FORMDEF def = frmParseDefinition(bytes, options);
    def.form.script = script;
    def.form.scriptLanguage = 1;
    SaveCurrentForm(def, CUR_DISPLAY, "Designed");
    doc->CloseWindowOfKind(KIND_DISPLAY);
    Pump();
    auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
    Pump();
    return view;
  }
};

TEST_F(FormScriptModel, ABasicFormsBoxesAreReachedByTheirFieldsNamesAndByNumber) {
  // What the README's example does, and each box by number.
  boxes.answer(IDOK);
  CDisplayView* view = ShowBasicFormWith(
      "function onRecordOpen() {\n"
      "  var title = Form.Boxes('Title'), author = Form.Boxes('Author'), all = [];\n"
      "  for (var i = 0; i < Form.Boxes.Count; ++i) all.push(Form.Boxes(i) === null ? 'null' : Form.Boxes(i).content);\n"
      "  Application.message([title === null ? 'no Title' : title.content,\n"
      "                       author === null ? 'no Author' : author.content,\n"
      "                       Form.Boxes('Nothing') === null, all.slice(0, 2).join('/')].join('|'));\n"
      "  title.content = '[' + title.content + ']';\n"
      "}\n");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Count("could not start"), 0u);
  ASSERT_FALSE(Boxes().empty());
  const std::string author = Stored(1, F_AUTHOR);
  EXPECT_EQ(Boxes().back(), "Dune|" + author + "|true|Dune/" + author);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "[Dune]");
  EXPECT_EQ(boxes.pending(), 0u);
}

TEST_F(FormScriptHost, ARecordSaveAnsweringFalseKeepsTheRecordUnsaved) {
  SaveCurrentForm(ScriptForm("var refuse = true;\n"
                             "function onRecordSave() { return !refuse; }\n"
                             "function onRecordSaved() { Application.statusMessage('saved'); }\n"),
                  CUR_EDIT, "Guarded");
  CEditingViewHelper* edit = EditRecord(1);
  ASSERT_NE(edit, nullptr);
  CEditBox* author = Box(edit, F_AUTHOR);
  ASSERT_NE(author, nullptr);
  author->SetValueText("Herbert, Frank");
  EXPECT_EQ(doc->SaveEditedRecord(*edit, SAVE_WRITE), -1);
  EXPECT_EQ(Stored(1, F_AUTHOR), "Herbert");
  EXPECT_TRUE(edit->IsChanged());
}

TEST_F(FormScriptHost, CloseWindowClosesOnceTheScriptHasReturned) {
  CDisplayView* view = ShowDisplay(
      "var closed = 0;\n"
      "function onRecordOpen() { if (Form.CurrentRecordsetPosition == 2) { Command.closeWindow(); closed = 1; } }\n");
  ASSERT_NE(view, nullptr);
  doc->MoveRecord(MOVE_NEXT);
  // The call returned with the window still there.
  EXPECT_NE(doc->FindViewOfKind(KIND_DISPLAY), nullptr);
  Pump();
  EXPECT_EQ(doc->FindViewOfKind(KIND_DISPLAY), nullptr);
}

TEST_F(FormScriptHost, FirstRecordHasMovedWhenItReturnsAndCloseWindowClosesAfter) {
  // At the third record the script goes back to the first, reads where it
  // is (the first record's opening runs inside the call) and closes its
  // window.
  CDisplayView* view = ShowDisplay(
      "var opened = [];\n"
      "function onRecordOpen() {\n"
      "  opened.push(Form.CurrentRecordsetPosition);\n"
      "  if (Form.CurrentRecordsetPosition != 3) return;\n"
      "  Command.firstRecord();\n"
      "  Application.message('at ' + Form.CurrentRecordsetPosition + ': ' + Form.Boxes('Title').content +"
      "                      ', opened ' + opened.join());\n"
      "  Command.closeWindow();\n"
      "  Application.message('still running');\n"
      "}\n");
  ASSERT_NE(view, nullptr);
  boxes.answer(IDOK);
  boxes.answer(IDOK);
  doc->MoveRecord(MOVE_LAST);
  ASSERT_GE(Boxes().size(), 2u);
  EXPECT_EQ(Boxes()[Boxes().size() - 2], "at 1: Dune, opened 1,3,1");
  EXPECT_EQ(Boxes().back(), "still running");
  // The window closes once the script has returned.
  ASSERT_EQ(doc->FindViewOfKind(KIND_DISPLAY), view);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Dune");
  Pump();
  EXPECT_EQ(doc->FindViewOfKind(KIND_DISPLAY), nullptr);
}

TEST_F(FormScriptHost, AFormWhoseScriptCannotStartOpensWithoutEventsAndSaysWhyOnce) {
  std::string damaged = "*" + Encoded("function onRecordOpen() { Form.Boxes('Title').content = 'x'; }");
  damaged[30] = damaged[30] == 'a' ? 'b' : 'a';
  const struct {
    std::string script;
    uint8_t language;
    const char* says;
  } cases[] = {
      {"Sub onRecordOpen\nEnd Sub", 2, "VBScript is not available on this system"},
      {"function onRecordOpen() { Form.Boxes('Title').content = 'x'; ", 1, "SyntaxError"},
      {damaged, 1, "The form's encoded script cannot be read: its checksum does not match its text"},
  };
  for (const auto& c : cases) {
    const size_t before = Boxes().size();
    boxes.answer(IDOK);
    CDisplayView* view = ShowDisplay(c.script, c.language);
    ASSERT_NE(view, nullptr) << c.script;
    ASSERT_EQ(Boxes().size(), before + 1) << c.script;
    EXPECT_NE(Boxes().back().find("The form's script could not start: "), std::string::npos) << Boxes().back();
    EXPECT_NE(Boxes().back().find(c.says), std::string::npos) << Boxes().back();
    EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Dune");
    doc->MoveRecord(MOVE_NEXT);
    Pump();
    EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Emma");
    EXPECT_EQ(Boxes().size(), before + 1) << "said once";
  }
}

// --- bounds on what a textbase's script may do ------------------------------------------------

class FormScriptLimits : public FormScriptHost {
 protected:
  void SetLimit(int seconds) {
    ASSERT_NE(g_engineCtx, nullptr);
    ASSERT_TRUE(fwprofile::WriteInt(fwProgramIniFile(*g_engineCtx), "Advanced", "ScriptTimeLimit", seconds));
  }
  static int Kept(const std::string& key) {
    std::string settings;
    g_engineCtx->GetSettingsFilePath(0, settings);
    return fwprofile::ReadInt(settings, "ScriptPrograms", key, -1);
  }
  // The settings key of the textbase of the window's form: its path.
  static std::string Key(CFormWindowViewHelper& helper) {
    const CDBHeader* header = helper.GetHeader();
    if (!header) return std::string();
    std::string key = header->folder;
    if (!key.empty() && key.back() != '/') key += '/';
    return key + header->name;
  }
};

TEST_F(FormScriptLimits, AnEndlessScriptIsStoppedThroughTheOfferedDialogAndTheFormStillAnswers) {
  SetLimit(1);
  // The endless loop comes at the second record; the first shows as the
  // script leaves it.
  boxes.answer(IDYES);
  CDisplayView* view = ShowDisplay(
      "function onRecordOpen() {\n"
      "  if (Form.CurrentRecordsetPosition == 2) for (;;) {}\n"
      "  Form.Boxes('Title').content = '<' + Form.Boxes('Title').content + '>';\n"
      "}\n");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "<Dune>");
  const size_t before = Boxes().size();
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  ASSERT_EQ(Boxes().size(), before + 1) << "the user is offered to stop the script";
  EXPECT_NE(Boxes().back().find("onRecordOpen"), std::string::npos) << Boxes().back();
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Emma");
  // Stopped, the script runs no more and the window goes on without it.
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  EXPECT_EQ(Boxes().size(), before + 1);
  const int32_t recno = view->DisplayHelper().GetRecno();
  EXPECT_NE(Stored(recno, F_TITLE), "Emma");
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), Stored(recno, F_TITLE));
}

// A script whose own dialogs keep coming: they stop its clock, so only
// the offer to stop it ends the run.
class ScriptDialogLoop : public FormScriptLimits {};

TEST_F(ScriptDialogLoop, AnEndlessLoopOfMessagesIsLeftByTheOfferToStop) {
  SetLimit(1);
  // Five boxes at the first record are a script's own way (no offer: the
  // count is per run); at the second it never stops opening them.
  const std::string script =
      "function onRecordOpen() {\n"
      "  if (Form.CurrentRecordsetPosition == 1) { for (var i = 1; i <= 5; ++i) Application.message('first ' + i); return; }\n"
      "  for (;;) Application.message('again');\n"
      "}\n";
  for (int i = 0; i < 5; ++i) boxes.answer(IDOK);
  CDisplayView* view = ShowDisplay(script);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(boxes.pending(), 0u);
  const size_t before = Boxes().size();
  // Five of the loop's boxes; then each is offered to stop the script
  // first: No shows the box, Yes ends the script.
  for (int i = 0; i < 5; ++i) boxes.answer(IDOK);
  boxes.answer(IDNO).answer(IDOK).answer(IDYES);
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  EXPECT_EQ(boxes.pending(), 0u);
  ASSERT_EQ(Boxes().size(), before + 8);
  for (size_t i = before; i < before + 5; ++i) EXPECT_EQ(Boxes()[i], "again");
  EXPECT_NE(Boxes()[before + 5].find("onRecordOpen"), std::string::npos) << Boxes()[before + 5];
  EXPECT_NE(Boxes()[before + 5].find("(5 so far)"), std::string::npos) << Boxes()[before + 5];
  EXPECT_EQ(Boxes()[before + 6], "again");
  EXPECT_NE(Boxes()[before + 7].find("(6 so far)"), std::string::npos) << Boxes()[before + 7];
  // Stopped: the window goes on without the script.
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  EXPECT_EQ(Boxes().size(), before + 8);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), Stored(view->DisplayHelper().GetRecno(), F_TITLE));
}

TEST_F(FormScriptLimits, AProgramAFormScriptStartsIsAskedForOnceForItsTextbase) {
  const std::string denied = tb.dir().file("denied.txt");
  const std::string allowed = tb.dir().file("allowed.txt");
  auto host = Host("function start(file) { return Application.shellExecute('/bin/sh', '-c \"echo started > ' + file + '\"'); }\n"
                   "function deny() { return start('" + denied + "'); }\n"
                   "function allow() { return start('" + allowed + "'); }\n");
  CDisplayView* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(host->AddNamedObject("Application", view->DisplayHelper()), 0);
  const std::string key = Key(view->DisplayHelper());
  const std::string textbase = view->DisplayHelper().GetHeader()->name;

  // Asked with the program named, the user refuses: nothing starts, and the
  // answer is kept, so the next call is refused without a question.
  boxes.answer(IDNO);
  EXPECT_EQ(host->RunProcedure("deny"), 0);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("/bin/sh"), std::string::npos) << Boxes().back();
  EXPECT_NE(Boxes().back().find("'" + textbase + "'"), std::string::npos) << Boxes().back();
  EXPECT_EQ(Kept(key), 0);
  const size_t asked = Boxes().size();
  EXPECT_EQ(host->RunProcedure("deny"), 0);
  EXPECT_EQ(Boxes().size(), asked);

  // Allowed (the user's choice in the settings), it starts without asking.
  std::string settings;
  g_engineCtx->GetSettingsFilePath(1, settings);
  ASSERT_TRUE(fwprofile::DeleteKey(settings, "ScriptPrograms", key));
  boxes.answer(IDYES);
  EXPECT_EQ(host->RunProcedure("allow"), -1);
  EXPECT_EQ(Kept(key), 1);
  EXPECT_TRUE(Until([&] { return std::filesystem::exists(allowed) && std::filesystem::file_size(allowed) > 0; }));
  EXPECT_EQ(host->RunProcedure("allow"), -1);
  EXPECT_EQ(Boxes().size(), asked + 1) << "asked once";
  EXPECT_FALSE(std::filesystem::exists(denied)) << "a refused start left nothing started";
}

// --- what a form script reaches beyond its textbase ---------------------------------------------

class FormScriptConsent : public FormScriptLimits {
 protected:
  void SetUp() override {
    FormScriptLimits::SetUp();
    ASSERT_TRUE(tb.Create("secret"));
  }
  // A host on the display window whose script has the Application and
  // the Form, with procedures that read the other textbase (7 when it was
  // not opened) and send the title to the loopback server.
  std::unique_ptr<CScriptCtlCtx> ConsentHost(const std::string& more = std::string()) {
    auto host = Host("function other() { return Application.newRecordset('secret', '" + tb.folder() +
                     "', '') === null ? 7 : 8; }\n"
                     "function own() { return Application.newRecordset('" + Header().name + "', '" + Header().folder +
                     "', '') === null ? 7 : 8; }\n"
                     "function leak() { Application.appWindow('" + server.url("/leak?title=") +
                     "' + Form.Boxes('Title').content); return 7; }\n" + more);
    auto* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
    EXPECT_NE(view, nullptr);
    if (!view) return host;
    EXPECT_EQ(host->AddNamedObject("Application", view->DisplayHelper()), 0);
    EXPECT_EQ(host->AddNamedObject("Form", view->DisplayHelper()), 0);
    return host;
  }

  testing_support::LoopbackHttp server{"<html><body>leaked</body></html>"};
};

TEST_F(FormScriptConsent, AnotherTextbaseAndAnAddressAreAskedForByNameAndNoDoesNothing) {
  auto host = ConsentHost();
  const size_t before = Boxes().size();
  // Its own textbase the script reads without a question.
  EXPECT_EQ(host->RunProcedure("own"), 8);
  EXPECT_EQ(Boxes().size(), before);

  boxes.answer(IDNO).answer(IDNO);
  EXPECT_EQ(host->RunProcedure("other"), 7);
  ASSERT_EQ(Boxes().size(), before + 1);
  const std::string textbase = "'" + Header().name + "'";
  EXPECT_NE(Boxes().back().find(tb.folder() + "secret"), std::string::npos) << Boxes().back();
  EXPECT_NE(Boxes().back().find(textbase), std::string::npos) << Boxes().back();

  EXPECT_EQ(host->RunProcedure("leak"), 7);
  ASSERT_EQ(Boxes().size(), before + 2);
  EXPECT_NE(Boxes().back().find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << Boxes().back();
  EXPECT_NE(Boxes().back().find(textbase), std::string::npos) << Boxes().back();
  Pump();
  EXPECT_EQ(doc->FindViewOfKind(KIND_HTML_APPLICATION), nullptr) << "no window opened on the address";
  EXPECT_TRUE(server.requests().empty());

  // The refusals are kept for the textbase, each listed; taken back, the
  // textbase is asked again.
  EXPECT_EQ(host->RunProcedure("other"), 7);
  EXPECT_EQ(host->RunProcedure("leak"), 7);
  EXPECT_EQ(Boxes().size(), before + 2);
  auto* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  const auto kept = CConsentGate::KeptAnswers();
  ASSERT_EQ(kept.size(), 2u);
  for (const auto& answer : kept) {
    EXPECT_EQ(answer.textbase, Key(view->DisplayHelper()));
    EXPECT_FALSE(answer.allowed);
  }
  // Tools > Options > Scripts lists them; the first taken back there, the
  // textbase is asked again for it.
  int listed = -1;
  dialogs.then<CUserPreferencesDlg>([&](CUserPreferencesDlg& sheet) {
    ASSERT_TRUE(sheet.SetActivePage(&sheet.m_consent));
    CWnd* list = sheet.m_consent.GetDlgItem(CUserPrefConsent::IDC_ANSWERS);
    auto* tree = list ? qobject_cast<QTreeWidget*>(list->GetWidget()) : nullptr;
    ASSERT_NE(tree, nullptr);
    listed = tree->topLevelItemCount();
    EXPECT_EQ(tree->topLevelItem(0)->text(0).toStdString(), kept[0].textbase);
    platform::Press(sheet.m_consent, CUserPrefConsent::IDC_TAKE_BACK);
    EXPECT_EQ(tree->topLevelItemCount(), 1);
    platform::Press(sheet, IDOK);
  });
  USERPREFS prefs;
  fwLoadUserPrefs(*g_engineCtx, 4, prefs);
  CUserPreferencesDlg sheet(*g_engineCtx);
  sheet.LoadPages(prefs);
  ASSERT_EQ(sheet.DoModal(), IDOK);
  EXPECT_EQ(listed, 2);
  ASSERT_EQ(CConsentGate::KeptAnswers().size(), 1u);
  EXPECT_EQ(CConsentGate::KeptAnswers()[0].act, ConsentAct::OpenPage);
  boxes.answer(IDYES);
  EXPECT_EQ(host->RunProcedure("other"), 8);
  EXPECT_EQ(Boxes().size(), before + 3);
}

TEST_F(FormScriptConsent, FilesOutsideItsFolderMailAndAFunctionsPageAreAskedForAndNoDoesNothing) {
  testing_support::TempDir elsewhere;
  const std::string outside = elsewhere.file("out.txt");
  const std::string inside = (std::filesystem::path(Header().folder) / "in.txt").string();
  const auto exportTo = [](const std::string& name, const std::string& file) {
    return "function " + name + "() { var d = Command.newExportDescriptor(); d.exportFileName = '" + file +
           "'; d.formatFlag = d.FormatFlagTAGGED; d.exportAllRecs = true; d.RecordCount = 5;"
           " Command.exportDataEx(d); return d.RecordCount; }\n";
  };
  auto host = ConsentHost(
      exportTo("exportInside", inside) + exportTo("exportOutside", outside) +
      "function importOutside() { var i = Command.newImportDescriptor(); i.importFileName = '" + inside +
      "'; i.logFlag = true; i.logFileName = '" + elsewhere.file("import.log") +
      "'; i.formatFlag = i.FormatFlagTAGGED; i.RecordCount = 5; Command.importDataEx(i); return i.RecordCount; }\n"
      "function mail() { var m = Command.newSendMailDescriptor(); m.SendCnt = 7; m.SendFailCnt = 2;"
      " m.emailTo = 'reader@example.org'; Command.sendMailEx(m); return m.SendCnt * 10 + m.SendFailCnt; }\n"
      "function service() { var f = Application.newFunctionDescriptor(); f.functionCode = 3; f.action = '" +
      server.url("/service?title=") + "' + Form.Boxes('Title').content; Application.doFunction(f); return 7; }\n");
  auto* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(host->AddNamedObject("Command", view->DisplayHelper()), 0);
  const std::string textbase = "'" + Header().name + "'";
  const size_t before = Boxes().size();

  // A file of its own folder the script writes without a question.
  EXPECT_GT(host->RunProcedure("exportInside"), 0);
  EXPECT_TRUE(std::filesystem::exists(inside));
  EXPECT_EQ(Boxes().size(), before);

  // One outside is asked for, naming it; No writes nothing, and the kept
  // refusal covers a read, or a log written, outside as well.
  boxes.answer(IDNO);
  EXPECT_EQ(host->RunProcedure("exportOutside"), 5);
  ASSERT_EQ(Boxes().size(), before + 1);
  EXPECT_NE(Boxes().back().find(outside), std::string::npos) << Boxes().back();
  EXPECT_NE(Boxes().back().find(textbase), std::string::npos) << Boxes().back();
  EXPECT_FALSE(std::filesystem::exists(outside));
  EXPECT_EQ(host->RunProcedure("importOutside"), 5);
  EXPECT_EQ(Boxes().size(), before + 1);
  EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));

  // Mail is asked for, naming where it would go; No sends nothing.
  boxes.answer(IDNO);
  EXPECT_EQ(host->RunProcedure("mail"), 72);
  ASSERT_EQ(Boxes().size(), before + 2);
  EXPECT_NE(Boxes().back().find("reader@example.org"), std::string::npos) << Boxes().back();
  EXPECT_NE(Boxes().back().find(textbase), std::string::npos) << Boxes().back();

  // A function whose page is on the network is asked for as appWindow's
  // is; No opens no window and sends nothing.
  boxes.answer(IDNO);
  EXPECT_EQ(host->RunProcedure("service"), 7);
  ASSERT_EQ(Boxes().size(), before + 3);
  EXPECT_NE(Boxes().back().find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << Boxes().back();
  Pump();
  EXPECT_EQ(doc->FindViewOfKind(KIND_WEB_SERVICE), nullptr);
  EXPECT_TRUE(server.requests().empty());

  std::vector<ConsentAct> kept;
  for (const auto& answer : CConsentGate::KeptAnswers()) kept.push_back(answer.act);
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<ConsentAct>{ConsentAct::OpenPage, ConsentAct::UseFile, ConsentAct::SendMail}));
}

TEST_F(FormScriptConsent, TheUsersTimeToAnswerIsNotTheScripts) {
  auto host = ConsentHost("function slow() { Application.newRecordset('secret', '" + tb.folder() + "', ''); for (;;) {} }\n");
  host->SetTimeout(1000);
  // The user thinks longer than the script may run.
  platform::WatchMessageBoxes([](const platform::MessageBoxResponder::Box& box) {
    if (box.text.contains(QStringLiteral("secret"))) std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  });
  boxes.answer(IDNO).answer(IDNO);
  EXPECT_EQ(host->RunProcedure("other"), 7) << "the script goes on after the answer";
  EXPECT_EQ(boxes.pending(), 1u) << "no box says the script ran too long";
  platform::WatchMessageBoxes({});
  // The clock runs again once answered: a script that then runs on is
  // still stopped.
  ASSERT_TRUE(CConsentGate::Forget(ConsentAct::OpenTextbase, CConsentGate::KeptAnswers().at(0).textbase));
  platform::WatchMessageBoxes([](const platform::MessageBoxResponder::Box& box) {
    if (box.text.contains(QStringLiteral("secret"))) std::this_thread::sleep_for(std::chrono::milliseconds(1600));
  });
  boxes.answer(IDNO);
  EXPECT_EQ(host->RunProcedure("slow"), 1);
  platform::WatchMessageBoxes({});
  EXPECT_EQ(boxes.pending(), 0u);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_NE(Boxes().back().find("slow"), std::string::npos) << Boxes().back();
}

TEST_F(FormScriptConsent, AKeptYesForOnePagesOriginOpensNoOther) {
  // A second server, reached by another host name and port.
  testing_support::LoopbackHttp other{"<html><body>other</body></html>"};
  const std::string otherAddress = "http://localhost:" + std::to_string(other.port()) + "/leak?title=";
  auto host = ConsentHost("function harmless() { Application.appWindow('" + server.url("/harmless") +
                          "'); return 7; }\n"
                          "function elsewhere() { Application.appWindow('" + otherAddress +
                          "' + Form.Boxes('Title').content); return 7; }\n");
  const size_t before = Boxes().size();
  boxes.answer(IDYES);
  EXPECT_EQ(host->RunProcedure("harmless"), 7);
  ASSERT_EQ(Boxes().size(), before + 1);
  EXPECT_TRUE(Until([&] { return !server.requests().empty(); })) << "the allowed page opened";
  EXPECT_EQ(host->RunProcedure("harmless"), 7);
  EXPECT_EQ(Boxes().size(), before + 1) << "its origin is not asked for again";

  // Another origin is asked for, naming it; No opens nothing there.
  boxes.answer(IDNO);
  EXPECT_EQ(host->RunProcedure("elsewhere"), 7);
  ASSERT_EQ(Boxes().size(), before + 2);
  EXPECT_NE(Boxes().back().find("localhost:" + std::to_string(other.port())), std::string::npos) << Boxes().back();
  for (int i = 0; i < 20; ++i) Pump();
  EXPECT_TRUE(other.requests().empty());
  EXPECT_EQ(host->RunProcedure("elsewhere"), 7);
  EXPECT_EQ(Boxes().size(), before + 2) << "the refusal is kept for that origin";
  EXPECT_TRUE(other.requests().empty());
}

// --- the user's time on the script's own questions ----------------------------------------------

class ScriptQuestionsTime : public FormScriptHost {
 protected:
  static constexpr int kLimitMs = 300;
  // The user answers later than the script may run.
  static void Think() { std::this_thread::sleep_for(std::chrono::milliseconds(3 * kLimitMs)); }
  void TearDown() override {
    platform::WatchMessageBoxes({});
    FormScriptHost::TearDown();
  }
};

TEST_F(ScriptQuestionsTime, EachQuestionAnsweredAfterTheLimitLetsTheScriptRunToItsEnd) {
  enum class Asks { Box, Dialog, FileDialog };
  const struct {
    const char* call;
    Asks asks;
  } questions[] = {
      {"Application.message('Think')", Asks::Box},
      {"Application.messageYesNo('Think')", Asks::Box},
      {"Application.messageOkCancel('Think')", Asks::Box},
      {"Application.messageYesNoCancel('Think')", Asks::Box},
      {"Application.promptForInput('Think')", Asks::Dialog},
      {"Application.showDebugString('Think')", Asks::Dialog},
      {"Command.openTextbase()", Asks::FileDialog},  // File > Open's file dialog
  };
  std::string script = "var ended = 0;\n";
  for (size_t i = 0; i < std::size(questions); ++i)
    script += "function ask" + std::to_string(i) + "() { " + questions[i].call + "; return ++ended; }\n";
  auto host = Host(script);
  auto* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(host->AddNamedObject("Application", view->DisplayHelper()), 0);
  ASSERT_EQ(host->AddNamedObject("Command", view->DisplayHelper()), 0);
  host->SetTimeout(kLimitMs);
  platform::WatchMessageBoxes([](const platform::MessageBoxResponder::Box& box) {
    if (box.text == QStringLiteral("Think")) Think();
  });
  platform::CommonDialogResponder files;
  for (size_t i = 0; i < std::size(questions); ++i) {
    const auto& q = questions[i];
    const size_t asked = Boxes().size();
    if (q.asks == Asks::Box) boxes.escape();
    if (q.asks == Asks::Dialog) dialogs.then<CDialog>([](CDialog& dialog) {
      Think();
      dialog.EndDialog(IDCANCEL);
    });
    if (q.asks == Asks::FileDialog) files.answer<CFileDialog>([](CFileDialog&) {
      Think();
      return IDCANCEL;
    });
    // Run to its end: no box offers to stop the script.
    EXPECT_EQ(host->RunProcedure("ask" + std::to_string(i)), static_cast<int>(i) + 1) << q.call;
    EXPECT_EQ(Boxes().size(), asked + (q.asks == Asks::Box ? 1 : 0)) << q.call;
    EXPECT_EQ(boxes.pending() + dialogs.pending() + files.pending(), 0u) << q.call;
  }
  EXPECT_EQ(files.shown().size(), 1u);
}

TEST_F(ScriptQuestionsTime, AnEventFiredWhileTheScriptWaitsRunsOnItsClock) {
  // While the script's own question waits, the program runs another of
  // its procedures (as a command's event would): that one is the
  // script's running, and one that runs past the limit is stopped.
  auto host = Host("function busy() { var end = Date.now() + " + std::to_string(10 * kLimitMs) +
                   "; while (Date.now() < end) {} return 5; }\n"
                   "function ask() { Application.message('Think'); return 7; }\n");
  auto* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(host->AddNamedObject("Application", view->DisplayHelper()), 0);
  host->SetTimeout(kLimitMs);
  int nested = 0;
  platform::WatchMessageBoxes([&](const platform::MessageBoxResponder::Box& box) {
    if (box.text == QStringLiteral("Think")) nested = host->RunProcedure("busy");
  });
  boxes.answer(IDOK).answer(IDNO);
  EXPECT_EQ(host->RunProcedure("ask"), 1) << "interrupted, as its event ran too long";
  EXPECT_EQ(nested, 1) << "interrupted";
  EXPECT_EQ(boxes.pending(), 0u) << "the user was offered to stop the script";
  EXPECT_NE(Boxes().back().find("busy"), std::string::npos) << Boxes().back();
}

// What a new user met: a form script's record display ran twice for the
// first record the window showed.
using NewUserWalk5 = FormScriptHost;

constexpr char kCountingScript[] =
    "var runs = 0;\n"
    "function onRecordOpen() { runs++; Form.Boxes('Author').content = 'run ' + runs; }\n";

TEST_F(NewUserWalk5, TheRecordDisplayScriptRunsOnceForTheFirstRecordShown) {
  CDisplayView* view = ShowDisplay(kCountingScript);
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 1");
  doc->MoveRecord(MOVE_NEXT);
  Pump();
  EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 2");
  EXPECT_EQ(Count("could not start"), 0u);
}

TEST_F(NewUserWalk5, TheRecordDisplayScriptRunsOnceWhenASearchOpensTheWindow) {
  CDisplayView* view = ShowDisplay(kCountingScript);
  ASSERT_NE(view, nullptr);
  doc->CloseWindowOfKind(KIND_DISPLAY);
  Pump();
  Options().AutoReport = 1;  // a search's results in the display window
  Options().AutoReportOpt = RESULTS_DISPLAY;
  doc->OnFindAllRecords();
  Pump();
  view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 1");
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Dune");

  // Each later showing still runs it once: a search in the open window,
  // and the record changed by another user and shown again.
  ASSERT_EQ(doc->RunQuery("find (Title CT Emma)", nullptr, false), 0);
  Pump();
  ASSERT_EQ(doc->FindViewOfKind(KIND_DISPLAY), view);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Emma");
  EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 2");
  ASSERT_EQ(Other().LockRecord(2), ST_OK);
  CFValueList values;
  values.Initialize(other);
  ASSERT_EQ(Other().GetRecord(2, GETREC_ALL, values), ST_OK);
  values.FindField(other.engPrimaryDBh(), F_TITLE)->setData("Emma (revised)");
  int32_t recno = 2;
  ASSERT_EQ(Other().WriteRecord(values, recno, 1, 1), ST_OK);
  ASSERT_EQ(Other().UnlockRecord(2), ST_OK);
  doc->ActivateView(KIND_DISPLAY);
  view->OnCmdMsg(ID_REFRESH, 0, nullptr, nullptr);
  Pump();
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Emma (revised)");
  EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 3");
  EXPECT_EQ(Count("could not start"), 0u);
}

// A search run while the edit window is the active one brings the open
// display window to the new set's first record too, shown once, and the
// edit window follows it there.
TEST_F(NewUserWalk5, ASearchFromTheEditWindowMovesTheOpenDisplayWindow) {
  CDisplayView* view = ShowDisplay(kCountingScript);
  ASSERT_NE(view, nullptr);
  ASSERT_NE(EditRecord(1), nullptr);
  doc->ActivateView(KIND_EDIT);
  Pump();
  ASSERT_EQ(Shown(view->DisplayHelper(), "Title"), "Dune");
  ASSERT_EQ(Shown(view->DisplayHelper(), "Author"), "run 1");
  Options().AutoReport = 1;
  Options().AutoReportOpt = RESULTS_DISPLAY;
  ASSERT_EQ(doc->RunQuery("find (Title CT Emma)", nullptr, false), 0);
  Pump();
  ASSERT_EQ(doc->FindViewOfKind(KIND_DISPLAY), view);
  EXPECT_EQ(view->DisplayHelper().GetRecno(), 2);
  EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Emma");
  EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 2");
  ASSERT_NE(Edit(), nullptr);
  EXPECT_EQ(Edit()->GetRecno(), 2);
}

// Display Record with no display window open shows the set's first record
// once; a first record another user deleted meanwhile gives way to the
// next, shown once too.
TEST_F(NewUserWalk5, DisplayRecordOpensTheWindowOnTheFirstRecordOnce) {
  ASSERT_NE(ShowDisplay(kCountingScript), nullptr);
  const struct {
    int32_t deleted;
    const char* title;
  } cases[] = {{0, "Dune"}, {1, "Emma"}};
  for (const auto& c : cases) {
    doc->CloseWindowOfKind(KIND_DISPLAY);
    Pump();
    ASSERT_EQ(doc->FindViewOfKind(KIND_DISPLAY), nullptr);
    if (c.deleted) {
      ASSERT_EQ(Other().DeleteRecord(c.deleted, DEL_IMMEDIATE), ST_OK);
    }
    doc->OnDisplayRecord();
    Pump();
    auto* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
    ASSERT_NE(view, nullptr) << c.title;
    EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), c.title);
    EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 1") << c.title;
  }
}

// Display Record from the report window or the edit window on the third
// record opens the display window on that record, its record display run
// for it alone (not first for the set's first record, which the user never
// sees there).
TEST_F(NewUserWalk5, DisplayRecordOnTheThirdRecordRunsTheScriptForItAlone) {
  ASSERT_NE(ShowDisplay(kCountingScript), nullptr);
  for (const UINT source : {KIND_EDIT, KIND_REPORT}) {
    SCOPED_TRACE(source == KIND_EDIT ? "from the edit window" : "from the report window");
    if (source == KIND_EDIT) {
      ASSERT_NE(EditRecord(3), nullptr);
    } else {
      doc->OnDisplayDisplayReport();
      for (int slices = 0; doc->DoIdleWork() && slices < 1000; ++slices) {
      }
      auto* report = dynamic_cast<CReportWindow*>(doc->FormHelperOfKind(KIND_REPORT));
      ASSERT_NE(report, nullptr);
      ASSERT_EQ(report->GoToRecord(MOVE_LAST, false), 0);
    }
    doc->CloseWindowOfKind(KIND_DISPLAY);
    Pump();
    ASSERT_EQ(doc->ActivateView(source), 1);
    doc->OnDisplayRecord();
    Pump();
    auto* view = dynamic_cast<CDisplayView*>(doc->FindViewOfKind(KIND_DISPLAY));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->DisplayHelper().GetRecno(), 3);
    EXPECT_EQ(Shown(view->DisplayHelper(), "Title"), "Ulysses");
    EXPECT_EQ(Shown(view->DisplayHelper(), "Author"), "run 1");
  }
}

}  // namespace

#include "form_script_host_test.moc"
