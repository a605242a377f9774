#include "tests/app/app_environment.h"

#include <QByteArray>
#include <QtGlobal>
#include <filesystem>

#include "app/application.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "engine/files.h"

namespace testing_support {

namespace {

constexpr const char* kVariables[] = {"QUILLON_CONFIG_HOME", "QUILLON_MACHINE_CONFIG", "XDG_DATA_HOME",
                                     "DBUS_SESSION_BUS_ADDRESS"};
constexpr int kVariableCount = 4;

}  // namespace

AppEnvironment::AppEnvironment(unsigned setupVersion) {
  for (int i = 0; i < kVariableCount; ++i) saved_[i] = qgetenv(kVariables[i]);
  for (const char* folder : {"config", "machine", "data"}) std::filesystem::create_directories(dir_.file(folder));
  qputenv(kVariables[0], QByteArray::fromStdString(dir_.file("config")));
  qputenv(kVariables[1], QByteArray::fromStdString(dir_.file("machine")));
  qputenv(kVariables[2], QByteArray::fromStdString(dir_.file("data")));
  // No session bus: the program under test serves no one and reaches no
  // user's bus (a test that wants one starts its own).
  qputenv(kVariables[3], QByteArray::fromStdString("unix:path=" + dir_.file("no-session-bus")));
  if (setupVersion) {
    writeFile(dir_.file("machine/machine-registry.txt"),
              "[SOFTWARE\\Trellic\\Trellic Archivon]\nswVersion=dword:" + std::to_string(setupVersion) + "\n");
  }
}

AppEnvironment::~AppEnvironment() {
  // Later tests write where the test program's own root is, not into a
  // removed folder.
  for (int i = 0; i < kVariableCount; ++i) {
    if (saved_[i].isNull())
      qunsetenv(kVariables[i]);
    else
      qputenv(kVariables[i], saved_[i]);
  }
}

StartedContext::StartedContext(const AppEnvironment& env) {
  ctx.InitUserFilePath();
  ctx.ReadAppOptions();
  ctx.Initialize(env.file("quillon"), nullptr);
  ctx.LoadLangDLL();
  saved_ = g_engineCtx;
  g_engineCtx = &ctx;
}

StartedContext::~StartedContext() {
  g_engineCtx = saved_;
  ctx.Shutdown();
}

bool OpenAsTextbaseDocument(CTextbaseDocBase& document, CDBCtx& dbctx, const QString& path) {
  CFvarTNGApp* app = fwGetApp();
  const auto& pending = app->GetPendingOpen();
  std::string folder;
  std::string name;
  tGetPath(path.toStdString(), folder, name);
  tRemoveExt(name, FK_TEXTBASE);
  dbctx.Init(app->Context());
  if (dbOpenTextbase(dbctx, folder, name, pending.flags, 0, pending.mode, {}, pending.access, 0) != ST_OK) {
    if (!app->Context().errorDesc.Pending()) app->Context().errorDesc = dbctx.ErrorDesc();
    return false;
  }
  app->SetCurrentDocument(&document);
  return true;
}

}  // namespace testing_support
