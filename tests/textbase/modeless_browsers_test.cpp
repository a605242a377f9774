// The document's modeless dialogs under their one owner rule: the index
// browser of the query windows, and the choices browser and rich-text
// editor, whose dialogs editing builds (stand-ins here, at the document's
// edge, as editing will install its own).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "forms/boxes/query_box.h"
#include "tests/textbase/query_windows_fixture.h"
#include "textbase/browse/modeless_dialogs.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"

namespace querytest {
namespace {

// What the stand-in dialogs were asked, in order.
std::vector<std::string> calls;

template <class Base>
class StandIn : public Base {
 public:
  bool IsOpen() const override { return open_; }
  bool Create(UINT templateId) override {
    calls.push_back("create " + std::to_string(templateId));
    open_ = true;
    return true;
  }
  void DestroyWindow() override {
    calls.push_back("destroy");
    open_ = false;
  }
  CFormWindowViewHelper* GetOwnerView() const override { return owner_; }
  void SetOwnerView(CFormWindowViewHelper* owner) override { owner_ = owner; }

 protected:
  bool open_ = false;
  CFormWindowViewHelper* owner_ = nullptr;
};

class StandInChoices : public StandIn<CChoicesBrowserDialog> {
 public:
  void SetEntry(CBrowserTarget*) override { calls.push_back("entry"); }
  void ResetSelection() override { calls.push_back("reset"); }
  void PostMessage(UINT message) override { calls.push_back("post " + std::to_string(message)); }
  int RunModal() override {
    calls.push_back("modal");
    return IDOK;
  }
};

class StandInEditor : public StandIn<CRichTextEditorDialog> {
 public:
  void SetTargetBox(CBox*) override { calls.push_back("box"); }
  void CloseEditor(int value) override {
    calls.push_back("close " + std::to_string(value));
    open_ = false;
  }
  bool IsModified() const override { return modified; }
  bool modified = false;
};

class ModelessBrowsers : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    calls.clear();
    docSetChoicesBrowserMaker([](CFvarTNGDoc&) { return std::make_unique<StandInChoices>(); });
    docSetRichTextEditorMaker([](CFvarTNGDoc&) { return std::make_unique<StandInEditor>(); });
    ASSERT_NE(OpenBooks(), nullptr);
    ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
    ASSERT_EQ(doc->OpenSearchWindow(ID_COMMAND_QUERY), 1);
    Pump();
    first = &QueryScreenView()->QueryHelper();
    second = &CommandQueryView()->QueryHelper();
  }
  void TearDown() override {
    doc->CloseModelessDialogs();
    docSetChoicesBrowserMaker({});
    docSetRichTextEditorMaker({});
    QueryWindowsTest::TearDown();
  }
  void OpenThesaurusWindows() {
    for (UINT kind : {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE})
      ASSERT_NE(doc->ShowWindowOfKind(kind), nullptr);
  }
  bool ThesaurusWindowsOpen() {
    for (UINT kind : {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE})
      if (doc->FindViewOfKind(kind)) return true;
    return false;
  }

  CFormWindowViewHelper* first = nullptr;
  CFormWindowViewHelper* second = nullptr;
};

// One dialog as the rule sees it: shown for an owner, whether it is open,
// whom it serves, and a mark that changes whenever its window is made anew.
struct Dialog {
  const char* name;
  std::function<int(CFormWindowViewHelper*)> show;
  std::function<bool()> open;
  std::function<CFormWindowViewHelper*()> owner;
  std::function<uintptr_t()> window;
};

TEST_F(ModelessBrowsers, OneOwnerRuleForAllThree) {
  CQueryBox* box = BoxOf("Title");
  ASSERT_NE(box, nullptr);
  // The stand-ins' windows made so far.
  const auto countMade = [&] {
    uintptr_t made = 0;
    for (const std::string& call : calls)
      if (call.starts_with("create")) ++made;
    return made;
  };
  const Dialog dialogs[] = {
      {"index browser", [&](CFormWindowViewHelper* o) { return doc->ShowIndexBrowser(o, box); },
       [&] { return doc->GetIndexBrowser() && doc->GetIndexBrowser()->IsOpen(); },
       [&] { return doc->GetIndexBrowser()->GetOwnerView(); },
       [&] { return reinterpret_cast<uintptr_t>(doc->GetIndexBrowser()->GetWidget()); }},
      {"choices browser", [&](CFormWindowViewHelper* o) { return doc->ShowChoicesBrowser(o, CHOICES_EDITING, box); },
       [&] { return doc->UpdateChoicesBrowser(box) == 1; }, [&]() -> CFormWindowViewHelper* { return nullptr; },
       countMade},
      {"rich-text editor", [&](CFormWindowViewHelper* o) { return doc->ShowRichTextEditor(o, box); },
       [&] { return doc->SetRichTextEditorText(box) == 1; }, [&]() -> CFormWindowViewHelper* { return nullptr; },
       countMade},
  };
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    OpenThesaurusWindows();
    ASSERT_EQ(d.show(first), 1);
    EXPECT_TRUE(d.open());
    EXPECT_FALSE(ThesaurusWindowsOpen()) << "the thesaurus windows make way";
    const uintptr_t window = d.window();
    // The same owner: only a new target, the same window.
    EXPECT_EQ(d.show(first), 1);
    EXPECT_EQ(d.window(), window);
    // Another owner: closed and made anew for it.
    EXPECT_EQ(d.show(second), 1);
    EXPECT_TRUE(d.open());
    EXPECT_NE(d.window(), window);
    if (d.owner()) EXPECT_EQ(d.owner(), second);
  }
  // A close for another owner leaves them; one for theirs, or for any, ends them.
  doc->CloseIndexBrowser(first);
  EXPECT_TRUE(doc->GetIndexBrowser()->IsOpen());
  doc->CloseIndexBrowser(second);
  EXPECT_FALSE(doc->GetIndexBrowser()->IsOpen());
  doc->CloseChoicesBrowser(first);
  EXPECT_EQ(doc->UpdateChoicesBrowser(box), 1);
  doc->CloseChoicesBrowser(nullptr);
  EXPECT_EQ(doc->UpdateChoicesBrowser(box), 0);
}

TEST_F(ModelessBrowsers, TheChoicesBrowserByItsMode) {
  CQueryBox* box = BoxOf("Title");
  EXPECT_EQ(doc->ShowChoicesBrowser(first, CHOICES_VALIDATION, box), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"create 2589", "entry", "post 1343"}));
  // Another mode for the same owner is another dialog.
  calls.clear();
  EXPECT_EQ(doc->ShowChoicesBrowser(first, CHOICES_EDITING, box), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"destroy", "create 2588", "entry"}));
  calls.clear();
  doc->ResetChoicesBrowser();
  EXPECT_EQ(calls, std::vector<std::string>{"reset"});
  // Run modally it makes no window of its own.
  calls.clear();
  EXPECT_EQ(doc->ShowChoicesBrowser(second, CHOICES_MODAL, box), 1);
  EXPECT_EQ(calls, (std::vector<std::string>{"destroy", "entry", "modal"}));
  EXPECT_EQ(doc->ShowChoicesBrowser(first, 4, box), 0);
}

TEST_F(ModelessBrowsers, TheRichTextEditorClosesForItsOwnerThroughItsCloseCommand) {
  CQueryBox* box = BoxOf("Title");
  ASSERT_EQ(doc->ShowRichTextEditor(first, box), 1);
  EXPECT_EQ(doc->IsRichTextEditorModified(), 0);
  calls.clear();
  doc->CloseRichTextEditor(second, true, 7);  // another owner's: nothing
  EXPECT_TRUE(calls.empty());
  doc->CloseRichTextEditor(first, true, 7);
  EXPECT_EQ(calls, std::vector<std::string>{"close 7"});
  EXPECT_EQ(doc->SetRichTextEditorText(box), 0);
  // Without close its window goes at once.
  ASSERT_EQ(doc->ShowRichTextEditor(first, box), 1);
  calls.clear();
  doc->CloseRichTextEditor(nullptr, false, 0);
  EXPECT_EQ(calls, std::vector<std::string>{"destroy"});
  // A box that takes no rich text closes it through its Close command with 0.
  ASSERT_EQ(doc->ShowRichTextEditor(first, box), 1);
  calls.clear();
  CBox* title = BoxOf("Title");
  title->CBox::PublishEditTarget();
  EXPECT_EQ(calls, std::vector<std::string>{"close 0"});
}

TEST_F(ModelessBrowsers, WithoutEditingNeitherDialogIsShown) {
  docSetChoicesBrowserMaker({});
  docSetRichTextEditorMaker({});
  EXPECT_EQ(doc->ShowChoicesBrowser(first, CHOICES_EDITING, BoxOf("Title")), 0);
  EXPECT_EQ(doc->ShowRichTextEditor(first, BoxOf("Title")), 0);
}

}  // namespace
}  // namespace querytest
