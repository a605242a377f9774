// CPersistentViewHelper: the helper of every form window whose form is a
// stored textbase object (display, edit, report, print and write windows,
// query and menu screens, the designers). It takes a window from an object
// reference to a running form (load, prepare run-time values, attach the
// boxes, prepare calculations, the form-open event) and back (release the
// record, close, revert, reload), falls back to the basic form when a
// stored form is missing, and routes the Edit commands to the current box.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "forms/form_view_helper.h"

struct DEFTEXTDEF;
struct MenuLineEx;
struct SORTFLDID;
struct tagTFILE;
class CBoxList;

// Names a sort key in the definition dump ("Author (Rev)"). The sort layer
// names keys and sits above the forms, so administration installs its
// namer; without one the key's field name stands alone.
using FORMSORTKEYNAMER = std::function<std::string(CDBHeader& header, const SORTFLDID& key)>;
void frmSetSortKeyNamer(FORMSORTKEYNAMER namer);

// The place of a current-form class (CUR_*) in a header's table of
// current forms (CDBHeader::CurrentForms); -1 for another class.
int frmCurrentFormIndex(int formClass);

class CPersistentViewHelper : public CFormWindowViewHelper {
 public:
  explicit CPersistentViewHelper(uint32_t windowKind) : CFormWindowViewHelper(windowKind) {}

  // --- From a reference to a running form -----------------------------------

  // LoadForm, then StartForm. On failure the context's error becomes 17222
  // "Failed to activate form window." unless one is pending already, and
  // HELPER_OPEN_FAILED is set; -1.
  int OpenForm(const TBOBJINFO* reference, int lookup);
  // Loads the referenced form (none: the current form of the window's
  // class, looked up with `lookup`). A form that is missing or unusable is
  // reported and the basic form takes its place, except in previews and
  // write windows (-1).
  int LoadForm(const TBOBJINFO* reference, int lookup);
  // Reads the stored object into the helper: 0, or -1 when there is none.
  int LoadFormObject(const TBOBJINFO& reference);
  // Reads a definition into the helper's form (the object reference left
  // as it is): 0, or -1 when the bytes hold no definition.
  int ParseDefinition(std::span<const uint8_t> definition, const CDBHeader* header);
  // The helper's form as a definition.
  std::vector<uint8_t> WriteDefinition() const;
  int StartForm();
  virtual int PrepareRunTimeValues();
  int PrepareForm();
  // Pixel geometry and windows for every box; internal error 17153
  // (record area) or 17154 (margin) when a box cannot make its windows.
  int AttachBoxes();
  // Numbers and parses the calculations, record area first; more than 255
  // are refused with a message (their count is stored in 8 bits). A
  // record-area formula that does not parse is reported, a margin one is
  // not; either way the form opens and the calculation shows nothing.
  int PrepareCalculations();
  int RefreshForm();
  virtual void OnFormClosed() {}
  virtual int CheckFormUsable() { return 0; }
  // The saved copy the designers keep for reverting; none here.
  virtual bool GetSavedDefinition(std::vector<uint8_t>& definition) const { return false; }
  virtual bool SetSavedDefinition(const std::vector<uint8_t>& definition) { return false; }
  int RevertToSaved(CPersistentViewHelper& other);
  // Opens the form in the window in place of the one shown (the same one
  // again to reload it), keeping the window's record: the form-close event,
  // the form loaded (the basic form for one gone), then AfterReload.
  int ReloadForm(const TBOBJINFO& form);
  int AfterReload(bool sameForm);
  // After a reload of a query screen: the query is cleared and the one
  // kept over the reload shown again (the query screen's helper keeps it).
  virtual void ReloadQuery() { CheckRecordBeforeLeave(); }
  // The window class of current forms (CUR_*) this window loads.
  virtual int CurrentFormClass() const;

  // --- Menu-screen files (menu_screen_form.cpp, app/menu_screen_files.h) ------------

  // Writes the helper's form as a menu-screen file: 0, or -1 with the
  // engine's error pending in the program's context.
  int SaveMenuScreenFile(const std::string& folder, const std::string& name);
  // Reads a menu-screen file into the helper (the extension chooses the
  // file kind; with `versionCheck` an older file is refused with 17708),
  // measures it and marks the form a menu screen: 0, or -1 with the error
  // pending in the program's context (ERRT_INVALID for bytes that hold no
  // definition).
  int LoadMenuScreenFile(const std::string& folder, const std::string& name, const std::string& extension,
                         bool versionCheck);

  // --- The definition text (definition_text_helper.cpp, definition_text.h) ----------

  // Writes the helper's form as text (".xpf", ".xpq") to an engine text
  // file opened for output; m_definitionKind (1 form, 2 query screen) says
  // which. No line end after the last line.
  void ExportDefinitionText(tagTFILE* file);
  // Reads every definition of a text file and stores each as an element of
  // the helper's textbase, public (`storage` 1) or private (2), never over
  // a stored one. `found` gets the number of definitions met; the answer is
  // the number stored. A helper made for the import alone: a query-screen
  // helper stores query screens, any other forms.
  int ImportDefinitionText(const std::string& path, uint16_t storage, uint16_t& found);
  // Stores one definition read from text (the messages of a definition
  // that cannot be stored are shown): 0 stored, else -1.
  int SaveImportedDefinition(DEFTEXTDEF& definition, uint16_t storage);
  // Puts the script of a "patch_script" definition into the stored
  // element of its name: 0, or -1 (17002 or 17003 for a missing element).
  int PatchDefinitionScript(DEFTEXTDEF& definition, uint16_t storage);

  // --- The readable dump (definition_dump.cpp) ------------------------------------------

  // Writes every setting, box and content item of the loaded definition as
  // a print-out for people to an engine text file opened for output. It
  // stops after the header, the HTML and program options, the margin and
  // the record area when the file reports a full disk (tnospace), which the
  // caller then reports.
  void DumpDefinition(tagTFILE* file);

  // --- Records -----------------------------------------------------------------

  int ShowRecord(int32_t recno, int32_t position, bool keepRecord);
  void ReleaseRecord();
  void AdjustSetPosition(int32_t removedRecno);
  void UpdateAutoNumbers();
  virtual int RemoveRecord(int32_t recno) { return 0; }
  int LastLoadResult() const { return m_lastLoadResult; }

  // --- Focus and the Edit commands --------------------------------------------

  CBox* GetCurrentBox(bool synchronise, bool evenInactive);
  int FocusFirstBox(bool scrollToTop);
  int CmdCanUndo();
  int CmdCanRedo();
  int CmdCanPaste();
  int CmdCanCut();
  int CmdCanModify();
  int CmdHasSelection();
  int CmdHasText();
  int CmdCopy();
  int CmdCut();
  // Paste: `checked` as Paste Entry (a new entry, the current one checked).
  int CmdPaste(int checked = 0);
  int CmdSelectAll();
  int UndoCurrentBox();
  int RedoCurrentBox();
  // Carries the action out on the current box: 0 without one, 1 with.
  int ApplyToCurrentBox(void (CBox::*action)());
  // The Edit command of an id (Copy, Cut, Paste, Select All, Undo, Redo)
  // on the current box, and whether the box offers it now; 0 for another id.
  int CmdEdit(unsigned id);
  int CmdCanEdit(unsigned id);

  // Turns the form into a query screen: usage bits and record options
  // dropped, the margin gone, boxes outside the record area removed (their
  // dependants inherit their anchors), and only the items a query can use
  // kept (indexed fields, texts, sets), without formats. With
  // `toTextLines` the vertical unit becomes tenths of a text line.
  void MakeQueryScreenFromForm(bool toTextLines);

  // --- Finding in the form (form_search.cpp) -------------------------------------
  // A request of the Find and Replace dialog (FR_* flags) from the current
  // box's selection, box by box in tab order; a session remembers where the
  // first request began and ends when the text or direction changes, the
  // form changes, or the search comes round to its start (17234).

  virtual int FindInForm(bool fromFindDialog, uint32_t flags, const std::string& findText,
                         const std::string& replaceText);
  // Searches from the position of the box on and shows what it found: 1
  // found (the box has the focus and the match selected), else 0 after
  // saying so.
  virtual int ReplaceInForm(CBox* box, int position, uint32_t flags, const std::string& findText);
  // Next (down) or previous highlighted search hit: 2 found, 1 none in the
  // form, 3 the form's end (a report's record ends there), 4 declined.
  virtual int FindNextHit(bool down);
  // The walk over the boxes: 2 found (the box and the match's position
  // given back), 1 back at the given box with nothing found, 3 the form is
  // finished, 4 the user declined to go on at the other end.
  int FindTextInBoxes(CBox*& box, int& position, uint32_t flags, const std::string& findText);
  int FindNextHighlightBox(CBox*& box, int& position, bool down);
  void BeginSearchSession(CBox* box, int position);
  void EndSearchSession();
  bool SearchSessionActive() const { return m_search.active; }
  int ReplaceCurrentMatch(CBox* box, int position, uint32_t flags, const std::string& findText,
                          const std::string& replaceText);
  int ReplaceAllInForm(CBox* box, int position, uint32_t flags, const std::string& findText,
                       const std::string& replaceText);
  // Whether Next and Previous Highlighted Term are offered: the record
  // shown has hits, the form highlights them, and the state allows.
  bool CanGoToHighlight() const;
  void NotifyFormChange() override;
  // The form closes: the session ends with it.
  void ResetForm() override;

  // Whether a record-area box of the record shown has a search hit (set by
  // the windows that show records).
  bool m_hasHighlights = false;

  // --- Layout helpers ----------------------------------------------------------

  // The box lists the window's form keeps: both (15 record area, 16 margin)
  // unless a window says otherwise.
  virtual int IsBoxListCode(uint8_t code) const { return code == BOXLIST_RECORD || code == BOXLIST_MARGIN ? 1 : 0; }
  // The tallest label among the record-area boxes of a tabular form.
  int32_t ComputeRowHeight();
  int32_t HeadingHeight() const { return m_headingHeight; }
  // Adds to a labels-layout output position what the box's anchoring
  // contributes; -1 without a box.
  int ComputeAnchorOffset(CBox* box, int16_t& left, int32_t& top, int32_t defaultTop);

  // --- Overrides -----------------------------------------------------------------

  int PaintBackground(QPainter& painter, const RECT& clip) override;
  void PaintRowSeparators(QPainter& painter) override;
  void EnsureBoxVisible(CBox* box) override;
  int GetBoxScrollTarget(CBox* box, int extraHeight, QPoint& position) const override;
  int ReloadNamedObject(const std::string& name) override;
  int LoadRecord(int flags) override;

 protected:
  int m_lastLoadResult = 0;

 private:
  // The search session: where the first request began, whether the search
  // has left that box and whether it went on at the other end.
  struct SEARCHSESSION {
    bool active = false;
    CBox* startBox = nullptr;
    int startPosition = 0;
    bool movedOn = false;
    bool wrapped = false;
  };
  // The focus back where the session began.
  void ReturnToSearchStart();
  SEARCHSESSION m_search;

  int FallBackToBasicForm();

  // The sections and pieces of DumpDefinition; each writes what it built
  // in `buffer` and leaves it empty.
  void DumpHeader(tagTFILE* file, std::string& buffer);
  void DumpHtmlOptions(tagTFILE* file, std::string& buffer);
  void DumpProgramOptions(tagTFILE* file, std::string& buffer);
  void DumpBoxList(tagTFILE* file, std::string& buffer, const CBoxList& list);
  void DumpBox(tagTFILE* file, std::string& buffer, const CBox& box, int number, const CBoxList& list);
  void DumpContentItem(tagTFILE* file, std::string& buffer, const FBOXITEM& item, int index);
  void DumpSortOrder(tagTFILE* file, std::string& buffer);
  void DumpPageInfo(tagTFILE* file, std::string& buffer);
  void DumpScript(tagTFILE* file, std::string& buffer);
  void DumpHeadAdditions(tagTFILE* file, std::string& buffer);
  void DumpSeamIncludes(tagTFILE* file, std::string& buffer);
  // "Face (points)" and its BOLD, ITALIC, UNDERLINE, STRIKEOUT words.
  std::string FormatFontDescription(uint16_t font) const;
  // One initial element of a menu-screen line (element code 1 to 5, 9 the
  // record skeleton) appended as string `id` formats it.
  void DumpInitialElement(int element, const MenuLineEx& line, std::string& buffer, uint16_t id);
  std::string SortKeyName(const SORTFLDID& key) const;
  uint8_t DumpDesignKind() const;
  static void PutStringId(tagTFILE* file, std::string& buffer, uint16_t id);
  // Every line feed as U+00B6.
  static void MarkLineBreaks(std::string& buffer);
  // Parses one calculation's formula into its entry.
  void ParseCalculation(const CDBHeader& header, CALCENTRY& entry);
};
