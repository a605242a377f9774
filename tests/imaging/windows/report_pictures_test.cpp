// The report window lays out a record once its pictures are here, and
// goes on meanwhile: its timers tick while a slow picture (the fan-out PDF)
// loads, the records come out as a report formatted at once lays them out,
// and whatever arrives during the load (a close, File > Close, Stop
// Formatting, End) finds nothing waited for and leaves no image held.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/window_kind_ids.h"
#include "forms/box_list.h"
#include "imaging/image_services.h"
#include "output/report_view_helper.h"
#include "output/ws_record.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/messages.h"
#include "tests/imaging/picture_wait.h"
#include "tests/imaging/windows/image_window_fixture.h"
#include "textbase/textbase_doc.h"

namespace imgtest {
namespace {

constexpr UINT ID_PAGE_END = 33065;
constexpr UINT ID_STOP_FORMATTING = 33066;

using Heights = std::map<int32_t, int32_t>;  // record number: height of its entry

// Record 1 names the fan-out PDF, record 2 a wide picture that its box
// fits to a quarter of its height; 3 and 4 have none.
class ReportPictures : public ImageWindowTest {
 protected:
  void SetUp() override {
    ImageWindowTest::SetUp();
    ASSERT_TRUE(WriteFanOutPdf(File("fan.pdf"), 28));
    ASSERT_TRUE(WritePng(File("wide.png"), Filled(400, 100, Qt::red)));
    imgSetLoadBudget(1500);
    CDBCtx pics;
    ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", "fan.pdf"}}, 1);
    testing_support::TextbaseFixture::Write(pics, {{"Scan", "wide.png"}}, 2);
  }
  void TearDown() override {
    imgSetLoadBudget(0);
    ImageWindowTest::TearDown();
  }
  void OpenWithReportForm() {
    OpenPictures();
    ASSERT_NE(doc, nullptr);
    SavePictureForm(CUR_REPORT);
  }
  static Heights HeightsOf(const CReportViewHelper& report) {
    Heights heights;
    for (const auto& entry : report.Entries()) heights[entry->recno] = entry->height;
    return heights;
  }
  // The report formatted to its end at once, each picture taken as its
  // record is laid out.
  Heights AtOnce() {
    CReportView* view = OpenReport();
    EXPECT_NE(view, nullptr);
    if (!view) return {};
    view->ReportHelper().FormatToEnd();
    Heights heights = HeightsOf(view->ReportHelper());
    view->GetParentFrame()->SendMessage(WM_CLOSE);
    SettlePictures();
    return heights;
  }
};

TEST_F(ReportPictures, ARecordIsLaidOutWithItsPicturesWhileTheWindowGoesOn) {
  OpenWithReportForm();
  const size_t held = imgLoadedCount();
  const Heights atOnce = AtOnce();
  ASSERT_EQ(atOnce.size(), 4u);
  EXPECT_LT(atOnce.at(2), atOnce.at(1) - 100) << "the wide picture's record takes its fitted height";

  QElapsedTimer clock;
  clock.start();
  qint64 last = 0;
  qint64 gap = 0;
  QTimer ticks;
  QObject::connect(&ticks, &QTimer::timeout, [&] {
    gap = std::max(gap, clock.elapsed() - last);
    last = clock.elapsed();
  });
  ticks.start(50);
  CReportView* view = OpenReport();
  ASSERT_NE(view, nullptr);
  CReportViewHelper& report = view->ReportHelper();
  size_t duringLoad = 99;
  QTimer::singleShot(300, [&] { duringLoad = report.Entries().size(); });
  SettlePictures([&] { return !report.IsFormatting() && clock.elapsed() > 400; });
  EXPECT_EQ(duringLoad, 0u) << "the first record waited for its picture";
  EXPECT_LT(gap, 200) << "the window's timer ticked throughout";
  EXPECT_EQ(HeightsOf(report), atOnce) << "laid out as a report formatted at once";

  Main()->SendMessage(WM_COMMAND, 57602);
  SettlePictures();
  doc = nullptr;
  EXPECT_EQ(imgLoadedCount(), held);
}

TEST_F(ReportPictures, WhatArrivesWhileARecordsPictureLoads) {
  struct Arrival {
    const char* name;
    std::function<void(CReportView* view)> act;
    bool reportStays;  // with every record laid out
  };
  const std::vector<Arrival> arrivals = {
      {"a timer closing the window", [](CReportView* view) { view->GetParentFrame()->SendMessage(WM_CLOSE); }, false},
      {"a posted File > Close", [](CReportView*) { AfxGetMainWnd()->PostMessage(WM_COMMAND, 57602); }, false},
      // Nothing was laid out yet: the stopped report closes.
      {"Stop Formatting", [](CReportView* view) { view->SendMessage(WM_COMMAND, ID_STOP_FORMATTING); }, false},
      {"End", [](CReportView* view) { view->SendMessage(WM_COMMAND, ID_PAGE_END); }, true},
  };
  for (const Arrival& arrival : arrivals) {
    SCOPED_TRACE(arrival.name);
    OpenWithReportForm();
    const size_t held = imgLoadedCount();
    const Heights atOnce = AtOnce();
    CReportView* view = OpenReport();
    ASSERT_NE(view, nullptr);
    bool acted = false;
    bool loading = false;
    QTimer::singleShot(150, [&] {
      loading = imgPendingRequests() > 0;
      acted = true;
      arrival.act(view);
    });
    SettlePictures([&] { return acted; });
    EXPECT_TRUE(loading) << "it came while the picture loaded";
    if (!Alive(doc)) doc = nullptr;
    CReportView* left = doc ? Report() : nullptr;
    EXPECT_EQ(left != nullptr, arrival.reportStays);
    if (left) {
      EXPECT_FALSE(left->ReportHelper().IsFormatting());
      EXPECT_EQ(HeightsOf(left->ReportHelper()), atOnce);
    }
    if (doc) {
      Main()->SendMessage(WM_COMMAND, 57602);
      SettlePictures();
      doc = nullptr;
    }
    EXPECT_EQ(imgLoadedCount(), held) << "no image is left held";
  }
}

}  // namespace
}  // namespace imgtest
