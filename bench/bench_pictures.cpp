#include "bench/bench_pictures.h"

#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "engine/values.h"
#include "image_windows/image_view.h"
#include "tests/app/app_environment.h"
#include "textbase/query/view_report_options_dlg.h"
#include "textbase/textbase_doc.h"

namespace bench {

namespace {

const char* const kDefinition =
    "# pictures benchmark\n[textbase]\nformat=1\ndescription=Pictures benchmark\n"
    "[field 1]\nname=Title\ntype=1\nindex=0x31b\n"
    "[field 2]\nname=Scan\ntype=7\nindex=0\n";

}  // namespace

struct PictureWindows::Program {
  testing_support::AppEnvironment environment;
  CFvarTNGApp app;
};

PictureWindows::PictureWindows(const std::string& folder, const std::vector<std::string>& files, QSize window)
    : program_(std::make_unique<Program>()), window_(window) {
  const std::string base = folder + "/";
  // What a stopped run left is no textbase to start from.
  for (const char* left : {"pics.cba", "pics.cba-wal", "pics.cba-shm", "pics.cbb"}) std::filesystem::remove(base + left);
  {
    CTX ctx;
    const std::string cbb = base + "pics.cbb";
    std::ofstream(cbb) << kDefinition;
    tagTFILE* file = tFileOpen(ctx, cbb, TFO_READ);
    CDBHeader header;
    if (!file || dbRestore(ctx, header, file, {}) != ST_OK) std::abort();
    tclose(file);
    header.Database().BindDBFSpec(ctx, base, "pics");
    if (header.Database().InitializeDB(0, 1) != ST_OK) std::abort();
    CDBCtx db;
    db.Init(ctx);
    if (dbOpenTextbase(db, base, "pics", 0, 0, OPENMODE_FILE_OPEN, {}, {}, 0) != ST_OK) std::abort();
    std::string scan;
    for (const std::string& name : files) scan += (scan.empty() ? "" : "\x1F") + name;
    CFValueList values;
    values.Initialize(db);
    values.AddValue(1)->setData("Pictures");
    values.AddValue(2)->setData(scan);
    int32_t recno = 0;
    if (db.engPrimaryDBh()->Database().WriteRecord(values, recno, 0, 1) != ST_OK) std::abort();
    dbCloseTextbase(db);
  }
  std::filesystem::create_directories(base + "user");
  CFvarTNGApp& app = program_->app;
  app.SetArguments({});
  if (!app.InitInstance()) std::abort();
  app.Context().userFilePath = base + "user/";
  CTrlAppOptions& options = *app.Context().appOptions;
  options.InitialWindow = 0;
  options.AutoReport = 1;
  options.AutoReportOpt = RESULTS_DISPLAY;  // a search shows the display window, asking nothing
  options.MultiplePageImage = 1;
  doc_ = dynamic_cast<CFvarTNGDoc*>(app.OpenDocumentFile(QString::fromStdString(base + "pics.cba")));
  if (!doc_) std::abort();
  doc_->OnFindAllRecords();
  doc_->ShowWindowOfKind(KIND_DISPLAY);
  Activate(KIND_DISPLAY);
  Press(32812);  // Show Record Images
  if (!Images()) {
    std::fprintf(stderr, "bench_pictures: no image window\n");
    std::abort();
  }
  Activate(KIND_IMAGES);
}

PictureWindows::~PictureWindows() {
  doc_->OnFileClose();
  if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
  QCoreApplication::processEvents();
  program_->app.ExitInstance();
}

CTrlAppOptions& PictureWindows::Options() { return *program_->app.Context().appOptions; }

CImageView* PictureWindows::Images() const { return dynamic_cast<CImageView*>(doc_->FindViewOfKind(KIND_IMAGES)); }

void PictureWindows::Press(unsigned id) {
  AfxGetMainWnd()->SendMessage(WM_COMMAND, id);
  QCoreApplication::processEvents();
}

CView* PictureWindows::Activate(unsigned kind) {
  doc_->ActivateWindowOfKind(kind);
  CView* view = doc_->FindViewOfKind(kind);
  if (CWnd* frame = view ? view->GetParentFrame() : nullptr)
    if (QWidget* widget = frame->GetWidget()) widget->resize(window_ + QSize(8, 30));
  QCoreApplication::processEvents();
  return view;
}

}  // namespace bench
