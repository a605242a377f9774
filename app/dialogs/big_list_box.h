// CBigListBox: a list box over a list of the engine of any length (index
// terms, validation and substitution lists, linked records, thesaurus
// terms). It never holds more than the rows that fit: it keeps its own
// window of rows over the list's loaded part, drives its vertical scroll
// bar from the whole list's size and position, has the list load further
// entries when the window leaves the loaded part, and finds entries by
// typed text. CBigListFindBox is the type-to-find edit beside it, whose
// typing timer the owner runs (calling FindTyped when it fires).
//
// The owner takes the list box and the find box over from its template
// (DDX_Control), binds them with Attach, hands over the list with SetList
// and shows it with ScrollToTop(0). In plain mode the owner fills the rows
// itself (FillObjectList) and no engine list is used.
#pragma once

#include <QPointer>
#include <QScrollBar>
#include <QString>
#include <cstdint>
#include <string>

#include "platform/framework/wnd.h"

class CBigListSource;
class CBrowserLineFormatter;
class QListWidget;
struct TBSELOBJ;

// The type-to-find edit of a CBigListBox.
class CBigListFindBox : public CWnd {};

// Scroll actions of CBigListBox::Scroll (the scroll bar's, the keys' and
// the wheel's).
enum : int {
  SB_LINEUP = 0,
  SB_LINEDOWN = 1,
  SB_PAGEUP = 2,
  SB_PAGEDOWN = 3,
  SB_THUMBPOSITION = 4,
  SB_THUMBTRACK = 5,
  SB_TOP = 6,
  SB_BOTTOM = 7,
};

// GetSelectedTerm's kind for the substitution lists of the choices
// browser: the text after the first ":".
constexpr int BLB_TERM_AFTER_COLON = 3145;

class CBigListBox : public CWnd {
 public:
  // Flags.
  enum : uint16_t {
    BLB_NUMBERED = 0x01,      // rows show the entry's number (when at least 1), a tab, the text
    BLB_COPY_TO_FIND = 0x02,  // the current entry's text goes into the find box
    BLB_PLAIN = 0x08,         // the owner fills the rows; no engine list
    BLB_BUSY = 0x10,          // the box itself is changing the find box
    BLB_LINKED = 0x20,        // each row carries the record found for its term
  };

  // What a row carries besides its text.
  struct ROWDATA {
    int32_t recno = 0;     // linked-record lists: the record found, 0 none
    int keyLength = 0;     // thesaurus lists: the leading key's length
    int pasteOffset = 0;   // thesaurus lists: where the text to paste starts
  };

  CBigListBox();
  ~CBigListBox() override;

  using CWnd::Attach;
  // Binds the box (a list box of the owner's, taken over) to its owner,
  // flags and find box (may be null); no list yet. The rows that fit the
  // box make a page; a box that is resized follows its new size.
  void Attach(CWnd* owner, uint16_t flags, CBigListFindBox* findBox);
  // The engine list (not owned) and, for a thesaurus list, its line
  // formatter (not owned, may be null). Top 0, no current entry; the
  // owner then calls ScrollToTop.
  void SetList(CBigListSource* list, CBrowserLineFormatter* thesaurus = nullptr);
  // The field whose value GetSelectedTerm answers for a linked list.
  void SetLinkField(uint16_t field) { m_linkField = field; }

  // Shows the rows from loaded entry `top` on (kept within the loaded
  // part: at most one row past a full last page), the current entry
  // selected when it is among them.
  void ScrollToTop(int32_t top);
  // Makes a loaded entry current: 0, or -1 beyond the loaded part.
  int SelectEntry(int32_t index);
  // Makes the entry of the selected row current.
  void SyncFromSelection();
  // Selects the first row when none is, then SyncFromSelection.
  void SelectFirstIfNone();
  // Makes the entry of the selected row current; false when none is.
  bool SelectVisibleRow();
  // Finds a text (null: the find box's) and makes its entry (the nearest
  // after it when it is missing) current, on the row where the current
  // entry stood. 0, or -1 when nothing was typed (message 16755) or, in
  // plain mode, no row matched.
  int FindTyped(const QString* text = nullptr);
  int GetFindTextLength() const;
  // The current entry's term to paste; -1 (and empty) when there is none.
  int GetSelectedTerm(int kind, std::string& out) const;
  // The selected row's text up to its first "[", blanks trimmed; empty
  // when no row is selected.
  QString GetSelectedName() const;
  // Plain mode: a row "name  [count]" for each saved object with a name.
  void FillObjectList(const TBSELOBJ& objects);

  // The scroll actions: the scroll bar's, Page Up and Down, Home and End,
  // the arrows at the window's edges and the wheel come here. `position`
  // is the thumb's for SB_THUMBPOSITION.
  void Scroll(int code, int32_t position = 0);

  int GetLinesPerPage() const { return m_lines; }
  int32_t GetTop() const { return m_top; }
  int32_t GetCurrent() const { return m_current; }
  uint16_t GetFlags() const { return m_flags; }
  int GetRowCount() const;
  QString GetRowText(int row) const;
  ROWDATA GetRowData(int row) const;
  QScrollBar* GetScrollBar() const { return m_bar; }

 protected:
  bool OnWidgetEvent(QEvent* event) override;
  LRESULT OnReflectedSelChange(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  class ViewportWatch;

  QListWidget* List() const;
  void FillRow(int row);
  void UpdateScrollBar();
  bool IsLastRowSelected() const;
  int SelectedRow() const;
  // Loads entries before or after entry `top` and shows the window moved
  // by `step` from where that entry went; false when the list could not.
  bool LoadBeyond(int direction, int32_t step);
  void ScrollUp(int32_t step);
  void ScrollDown(int32_t step);
  void OnWheel(int delta);
  void MeasurePage();
  void MakeScrollBar();
  void SetFindText(const QString& text);
  bool IsPlain() const { return (m_flags & BLB_PLAIN) != 0; }
  bool IsThesaurus() const;

  int m_lines = 1;
  int32_t m_top = 0;
  int32_t m_current = -1;
  uint16_t m_flags = 0;
  uint16_t m_linkField = 0;
  CBigListSource* m_list = nullptr;
  CBrowserLineFormatter* m_thesaurus = nullptr;
  CWnd* m_owner = nullptr;
  CBigListFindBox* m_findBox = nullptr;
  QPointer<QScrollBar> m_bar;
  QPointer<QObject> m_viewportWatch;
};
