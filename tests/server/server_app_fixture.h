// Fixture of the program's tests on server textbases: the application
// started with its real window kinds (creationtest::CreationTest), the
// executable's cluster, File > New onto an instance with scripted answers,
// and a textbase made on a server as File > New makes it.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <cstdint>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "admin/textbase_creation.h"
#include "admin/textbase_creation_dlg.h"
#include "app/sql_server_dlg.h"
#include "editing/batch/batch_modify_dlg.h"
#include "editing/batch/batch_status.h"
#include "engine/files.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/file_dialog.h"
#include "tests/admin/new_textbase_fixture.h"
#include "tests/server/server_test_support.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace serverapp {

using testing_support::PgClusterEnvironment;
using testing_support::Session;

class ServerTextbases : public creationtest::CreationTest {
 protected:
  void SetUp() override {
    REQUIRE_PG_CLUSTER();
    creationtest::CreationTest::SetUp();
  }
  std::string Server() const { return PgClusterEnvironment::cluster()->conninfo(); }
  std::string Shown() const { return trlServerDisplayName(Server()); }
  static std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The next file dialog chooses `name` in the test folder.
  void Choose(const std::string& name) {
    const QString path = QString::fromStdString(tb.folder() + name);
    files.answer<CFileDialog>([path](CFileDialog& dlg) {
      dlg.SetChosenFiles({path});
      return IDOK;
    });
  }
  // A structure definition file of the fixture's "books".
  void WriteDefinition(const std::string& name) {
    auto source = dbGetDBh(app.Context(), tb.folder(), "books", 0, DBH_READ);
    ASSERT_TRUE(source);
    tagTFILE* file = tFileOpen(app.Context(), tb.folder() + name, TFO_CREATE);
    ASSERT_TRUE(file);
    ASSERT_EQ(dbBackup(app.Context(), *source, file), ST_OK);
    tclose(file);
  }
  // File > New's question of where the textbase goes: it opens on the
  // wired-in instance, which is taken.
  void WhereItGoes() {
    dialogs.then<CSQLServerDlg>([this](CSQLServerDlg& dlg) {
      EXPECT_EQ(dlg.GetWindowText(), "Where the New Textbase Goes");
      EXPECT_EQ(dlg.GetDlgItemText(CSQLServerDlg::IDC_INSTANCE).toStdString(), app.Context().engineOptions.sqlInstance);
      platform::Press(dlg, IDOK);
    });
  }
  // File > New with the structure of a definition file.
  void FileNew(const std::string& name, const std::string& definition) {
    Choose(name + ".cba");
    WhereItGoes();
    dialogs.then<AskDBStrucSourceDlg>([](AskDBStrucSourceDlg& dlg) {
      platform::Press(dlg, AskDBStrucSourceDlg::IDC_DEFINITION_FILE);
      platform::Press(dlg, IDOK);
    });
    Choose(definition);
    Main()->SendMessage(WM_COMMAND, ID_FILE_NEW);
    Pump();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_EQ(files.pending(), 0u);
  }
  // Makes textbase `name` on `instance` from the fixture's "books"
  // structure, as File > New does; its database id.
  int32_t MakeOnServer(const std::string& name, const std::string& instance) {
    WriteDefinition("books.cbb");
    std::string mark;
    int32_t id = 0;
    EXPECT_EQ(app.CreateSQLTextbase(&db, name, tb.folder(), instance, mark, id), 0);
    EXPECT_EQ(admMakeFromDefinitionFile(db, tb.folder(), name, tb.folder() + "books.cbb", instance, id), 0)
        << ::testing::PrintToString(Boxes()) << testing_support::TextbaseFixture::ErrorText(app.Context(), nullptr);
    app.DeleteTextbase(&db, name, tb.folder(), instance, mark, id, false);
    return id;
  }
  CFvarTNGDoc* OpenMode(const std::string& name, int mode) {
    return dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(Path(name), mode));
  }
  // Batch Modify of the document's current set: Title's "Black cats"
  // becomes `to`, confirmed; `beforeOk` runs once the dialog is filled in.
  void BatchModify(CFvarTNGDoc& doc, const std::string& to, const std::function<void()>& beforeOk = {}) {
    dialogs.then<CBatchModifyDlg>([&](CBatchModifyDlg& dlg) {
      auto* list = qobject_cast<QListWidget*>(dlg.GetDlgItem(CBatchModifyDlg::IDC_FIELDS)->GetWidget());
      for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text() == "Title") platform::Choose(dlg, CBatchModifyDlg::IDC_FIELDS, row);
      platform::Press(dlg, CBatchModifyDlg::IDC_SUBSTITUTE);
      platform::Press(dlg, CBatchModifyDlg::IDC_MATCHING);
      platform::Type(dlg, CBatchModifyDlg::IDC_OLD_ENTRY, "Black cats");
      platform::Type(dlg, CBatchModifyDlg::IDC_NEW_ENTRY, QString::fromStdString(to));
      if (beforeOk) beforeOk();
      platform::Press(dlg, IDOK);
    });
    dialogs.then<CBatchModStatus>([](CBatchModStatus& status) {
      while (status.IsWindowVisible()) Pump();
    });
    docRunToolEntry(doc, ID_TOOL_BATCH_MODIFY);
    Pump();
  }
  bool DatabaseExists(const std::string& name) {
    Session admin(Server());
    return admin.Scalar("SELECT count(*) FROM pg_database WHERE datname = $1", name.c_str()) == "1";
  }
};

}  // namespace serverapp
