// Form boxes: CSearchMenuBox, a box of a menu screen. It shows its
// description (the text of its first item) read-only, with an optional
// 32 x 32 icon at its left, a hand pointer and a focus frame; a click or
// Enter runs it: a textbase box (type BOXT_TB_MENU) opens the textbase its
// menu line names, a menu-screen box (BOXT_MENU_SCREEN) another menu
// screen. Its menu line (MenuLineEx, the box's m_menuLine) is written after
// the display box's kind part as item 17.
//
// The window that runs it is the menu screen's helper
// (CSearchMenuDesignViewHelper::RunMenuBox); on a design surface the box is
// only laid out and selected.
#pragma once

#include <QImage>
#include <string>

#include "forms/boxes/display_box.h"

class CSearchMenuDesignViewHelper;

// Room for the icon and how far it pushes the description right.
constexpr int32_t kMenuIconRoom = 38;
constexpr int32_t kMenuIconShift = 42;
constexpr int32_t kMenuIconSize = 32;
constexpr int32_t kMenuIconInset = 3;

// Focus looks of a menu box.
enum : uint8_t {
  MENULOOK_NORMAL = 1,
  MENULOOK_FOCUSED = 2,
  MENULOOK_PRESSED = 3,
};

// What a saved-query box writes into a web page: the web option
// ExportQBEtoHTMLOption (0 the script link, 1 the commented ISAPI and CGI
// links, 2 both, the links inside <noscript>) and the virtual root of the
// CGI address.
struct MENULINKOPTIONS {
  int exportOption = 0;
  std::string virtualRoot = "/arv-lvd/";
};

class CSearchMenuBox : public CDisplayBox {
 public:
  CSearchMenuBox();

  // The menu screen the box is on; null off one (a box made alone).
  CSearchMenuDesignViewHelper* MenuHelper() const;
  // Whether the menu screen shows icons and the box has room for one.
  bool ShowsIcon() const;
  const RECT& IconRect() const { return m_iconRect; }
  const QImage& Icon() const { return m_icon; }
  uint8_t FocusLook() const { return m_focusLook; }

  // (Re)loads the icon: the record's icon file in its icon folder, else in
  // the menu file's folder, else in the start-up menu screen's folder. A
  // file that cannot be read is reported only while the menu screen shows
  // icons (the built-in picture stands in); with `repaint` the box is
  // drawn again.
  void LoadIconBitmap(bool repaint);
  // The folder the icon is looked for in.
  std::string IconFolder() const;

  // Runs the box in a run-time menu screen (after giving it the focus);
  // nothing elsewhere. 1 when it ran.
  int Run();

  // --- Descriptions and the stored part ----------------------------------------

  // "<menu="...">" for a menu-screen box, "<desc="...">" for a textbase
  // box (at most 80 characters, line feeds as blanks), "<empty>" for a
  // textbase box without an item.
  void GetDescription(std::string& text) const override;
  uint16_t GetKindNameId() const override;
  // The display box's part and, with a menu line, item 17 (3 + 3601 bytes).
  uint32_t GetKindPartSize() const override;
  // Query-screen designers turn a menu box into a text box.
  int ShouldBecomeLiteral() const override { return 1; }
  int HasForcedValue() const override { return 0; }

  // The web query page's link of a box that runs a saved query (action 3),
  // appended to `page`; other boxes write nothing. Always 1.
  int WriteHtmlQueryInput(std::string& page, const MENULINKOPTIONS& options) const;
  int WriteHtmlEditInput(std::string& page, const MENULINKOPTIONS& options) const {
    return WriteHtmlQueryInput(page, options);
  }
  // On an exported menu page (output's boxhtml::WriteHtmlContent): the
  // description is no text of its own, and the box writes its web link
  // with the program's web options.
  int WriteHtmlEditInput(tagTFILE* file, uint16_t& counter);

  // --- Windows, layout and focus ---------------------------------------------------

  int CreateWindows() override;
  // The description's rectangle from the box's geometry (no label); with
  // icons shown the icon's room at the left and the description 42 pixels
  // further right.
  int ComputeRects(bool keep, int32_t* extra) override;
  // As tall as the description, and with icons shown never lower than the
  // icon's room (then 3).
  int FitHeightToText() override;
  // The box binds no value of a record; on a design surface it is display
  // only.
  void DetachValue() override;
  // Addresses in a description are no links.
  void ResolveFontUse() override;
  void Refresh() override;
  int PositionByAnchor() override;
  void PaintBox(QPainter& painter) override;
  int OnGotFocus() override;
  int OnLostFocus() override;
  int OnKey(uint32_t key, uint32_t flags, UINT message) override;
  int OnMouseUp(int x, int y) override;
  int OnSetCursor() override;
  void SetFocusLook(uint8_t look);

 protected:
  bool OnWidgetEvent(QEvent* event) override;

 private:
  // The menu screen shows icons (form option "Show menu icons").
  bool IconsShown() const;
  // Whether the box is on a run-time menu screen (not a designer's).
  bool InRunTimeMenu() const;
  void ApplyCursor();

  RECT m_iconRect{};
  QImage m_icon;
  uint8_t m_focusLook = MENULOOK_NORMAL;
};
