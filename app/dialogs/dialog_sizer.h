// CDialogSizer: what makes a dialog resizable. It moves the buttons that
// keep to the lower-right corner and grows the list or edit that takes up
// the room, never laying the controls out smaller than the dialog's
// template size, tells the dialog each change (WM_FV_DIALOGSIZED with the
// change in x and y) for what the lists do not cover, and keeps the
// dialog's placement under its id between runs.
//
// Set up in OnInitDialog: Init, AddControls for the controls that move and
// for those that grow, RestorePlacement; call SavePlacement when the dialog
// is destroyed. While bound, the sizer follows the dialog's size and moves
// itself. Controls placed by a layout follow the layout; the sizer still
// keeps the placement and sends the message.
#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <vector>

#include "app/dialogs/dlg_item_helpers.h"
#include "platform/framework/types.h"

class CWnd;
class QObject;

class CDialogSizer {
 public:
  // Flags.
  enum : uint8_t {
    SIZER_CHANGED = 0x01,        // moved or resized since the placement was restored
    SIZER_WIDTH = 0x02,          // follows width changes
    SIZER_HEIGHT = 0x04,         // follows height changes
    SIZER_WAIT_FIRST = 0x08,     // the first size, which is the minimum, is still to come
    SIZER_WIDTH_AT_MIN = 0x10,   // the controls are laid out for the minimum width
    SIZER_HEIGHT_AT_MIN = 0x20,  // the controls are laid out for the minimum height
  };
  static constexpr size_t kMostControls = 10;  // per list; more are ignored

  CDialogSizer();
  ~CDialogSizer();
  CDialogSizer(const CDialogSizer&) = delete;
  CDialogSizer& operator=(const CDialogSizer&) = delete;

  // Unbinds: no owner, no id, flags SIZER_WAIT_FIRST, both lists empty.
  void Reset();
  // Binds the dialog (made from its template) and its placement id (its
  // template id) and adds the flags; 0 means follow width and height. The
  // dialog's present size is its first size.
  void Init(CWnd* dialog, UINT placementId, uint8_t flags);
  // Adds control ids to the move list (toMoveList) or the grow list.
  void AddControls(bool toMoveList, DlgItemIds ids);
  // Applies the placement kept under the id, if any, and clears the
  // changed flag.
  void RestorePlacement();
  void MarkChanged() { m_flags |= SIZER_CHANGED; }
  // A new client size of the dialog (the sizer's own event watch calls it).
  void OnSize(UINT type, int width, int height);
  // Keeps the dialog's placement when it changed, then Reset.
  void SavePlacement();

  uint8_t GetFlags() const { return m_flags; }
  int GetMinWidth() const { return m_minWidth; }
  int GetMinHeight() const { return m_minHeight; }
  const std::vector<int>& GetMoveList() const { return m_move; }
  const std::vector<int>& GetGrowList() const { return m_grow; }

 private:
  // Settles one dimension; answers its change.
  int Follow(int size, int minimum, int& last, uint8_t atMinimumFlag);

  CWnd* m_owner = nullptr;
  UINT m_placementId = 0;
  uint8_t m_flags = SIZER_WAIT_FIRST;
  int m_minWidth = 0;
  int m_minHeight = 0;
  int m_lastWidth = 0;
  int m_lastHeight = 0;
  std::vector<int> m_move;
  std::vector<int> m_grow;
  QPointer<QObject> m_watch;  // follows the dialog's resizes and moves
};
