// The window, form and box objects on real windows of the books catalogue:
// scripts read and write a display window's boxes through Form.Boxes, the
// window's members answer by its kind, an HTML view keeps what its page
// sets (its title's suffix as a form window does), and every object answers
// as bound to nothing once its window went.
#include <gtest/gtest.h>

#include <memory>

#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "automation/external_object.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/query_box.h"
#include "output/html_preview_view.h"
#include "platform/framework/frame_wnd.h"
#include "platform/framework/win_app.h"
#include "tests/automation/page_script.h"
#include "tests/output/report_fixture.h"
#include "textbase/query/qbe_view.h"

namespace {

class WindowFormObjects : public outtest::OutputTest {
 protected:
  void TearDown() override {
    host.reset();
    external.reset();
    OutputTest::TearDown();
  }
  // The display window on every record with a form of three boxes, the
  // first named "Title", the second unnamed (showing Author), the third
  // "Writer" (Author again).
  CDisplayView* ShowDisplay() {
    OpenCatalogue();
    if (!doc) return nullptr;
    FORMDEF def = outtest::FieldsForm({{1, "Title"}, {2, "Author"}, {2, "Author again"}});
    def.recordBoxes[0].m_name = "Title";
    def.recordBoxes[2].m_name = "Writer";
    SaveCurrentForm(def, CUR_DISPLAY, "Cats");
    Find();
    auto* view = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
    Pump();
    return view;
  }
  // Scripts whose window.external has the window's form and window objects.
  void Bind(QObject* form, QObject* window) {
    external = std::make_unique<CExternalObject>();
    external->SetObjects(nullptr, form, nullptr, window);
    host = std::make_unique<PageScript>(external.get());
  }
  std::string Js(const char* code) {
    std::string error;
    const std::string value = host->Run(QString::fromUtf8(code), error);
    EXPECT_EQ(error, "") << code;
    return value;
  }
  static std::string Shown(CFormWindowViewHelper& helper, size_t box) {
    const CBoxList& list = helper.Context().recordBoxes;
    return list.At(box)->Contents() ? list.At(box)->Contents()->Text().toStdString() : "<none>";
  }

  std::unique_ptr<CExternalObject> external;
  std::unique_ptr<PageScript> host;
};

TEST_F(WindowFormObjects, TheWindowTypeNamesEachKind) {
  const std::pair<unsigned, const char*> kinds[] = {
      {130, "Display"},         {131, "Edit"},           {132, "Report"},
      {133, "Query"},           {140, "Menu"},           {142, "EditLinked"},
      {152, "HTMLApplication"}, {163, "MenuCascade"},    {166, "EditBrowseThesaurus"},
      {167, "QueryBrowseThesaurus"}, {168, "MaintainThesaurus"}, {175, "HTMLPreview"},
      {134, "unknown"},         {0, "unknown"},
  };
  for (const auto& [kind, name] : kinds) EXPECT_EQ(CWindowObject::TypeName(kind).toStdString(), name) << kind;
}

TEST_F(WindowFormObjects, ScriptsReachADisplayWindowsBoxesAndAnswerUnboundOnceItCloses) {
  CDisplayView* view = ShowDisplay();
  ASSERT_NE(view, nullptr);
  CPersistentViewHelper& helper = view->Helper();
  const long locks = AfxOleLockCount();
  Bind(new CFormObject(&helper, {}), new CWindowObject(&helper));
  EXPECT_EQ(AfxOleLockCount(), locks + 1);

  EXPECT_EQ(Js("var w = window.external.Window;"
               "[w.type, w.formName, w.helpEnabled, w.document === null, w.newXMLDOMDocument() === null].join()"),
            "Display,Cats,false,true,true");
  // The members of HTML views do nothing in a form window.
  EXPECT_EQ(Js("var w = window.external.Window; w.scriptURL = 'x'; w.pageURL = 'y'; w.helpEnabled = true;"
               "w.addContextMenuItem('Item'); [w.scriptURL, w.pageURL, w.helpEnabled].join()"),
            ",,false");
  Js("window.external.Window.appendToTitle(' (draft)'); window.external.Window.refresh()");
  EXPECT_EQ(helper.GetTitleSuffix().toStdString(), " (draft)");

  // Item reaches every box Count counts by number; by name, a box with
  // none answers to its field's name (the first such box).
  const std::string first = Shown(helper, 0);
  EXPECT_EQ(Js("var b = window.external.Form.Boxes;"
               "[b.Count, b('Title').content, b.Item(1).name, b.Item(2).name, b.Item(3) === null,"
               " b('title') === null, b.NewEnum() === null, b.Item(0).name, b('Author').content].join('|')"),
            "3|" + first + "||Writer|true|true|true|Title|" + Shown(helper, 1));
  Js("window.external.Form.Boxes('Title').content = 'Grey cats'");
  EXPECT_EQ(Shown(helper, 0), "Grey cats");
  EXPECT_EQ(Js("window.external.Form.Boxes('Title')()"), "Grey cats");
  EXPECT_EQ(Js("window.external.Form.CurrentRecordsetPosition"), "1");
  EXPECT_EQ(Js("window.external.Form.targetBox === null"), "true");
  EXPECT_EQ(Js("window.external.Form.Boxes('Writer').booleanValue"), "0");

  // The window goes; what the script kept answers as bound to nothing.
  Js("var keptBox = window.external.Form.Boxes('Title'), keptBoxes = window.external.Form.Boxes;");
  doc->CloseWindowOfKind(KIND_DISPLAY);
  Pump();
  EXPECT_EQ(Js("var w = window.external.Window, f = window.external.Form; keptBox.content = 'lost';"
               "w.appendToTitle('x'); w.refresh();"
               "[w.type === null, w.formName, keptBox.content, keptBox.name, keptBoxes.Count, f.Boxes.Count,"
               " f.Boxes('Title') === null, f.CurrentRecordsetPosition].join('|')"),
            "true||||0|0|true|-1");
  host.reset();
  external.reset();
  EXPECT_EQ(AfxOleLockCount(), locks);
}

TEST_F(WindowFormObjects, AQueryBoxTakesItsConnector) {
  OpenCatalogue();
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<CQBEView*>(doc->ShowWindowOfKind(KIND_QUERY_SCREEN));
  Pump();
  ASSERT_NE(view, nullptr);
  CQueryBox* box = nullptr;
  for (const auto& each : view->QueryHelper().Context().recordBoxes.Boxes())
    if (!box) box = dynamic_cast<CQueryBox*>(each.get());
  ASSERT_NE(box, nullptr);
  Bind(new CFormObject(&view->QueryHelper(), [box] { return box; }), new CWindowObject(&view->QueryHelper()));
  EXPECT_EQ(Js("var b = window.external.Form.targetBox; b.booleanValue = b.BooleanNOT;"
               "[window.external.Window.type, b.booleanValue, b.BooleanOR, b.BooleanAND].join()"),
            "Query,2,1,0");
  EXPECT_EQ(box->GetConnector(), 2);
  Js("window.external.Form.targetBox.booleanValue = 1");
  EXPECT_EQ(box->GetConnector(), 1);
}

TEST_F(WindowFormObjects, AnHtmlViewKeepsWhatItsPageSets) {
  OpenCatalogue();
  ASSERT_NE(doc, nullptr);
  auto* view = dynamic_cast<CHTMLAppView*>(doc->OpenAppWindow(KIND_HTML_PREVIEW, nullptr, APPWINDOWPARAM()));
  ASSERT_NE(view, nullptr);
  Pump();
  ASSERT_NE(view->GetParentFrame(), nullptr);
  const QString title = view->GetParentFrame()->GetWindowText();
  ASSERT_FALSE(title.isEmpty());
  Bind(nullptr, new CWindowObject(view));
  EXPECT_EQ(Js("var w = window.external.Window; w.scriptURL = 'page.js'; w.pageURL = 'page.htm';"
               "w.helpEnabled = true; w.addContextMenuItem('First'); w.addContextMenuItem('Second');"
               "w.appendToTitle('Orders'); w.reloadScript();"
               "[w.type, w.scriptURL, w.pageURL, w.helpEnabled, w.formName, w.thesaurusTBName].join('|')"),
            "HTMLPreview|page.js|page.htm|true||");
  EXPECT_EQ(view->m_contextMenuItems, (QStringList{"First", "Second"}));
  // The text follows the window's own title, as in a form window; the next
  // one takes its place, and a page's title no longer replaces them.
  EXPECT_EQ(view->GetParentFrame()->GetWindowText(), title + ": Orders");
  Js("window.external.Window.appendToTitle('Lines')");
  view->Navigate("data:text/html,<title>Page title</title>");
  for (int i = 0; i < 20; ++i) Pump();
  EXPECT_EQ(view->GetParentFrame()->GetWindowText(), title + ": Lines");

  // Objects made unbound by their class factory answer empty.
  std::unique_ptr<QObject> form(autCreateObject("FvarTNG.FormObject"));
  ASSERT_NE(qobject_cast<CFormObject*>(form.get()), nullptr);
  EXPECT_EQ(autCreateObject("FvarTNG.Other"), nullptr);
  Bind(form.release(), new CWindowObject);
  EXPECT_EQ(Js("var w = window.external.Window, f = window.external.Form;"
               "[w.type === null, w.scriptURL, f.Boxes.Count, f.targetBox === null, f.CurrentRecordsetPosition].join()"),
            "true,,0,true,-1");
}

}  // namespace
