// Form boxes: the menu-screen box: its icon, layout, painting, focus looks,
// running, descriptions, stored part and web link.
#include "forms/boxes/search_menu_box.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/dib_file.h"
#include "app/messages.h"
#include "app/web_options.h"
#include "engine/files.h"
#include "engine/menuline.h"
#include "engine/strings.h"
#include "engine/tagged.h"
#include "forms/boxes/box_contents.h"
#include "forms/html_text.h"
#include "forms/surface/search_menu_design_view_helper.h"

namespace {

enum : uint16_t {
  IDS_TEXTBASE_BOX = 20704,     // "Textbase Box"
  IDS_MENU_SCREEN_BOX = 33183,  // "Menu Screen Box"
  IDS_DESC_MENU = 33180,        // "menu"
  IDS_DESC_DESC = 20713,        // "desc"
  IDS_DESC_EMPTY = 20717,       // "<empty>"
};

// Item 17: the tag and length of a data item, then the record.
constexpr uint32_t kMenuLinePart = 3 + MenuLineEx::kPackedSize;

// The web publishing product the commented links name, and its addresses.
constexpr char kWebProduct[] = "Folivar Lumivex for SQL";
constexpr char kIsapiAddress[] = "/arv-lvd/exec/ArvLVXro.dll";
constexpr char kCgiProgram[] = "exec/Arvpcgi.exe";

RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return RECT{left, top, left + width, top + height};
}

// Each line break becomes one space, so the length stays the same.
std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

// The name of an initial element of a menu line, empty when not set.
std::string ElementName(const MenuLineEx& line, uint8_t element) {
  TBOBJINFO info;
  // An initial element that cannot be unpacked is treated like one that is not set: both give an
  // empty name.
  if (!info.Unpack(line.initial[element])) return {};
  return (info.flags & OBJF_EMPTY) ? std::string() : info.name;
}

}  // namespace

CSearchMenuBox::CSearchMenuBox() {
  m_kindPart = KINDPART_MENU;
  m_kind = BOXK_FIELD;
  m_type = BOXT_TB_MENU;
  m_namedByDescription = true;
}

// Null when the box has no helper or one of another type, so callers test the result before using
// it.
CSearchMenuDesignViewHelper* CSearchMenuBox::MenuHelper() const {
  return dynamic_cast<CSearchMenuDesignViewHelper*>(Helper());
}

bool CSearchMenuBox::IconsShown() const {
  const CSearchMenuDesignViewHelper* helper = MenuHelper();
  return helper && helper->ShowsMenuIcons();
}

// A locked box gets no icon even where icons are shown. ComputeRects and FitHeightToText both rely
// on this to decide whether to reserve icon room.
bool CSearchMenuBox::ShowsIcon() const { return IconsShown() && !(m_flags & BOXF_LOCKED); }

bool CSearchMenuBox::InRunTimeMenu() const {
  const CSearchMenuDesignViewHelper* helper = MenuHelper();
  return helper && helper->IsRunTimeMenu();
}

// --- The icon ------------------------------------------------------------------------------

std::string CSearchMenuBox::IconFolder() const {
  // The first folder that is set wins: the menu line's own, then the menu file's, then the start
  // menu path of the options. With none of them the answer is empty.
  if (m_menuLine && !m_menuLine->iconDir.empty()) return m_menuLine->iconDir;
  if (const CSearchMenuDesignViewHelper* helper = MenuHelper(); helper && !helper->GetMenuFileDirectory().empty())
    return helper->GetMenuFileDirectory();
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options ? options->startMenuPath : std::string();
}

void CSearchMenuBox::LoadIconBitmap(bool repaint) {
  // The old picture is dropped first, so a failed load or a menu line without an icon file leaves
  // no stale icon. An error raised below is either reported or cleared before the method ends, so
  // it does not linger in the context for a later check.
  m_icon = QImage();
  CTX* ctx = g_engineCtx;
  if (GetWidget() && ctx && m_menuLine && !m_menuLine->iconFile.empty()) {
    std::string path;
    if (tcatfname(m_menuLine->iconFile, IconFolder(), FK_ICON, path) == ST_OK) {
      // A file that is not there is a failed load like any other.
      if (!texist(path)) ctx->errorDesc.SetSysError(ERRT_OPEN, SYSCODE_FILE_NOT_FOUND, path);
      m_icon = fwLoadBitmapFile(*ctx, path);
    }
    // A missing icon is said only where icons are shown; the built-in
    // picture stands in for it either way.
    if (IconsShown())
      fwCheckCtxError(*ctx);
    else
      ctx->errorDesc.Clear();
  }
  if (repaint && GetWidget()) GetWidget()->update();
}

// --- Descriptions and the stored part ---------------------------------------------------------

void CSearchMenuBox::GetDescription(std::string& text) const {
  const bool menuScreen = m_type == BOXT_MENU_SCREEN;
  const std::string word = LoadText(menuScreen ? IDS_DESC_MENU : IDS_DESC_DESC);
  // A box without items has no text to quote: a menu screen box gets an empty pair of quotes, the
  // other kind the "empty" text.
  if (m_items.empty()) {
    text += menuScreen ? uFormat("<%s=\"\">", word) : LoadText(IDS_DESC_EMPTY);
    return;
  }
  // Line breaks are replaced before the text is cut to 80, so the description stays on one line.
  const std::string description = OneLine(m_items.front().text);
  text += description.empty() ? uFormat("<%s=\"\">", word) : uFormat("<%s=\"%.80s\">", word, description);
}

uint16_t CSearchMenuBox::GetKindNameId() const {
  return m_type == BOXT_MENU_SCREEN ? IDS_MENU_SCREEN_BOX : IDS_TEXTBASE_BOX;
}

uint32_t CSearchMenuBox::GetKindPartSize() const {
  // Counts the menu line only when there is one; the size has to match what is stored for the box.
  return CDisplayBox::GetKindPartSize() + (m_menuLine ? kMenuLinePart : 0);
}

// Appends the link for a menu line that starts a query; other boxes add nothing and still answer
// 1. Export option 0 writes only the script call, 1 only the plain links, and 2 both, with the
// links inside a noscript element.
int CSearchMenuBox::WriteHtmlQueryInput(std::string& page, const MENULINKOPTIONS& options) const {
  if (!m_menuLine || m_menuLine->initialAction != MLACT_QUERY) return 1;
  const MenuLineEx& line = *m_menuLine;
  page += m_top != 0 ? "\r\n<p> </p>" : "\r\n<br />";

  const CFormWindowViewHelper* helper = Helper();
  // These zeros stand when there is no helper: MR is then left out, NP is 0, and RL, EL and DL are
  // all 1.
  uint16_t perPage = 0;
  uint8_t navigation = 0;
  uint8_t listFlags = 0;
  if (helper) {
    perPage = helper->Context().htmlOptions.RecordLimit();
    navigation = helper->Context().htmlOptions.NavigationButtons();
    listFlags = helper->Context().webSettings.ListFlags();
  }
  // Values that go into the address are URL-encoded, while the visible link text further down is
  // HTML-escaped.
  const std::string sn = rptUrlEncode(line.queryName);
  const std::string rf = rptUrlEncode(ElementName(line, MLINIT_REPORT));
  const std::string ef = rptUrlEncode(ElementName(line, MLINIT_EDIT));
  const std::string df = rptUrlEncode(ElementName(line, MLINIT_DISPLAY));
  const std::string mr = perPage ? uFormat("&MR=%d", static_cast<int>(perPage)) : std::string();
  // The flags say what is not wanted, so a set bit gives 0 and a clear one 1.
  const std::string rl = uFormat("&RL=%d", (listFlags & WEBLIST_NO_REPORT) ? 0 : 1);
  const std::string el = uFormat("&EL=%d", (listFlags & WEBLIST_NO_EDIT) ? 0 : 1);
  const std::string dl = uFormat("&DL=%d", (listFlags & WEBLIST_NO_DISPLAY) ? 0 : 1);
  const std::string np = uFormat("&NP=%d", static_cast<int>(navigation));
  // The optional parts bring their own ampersand, so a missing one leaves no gap. With report
  // "R1", no other elements, a limit of 10, navigation 2 and no list flags the result is
  // "RF=R1&EF=&DF=&MR=10&RL=1&EL=1&DL=1&NP=2".
  const std::string parameters = uFormat("RF=%s&EF=%s&DF=%s%s%s%s%s%s", rf, ef, df, mr, rl, el, dl, np);
  const std::string tn = rptUrlEncode(line.targetFile);
  const std::string linkText = rptHtmlEscape(m_items.empty() ? std::string() : m_items.front().text);

  if (options.exportOption != 1) {
    page += uFormat(
        "\r\n<script type=\"text/javascript\" language=JavaScript>\r\n<!--\r\nflvr_m_link(\"%s\", \"%s\", \"%s\", "
        "\"%s\");\r\n//-->\r\n</script>\r\n",
        tn, sn, parameters, linkText);
  }
  if (options.exportOption != 0) {
    if (options.exportOption == 2) page += "\r\n<noscript>";
    page += uFormat("\r\n<!-- The following invokes %s using ISAPI. -->\r\n", kWebProduct);
    page += "<!-- Turn this line into an HTML comment or remove it if using CGI. -->\r\n";
    // This link is live and the CGI one below is written inside an HTML comment, so the page shows
    // one link until someone edits it. Both carry the same parameters.
    page += uFormat("<a href=\"%s?AC=MENU_QUERY&amp;XC=%s&amp;BU=&amp;TN=%s&amp;SN=%s&amp;%s\">%s</a>\r\n",
                    kIsapiAddress, kIsapiAddress, tn, sn, parameters, linkText);
    page += uFormat("\r\n<!-- The following invokes %s using CGI. -->\r\n", kWebProduct);
    page += "<!-- Remove the comment characters if you wish to use CGI rather than ISAPI. -->\r\n";
    // The virtual root is joined to the program path without a separator, so it must end in a
    // slash; the example address further down needs it to begin with one too.
    page += uFormat("<!-- <a href=\"%s%s?AC=MENU_QUERY&amp;XC=%s%s&amp;BU=&amp;TN=%s&amp;SN=%s&amp;%s\">%s</a> -->\r\n",
                    options.virtualRoot, kCgiProgram, options.virtualRoot, kCgiProgram, tn, sn, parameters, linkText);
    page += "\r\n<!-- The 'New Search' button and some image references will work properly if you -->\r\n";
    page += "<!-- add the URL for this screen page after the 'BU=' parameter in the above href lines. -->\r\n";
    page += uFormat("<!-- For example: BU=http://www.example.com%smenus/menu.htm -->\r\n", options.virtualRoot);
    if (options.exportOption == 2) page += "</noscript>\r\n";
  }
  return 1;
}

// Passes the export settings on when there are web options, otherwise the defaults of
// MENULINKOPTIONS. The text is gathered in one string and written in one go; counter is left as it
// is.
int CSearchMenuBox::WriteHtmlEditInput(tagTFILE* file, uint16_t& counter) {
  MENULINKOPTIONS options;
  if (g_engineCtx && g_engineCtx->webOptions) {
    options.exportOption = g_engineCtx->webOptions->ExportQBEtoHTMLOption;
    options.virtualRoot = g_engineCtx->webOptions->VirtualRoot;
  }
  std::string page;
  WriteHtmlQueryInput(page, options);
  rptWriteString(file, page);
  return 1;
}

// --- Windows and layout ------------------------------------------------------------------------

int CSearchMenuBox::CreateWindows() {
  m_focusLook = MENULOOK_NORMAL;
  const int result = CDisplayBox::CreateWindows();
  // The cursor and the icon both need the widget, so they wait until the base has succeeded.
  if (result != 0) return result;
  ApplyCursor();
  LoadIconBitmap(false);
  return 0;
}

int CSearchMenuBox::ComputeRects(bool keep, int32_t* extra) {
  // A menu box shows no label: its description is all it says.
  const uint16_t flags = m_flags;
  // The flag is off only during the base call. It is put back before the result is tested, so a
  // failure does not lose it.
  m_flags = static_cast<uint16_t>(m_flags & ~BOXF_SHOW_LABEL);
  const int result = CDisplayBox::ComputeRects(keep, extra);
  m_flags = flags;
  if (!result) return result;
  int32_t iconBottom = 0;
  if (ShowsIcon()) {
    m_iconRect = MakeRect(0, 0, kMenuIconRoom, kMenuIconRoom);
    // The contents move right to clear the icon, which sits at the box's top left corner.
    m_contentsRect.Offset(kMenuIconShift, 0);
    iconBottom = m_iconRect.bottom;
  } else {
    m_iconRect = RECT{};
  }
  // The contents rectangle is relative to the box. With the box at left 50 and contents ending at
  // 240 after the shift, the right edge becomes 290. The height is that of the taller one: text
  // ending at 20 beside an icon ending at 36 gives 36.
  m_boxRect.right = m_boxRect.left + m_contentsRect.right;
  m_boxRect.bottom = m_boxRect.top + std::max(m_contentsRect.bottom, iconBottom);
  // The base's rectangle has just been replaced, so it has to be snapped again.
  SnapToGrid();
  return result;
}

int CSearchMenuBox::FitHeightToText() {
  m_maxLines = 0;
  // The rectangles are renewed and the control moved into them before the base fits the height, so
  // it works with the room left beside the icon.
  ComputeRects(true, nullptr);
  if (CBoxContents* contents = Contents(); contents && contents->Exists() && GetWidget())
    contents->MoveTo(m_contentsRect);
  int result = CDisplayBox::FitHeightToText();
  // Short text must not cut off the icon, so the box is at least the icon room high. The answer 3
  // then tells of a changed height, as it does for the script button.
  if (ShowsIcon() && m_boxRect.Height() < kMenuIconRoom) {
    m_boxRect.bottom = m_boxRect.top + kMenuIconRoom;
    MoveWindows();
    SnapToGrid();
    result = 3;
  }
  return result;
}

void CSearchMenuBox::DetachValue() {
  // No value of a record: the description is the box's own text.
  m_contentsStyle = 0;
  ResolveFontUse();
}

void CSearchMenuBox::ResolveFontUse() {
  CDisplayBox::ResolveFontUse();
  // Cleared after the base call, so the bit ends up off whatever the base decided.
  m_viewFlags &= ~BOXV_DETECT_URLS;
}

void CSearchMenuBox::Refresh() {
  LoadContent(false);
  CDisplayBox::Refresh();
}

int CSearchMenuBox::PositionByAnchor() {
  LoadOwnTextWhenEmpty();
  return CDisplayBox::PositionByAnchor();
}

// --- Painting and the pointer ----------------------------------------------------------------------

void CSearchMenuBox::PaintBox(QPainter& painter) {
  // The base paints first, so the icon and the focus frame lie on top of it.
  CDisplayBox::PaintBox(painter);
  if (IsHidden() || IsDeleted()) return;
  // A locked box may have a picture loaded, but ComputeRects leaves its icon rectangle empty, and
  // that keeps it from being drawn.
  if (!m_icon.isNull() && IconsShown() && !(m_iconRect.IsEmpty()))
    painter.drawImage(QRect(kMenuIconInset, kMenuIconInset, kMenuIconSize, kMenuIconSize), m_icon);
  // The focus frame along the box's edge: solid while focused or pressed.
  if (m_focusLook == MENULOOK_FOCUSED || m_focusLook == MENULOOK_PRESSED) {
    painter.save();
    painter.setPen(QPen(QApplication::palette().color(QPalette::Highlight), 1, Qt::SolidLine));
    painter.setBrush(Qt::NoBrush);
    // With a pen one pixel wide drawRect covers one pixel more than the size it is given. A box
    // 200 wide is drawn with 199, which keeps the right and bottom lines inside the widget.
    painter.drawRect(0, 0, m_boxRect.Width() - 1, m_boxRect.Height() - 1);
    painter.restore();
  }
}

int CSearchMenuBox::OnSetCursor() {
  // The arrow on a design surface; elsewhere the hand (ApplyCursor).
  return OnDesignSurface() ? CDisplayBox::OnSetCursor() : 0;
}

void CSearchMenuBox::ApplyCursor() {
  if (OnDesignSurface() || (m_flags & BOXF_LOCKED)) return;
  if (QWidget* widget = GetWidget()) widget->setCursor(Qt::PointingHandCursor);
  // The contents control is a widget with its own cursor, so it needs the hand as well.
  if (CBoxContents* contents = Contents(); contents && contents->Widget())
    contents->Widget()->setCursor(Qt::PointingHandCursor);
}

void CSearchMenuBox::SetFocusLook(uint8_t look) {
  // An unchanged look causes no repaint, so the focus and mouse handlers can call this freely.
  if (m_focusLook == look) return;
  m_focusLook = look;
  if (QWidget* widget = GetWidget()) widget->update();
}

// --- Focus, keys and running ---------------------------------------------------------------------

int CSearchMenuBox::OnGotFocus() {
  const int result = CDisplayBox::OnGotFocus();
  const CFormWindowViewHelper* helper = Helper();
  // Checked after the base call, since the box may not have become the current one; only then does
  // it get the frame.
  if (!OnDesignSurface() && helper && helper->CurrentBox() == this) SetFocusLook(MENULOOK_FOCUSED);
  return result;
}

int CSearchMenuBox::OnLostFocus() {
  if (!OnDesignSurface()) SetFocusLook(MENULOOK_NORMAL);
  return CDisplayBox::OnLostFocus();
}

int CSearchMenuBox::Run() {
  CSearchMenuDesignViewHelper* helper = MenuHelper();
  if (!helper || !helper->IsRunTimeMenu()) return 0;
  // Makes the box current before its menu line runs. This also turns the pressed look into the
  // focused one when the box is current.
  OnGotFocus();
  helper->RunMenuBox(*this);
  return 1;
}

int CSearchMenuBox::OnKey(uint32_t key, uint32_t flags, UINT message) {
  if (message == WM_CHAR && key == VK_TAB) {
    if (OnDesignSurface()) return CDisplayBox::OnKey(key, flags, message);
    // Tab goes forward and Shift+Tab backward. On a design surface the base keeps the key.
    FocusNext((flags & KEYF_SHIFT) == 0);
    return 1;
  }
  if (message == WM_KEYDOWN && key == VK_RETURN && InRunTimeMenu()) return Run();
  return CDisplayBox::OnKey(key, flags, message);
}

// The position does not matter, and Run itself answers 0 outside a run-time menu.
int CSearchMenuBox::OnMouseUp(int, int) { return Run(); }

bool CSearchMenuBox::OnWidgetEvent(QEvent* event) {
  switch (event->type()) {
    case QEvent::FocusIn:
      if (!OnDesignSurface()) SetFocusLook(MENULOOK_FOCUSED);
      break;
    case QEvent::FocusOut:
      if (OnDesignSurface()) {
        // Losing the focus during a keyboard drag on the design surface is passed on as Escape.
        if (CFormWindowViewHelper* helper = Helper(); helper && helper->IsKeyboardDragging())
          helper->OnDesignNotify(VK_ESCAPE);
      } else if (Helper() && Helper()->CurrentBox() != this) {
        // A box that is still current keeps its frame although its widget lost the focus.
        SetFocusLook(MENULOOK_NORMAL);
      }
      break;
    case QEvent::MouseButtonPress:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && InRunTimeMenu()) {
        // The press only changes the look; the menu line runs on the release. Returning true keeps
        // both events from the base, while the focus events above go on to it.
        SetFocusLook(MENULOOK_PRESSED);
        return true;
      }
      break;
    case QEvent::MouseButtonRelease:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton && InRunTimeMenu()) {
        Run();
        return true;
      }
      break;
    default:
      break;
  }
  return CDisplayBox::OnWidgetEvent(event);
}
