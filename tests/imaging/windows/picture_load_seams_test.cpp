// Pictures asked for while the window goes on: a picture box, the image
// window and the thumbnails loading the fan-out PDF (its drawing runs until
// its budget is spent), met by whatever closes or moves the window
// meanwhile (a timer, the posted Window > Close and File > Close, the
// Command object's closeWindow, closeTextbase and nextRecord, quitting):
// no crash, the event loop answering until then, the window that remains
// shows its record's picture or why not, and no image is left held. Files
// that never answer (a FIFO, a device), a series of two billion files and
// one of files slow to count, with the window's timers and a key watched
// throughout: the record's list is made away from the window too.
//
// The Command object's members come over a private session bus from a
// separate client process, as another program's calls would.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/window_kind_ids.h"
#include "automation/command_object.h"
#include "forms/box_list.h"
#include "forms/boxes/picture_box.h"
#include "image_windows/image_view.h"
#include "image_windows/thumbnail_view.h"
#include "imaging/image_services.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/messages.h"
#include "tests/automation/private_bus.h"
#include "textbase/textbase_doc.h"
#include "tests/imaging/picture_wait.h"
#include "tests/imaging/windows/image_window_fixture.h"

namespace imgtest {
namespace {

// What arrives while the picture loads, 150 ms into it.
struct Closer {
  const char* name;
  std::function<void(CFrameWnd* frame)> act;  // the frame of the window that loads
  const char* commandMember = nullptr;          // else: this member of the Command object over the bus
};

const std::vector<Closer>& Closers() {
  static const std::vector<Closer> closers = {
      {"a timer closing the window", [](CFrameWnd* frame) { frame->SendMessage(WM_CLOSE); }},
      {"a posted Window > Close", [](CFrameWnd*) { AfxGetMainWnd()->PostMessage(WM_COMMAND, 32841); }},
      {"a posted File > Close", [](CFrameWnd*) { AfxGetMainWnd()->PostMessage(WM_COMMAND, 57602); }},
      {"closeWindow over the bus", {}, "closeWindow"},
      {"closeTextbase over the bus", {}, "closeTextbase"},
      {"nextRecord over the bus", {}, "nextRecord"},
      // Last: the program is gone after it.
      {"quit", [](CFrameWnd*) { CCommandObject().exit(); }},
  };
  return closers;
}

// The window's event loop watched: a zero-interval and a 50 ms timer, and
// a key typed to a widget of the window's thread every 100 ms; the longest
// wait of each.
class Watch {
 public:
  Watch() : catcher_(this) {
    clock_.start();
    QObject::connect(&idle_, &QTimer::timeout, [this] { Note(lastIdle_, idleGap_); });
    QObject::connect(&ticks_, &QTimer::timeout, [this] { Note(lastTick_, tickGap_); });
    QObject::connect(&typing_, &QTimer::timeout, [this] {
      typed_ = clock_.elapsed();
      QCoreApplication::postEvent(&catcher_, new QKeyEvent(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, "a"));
    });
    idle_.start(0);
    ticks_.start(50);
    typing_.start(100);
  }
  qint64 IdleGap() { return Note(lastIdle_, idleGap_); }
  qint64 TickGap() { return Note(lastTick_, tickGap_); }
  qint64 KeyWait() const { return keyWait_; }
  int Keys() const { return keys_; }

 private:
  class Catcher : public QWidget {
   public:
    explicit Catcher(Watch* watch) : watch_(watch) {}

   protected:
    void keyPressEvent(QKeyEvent*) override {
      watch_->keyWait_ = std::max(watch_->keyWait_, watch_->clock_.elapsed() - watch_->typed_);
      ++watch_->keys_;
    }

   private:
    Watch* watch_;
  };
  qint64 Note(qint64& last, qint64& gap) {
    const qint64 now = clock_.elapsed();
    gap = std::max(gap, now - last);
    last = now;
    return gap;
  }
  QElapsedTimer clock_;
  QTimer idle_, ticks_, typing_;
  Catcher catcher_;
  qint64 lastIdle_ = 0, idleGap_ = 0, lastTick_ = 0, tickGap_ = 0, typed_ = 0, keyWait_ = 0;
  int keys_ = 0;
};

// The window that loads record 1's picture, or (ImageList) the image
// window making the list of a record whose files are slow to count.
enum class Loader { PictureBox, ImageWindow, Thumbnails, ImageList };
const char* LoaderName(Loader loader) {
  switch (loader) {
    case Loader::PictureBox: return "picture box, ";
    case Loader::ImageWindow: return "image window, ";
    case Loader::Thumbnails: return "thumbnails, ";
    case Loader::ImageList: return "image list, ";
  }
  return "";
}

// A series of files each slow to count (a PDF's pages): eight counting
// threads take a quarter of a second over it, more on fewer processors,
// as a folder on a slow mount would. Its entry.
constexpr int kSlowFiles = 10000;
std::string WriteSlowSeries(const std::function<std::string(const std::string&)>& file) {
  if (!WritePdfPages(file("slow00001.pdf"), {Qt::red})) return {};
  for (int i = 2; i <= kSlowFiles; ++i) {
    const std::string name = file(QString::asprintf("slow%05d.pdf", i).toStdString());
    if (::link(file("slow00001.pdf").c_str(), name.c_str()) != 0) return {};
  }
  return "slow00001.pdf " + std::to_string(kSlowFiles);
}

// Records 1 and 2 of "pics" name the fan-out PDF and a red PNG.
class PictureLoadSeams : public ImageWindowTest {
 protected:
  void SetUp() override {
    bus = std::make_unique<bustest::PrivateBus>(env.file("bus"));
    ASSERT_FALSE(bus->address().isEmpty()) << "dbus-daemon did not start";
    ImageWindowTest::SetUp();
    ASSERT_TRUE(WriteFanOutPdf(File("fan.pdf"), 28));
    // Long enough that every closer comes while the page draws.
    imgSetLoadBudget(1500);
    ScanOfRecord(1, "fan.pdf");
    ScanOfRecord(2, "red.png");
  }
  void TearDown() override {
    imgSetLoadBudget(0);
    client.reset();
    ImageWindowTest::TearDown();
    bus.reset();
  }
  // A client on the bus with a Command object of its own, made once.
  void StartClient() {
    if (client) return;
    client = std::make_unique<bustest::Client>();
    ASSERT_TRUE(client->started());
    command = bustest::Client::PathOf(client->Value({{"op", "create"}, {"class", "Fvar.CommandObject"}}));
    ASSERT_FALSE(command.isEmpty());
  }
  // Sent, not waited for: the call arrives through the window's event loop.
  void CallOverTheBus(const char* member) {
    client->Send({{"op", "call"}, {"o", command}, {"m", member}, {"a", QJsonArray()}});
  }
  void ScanOfRecord(int32_t recno, const std::string& entry) {
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", entry}}, recno);
  }
  CPictureBox* Box() {
    CFormWindowViewHelper* display = doc ? doc->FormHelperOfKind(KIND_DISPLAY) : nullptr;
    if (!display) return nullptr;
    for (const auto& each : display->Context().recordBoxes.Boxes())
      if (auto* found = dynamic_cast<CPictureBox*>(each.get())) return found;
    return nullptr;
  }
  std::unique_ptr<bustest::PrivateBus> bus;
  std::unique_ptr<bustest::Client> client;
  QString command;
  std::string ScanPath(int32_t recno) { return File(recno == 1 ? firstScan : "red.png"); }
  std::string firstScan = "fan.pdf";
  CThumbnailView* Thumbs() { return dynamic_cast<CThumbnailView*>(doc->FindViewOfKind(KIND_THUMBNAILS)); }

  // Opens "pics" with the window that loads record 1's picture (the
  // display window's picture box, the image window, or the thumbnails over
  // it) or its list, lets the closer come into the load (150 ms; the
  // thumbnails, whose page waits behind the image window's, 400 ms; the
  // list, which many processors count quickly, 40 ms), and checks that the
  // event loop answered until then and what is left.
  void CloseDuringALoad(Loader loader, const Closer& closer) {
    SCOPED_TRACE(std::string(LoaderName(loader)) + closer.name);
    const bool imageWindow = loader != Loader::PictureBox;
    const bool list = loader == Loader::ImageList;
    const size_t held = imgLoadedCount();
    if (closer.commandMember) {
      StartClient();
      ASSERT_NE(client, nullptr);
    }
    OpenPictures();
    ASSERT_NE(doc, nullptr);
    CFrameWnd* frame = nullptr;
    if (imageWindow) {
      ShowDisplay();
      Main()->SendMessage(WM_COMMAND, 32812);
      ASSERT_NE(Images(), nullptr);
      frame = Images()->GetParentFrame();
      if (loader == Loader::Thumbnails) {
        Main()->SendMessage(WM_COMMAND, 32884);
        ASSERT_NE(Thumbs(), nullptr);
        frame = Thumbs()->GetParentFrame();
      }
    } else {
      SavePictureForm(CUR_DISPLAY);
      CView* view = doc->ShowWindowOfKind(KIND_DISPLAY);
      doc->ActivateWindowOfKind(KIND_DISPLAY);
      ASSERT_NE(view, nullptr);
      frame = view->GetParentFrame();
    }
    bool fired = false;
    bool loading = false;
    qint64 idleGap = 0, tickGap = 0;
    Watch watch;
    QTimer::singleShot(loader == Loader::Thumbnails ? 400 : list ? 40 : 150, [&] {
      loading = list ? Images() && Images()->ImageHelper().ListComing() : imgPendingRequests() > 0;
      idleGap = watch.IdleGap();
      tickGap = watch.TickGap();
      fired = true;
      if (closer.commandMember)
        CallOverTheBus(closer.commandMember);
      else
        closer.act(frame);
    });
    // A call over the bus has acted when its answer is back.
    SettlePictures([&] { return fired && (!closer.commandMember || client->Answered()); });
    if (closer.commandMember) {
      EXPECT_FALSE(client->Receive().contains("e")) << "the call was answered";
    }
    EXPECT_TRUE(loading) << "the closer came while the picture loaded";
    EXPECT_LT(idleGap, 200) << "idle work went on while the picture loaded";
    EXPECT_LT(tickGap, 200) << "the timer ticked while the picture loaded";

    if (!Alive(doc)) doc = nullptr;
    CFormWindowViewHelper* display = doc ? doc->FormHelperOfKind(KIND_DISPLAY) : nullptr;
    size_t shown = 0;
    if (CPictureBox* box = imageWindow ? nullptr : Box(); box && display) {
      EXPECT_FALSE(box->IsLoading());
      EXPECT_EQ(box->ImagePath(), ScanPath(display->GetRecno())) << "the box shows its record's picture";
      EXPECT_TRUE(box->ImageHandle() >= 0 || !box->LoadError().empty()) << "or tells why not";
      shown += box->ImageHandle() >= 0;
    }
    if (CImageView* images = imageWindow && doc ? Images() : nullptr) {
      CImageViewHelper& helper = images->ImageHelper();
      EXPECT_FALSE(helper.IsLoading());
      EXPECT_FALSE(helper.ListComing());
      if (display) {
        EXPECT_EQ(helper.GetRecno(), display->GetRecno()) << "the image window follows the display";
      }
      EXPECT_EQ(helper.List().Count(), list && helper.GetRecno() == 1 ? kSlowFiles : 1) << "its record's list";
      EXPECT_EQ(helper.List().entry.imagePath, ScanPath(helper.GetRecno()));
      EXPECT_TRUE(helper.ImageHandle() >= 0 || !helper.LoadError().empty());
      shown += helper.ImageHandle() >= 0;
    }
    if (CThumbnailView* thumbs = loader == Loader::Thumbnails && doc ? Thumbs() : nullptr) {
      CThumbnailViewHelper& helper = thumbs->ThumbHelper();
      EXPECT_FALSE(helper.CellLoading(0));
      if (display) {
        EXPECT_EQ(helper.GetRecno(), display->GetRecno()) << "the thumbnails follow the display";
      }
      EXPECT_EQ(helper.List().entry.imagePath, ScanPath(helper.GetRecno()));
      EXPECT_TRUE(helper.CellImage(0) >= 0 || !helper.CellError(0).empty()) << "its cell shows its picture or why not";
      for (int i = 0; i < helper.Rows() * helper.Columns(); ++i) shown += helper.CellImage(i) >= 0;
    }
    EXPECT_EQ(imgLoadedCount(), held + shown) << "no image is held but those shown";
    if (doc) {
      Main()->SendMessage(WM_COMMAND, 57602);
      SettlePictures();
      doc = nullptr;
    }
    EXPECT_EQ(imgLoadedCount(), held);
  }
};

TEST_F(PictureLoadSeams, APictureBoxMetByClosersAndMoversWhileItLoads) {
  for (const Closer& closer : Closers()) {
    if (!AfxGetMainWnd()) break;
    CloseDuringALoad(Loader::PictureBox, closer);
  }
}

TEST_F(PictureLoadSeams, TheImageWindowMetByClosersAndMoversWhileItLoads) {
  for (const Closer& closer : Closers()) {
    if (!AfxGetMainWnd()) break;
    CloseDuringALoad(Loader::ImageWindow, closer);
  }
}

TEST_F(PictureLoadSeams, TheThumbnailsMetByClosersAndMoversWhileTheyLoad) {
  for (const Closer& closer : Closers()) {
    if (!AfxGetMainWnd()) break;
    CloseDuringALoad(Loader::Thumbnails, closer);
  }
}

TEST_F(PictureLoadSeams, TheImageWindowMetByClosersAndMoversWhileItsListIsMade) {
  firstScan = "slow00001.pdf";
  const std::string slow = WriteSlowSeries([this](const std::string& name) { return File(name); });
  ASSERT_FALSE(slow.empty());
  ScanOfRecord(1, slow);
  for (const Closer& closer : Closers()) {
    if (!AfxGetMainWnd()) break;
    CloseDuringALoad(Loader::ImageList, closer);
  }
}

TEST_F(PictureLoadSeams, TheWindowAnswersWhileAPictureCannotBeRead) {
  const std::string fifo = File("pipe.png");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_TRUE(WritePng(File("red001.png"), Filled(40, 20, Qt::red)));
  const std::string slow = WriteSlowSeries([this](const std::string& name) { return File(name); });
  ASSERT_FALSE(slow.empty());
  const std::string notAFile = "' is not a regular file";
  struct Case {
    const char* name;
    std::string entry;
    std::string told;  // in the picture's place, or in the image window's status
  };
  const std::vector<Case> cases = {
      {"a FIFO", fifo, "Image file '" + fifo + notAFile},
      {"a device", "/dev/zero", "Image file '/dev/zero" + notAFile},
      {"two billion files", "red001.png 2000000000",
       "Image entry 'red001.png 2000000000' names a series longer than can be shown (count: 2000000000); shown: the "
       "first 10000."},
      {"files slow to count", slow, ""},
  };
  ScanOfRecord(1, "red.png");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The windows open on record 1 and are watched from the move to
    // record 2 on.
    ScanOfRecord(2, c.entry);
    OpenPictures();
    ASSERT_NE(doc, nullptr);
    SavePictureForm(CUR_DISPLAY);
    doc->ShowWindowOfKind(KIND_DISPLAY);
    doc->ActivateWindowOfKind(KIND_DISPLAY);
    Main()->SendMessage(WM_COMMAND, 32812);
    ASSERT_NE(Images(), nullptr);
    doc->ActivateWindowOfKind(KIND_DISPLAY);
    SettlePictures();
    Watch watch;
    Main()->SendMessage(WM_COMMAND, 59654);
    EXPECT_TRUE(Images()->ImageHelper().ListComing()) << "the record's list is made away from the window";
    ASSERT_NE(Box(), nullptr);
    EXPECT_TRUE(Box()->IsLoading());
    EXPECT_EQ(Box()->ImagePath(), "") << "the box's file is looked for away from the window too";
    QElapsedTimer clock;
    clock.start();
    SettlePictures([&] { return clock.elapsed() > 600 && !Images()->ImageHelper().ListComing(); });
    EXPECT_LT(watch.IdleGap(), 200) << "idle work went on";
    EXPECT_LT(watch.TickGap(), 200) << "the timer ticked";
    EXPECT_GT(watch.Keys(), 3);
    EXPECT_LT(watch.KeyWait(), 200) << "a key typed acted at once";
    ASSERT_EQ(doc->FormHelperOfKind(KIND_DISPLAY)->GetRecno(), 2);

    CImageViewHelper& images = Images()->ImageHelper();
    CPictureBox* box = Box();
    ASSERT_NE(box, nullptr);
    if (c.entry == fifo || c.entry == "/dev/zero") {
      EXPECT_EQ(box->LoadError().substr(0, c.told.size()), c.told);
      EXPECT_FALSE(box->IsHidden());
      EXPECT_EQ(images.LoadError().substr(0, c.told.size()), c.told) << "the image window's place says so too";
    } else if (c.told.empty()) {
      ASSERT_EQ(images.List().Count(), kSlowFiles) << "each file listed";
      EXPECT_EQ(images.List().entries.back().imagePath, File("slow10000.pdf"));
      EXPECT_EQ(images.List().note, "");
      EXPECT_TRUE(box->IsImageLoaded()) << "the first file of the series";
      EXPECT_GE(images.ImageHandle(), 0);
    } else {
      EXPECT_EQ(images.List().Count(), kImgMaxSeries);
      EXPECT_EQ(images.List().note, c.told);
      EXPECT_TRUE(box->IsImageLoaded()) << "the first file of the series";
      EXPECT_GE(images.ImageHandle(), 0);
    }
    Main()->SendMessage(WM_COMMAND, 57602);
    SettlePictures();
    doc = nullptr;
  }
}

}  // namespace
}  // namespace imgtest
