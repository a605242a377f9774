// The accelerator tables against the design's list, and keys typed into the
// running main frame: the main table, and the report window's table that
// is looked up before it while a report window is active.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeySequence>
#include <QTest>

#include "app/application.h"
#include "app/command_table.h"
#include "app/frames/accelerators.h"
#include "app/frames/main_frame.h"
#include "platform/framework/document.h"
#include "platform/framework/mdi_child_wnd.h"
#include "tests/app/app_environment.h"

namespace {

// The design's tables, in its notation.
constexpr char kMainTable[] =
    "Ctrl+A 57642; Ctrl+C 57634; Ctrl+E 32785; Ctrl+F 32792; Ctrl+N 57600; Ctrl+O 57601; Alt+O 32825; "
    "Ctrl+P 57607; Ctrl+Q 32820; Ctrl+R 59654; Ctrl+Shift+R 59655; Ctrl+S 57603; Ctrl+V 57637; "
    "Ctrl+Shift+V 32786; Ctrl+Y 57644; Alt+Backspace 57643; Shift+Del 57635; Esc 32768; F1 57667; "
    "Ctrl+F1 32915; Shift+F1 57669; F11 32995; Ctrl+Shift+F11 33082; Ctrl+Shift+F12 33214; F2 32800; "
    "Ctrl+F2 32799; Alt+F2 32801; Shift+F2 32803; F3 32790; Shift+F3 33252; Ctrl+F3 33067; F4 32796; "
    "Alt+F4 57665; Shift+F4 32797; F5 32802; F6 32813; Shift+F6 32814; F7 32793; Ctrl+F7 32795; "
    "Shift+F7 32794; F8 32977; Ctrl+F8 33084; Ctrl+Shift+F8 32859; F9 32857; Ctrl+Shift+F9 32860; "
    "Ctrl+Ins 57634; Shift+Ins 57637; Ctrl+PgDn 33046; Ctrl+PgUp 33045; Ctrl+W 57602; Ctrl+X 57635; "
    "Ctrl+Z 57643";
constexpr char kReportTable[] = "Ctrl+Home 33064; Ctrl+End 33065; PgUp 33045; PgDn 33046; Esc 33066";

std::vector<std::pair<QKeyCombination, UINT>> Keys(const QString& table) {
  std::vector<std::pair<QKeyCombination, UINT>> keys;
  for (const QString& entry : table.split(QStringLiteral("; "))) {
    QString key = entry.section(u' ', 0, 0);
    key.replace(QStringLiteral("PgDn"), QStringLiteral("PgDown"));
    keys.emplace_back(QKeySequence::fromString(key, QKeySequence::PortableText)[0],
                      entry.section(u' ', 1).toUInt());
  }
  return keys;
}

TEST(Accelerators, TablesMapEveryKeyOfTheDesignToItsCommand) {
  for (const auto& [id, text] : {std::pair{IDR_ACCEL_MAIN, kMainTable}, std::pair{IDR_ACCEL_REPORT, kReportTable}}) {
    SCOPED_TRACE(id);
    const CAcceleratorTable* table = CAcceleratorTable::Find(id);
    ASSERT_NE(table, nullptr);
    const auto keys = Keys(QString::fromLatin1(text));
    EXPECT_EQ(table->Entries().size(), keys.size());
    for (const auto& [key, command] : keys) {
      EXPECT_EQ(table->CommandFor(key), command) << QKeySequence(key).toString().toStdString();
    }
  }
  const CAcceleratorTable* main = CAcceleratorTable::Find(IDR_ACCEL_MAIN);
  EXPECT_EQ(main->CommandFor(QKeyCombination(Qt::KeypadModifier | Qt::ControlModifier, Qt::Key_S)), 57603u);
  EXPECT_EQ(main->CommandFor(QKeyCombination(Qt::ControlModifier, Qt::Key_B)), 0u);
  EXPECT_EQ(CAcceleratorTable::Find(130), nullptr);
}

// Takes every command that reaches the end of the route.
class CommandSink : public CDocument {
 public:
  std::vector<UINT> commands;

 protected:
  void OnAny(UINT id) { commands.push_back(id); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CommandSink, CDocument)
  ON_COMMAND_RANGE(32768, 59999, &CommandSink::OnAny)
END_MESSAGE_MAP()

class TypedKeys : public ::testing::Test {
 protected:
  void SetUp() override {
    app.SetArguments({});
    ASSERT_TRUE(app.InitInstance());
    frame = app.GetMainFrame();
    app.SetCommandDocument(&sink);
    // The keys and their tables, whether or not their commands are built.
    fwInstallCommandRule(false);
  }
  void TearDown() override {
    app.SetCommandDocument(nullptr);
    frame->DestroyWindow();
    app.ExitInstance();
  }
  std::vector<UINT> Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    sink.commands.clear();
    QTest::keyClick(frame->GetWidget(), key, modifiers);
    QCoreApplication::processEvents();
    return sink.commands;
  }

  testing_support::AppEnvironment env;
  CFvarTNGApp app;
  CMainFrame* frame = nullptr;
  CommandSink sink;
};

TEST_F(TypedKeys, PostTheirCommandsThoughNoMenuItemCarriesThem) {
  EXPECT_EQ(Type(Qt::Key_S, Qt::ControlModifier), std::vector<UINT>{57603});
  EXPECT_EQ(Type(Qt::Key_F11, Qt::ControlModifier | Qt::ShiftModifier), std::vector<UINT>{33082});
  EXPECT_EQ(Type(Qt::Key_Escape), std::vector<UINT>{32768});
  EXPECT_TRUE(Type(Qt::Key_B, Qt::ControlModifier).empty());
}

TEST_F(TypedKeys, TheReportWindowsTableComesFirstThenTheMainOne) {
  auto* report = new CMDIChildWnd;
  ASSERT_TRUE(report->LoadFrame(IDR_ACCEL_REPORT, frame));
  frame->MDIActivate(report);
  EXPECT_EQ(Type(Qt::Key_Escape), std::vector<UINT>{33066});
  EXPECT_EQ(Type(Qt::Key_End, Qt::ControlModifier), std::vector<UINT>{33065});
  EXPECT_EQ(Type(Qt::Key_PageDown), std::vector<UINT>{33046});
  // The main table's keys keep their meaning there.
  EXPECT_EQ(Type(Qt::Key_S, Qt::ControlModifier), std::vector<UINT>{57603});
  EXPECT_EQ(Type(Qt::Key_F2), std::vector<UINT>{32800});
  EXPECT_EQ(Type(Qt::Key_R, Qt::ControlModifier), std::vector<UINT>{59654});
  EXPECT_EQ(Type(Qt::Key_PageDown, Qt::ControlModifier), std::vector<UINT>{33046});

  auto* display = new CMDIChildWnd;
  ASSERT_TRUE(display->LoadFrame(130, frame));
  frame->MDIActivate(display);
  EXPECT_EQ(Type(Qt::Key_Escape), std::vector<UINT>{32768});
}

}  // namespace
