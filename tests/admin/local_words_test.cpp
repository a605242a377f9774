// The words of the textbase commands: a textbase kept in a file on this
// computer is spoken of in files and folders, with no word of servers,
// SQL or instances, in Load's express options, File > Open's title, where
// File > New puts the textbase, Copy's questions and Analyze's report; a textbase on a server (the same suite
// run by CTest on the server store) keeps them where they say something.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <algorithm>
#include <cctype>
#include <cstdio>

#include "admin/textbase_analyze.h"
#include "admin/textbase_files.h"
#include "app/sql_server_dlg.h"
#include "engine/ctx.h"
#include "exchange/fast_load_dlg.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/file_dialog.h"
#include "tests/admin/maintenance_fixture.h"
#include "tests/support/temp_dir.h"

namespace maintest {
namespace {

constexpr UINT ID_COPY = 32861;
constexpr UINT ID_LOAD = 32844;
constexpr UINT ID_ANALYZE = 33216;

// The words that speak of a server.
const char* const kServerWords[] = {"sql", "server", "instance", "\\\\"};

// The title and every text a user sees in a dialog.
std::string Shown(CWnd& dialog) {
  QWidget* top = dialog.GetWidget();
  std::string text = top->windowTitle().toStdString();
  for (const QLabel* label : top->findChildren<QLabel*>())
    if (label->isVisibleTo(top)) text += "\n" + label->text().toStdString();
  for (const QAbstractButton* button : top->findChildren<QAbstractButton*>())
    if (button->isVisibleTo(top)) text += "\n" + button->text().toStdString();
  for (const QGroupBox* group : top->findChildren<QGroupBox*>())
    if (group->isVisibleTo(top)) text += "\n" + group->title().toStdString();
  return text;
}

// The server words a text holds, in the table's order.
std::string ServerWordsIn(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  std::string found;
  for (const char* word : kServerWords)
    if (text.find(word) != std::string::npos) found += std::string(found.empty() ? "" : ", ") + word;
  return found;
}

class LocalWords : public MaintenanceTest {
 protected:
  void SetUp() override {
    MaintenanceTest::SetUp();
    if (HasFatalFailure()) return;
    admSetReportOpener([](const std::string&) {});
  }
  void TearDown() override {
    admSetReportOpener({});
    MaintenanceTest::TearDown();
  }
};

TEST_F(LocalWords, ALocalTextbaseIsSpokenOfInFilesAndAServerOneKeepsItsWords) {
  const bool onServer = testing_support::ServerStore();
  struct Row {
    const char* where;
    std::string text;
    bool serverWordsOnServer;  // whether a server textbase's text names its server
  };
  std::vector<Row> rows;

  // Load New Textbase: the express options, cancelled.
  const std::string dump = tb.dir().file("books.dmp");
  Dump("books", dump);
  ChooseFile(tb.path("books"));
  ChooseFile(dump);
  std::string express;
  dialogs.then<CAskFastLoadOptDlg>([&](CAskFastLoadOptDlg& dlg) {
    express = Shown(dlg);
    platform::Press(dlg, IDCANCEL);
  });
  Run(ID_LOAD);
  rows.push_back({"Load: Express Import Options", express, true});

  // File > Open: the file dialog's title.
  std::string open;
  files.answer<CFileDialog>([&](CFileDialog& dlg) {
    open = dlg.m_ofn.title.toStdString();
    return IDCANCEL;
  });
  Run(ID_FILE_OPEN);
  rows.push_back({"Open: the file dialog's title", open, false});

  // File > New: where the new textbase goes, given up there. The list
  // names the place; the dialog's own words name none.
  ChooseFile(tb.dir().file("fresh.cba"));
  std::string newPlace;
  dialogs.then<CSQLServerDlg>([&](CSQLServerDlg& dlg) {
    newPlace = Shown(dlg);
    platform::Press(dlg, IDCANCEL);
  });
  Run(ID_FILE_NEW);
  rows.push_back({"New: where the textbase goes", newPlace, false});

  // Copy Textbase: where the copy goes, and the question of its space.
  app.Context().engineOptions.sqlInstance.clear();
  dialogs.then<CTBCopyRenameDlg>([this](CTBCopyRenameDlg& dlg) {
    platform::Type(dlg, CTBCopyRenameDlg::IDC_EXISTING, QString::fromStdString(tb.path("books")));
    platform::Type(dlg, CTBCopyRenameDlg::IDC_NEW, QString::fromStdString(tb.path("copied")));
    platform::Press(dlg, IDOK);
  });
  std::string place;
  dialogs.then<CSQLServerDlg>([&](CSQLServerDlg& dlg) {
    place = Shown(dlg);
    platform::Press(dlg, IDOK);
  });
  const size_t boxesBefore = Boxes().size();
  boxes.answer(IDNO);  // not copied after all
  Run(ID_COPY);
  rows.push_back({"Copy: where the copy goes", place, true});
  rows.push_back({"Copy: the question of the space", Boxes().size() > boxesBefore ? Boxes().back() : "", true});

  // Analyze Textbase: the report's sizes.
  const std::string report = tb.dir().file("books-analysis.txt");
  ChooseFile(tb.path("books"));
  ChooseFile(report);
  WaitFor<CAnalyzeTBStatus>();
  boxes.answer(IDOK);
  Run(ID_ANALYZE);
  const std::string analysis = testing_support::readFile(report);
  const size_t sizes = analysis.find("Total textbase size");
  rows.push_back({"Analyze: the report's sizes", sizes == std::string::npos ? "" : analysis.substr(sizes, 80), true});

  std::string wrong;
  std::printf("  %-42s %s\n", "dialog", "server words found");
  for (const Row& row : rows) {
    const std::string found = ServerWordsIn(row.text);
    std::printf("  %-42s %s\n", row.where, found.empty() ? "none" : found.c_str());
    if (row.text.empty()) wrong += std::string(row.where) + ": not seen\n";
    else if (!onServer && !found.empty()) wrong += std::string(row.where) + ": \"" + row.text + "\" says " + found + "\n";
    else if (onServer && row.serverWordsOnServer && found.empty())
      wrong += std::string(row.where) + ": \"" + row.text + "\" names no server\n";
  }
  EXPECT_EQ(wrong, "");
}

}  // namespace
}  // namespace maintest
