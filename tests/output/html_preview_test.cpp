// The HTML preview window (kind 175): a positioned report written by the
// HTML writer, shown in the hosted browser on the offscreen platform; a
// script run in the page reads what the browser laid out.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>
#include <functional>

#include "app/window_kind_ids.h"
#include "engine/files.h"
#include "engine/textfile.h"
#include "output/doc_output.h"
#include "output/html_preview_view.h"
#include "output/write_desc.h"
#include "tests/textbase/document_fixture.h"

namespace {

class HtmlPreview : public doctest::DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    for (int i = 0; i < 8; ++i) boxes.escape();
  }
  // The set written as a positioned HTML report into `path`, run as the
  // document runs write jobs, at idle.
  void WriteReport(CFvarTNGDoc& doc, const std::string& path) {
    tagTFILE* file = tFileOpen(app.Context(), path, TFO_CREATE);
    ASSERT_NE(file, nullptr);
    txtfInitOutput(file, TextFileEncodingOption::eUTF8, TXTBOM_UNICODE);
    auto* job = new WRITEDESC;
    job->SetJob(JOBCMD_WRITE_TO_FILE, KIND_WRITE_TO_HTML, OUTKIND_POSITIONED_HTML);
    job->outputFile = file;
    job->outputFileName = path;
    ASSERT_EQ(outputdoc::RunWriteJob(doc, job, false), 0);
    for (int i = 0; i < 1000 && doc.DoIdleWork(); ++i) {
    }
    Pump();
    ASSERT_FALSE(outputdoc::IsWriting(doc));
  }
  // Runs the event loop until the condition holds (at most `ms`).
  static bool Until(const std::function<bool()>& condition, int ms = 60000) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
      if (condition()) loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(20);
    if (!condition()) loop.exec();
    return condition();
  }
  // A script's result in the page.
  static QJsonObject Evaluate(QWebEngineView& browser, const QString& script) {
    QJsonObject result;
    bool done = false;
    browser.page()->runJavaScript(script, [&](const QVariant& value) {
      result = QJsonDocument::fromJson(value.toString().toUtf8()).object();
      done = true;
    });
    Until([&] { return done; });
    return result;
  }
};

TEST_F(HtmlPreview, ShowsAWrittenReportAndDeletesItsFile) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  doc->OnFindAllRecords();
  Pump();
  const std::string path = tb.dir().file("preview.htm");
  WriteReport(*doc, path);
  ASSERT_TRUE(std::filesystem::exists(path));

  auto* view = dynamic_cast<CHtmlPrevView*>(outputdoc::OpenAppWindow(*doc, KIND_HTML_PREVIEW, path));
  ASSERT_NE(view, nullptr);
  QWebEngineView* browser = view->Browser();
  ASSERT_NE(browser, nullptr);
  bool loaded = false;
  QObject::connect(browser, &QWebEngineView::loadFinished, browser, [&](bool ok) {
    if (ok && browser->url().isLocalFile()) loaded = true;
  });
  ASSERT_TRUE(Until([&] { return loaded; })) << browser->url().toString().toStdString();

  // The browser's own reading of the page: the records' values, and where
  // it put the values and the block after them.
  const QJsonObject page = Evaluate(*browser, R"(JSON.stringify((function() {
      const values = Array.from(document.querySelectorAll('div[style*="left:"]'));
      const blocks = Array.from(document.querySelectorAll('div[style^="position:absolute; top:"]'));
      return {
        text: document.body.innerText,
        title: document.title,
        lowest: Math.max.apply(null, values.map(d => d.getBoundingClientRect().top)),
        after: blocks.length ? blocks[blocks.length - 1].getBoundingClientRect().top : -1,
        relative: document.querySelectorAll('div[style="position:relative"]').length
      };
    })()))");
  const std::string text = page["text"].toString().toStdString();
  for (const char* title : {"Black cats", "White cats", "Dogs"}) EXPECT_NE(text.find(title), std::string::npos) << text;
  EXPECT_NE(page["title"].toString().toStdString().find("Report - 3 records"), std::string::npos);
  EXPECT_EQ(page["relative"].toInt(), 1);
  EXPECT_GT(page["after"].toDouble(), page["lowest"].toDouble());

  // The window goes, and the file written for it with it.
  doc->CloseWindowOfKind(KIND_HTML_PREVIEW);
  Pump();
  EXPECT_TRUE(Until([&] { return !std::filesystem::exists(path); }, 5000));
}

}  // namespace
