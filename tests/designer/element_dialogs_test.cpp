// The element dialogs on the catalogue textbase opened in the program:
// Rename Element, Select Form for Active Window, Select Forms, the
// initial-element chooser and the default element names.
#include <gtest/gtest.h>

#include <QListWidget>

#include "app/dialogs/save_object_dlg.h"
#include "designer/element_dialogs.h"
#include "designer/rename_object_dlg.h"
#include "designer/select_form_dlg.h"
#include "designer/select_window_form_dlg.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"

namespace doctest {
namespace {

// The description is derived from the name, so a test can expect "Mine described" for Mine without
// another table.
TBOBJINFO Element(const std::string& name, uint16_t flags) {
  TBOBJINFO info;
  info.name = name;
  info.description = name + " described";
  info.flags = flags;
  return info;
}

// Gives no rows when the control is missing or is not a list, so a comparison with the expected
// rows fails instead of crashing.
QStringList Rows(CWnd& dialog, int id) {
  QStringList rows;
  if (auto* list = dialog.GetDlgItemWidget<QListWidget>(id))
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

// Opens a document holding a small, known set of elements. The tests below rely on the names,
// flags and list positions that come from this set.
class ElementDialogs : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    doc = Open();
    ASSERT_NE(doc, nullptr);
    // The tests here look at names, flags and descriptions and do not read the body back, so a few
    // bytes are enough.
    const std::vector<uint8_t> body{1, 2, 3};
    // The uses are spread so that filtering shows: a display list holds Cards, an edit list Entry,
    // and a report list both Cards and Mine. With the Basic form at row 0, Mine is row 2 of the
    // report list, a position that later tests choose by number. Another element with the report
    // use could shift it.
    const std::pair<int, TBOBJINFO> saved[] = {
        {OBJ_FORM, Element("Cards", OBJF_PUBLIC | OBJF_DISPLAY | OBJF_REPORT)},
        {OBJ_FORM, Element("Entry", OBJF_PUBLIC | OBJF_EDIT)},
        {OBJ_FORM, Element("Mine", OBJF_PRIVATE | OBJF_REPORT)},
        {OBJ_QUERY_SCREEN, Element("Quick", OBJF_PUBLIC)},
        {OBJ_SKELETON, Element("Blank Book", OBJF_PRIVATE)},
        {OBJ_SET, Element("Cats", OBJF_PRIVATE)},
    };
    for (auto [kind, info] : saved) ASSERT_EQ(tbfSaveObject(Header(), kind, info, body), 0) << info.name;
  }
  CDBCtx& Db() { return *doc->GetDBCtx(); }
  CDBHeader& Header() { return *Db().engPrimaryDBh(); }
  // Reads the current elements from the textbase into a new selection, so changes a dialog makes
  // to the result stay in the caller's copy.
  FSELEDIT Current(int defaults = 0) {
    FSELEDIT selection;
    tbfGetCurrent(Header(), selection, defaults);
    return selection;
  }

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
};

// The typed name is trimmed first, so "  Index Cards " becomes "Index Cards" and three blanks
// count as nothing typed. Taken and reserved names are compared without regard to case: "entry"
// collides with Entry. Braces are refused for a set but accepted for a form.
TEST_F(ElementDialogs, RenameChecksTheNewName) {
  const struct {
    uint8_t kind;
    const char* from;
    const char* typed;
    bool ok;
    const char* message;  // the box shown, "" for none
    const char* after;    // the element's name afterwards
  } cases[] = {
      {OBJ_FORM, "Cards", "  Index Cards ", true, "", "Index Cards"},
      {OBJ_FORM, "Cards", "CARDS", true, "", "CARDS"},  // its own name in other letters: no check
      {OBJ_FORM, "Cards", "entry", false, "'entry' already exists. Please use a different name.", "Cards"},
      {OBJ_FORM, "Cards", "   ", false, "You have not typed anything in this box yet.", "Cards"},
      {OBJ_FORM, "Cards", "basic RECORD form", false, "The Basic names are reserved and cannot be used.", "Cards"},
      {OBJ_SET, "Cats", "Cats {old}", false, "Set name cannot contain '{' or '}'.", "Cats"},
      {OBJ_FORM, "Cards", "Cards {old}", true, "", "Cards {old}"},
  };
  // Indexed by the element kind less one, so the order has to follow the kind numbers: a form
  // takes the first title and a set the third.
  const char* titles[] = {"Rename Form", "Rename Query Screen", "Rename Set", "Rename Record Skeleton"};
  for (const auto& c : cases) {
    TBSELOBJ selection;
    selection.kind = c.kind;
    // Lists the elements again for every case, because a refused name may empty the list, and the
    // count taken below must belong to this case.
    tbfGetSelectableObjects(Header(), selection, SELOBJ_ALL);
    selection.choice = Element(c.from, OBJF_PUBLIC);
    const size_t listed = selection.entries.size();
    // Message boxes add up over the cases, so a case is judged by the growth from this count.
    const size_t boxesBefore = boxes.boxes().size();
    // The reply is queued before the dialog runs, since the message box appears while OK is being
    // pressed. Cases without a message queue nothing, so no reply is left over for a later case.
    if (c.message[0]) boxes.answer(IDOK);
    QString oldText, title;
    // Runs inside DoModal below, while the locals it captures by reference are still alive. The
    // texts it reads are kept in oldText and title and compared after the dialog has closed.
    dialogs.then<CRenameObjectDlg>([&](CRenameObjectDlg& dlg) {
      oldText = dlg.GetDlgItemText(3083);
      title = dlg.GetWindowText();
      EXPECT_EQ(dlg.GetDlgItemText(3078), oldText);
      platform::Type(dlg, 3078, QString::fromUtf8(c.typed));
      platform::Press(dlg, IDOK);
      // A refused name leaves the dialog open, so it takes a Cancel for DoModal to return; that is
      // why the refused cases expect IDCANCEL.
      if (!c.ok) {
        // A taken name is put back to the old one.
        if (c.message[0] == '\'') {
          // Of the messages in the table, just the one for a taken name starts with a quote, which
          // is how this case is picked out. After "entry" is refused the box shows "Cards" again.
          EXPECT_EQ(dlg.GetDlgItemText(3078).toStdString(), c.from);
        }
        platform::Press(dlg, IDCANCEL);
      }
    });
    CRenameObjectDlg dlg;
    dlg.SetObjectInfo(&Db(), &selection);
    EXPECT_EQ(dlg.DoModal(), c.ok ? IDOK : IDCANCEL) << c.typed;
    EXPECT_EQ(oldText.toStdString(), c.from);
    EXPECT_EQ(title.toStdString(), titles[c.kind - 1]);
    EXPECT_EQ(selection.choice.name, c.after) << c.typed;
    const std::vector<std::string> shown = Boxes();
    EXPECT_EQ(shown.size() - boxesBefore, c.message[0] ? 1u : 0u) << c.typed;
    // The count check above does not stop the test when it fails, so the size is tested again
    // before the last box is read.
    if (c.message[0] && shown.size() > boxesBefore) {
      EXPECT_EQ(shown.back(), c.message);
    }
    // A taken name leaves the caller's list empty: it must list again.
    EXPECT_EQ(selection.entries.size(), std::string(c.message).find("already") != std::string::npos ? 0u : listed);
  }
}

// Two parts: first the checks on the name and the need for a use, then how the use boxes enable,
// disable and clear one another on a tabular form.
TEST_F(ElementDialogs, SaveFormAsNamesAndUses) {
  // The names, as Rename checks them, and a form needs a use.
  const struct {
    const char* typed;
    uint16_t uses;
    const char* message;  // "" for OK
  } names[] = {
      {"  ", OBJF_DISPLAY, "You have not typed anything in this box yet."},
      {"BASIC REPORT FORM", OBJF_DISPLAY, "The Basic names are reserved and cannot be used."},
      {"Entry", OBJF_DISPLAY, "'Entry' already exists. Please use a different name."},
      {"New One", 0, "You must specify how this form is to be used."},
      {"New One", OBJF_REPORT_PRINT, ""},
      {"Cards", OBJF_DISPLAY, ""},  // the name it started with
  };
  for (const auto& c : names) {
    TBSELOBJ selection;
    selection.kind = OBJ_FORM;
    // The choice is the name the dialog starts with. This lets the last case keep "Cards" although
    // a form of that name is stored, while "Entry" is refused as taken.
    selection.choice = Element("Cards", OBJF_PUBLIC);
    const size_t before = boxes.boxes().size();
    if (c.message[0]) boxes.answer(IDOK);
    dialogs.then<CSaveObjectDlg>([&](CSaveObjectDlg& d) {
      EXPECT_EQ(d.GetWindowText(), "Save Form As");
      platform::Type(d, 3078, c.typed);
      // The four use boxes follow the order of the flag bits from bit 8 up: box 3441 reads bit 8
      // and box 3444 reads bit 11, which is 0x0800. A box is pressed when its state differs from
      // the wanted bit, so the result does not depend on how the dialog starts.
      for (int id = 3441; id <= 3444; ++id)
        if (d.IsDlgButtonChecked(id) != ((c.uses >> (id - 3441 + 8)) & 1)) platform::Press(d, id);
      platform::Press(d, IDOK);
      if (c.message[0]) platform::Press(d, IDCANCEL);
    });
    // The template is chosen through a static call and not on a dialog object, so it is set before
    // the dialog is built.
    CSaveObjectDlg::SetTemplateId(2817);
    CSaveObjectDlg dlg;
    dlg.SetObjectInfo(&Db(), &selection);
    EXPECT_EQ(dlg.DoModal(), c.message[0] ? IDCANCEL : IDOK) << c.typed;
    EXPECT_EQ(dlg.m_nIDHelp, 2046u);
    if (c.message[0]) {
      // Stops the test if no box came, because the next line reads the last one.
      ASSERT_EQ(boxes.boxes().size(), before + 1) << c.typed;
      EXPECT_EQ(Boxes().back(), c.message);
    } else {
      // The mask keeps bits 8 to 11, the four uses, and leaves out the public flag that the choice
      // came with.
      EXPECT_EQ(selection.choice.flags & 0x0F00, c.uses) << c.typed;
    }
  }

  // The uses follow each other.
  TBSELOBJ tabular;
  tabular.kind = OBJ_FORM;
  tabular.option = 0x100;
  // Report printing and web only are both set on purpose: the dialog has to settle the conflict as
  // it opens, and it drops report printing.
  tabular.choice = Element("Table", OBJF_PRIVATE | OBJF_REPORT | OBJF_WEB | OBJF_WEB_ONLY | OBJF_REPORT_PRINT);
  dialogs.then<CSaveObjectDlg>([](CSaveObjectDlg& d) {
    const auto enabled = [&](int id) { return d.GetDlgItem(id)->IsWindowEnabled(); };
    // Web only took report printing away, and tabular forms have no
    // display or edit use.
    EXPECT_EQ(d.IsDlgButtonChecked(3444), 0);
    EXPECT_FALSE(enabled(3444));
    EXPECT_FALSE(enabled(3441));
    EXPECT_FALSE(enabled(3442));
    EXPECT_TRUE(enabled(3446));
    platform::Press(d, 3446);  // web only off: report printing back
    EXPECT_TRUE(enabled(3444));
    platform::Press(d, 3443);  // no window use: no web
    EXPECT_EQ(d.IsDlgButtonChecked(3445), 0);
    EXPECT_FALSE(enabled(3445));
    EXPECT_FALSE(enabled(3446));
    // Report printing becomes the one use left. Without it OK would be refused, as in the "New
    // One" case with no uses.
    platform::Press(d, 3444);
    platform::Press(d, IDOK);
  });
  CSaveObjectDlg::SetTemplateId(2817);
  CSaveObjectDlg dlg;
  dlg.SetObjectInfo(&Db(), &tabular);
  ASSERT_EQ(dlg.DoModal(), IDOK);
  // The report use and both web flags are gone, while the private flag, which is not a use, comes
  // through unchanged.
  EXPECT_EQ(tabular.choice.flags, OBJF_PRIVATE | OBJF_REPORT_PRINT);
  // The static choice outlives this test, so it is set to 2818 for whatever runs next in the
  // process.
  CSaveObjectDlg::SetTemplateId(2818);
}

// The request picks the title, the help number and the kind of element listed, and for window and
// menu box forms the use narrows it further. E-mail reports get the same rows as report forms,
// whereas report printing lists just the Basic form, as no stored form has that use.
TEST_F(ElementDialogs, SelectWindowFormTitlesHelpAndLists) {
  const struct {
    int request;
    int use;
    uint8_t defaults, initial;
    const char* title;
    UINT help;
    QStringList rows;
  } cases[] = {
      {SELDLG_WINDOW_FORM, FSEL_DISPLAY, 0, 0, "Select Record Display Form", 2034, {"Basic Record Form", "Cards (public)"}},
      {SELDLG_WINDOW_FORM, FSEL_EDIT, 0, 0, "Select Record Edit Form", 2034, {"Basic Record Form", "Entry (public)"}},
      {SELDLG_WINDOW_FORM, FSEL_REPORT, 0, 0, "Select Report Form", 2034, {"Basic Report Form", "Cards (public)", "Mine"}},
      {SELDLG_MAIL_REPORT, 0, 0, 0, "Select E-mail Report Form", 2034, {"Basic Report Form", "Cards (public)", "Mine"}},
      {SELDLG_REPORT_PRINTING, 0, 0, 0, "Select Report Printing Form", 2034, {"Basic Report Form"}},
      {SELDLG_MENU_BOX_FORM, FSEL_EDIT, 0, 0, "Select Record Edit Form", 2479, {"Basic Record Form", "Entry (public)"}},
      {SELDLG_QUERY_SCREEN, 0, 0, 0, "Select Query Screen", 2035, {"Basic Query Screen", "Quick (public)"}},
      {SELDLG_QUERY_SCREEN, 0, 1, 0, "Select Default Query Screen", 2035, {"Basic Query Screen", "Quick (public)"}},
      {SELDLG_SKELETON, 0, 0, 0, "Select Record Skeleton", 2024, {"<none>", "Blank Book"}},
      {SELDLG_SKELETON, 0, 1, 0, "Select Default Record Skeleton", 2024, {"<none>", "Blank Book"}},
  };
  for (const auto& c : cases) {
    FSELEDIT selection = Current(c.defaults);
    selection.defaults = c.defaults;
    CSelectWindowFormDlg dlg;
    ASSERT_EQ(dlg.Init(Db(), nullptr, selection, c.request, c.use), 0) << c.title;
    EXPECT_EQ(dlg.m_nIDHelp, c.help) << c.title;
    dialogs.then<CSelectWindowFormDlg>([&](CSelectWindowFormDlg& d) {
      EXPECT_EQ(d.GetWindowText().toStdString(), c.title);
      // The built-in choice comes first, and public elements carry a suffix that private ones
      // lack. The order is compared too, because other tests choose rows by number.
      EXPECT_EQ(Rows(d, 3360), c.rows) << c.title;
      // Reverting means going back to the defaults, so the button is off when the defaults
      // themselves are being chosen.
      EXPECT_EQ(d.GetDlgItem(3046)->IsWindowEnabled(), !c.defaults) << c.title;
      platform::Press(d, IDCANCEL);
    });
    dlg.DoModal();
  }
  FSELEDIT selection = Current();
  CSelectWindowFormDlg dlg;
  // Init refuses a request it does not know, and a use that is not a form's, with -1. DoModal is
  // not called after either.
  EXPECT_EQ(dlg.Init(Db(), nullptr, selection, 4136, 0), -1);
  EXPECT_EQ(dlg.Init(Db(), nullptr, selection, SELDLG_WINDOW_FORM, FSEL_QUERY_SCREEN), -1);
}

TEST_F(ElementDialogs, SelectWindowFormChoosesRevertsAndCancels) {
  FSELEDIT selection = Current();
  CSelectWindowFormDlg dlg;
  ASSERT_EQ(dlg.Init(Db(), nullptr, selection, SELDLG_WINDOW_FORM, FSEL_REPORT), 0);
  dialogs.then<CSelectWindowFormDlg>([&](CSelectWindowFormDlg& d) {
    EXPECT_EQ(d.GetDlgItemText(3078), "Basic Report Form");  // the current form
    // Row 2 is Mine, after the Basic form and Cards. Choosing a row updates the name and
    // description at once, before OK.
    platform::Choose(d, 3360, 2);
    EXPECT_EQ(d.GetDlgItemText(3078), "Mine");
    EXPECT_EQ(d.GetDlgItemText(3119), "Mine described");
    EXPECT_FALSE(d.GetDlgItemText(3617).isEmpty());
    platform::Press(d, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(selection.entries[2].chosen, 1);
  EXPECT_EQ(selection.entries[2].info.name, "Mine");
  // A form chosen by hand is not marked as the default; the revert below sets that mark.
  EXPECT_FALSE(selection.entries[2].info.flags & OBJF_DEFAULT);

  // Revert takes the textbase's default, marked as such; Cancel puts the
  // selection back as it came.
  TBOBJINFO cards = Element("Cards", OBJF_PUBLIC);
  // Changes the default in the textbase while the selection still holds Mine, so that a revert has
  // a visible effect.
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_REPORT, cards, CURRENT_BY_DEFAULT), ST_OK);
  FSELEDIT before = selection;
  ASSERT_EQ(dlg.Init(Db(), nullptr, selection, SELDLG_WINDOW_FORM, FSEL_REPORT), 0);
  dialogs.then<CSelectWindowFormDlg>([&](CSelectWindowFormDlg& d) {
    platform::Press(d, 3046);
    EXPECT_EQ(d.GetDlgItemText(3078), "Cards");
    EXPECT_EQ(d.GetDlgItemWidget<QListWidget>(3360)->currentItem()->text(), "Cards (public)");
    // The revert has already written to the caller's selection while the dialog is open, so Cancel
    // has to restore it and cannot just skip a copy.
    EXPECT_TRUE(selection.entries[2].info.flags & OBJF_DEFAULT);
    platform::Press(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(selection.entries[2].info.name, "Mine");
  EXPECT_EQ(selection.list.entries.size(), before.list.entries.size());

  // A double click chooses and closes.
  ASSERT_EQ(dlg.Init(Db(), nullptr, selection, SELDLG_SKELETON, 0), 0);
  dialogs.then<CSelectWindowFormDlg>([&](CSelectWindowFormDlg& d) {
    EXPECT_TRUE(d.GetDlgItemText(3617).isEmpty());  // no dates for skeletons
    auto* list = d.GetDlgItemWidget<QListWidget>(3360);
    // The signal is emitted by hand and does not move the current row as a real double click
    // would, so the row is set first.
    list->setCurrentRow(1);
    emit list->itemDoubleClicked(list->item(1));
  });
  EXPECT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(selection.entries[5].info.name, "Blank Book");
  EXPECT_EQ(selection.entries[5].chosen, 1);
}

TEST_F(ElementDialogs, SelectFormsShowsCommentsAndReverts) {
  TBOBJINFO cards = Element("Cards", OBJF_PUBLIC | OBJF_DISPLAY | OBJF_REPORT);
  // Makes Cards the user's choice and not the default, so the revert further down has something to
  // undo: the display row goes from Cards to the Basic form.
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_DISPLAY, cards, CURRENT_BY_USER), ST_OK);
  FSELEDIT selection = Current();
  // The creation time differs from run to run, so the expected comment is built from the stored
  // values.
  const std::string created = selection.entries[0].info.createdDate + " " + selection.entries[0].info.createdTime;
  CSelectFormDlg dlg;
  dlg.SetContext(&Db());
  dlg.SetWindowContext(&selection, SELDLG_FORMS);
  dialogs.then<CSelectFormDlg>([&](CSelectFormDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Select Forms");
    EXPECT_EQ(d.GetDlgItemText(3806), "Cards (public)");
    EXPECT_EQ(d.GetDlgItemText(3801).toStdString(), "Cards described (Created: " + created + ")");
    EXPECT_EQ(d.GetDlgItemText(3807), "Basic Record Form");
    EXPECT_EQ(d.GetDlgItemText(3802), " <automatically generated>");
    EXPECT_EQ(d.GetDlgItemText(3809), "Basic Report Form");
    EXPECT_TRUE(d.GetDlgItem(3046)->IsWindowEnabled());
    // A row's button chooses that row's form.
    dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& w) {
      EXPECT_EQ(w.GetWindowText(), "Select Report Form");
      platform::Choose(w, 3360, 2);
      platform::Press(w, IDOK);
    });
    // The inner dialog opens and closes within this press, so its answer had to be queued before,
    // and the row can be read straight after.
    platform::Press(d, 3812);
    EXPECT_EQ(d.GetDlgItemText(3808), "Mine");
    platform::Press(d, 3046);  // back to the textbase's defaults
    EXPECT_EQ(d.GetDlgItemText(3806), "Basic Record Form");
    EXPECT_EQ(d.GetDlgItemText(3808), "Basic Report Form");
    platform::Press(d, IDOK);
  });
  ASSERT_EQ(dlg.DoModal(), IDOK);
  EXPECT_EQ(dlg.m_nIDHelp, 2020u);
  // The first four entries are the forms. All four end as marked defaults, including those that
  // showed a Basic form from the start.
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(selection.entries[i].chosen, 1) << i;
    EXPECT_TRUE(selection.entries[i].info.flags & OBJF_DEFAULT) << i;
  }

  // The initial forms: their own titles and no reverting.
  for (uint8_t initial : {0, 1}) {
    FSELEDIT defaults = Current(1);
    // Tells the two titles apart: 1 is for a menu box's initial forms, 0 for the textbase's
    // default forms.
    defaults.menuBoxInitial = initial;
    CSelectFormDlg initialDlg;
    initialDlg.SetContext(&Db());
    initialDlg.SetWindowContext(&defaults, SELDLG_INITIAL_FORMS);
    dialogs.then<CSelectFormDlg>([&](CSelectFormDlg& d) {
      EXPECT_EQ(d.GetWindowText(), initial ? "Specify Initial Forms" : "Select Default Forms");
      EXPECT_FALSE(d.GetDlgItem(3046)->IsWindowEnabled());
      platform::Press(d, IDCANCEL);
    });
    initialDlg.DoModal();
  }
}

// The button number selects the dialog that runs. The result is 0 after OK and -1 after Cancel,
// for an unknown button or when the textbase cannot be opened.
TEST_F(ElementDialogs, InitialElementChooserRunsTheDialogOfItsButton) {
  FSELEDIT selection = Current(1);
  selection.defaults = 1;
  dialogs.then<CSelectFormDlg>([](CSelectFormDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Select Default Forms");
    platform::Press(d, IDOK);
  });
  EXPECT_EQ(admChooseInitialElement(Db(), nullptr, ELEMDLG_FORMS, selection), 0);
  // Tests this bit alone, so other options may be set as well.
  EXPECT_EQ(selection.options & 0x0008, 0x0008);
  EXPECT_EQ(selection.dialogMode, 19);

  dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Select Default Query Screen");
    platform::Choose(d, 3360, 1);
    platform::Press(d, IDOK);
  });
  EXPECT_EQ(admChooseInitialElement(Db(), nullptr, ELEMDLG_QUERY_SCREEN, selection), 0);
  EXPECT_EQ(selection.entries[4].info.name, "Quick");
  dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Select Default Record Skeleton");
    platform::Press(d, IDCANCEL);
  });
  EXPECT_EQ(admChooseInitialElement(Db(), nullptr, ELEMDLG_SKELETON, selection), -1);
  // 3050 is not one of the element buttons, so no dialog answer is queued for this call.
  EXPECT_EQ(admChooseInitialElement(Db(), nullptr, 3050, selection), -1);

  // The elements of a menu-screen box's textbase that cannot be opened:
  // the engine's error is reported and nothing runs.
  selection.menuBoxInitial = 1;
  // The folder exists but holds no textbase of this name, so the failure comes from opening it.
  selection.targetFolder = tb.folder();
  selection.targetName = "missing";
  const size_t before = boxes.boxes().size();
  boxes.answer(IDOK);
  EXPECT_EQ(admChooseInitialElement(Db(), nullptr, ELEMDLG_SKELETON, selection), -1);
  EXPECT_EQ(boxes.boxes().size(), before + 1);
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(ElementDialogs, DefaultElementNamesFollowTheFlags) {
  FSELEDIT selection;
  // Entries without flags must lose whatever name they hold; a stale name shows whether it was
  // replaced. The report entry is then made public, and so keeps its name.
  for (auto& entry : selection.entries) entry.info = Element("stale", OBJF_NONE);
  selection.entries[2].info = Element("Cards", OBJF_PUBLIC);
  admSetDefaultElementNames(app.Context(), selection);
  const char* expected[] = {"Basic Record Form", "Basic Record Form", "Cards",
                            "Basic Report Form", "Basic Query Screen", "<none>"};
  for (size_t i = 0; i < 6; ++i) EXPECT_EQ(selection.entries[i].info.name, expected[i]) << i;
}

}  // namespace
}  // namespace doctest
