// CImageEditViewHelper: drawing, selecting, editing and saving annotations.
#include "image_windows/image_edit_view_helper.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QScreen>
#include <QWidget>
#include <algorithm>
#include <cmath>

#include "app/app_context.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/child_frame.h"
#include "app/image_edit_ctx.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/state.h"
#include "forms/surface/trackers.h"
#include "image_windows/annotation_properties_dlg.h"
#include "image_windows/rect_tracker.h"
#include "imaging/annotations.h"
#include "platform/framework/mdi_frame_wnd.h"
#include "platform/framework/message_box.h"
#include "platform/framework/scroll_view.h"
#include "platform/framework/win_app.h"
#include "platform/profile/private_profile.h"
#include "textbase/textbase_doc.h"

namespace {

// Edits one annotation set over the open image, from loading it to writing it back. The mouse code
// works in content pixels and converts to image pixels when it hands a shape to the imaging
// functions. Drags end in callbacks that add or change an annotation, then recompute the extent
// and repaint. The set handle, the selected indexes and the modified flag are shared by nearly all
// steps, so whatever removes annotations must also drop the selection. Text being typed reaches
// the set only through EndTextEditing, which therefore comes first in saving, closing and changing
// tools.
constexpr uint16_t IDS_EMPTY_ANNOTATION = 17163;
constexpr uint16_t IDS_NAME_TOO_LONG = 17288;
constexpr uint16_t IDS_SAVE_ANNOTATION = 17974;
constexpr uint16_t IDS_READ_ONLY_FILE = 17976;
constexpr uint16_t IDS_READ_ONLY_FOLDER = 17977;
constexpr int kMaxAnnotationName = 127;
constexpr int kCloseDistance = 3;
constexpr char kImagesSection[] = "Images";
constexpr char kAnnotationPathKey[] = "AnnotationPath";

// Tool commands in kind order: 59662 line .. 59673 filled polygon.
struct ToolRow {
  UINT command;
  int kind;
  uint8_t properties;  // bit n-1: property n applies
};
// Read the masks from the low bit: 0x07 is properties 1 to 3, 0x0F is 1 to 4, and 0x1C, binary
// 11100, is 3 to 5. The lookups below all scan this table, so a new tool needs a row here as well
// as a kind that SetTool accepts.
constexpr ToolRow kTools[] = {
    {ID_ANNOTATE_SELECT, 0, 0},       {59671, ANN_FILLED_RECTANGLE, 0x07}, {59669, ANN_HIGHLIGHT, 0x0F},
    {59665, ANN_RECTANGLE, 0x0F},     {59662, ANN_LINE, 0x0F},             {59666, ANN_ELLIPSE, 0x0F},
    {59672, ANN_FILLED_ELLIPSE, 0x07}, {59670, ANN_FREEHAND, 0x07},        {59667, ANN_STICKY_NOTE, 0x1C},
    {59668, ANN_POLYGON, 0x0F},       {59673, ANN_FILLED_POLYGON, 0x07},   {59664, ANN_ARROW, 0x0F},
    {59663, ANN_TEXT, 0x1C},
};

// An entry keeps red in its lowest byte, so 0x0000FF is pure red. An index outside the palette
// takes the nearest end instead of reading past the table.
QColor PaletteColour(int index) {
  const uint32_t ref = g_stdColors[std::clamp(index, 0, kStdColorCount - 1)];
  return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

// The name of a path after its last separator.
std::string FileNamePart(const std::string& path) {
  // A colon also ends the folder part here: "C:scan.tif" gives "scan.tif".
  const size_t cut = path.find_last_of("/\\:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

std::string FolderPart(const std::string& path) {
  // The separator is kept, so a file name can be appended directly: "notes/a.ann" gives "notes/".
  // A path without one gives an empty string, which OpenAnnotationSet replaces with "./".
  const size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? std::string() : path.substr(0, cut + 1);
}

// A file or folder that nobody may write is read-only, also to a user the
// system would let write it (the administrator).
bool HasWriteBits(const QFileInfo& info) {
  // WriteUser is what the system lets the user do, which the administrator may.
  return info.permissions() & (QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther);
}

// The editor last activated: the one Save As proposes a name for.
CImageEditViewHelper* g_activeEditor = nullptr;

}  // namespace

// Answers -1 for a command that is no tool, which is different from 0, the select tool.
int imgToolKind(UINT command) {
  for (const ToolRow& row : kTools)
    if (row.command == command) return row.kind;
  return -1;
}

UINT imgToolCommand(int kind) {
  for (const ToolRow& row : kTools)
    if (row.kind == kind) return row.command;
  return ID_ANNOTATE_SELECT;
}

// The range test keeps the shift between 0 and 4. For property 5, 0x1C >> 4 is 1 and applies,
// while 0x0F >> 4 is 0 and does not.
bool imgPropertyApplies(int kind, int property) {
  if (property < 1 || property > 5) return false;
  for (const ToolRow& row : kTools)
    if (row.kind == kind) return (row.properties >> (property - 1)) & 1;
  return false;
}

// An empty answer means there is nothing to propose: no editor or no image path. Otherwise
// "scans/p1.tif" becomes "scans/p1.ann", or "notes/p1.ann" when the folder setting is "notes/".
// The setting is put in front as stored, so it has to end in a separator, as the one written after
// a save does.
std::string imgDefaultAnnotationFileName() {
  CImageEditViewHelper* editor = g_activeEditor;
  if (!editor) return std::string();
  const std::string& image = editor->List().entry.imagePath;
  if (image.empty()) return std::string();
  const std::string folder = editor->AnnotationFolderSetting();
  std::string name = folder.empty() ? image : folder + FileNamePart(image);
  // Only the file name's extension is replaced: a dot in a folder's name
  // is no extension, and a name without one would otherwise propose the
  // image itself.
  const size_t nameStart = name.find_last_of("/\\:");
  const size_t dot = name.rfind('.');
  // A dot directly after the separator starts the name and is kept: "a/.scan" becomes
  // "a/.scan.ann".
  if (dot != std::string::npos && (nameStart == std::string::npos || dot > nameStart + 1))
    name.erase(dot);
  return name + ".ann";
}

// --- the window --------------------------------------------------------------------------------

CImageEditViewHelper::CImageEditViewHelper() : CImageViewHelper(KIND_IMAGE_ANNOTATION) { g_activeEditor = this; }

CImageEditViewHelper::~CImageEditViewHelper() {
  // Another editor activated since then keeps its place; only this one's own entry must not be
  // left dangling.
  if (g_activeEditor == this) g_activeEditor = nullptr;
  if (m_textEditor) delete m_textEditor.data();
}

QWidget* CImageEditViewHelper::Content() const {
  CScrollView* view = View();
  return view ? view->GetContentWidget() : nullptr;
}

// Rounds to the nearest pixel, so going there and back can shift a point: at scale 0.5, image x
// 101 becomes content x 51, which becomes image x 102. The drag callbacks therefore skip a
// rectangle that did not change.
QPoint CImageEditViewHelper::ToImage(QPoint content) const {
  const double s = Scale();
  return QPoint(static_cast<int>(std::lround(content.x() / s)), static_cast<int>(std::lround(content.y() / s)));
}

QPoint CImageEditViewHelper::ToContent(QPoint image) const {
  const double s = Scale();
  return QPoint(static_cast<int>(std::lround(image.x() * s)), static_cast<int>(std::lround(image.y() * s)));
}

// A line drawn right to left has its left greater than its right, hence normalized. An index the
// set does not know gives an empty rectangle, which contains no point.
QRect CImageEditViewHelper::WindowRect(int32_t index) const {
  ANNOTATION a;
  if (!imgGetAnnotation(m_annotations, index, a)) return QRect();
  return QRect(ToContent(QPoint(a.rect.left, a.rect.top)), ToContent(QPoint(a.rect.right, a.rect.bottom)))
      .normalized();
}

// Codes from zero up pass silently, so the index returned by imgAddAnnotation can be handed in as
// it is.
void CImageEditViewHelper::Report(int32_t code) {
  if (code < 0)
    if (CTX* ctx = Ctx()) imgReportAnnotationError(*ctx, code, m_list.entry.annotationPath);
}

void CImageEditViewHelper::SetTool(int kind) {
  // Out of range includes the -1 of an unknown command. Kind 8 is refused here, in OnActivate and
  // in CreateWithTool, so the three tests must change together.
  if (kind < 0 || kind > 13 || kind == 8) kind = 0;
  EndTextEditing();
  m_tool = kind;
  SelectAnnotation(-1, 0);
}

void CImageEditViewHelper::OnActivate(bool activating) {
  CImageViewHelper::OnActivate(activating);
  if (activating) g_activeEditor = this;
  if (activating && (m_tool < 0 || m_tool > 13 || m_tool == 8)) m_tool = 0;
  // Hiding the toolbox on deactivation leaves m_toolboxShown alone, which is how it comes back
  // when this editor is activated again.
  if (auto* frame = dynamic_cast<CChildFrame*>(View() ? View()->GetParentFrame() : nullptr))
    if (m_toolboxShown) frame->ShowToolWindow(activating);
}

// The menu text follows the state asked for, even when the frame is not active and the toolbox
// stays hidden for now. m_toolboxShown is left to the callers.
void CImageEditViewHelper::ShowToolbox(bool show) {
  auto* frame = dynamic_cast<CChildFrame*>(View() ? View()->GetParentFrame() : nullptr);
  if (!frame) return;
  // Only the active editor shows its toolbox.
  auto* main = dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
  const bool active = !main || main->MDIGetActive() == frame;
  frame->ShowToolWindow(show && active);
  if (CFvarTNGDoc* doc = Doc()) doc->SetMenuItemText(ID_ANNOTATE_TOOLBOX, show ? 1 : 0);
}

bool CImageEditViewHelper::ToggleToolbox() {
  auto* frame = dynamic_cast<CChildFrame*>(View() ? View()->GetParentFrame() : nullptr);
  if (!frame) return m_toolboxShown;
  // The frame's answer is kept because OnActivate goes by it: a toolbox the user has hidden stays
  // hidden on the next activation.
  m_toolboxShown = frame->ToggleToolWindow();
  if (CFvarTNGDoc* doc = Doc()) doc->SetMenuItemText(ID_ANNOTATE_TOOLBOX, m_toolboxShown ? 1 : 0);
  return m_toolboxShown;
}

// The document is asked before the base class, and its refusal ends the closing at once with 0.
int CImageEditViewHelper::QueryCloseForm() {
  CFvarTNGDoc* doc = Doc();
  if (doc && !doc->ConfirmLeaveRecord(KIND_IMAGE_ANNOTATION)) return 0;
  return CImageViewHelper::QueryCloseForm();
}

// --- the set -----------------------------------------------------------------------------------

void CImageEditViewHelper::OpenAnnotationSet(const std::string& path) {
  // Stays true for an empty path or one without a file, since a new set has nothing that could be
  // read-only yet.
  m_editable = true;
  CTX* ctx = Ctx();
  if (!path.empty() && texist(path)) {
    const QFileInfo file(QString::fromStdString(path));
    const std::string folder = FolderPart(path).empty() ? std::string("./") : FolderPart(path);
    uint16_t refused = 0;
    if (!file.isWritable() || !HasWriteBits(file))
      refused = IDS_READ_ONLY_FILE;
    else if (!tDirWriteable(folder) || !HasWriteBits(QFileInfo(QString::fromStdString(folder))))
      refused = IDS_READ_ONLY_FOLDER;
    if (refused) {
      m_editable = false;
      // Reported by the next engine error check, as the engine's errors are.
      ERRORDESC& error = m_dbctx ? m_dbctx->ErrorDesc() : ctx->errorDesc;
      error.SetError(refused, 0, ERRSEV_ERROR, FmtArg(path));
    }
  }
  // Set before the return for a missing image, so the flag can say editable with no image open
  // until ImageDelivered clears it.
  if (CFvarTNGDoc* doc = Doc()) doc->SetState(COND_IMAGES_EDITABLE, m_editable);
  m_extentWidth = m_width;
  m_extentHeight = m_height;
  // The old set goes before anything is loaded. The steps below take a negative m_annotations to
  // mean that no set came from a file, so the handle must be negative after this call.
  imgFreeAnnotationSetRef(m_annotations);
  if (m_image < 0) return;
  if (!path.empty()) m_annotations = imgLoadAnnotationSet(path);
  // A set from the file lies on the unturned page: it is laid there and
  // turned as the page is now. A new one is made on the page as shown.
  const bool fromFile = m_annotations >= 0;
  if (m_annotations < 0) m_annotations = NewAnnotationSet();
  if (m_annotations < 0) return;
  if (m_editable) {
    // This also clears the selection and the modified flag, so a set just opened does not count as
    // changed. On failure the toolbox is left as it was.
    if (ApplyToolDefaults() != 0) return;
    m_toolboxShown = true;
  } else {
    m_toolboxShown = false;
  }
  ShowToolbox(m_toolboxShown);
  // m_width and m_height are those of the page as turned. A page of 1000 x 600 shown at 90 degrees
  // has width 600 and height 1000, so the set from the file is given 1000 x 600 and turned by 90
  // afterwards. A new set takes 600 x 1000 and is not turned.
  const bool sideways = fromFile && (m_rotation == 90 || m_rotation == 270);
  if (ctx &&
      imgReportAnnotationError(
          *ctx, imgSetAnnotationPageSize(m_annotations, sideways ? m_height : m_width, sideways ? m_width : m_height),
          path))
    return;
  if (fromFile && m_rotation != 0) imgRotateAnnotationSet(m_annotations, m_rotation);
  ComputeExtent();
}

int CImageEditViewHelper::ReopenImage() {
  const int result = CImageViewHelper::ReopenImage();
  // Called after the base class has finished, when m_image tells whether there is an image.
  ImageDelivered();
  return result;
}

// This only clears the flag; setting it is the work of OpenAnnotationSet.
void CImageEditViewHelper::ImageDelivered() {
  // Nothing to edit without an image (nor while it loads).
  if (m_image < 0)
    if (CFvarTNGDoc* doc = Doc()) doc->SetState(COND_IMAGES_EDITABLE, false);
}

void CImageEditViewHelper::SetImagePath(int32_t index, const std::string& annotationPath, bool reload) {
  // Without a reload nothing is done: the set being edited is already in memory, and
  // SaveAnnotations enters a new path in the list itself.
  if (reload) CImageViewHelper::SetImagePath(index, annotationPath, reload);
}

void CImageEditViewHelper::LoadImageListFrom(CFormWindowViewHelper* source, std::function<void(int32_t)> then) {
  imgResetImageList(m_list);
  CloseImage();
  m_list.open = true;
  // The editor works on the list of the window it was opened from.
  auto* images = dynamic_cast<CImageBaseViewHelper*>(source);
  int32_t index = 0;
  if (images) {
    imgCopyImageList(m_list, WindowKind(), images->List(), images->WindowKind());
    // It shows the page as that window does: turned as it is (the turn is
    // kept across the image opened next).
    TakeRotation(images->GetRotation());
    index = images->List().current;
  }
  // Runs before this method returns, because a copied list needs no files looked up. When the
  // source is no image window, the list is empty and the index is 0.
  if (then) then(index);
}

void CImageEditViewHelper::ApplyShowAnnotations(int load) {
  // The editor always shows the set it edits.
  CImageBaseViewHelper::ApplyShowAnnotations(load);
  Repaint();
}

// Changes not saved are dropped here without a question, so a caller that wants to keep them asks
// through QuerySaveAnnotations first. The modified flag is cleared after EndTextEditing, which may
// still set it.
void CImageEditViewHelper::CloseImage() {
  EndTextEditing();
  CancelCapture();
  m_selection.clear();
  m_annotationsModified = false;
  CImageViewHelper::CloseImage();
}

int32_t CImageEditViewHelper::NewAnnotationSet() {
  const int32_t set = imgNewAnnotationSet(m_width, m_height);
  if (set < 0) {
    Report(set);
    // Callers test for a negative handle; the error itself has been reported by then.
    return kNoImage;
  }
  return set;
}

int CImageEditViewHelper::ApplyToolDefaults() {
  const ImageEditCtx& defaults = fwImageEditCtx();
  const QColor fore = PaletteColour(defaults.foreColor);
  const QColor back = PaletteColour(defaults.backColor);
  // The list is built before the loop starts, so all four settings are made even if the first
  // fails. The loop then reports the first failure only.
  for (int32_t code : {imgSetAnnotationThickness(m_annotations, defaults.lineThickness),
                       imgSetAnnotationStyle(m_annotations, defaults.lineStyle),
                       imgSetAnnotationLineColor(m_annotations, fore.red(), fore.green(), fore.blue()),
                       imgSetAnnotationFillColor(m_annotations, back.red(), back.green(), back.blue())}) {
    if (code < 0) {
      Report(code);
      return -1;
    }
  }
  PrepareAnnotationFont();
  m_annotationsModified = false;
  m_selection.clear();
  m_textEditing = false;
  return 0;
}

void CImageEditViewHelper::PrepareAnnotationFont() {
  ImageEditCtx& defaults = fwImageEditCtx();
  // The default font is worked out once and kept in the shared settings, so later images and
  // editors take the same one until the user picks another.
  if (!defaults.hasFont) {
    defaults.font = LogFont{};
    defaults.font.lfFaceName = "Times New Roman";
    defaults.font.lfOutPrecision = 3;
    const int dpi = m_image >= 0 ? imgImageResolution(m_image) : 0;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double screenDpi = screen ? screen->logicalDotsPerInchY() : 96.0;
    // Scales 13 screen pixels to the image: at 300 dpi on a 96 dpi screen, -13 * 300 / 96 is
    // -40.6, cut to -40. The negative sign is the LogFont way of giving a character height.
    int height = dpi > 0 ? static_cast<int>(-13.0 * dpi / screenDpi) : -13;
    // An image of very low resolution would give next to nothing: 20 dpi comes to -2, which is
    // raised to -4.
    if (height >= -3) height = -4;
    defaults.font.lfHeight = height;
    defaults.hasFont = true;
  }
  if (m_annotations < 0) return;
  const LogFont& font = defaults.font;
  // Annotations hold their font's height in image pixels.
  Report(imgSetAnnotationFont(m_annotations, font.lfFaceName.toStdString(), font.lfItalic != 0,
                              font.lfWeight ? font.lfWeight : 400, std::abs(font.lfHeight)));
}

bool CImageEditViewHelper::IsSetEmpty() const { return m_annotations < 0 || imgAnnotationCount(m_annotations) <= 0; }

// --- selection ---------------------------------------------------------------------------------

void CImageEditViewHelper::SelectAnnotation(int32_t index, int mode) {
  // A negative index clears the selection, mode 1 replaces it, mode 2 toggles the index, and
  // another mode only repaints. Toggling does not empty the selection: with {3, 5} selected,
  // toggling 3 leaves {5}, and toggling 5 then changes nothing.
  if (index < 0) {
    m_selection.clear();
  } else if (mode == 1) {
    m_selection.assign(1, index);
  } else if (mode == 2) {
    const auto found = std::find(m_selection.begin(), m_selection.end(), index);
    if (found == m_selection.end())
      m_selection.push_back(index);
    else if (m_selection.size() > 1)
      m_selection.erase(found);
  }
  Repaint();
}

void CImageEditViewHelper::SelectAll() {
  m_selection.clear();
  const int32_t count = imgAnnotationCount(m_annotations);
  for (int32_t i = 0; i < count; ++i) m_selection.push_back(i);
  Repaint();
}

void CImageEditViewHelper::DeleteSelected() {
  // The selection is in the order of clicking, so a copy is sorted: {1, 4, 2} is deleted as 4, 2,
  // 1. Were 1 deleted first, the annotation at 4 would move to 3.
  std::vector<int32_t> order = m_selection;
  std::sort(order.rbegin(), order.rend());
  // The highest index first, so that the others keep theirs.
  for (int32_t index : order) {
    Report(imgDeleteAnnotation(m_annotations, index));
    m_annotationsModified = true;
  }
  // The indexes selected now stand for other annotations or for none.
  m_selection.clear();
  ComputeExtent();
  Repaint();
}

// Goes by the box, not by the drawn shape, and the lowest index wins where boxes overlap. The box
// is widened by one pixel on each side, which makes a level or upright line easier to hit.
int32_t CImageEditViewHelper::HitAnnotation(QPoint image) const {
  const int32_t count = imgAnnotationCount(m_annotations);
  ANNOTATION a;
  for (int32_t i = 0; i < count; ++i) {
    if (!imgGetAnnotation(m_annotations, i, a)) break;
    const QRect box = QRect(QPoint(a.rect.left, a.rect.top), QPoint(a.rect.right, a.rect.bottom))
                          .normalized()
                          .adjusted(-1, -1, 1, 1);
    if (box.contains(image)) return i;
  }
  return -1;
}

int CImageEditViewHelper::DrawAnnotations(QPainter& painter, const QRectF& target) {
  const int result = CImageViewHelper::DrawAnnotations(painter, target);
  // Selection frames are drawn over the finished annotations, and are left out while text is typed
  // so that they do not surround the input field.
  if (m_selection.empty() || m_textEditing) return result;
  UpdateTrackers();
  for (size_t n = 0; n < m_selection.size(); ++n) m_trackers[n]->Draw(painter);
  return result;
}

// Trackers are added as needed and not removed, so m_trackers can be longer than the selection and
// loops must go by m_selection. The rectangles are computed anew each time, since scale and
// annotations may have changed.
void CImageEditViewHelper::UpdateTrackers() const {
  while (m_trackers.size() < m_selection.size()) m_trackers.push_back(std::make_unique<CRectTracker>(CRectTracker::dottedLine, 6));
  for (size_t n = 0; n < m_selection.size(); ++n) {
    CRectTracker& tracker = *m_trackers[n];
    tracker.m_rect = WindowRect(m_selection[n]);
    // Handles only on a sole selection.
    tracker.m_nStyle = m_selection.size() == 1 ? (CRectTracker::dottedLine | CRectTracker::resizeInside)
                                               : CRectTracker::dottedLine;
  }
}

const CRectTracker* CImageEditViewHelper::Tracker(size_t n) const {
  UpdateTrackers();
  // A tracker left over from a larger selection is not handed out.
  return n < m_selection.size() ? m_trackers[n].get() : nullptr;
}

// --- drawing -----------------------------------------------------------------------------------

bool CImageEditViewHelper::CreateWithTool(Qt::KeyboardModifiers modifiers, QPoint at) {
  // False leaves the press to selecting. Holding Shift or Ctrl therefore selects even while a
  // drawing tool is chosen.
  if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier)) || m_tool == 0 || m_tool == 8 || m_annotations < 0 ||
      !m_editable)
    return false;
  QWidget* content = Content();
  if (!content) return false;
  // The callbacks take a copy, because the drag ends after this method has returned and
  // AfterDrawing resets m_tool.
  const int kind = m_tool;
  switch (kind) {
    case ANN_LINE:
    case ANN_ARROW: {
      if (!m_line) m_line = std::make_unique<CLineTracker>();
      m_line->TrackLine(content, at, LINEEND_BUTTON_UP, {}, [this, kind](int ended, QPoint start, QPoint end) {
        if (ended == LINEEND_BUTTON_UP || ended == LINEEND_DOUBLE_CLICK) {
          const QPoint a = ToImage(start);
          const QPoint b = ToImage(end);
          // The ends go in as drawn, not sorted into a box, so a line or arrow keeps its
          // direction.
          Report(imgAddAnnotation(m_annotations, kind, RECT{a.x(), a.y(), b.x(), b.y()}));
        }
        AfterDrawing();
      });
      return true;
    }
    case ANN_FREEHAND:
      // Points are collected in content pixels and converted together at the end. The later ones
      // come through TrackFreehand and EndFreehand.
      m_points.assign(1, at);
      m_capturing = true;
      return true;
    case ANN_POLYGON:
    case ANN_FILLED_POLYGON:
      m_points.assign(1, at);
      // Capturing must be on before the first segment starts, because the segment's callback gives
      // up when it is off.
      m_capturing = true;
      TrackPolygonSegment();
      return true;
    default: {
      if (!m_band) m_band = std::make_unique<CLassoTracker>();
      const QRect bounds(QPoint(0, 0), content->size());
      m_band->Run(content, at, bounds, [this, kind](bool completed, QRect band) {
        if (completed) {
          const QPoint a = ToImage(band.topLeft());
          // The bottom right of a QRect is its last pixel: a band from 10 with width 20 ends at
          // 29, and the added pixel gives the edge, 30.
          const QPoint b = ToImage(band.bottomRight() + QPoint(1, 1));
          const int32_t index = imgAddAnnotation(m_annotations, kind, RECT{a.x(), a.y(), b.x(), b.y()});
          Report(index);
          AfterDrawing();
          // Comes after AfterDrawing, which may change the scroll sizes, so the input field is
          // placed by the layout that results.
          if (index >= 0 && (kind == ANN_TEXT || kind == ANN_STICKY_NOTE)) StartTextEditing(index);
          return;
        }
        AfterDrawing();
      });
      return true;
    }
  }
}

void CImageEditViewHelper::AfterDrawing() {
  m_selection.clear();
  m_annotationsModified = true;
  // One choice of a tool draws one shape; the next press selects again.
  m_tool = 0;
  m_capturing = false;
  m_points.clear();
  ComputeExtent();
  UpdateImageScrollSizes();
  Repaint();
}

void CImageEditViewHelper::TrackFreehand(QPoint at) {
  if (!m_capturing || m_tool != ANN_FREEHAND) return;
  m_points.push_back(at);
  Repaint();
}

// A click without movement still makes two points, both at the same place. The rectangle is passed
// empty because the points carry the shape.
void CImageEditViewHelper::EndFreehand(QPoint at) {
  if (!m_capturing || m_tool != ANN_FREEHAND) return;
  m_points.push_back(at);
  std::vector<QPoint> image;
  image.reserve(m_points.size());
  for (QPoint p : m_points) image.push_back(ToImage(p));
  Report(imgAddAnnotation(m_annotations, ANN_FREEHAND, RECT{}, image));
  AfterDrawing();
}

// Follows one side of the polygon from the last point. Each click ends the segment, and its
// callback starts the next by calling this method again, until the polygon is finished or
// cancelled. The points so far are handed over as a copy.
void CImageEditViewHelper::TrackPolygonSegment() {
  QWidget* content = Content();
  if (!content || m_points.empty()) return;
  if (!m_line) m_line = std::make_unique<CLineTracker>();
  std::vector<QPoint> fixed(m_points.begin(), m_points.end());
  const bool started = m_line->TrackLine(
      content, m_points.back(), LINEEND_BUTTON_DOWN, fixed, [this](int ended, QPoint, QPoint end) {
        // CancelCapture has cleared the flag and the points before it stops the tracker, so a
        // callback set off by that must not touch m_points.
        if (!m_capturing) return;
        if (ended == LINEEND_BUTTON_DOWN) {
          // A click within 3 pixels of the start closes the polygon once it
          // has four points.
          const QPoint start = m_points.front();
          // The current click is not yet among the points, so four means the start and three
          // clicks. With the start at (100, 100), a click at (103, 98) closes the polygon and one
          // at (104, 100) adds a corner. The closing click is not stored; FinishPolygon repeats
          // the exact start instead.
          if (m_points.size() >= 4 && std::abs(end.x() - start.x()) <= kCloseDistance &&
              std::abs(end.y() - start.y()) <= kCloseDistance) {
            FinishPolygon(true);
            return;
          }
          m_points.push_back(end);
          TrackPolygonSegment();
        } else if (ended == LINEEND_DOUBLE_CLICK) {
          // The first press of a double click may already have added this point; a repeated corner
          // is left out.
          if (m_points.back() != end) m_points.push_back(end);
          FinishPolygon(false);
        } else {
          CancelCapture();
        }
      });
  // Without a running tracker no callback would ever end the capture.
  if (!started) CancelCapture();
}

void CImageEditViewHelper::FinishPolygon(bool closed) {
  std::vector<QPoint> image;
  for (QPoint p : m_points) image.push_back(ToImage(p));
  // A filled polygon is closed even when it ended with a double click: three points become four,
  // the last equal to the first.
  if (closed || m_tool == ANN_FILLED_POLYGON) image.push_back(image.front());
  // A double click on the start of an unfilled polygon leaves a single point, and nothing is
  // added. m_tool is still needed here, so AfterDrawing has to come later.
  if (image.size() >= 2) Report(imgAddAnnotation(m_annotations, m_tool, RECT{}, image));
  AfterDrawing();
}

// Tells whether there was a shape to drop, which the Delete key uses to decide between cancelling
// and deleting. The tool stays chosen, so the user can start again at once.
bool CImageEditViewHelper::CancelCapture() {
  if (!m_capturing) return false;
  // Cleared before the tracker is cancelled, so that a segment callback run by Cancel returns at
  // once and does not come back here.
  m_capturing = false;
  m_points.clear();
  if (m_line && m_line->IsTracking()) m_line->Cancel();
  Repaint();
  return true;
}

// --- text --------------------------------------------------------------------------------------

void CImageEditViewHelper::StartTextEditing(int32_t index) {
  QWidget* content = Content();
  ANNOTATION a;
  if (!content || !imgGetAnnotation(m_annotations, index, a)) return;
  // One input field is made on first use, as a child of the content, and is only hidden between
  // uses.
  if (!m_textEditor) m_textEditor = new QLineEdit(content);
  m_textEditor->setGeometry(WindowRect(index).adjusted(0, 0, 1, 1));
  m_textEditor->setText(QString::fromStdString(a.text));
  m_textEditor->show();
  m_textEditor->setFocus();
  m_textIndex = index;
  m_textEditing = true;
  Repaint();
}

// Takes the typed text into the annotation and hides the field. It returns at once when nothing is
// being typed, so callers need not check first.
void CImageEditViewHelper::EndTextEditing() {
  if (!m_textEditing) return;
  m_textEditing = false;
  if (m_textEditor) {
    ANNOTATION a;
    const std::string text = m_textEditor->text().toStdString();
    // Unchanged text does not mark the set as modified, so opening a note just to read it brings
    // no question about saving.
    if (imgGetAnnotation(m_annotations, m_textIndex, a) && a.text != text) {
      Report(imgSetAnnotationText(m_annotations, m_textIndex, text));
      m_annotationsModified = true;
    }
    m_textEditor->hide();
  }
  m_textIndex = -1;
  Repaint();
}

// --- the mouse ---------------------------------------------------------------------------------

void CImageEditViewHelper::OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint at, bool doubleClick) {
  // A press is offered in turn to the drawing tool, to a handle of the sole selection, to a move
  // of the selection, to the annotation under the pointer and last to a selection band. A double
  // click does not draw, resize or move.
  if (!doubleClick && CreateWithTool(modifiers, at)) return;
  EndTextEditing();
  if (m_annotations < 0) return;
  const bool shift = modifiers & Qt::ShiftModifier;
  const bool ctrl = modifiers & Qt::ControlModifier;
  QWidget* content = Content();
  if (m_selection.size() == 1 && !shift && !ctrl && !doubleClick && content && m_editable) {
    UpdateTrackers();
    CRectTracker& tracker = *m_trackers.front();
    const int handle = tracker.HitTest(at);
    // Only a hit on one of the handles resizes; a hit elsewhere in the tracker falls through to
    // the move below.
    if (handle >= CRectTracker::hitTopLeft && handle <= CRectTracker::hitLeft) {
      const int32_t index = m_selection.front();
      const QRect from = tracker.m_rect;
      tracker.TrackHandle(content, at, handle, [this, index, from](bool completed, QRect to) {
        // A click on a handle without a drag must change nothing: converting the same box back to
        // image pixels could shift it by rounding.
        if (completed && to != from) ResizeAnnotation(index, to);
        Repaint();
      });
      return;
    }
  }
  if (!m_selection.empty() && !shift && !ctrl && !doubleClick && content && m_editable) {
    QRect all;
    bool hit = false;
    for (int32_t index : m_selection) {
      // The selection is dragged as one box around all its members, but the press must be within 3
      // pixels of a single member, not just in a gap between them.
      all |= WindowRect(index);
      hit = hit || WindowRect(index).adjusted(-3, -3, 3, 3).contains(at);
    }
    if (hit) {
      if (!m_move) m_move = std::make_unique<CMoveTracker>();
      // The limit runs from the origin to 1048576 pixels each way, not just to the present content
      // size, so it also takes in places beyond the page.
      const QRect bounds(QPoint(0, 0), QSize(1 << 20, 1 << 20));
      m_move->Run(content, at, all, QSize(1, 1), bounds, false, [this, all](bool completed, QRect moved) {
        if (completed && moved != all) MoveSelection(all.topLeft(), moved.topLeft());
      });
      return;
    }
  }
  if (!shift) m_selection.clear();
  const int32_t hit = HitAnnotation(ToImage(at));
  if (hit >= 0) {
    // With Shift the annotation is toggled, without it the annotation becomes the only one
    // selected.
    SelectAnnotation(hit, shift ? 2 : 1);
    return;
  }
  // Ctrl on an empty place starts no band.
  if (ctrl || !content) {
    Repaint();
    return;
  }
  if (!m_band) m_band = std::make_unique<CLassoTracker>();
  m_band->Run(content, at, QRect(QPoint(0, 0), content->size()), [this](bool completed, QRect band) {
    if (!completed) return;
    const int32_t count = imgAnnotationCount(m_annotations);
    for (int32_t i = 0; i < count; ++i)
      if (band.contains(WindowRect(i))) SelectAnnotation(i, 2);
    Repaint();
  });
}

void CImageEditViewHelper::MoveSelection(QPoint from, QPoint to) {
  // One offset serves the whole selection, so its members keep their distances. At scale 0.5 a
  // drag from x 10 to x 30 goes from 20 to 60 in the image, and each annotation moves by 40.
  const QPoint by = ToImage(to) - ToImage(from);
  for (int32_t index : m_selection) {
    ANNOTATION a;
    if (!imgGetAnnotation(m_annotations, index, a)) continue;
    Report(imgMoveAnnotation(m_annotations, index,
                             RECT{a.rect.left + by.x(), a.rect.top + by.y(), a.rect.right + by.x(),
                                  a.rect.bottom + by.y()}));
  }
  m_annotationsModified = true;
  ComputeExtent();
  Repaint();
}

void CImageEditViewHelper::ResizeAnnotation(int32_t index, QRect to) {
  ANNOTATION a;
  if (!imgGetAnnotation(m_annotations, index, a)) return;
  // The new box in image pixels; each corner of the annotation's own
  // rectangle goes where its side of the box went, so that a line drawn
  // right to left stays so.
  const QPoint topLeft = ToImage(to.topLeft());
  const QPoint bottomRight = ToImage(to.bottomRight());
  const int oldLeft = std::min(a.rect.left, a.rect.right);
  const int oldTop = std::min(a.rect.top, a.rect.bottom);
  // A line from (200, 50) to (100, 80) has its old left side at 100. When its box becomes 120 to
  // 240 wide, the start at 200 goes to 240 and the end at 100 to 120, so it still runs right to
  // left.
  const auto mapX = [&](int x) { return x == oldLeft ? topLeft.x() : bottomRight.x(); };
  const auto mapY = [&](int y) { return y == oldTop ? topLeft.y() : bottomRight.y(); };
  RECT rect{mapX(a.rect.left), mapY(a.rect.top), mapX(a.rect.right), mapY(a.rect.bottom)};
  // With no width both ends equal the old left side and would land on the new left together. An
  // upright line at 50 stretched to 70 is given 50 and 70 here instead; the next line does the
  // same for the height.
  if (a.rect.left == a.rect.right) rect.right = bottomRight.x(), rect.left = topLeft.x();
  if (a.rect.top == a.rect.bottom) rect.bottom = bottomRight.y(), rect.top = topLeft.y();
  Report(imgResizeAnnotation(m_annotations, index, rect));
  m_annotationsModified = true;
  ComputeExtent();
  UpdateImageScrollSizes();
  Repaint();
}

void CImageEditViewHelper::OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint at) {
  OnLButtonDown(modifiers, at, true);
  // The press just handled has settled the selection, so this looks at the annotation under the
  // pointer. Text opens only when it is the sole one selected.
  if (m_selection.size() != 1 || !m_editable) return;
  ANNOTATION a;
  if (!imgGetAnnotation(m_annotations, m_selection.front(), a)) return;
  if ((a.kind == ANN_TEXT || a.kind == ANN_STICKY_NOTE) && WindowRect(m_selection.front()).contains(at))
    StartTextEditing(m_selection.front());
}

// --- properties --------------------------------------------------------------------------------

void CImageEditViewHelper::SelectionProperties(ANNPROPERTIES& values, unsigned& mixed) const {
  const ImageEditCtx& defaults = fwImageEditCtx();
  values = ANNPROPERTIES{};
  values.style = defaults.lineStyle;
  values.thickness = defaults.lineThickness;
  values.foreground = defaults.foreColor;
  values.background = defaults.backColor;
  values.font = defaults.font;
  mixed = 0;
  // Indexed by property number, 1 to 5; element 0 is not used.
  bool seen[6] = {};
  for (int32_t index : m_selection) {
    ANNOTATION a;
    if (!imgGetAnnotation(m_annotations, index, a)) continue;
    LogFont font = defaults.font;
    font.lfFaceName = QString::fromStdString(a.font.face);
    font.lfItalic = a.font.italic ? 1 : 0;
    font.lfWeight = a.font.weight;
    // The set keeps the height as a positive number and LogFont wants it negative; ApplyProperties
    // goes back with abs.
    font.lfHeight = -a.font.height;
    const auto take = [&](int property, auto& field, const auto& value) {
      if (!imgPropertyApplies(a.kind, property)) return;
      if (!seen[property]) {
        field = value;
        seen[property] = true;
      } else if (!(field == value)) {
        mixed |= AnnPropBit(property);
      }
    };
    take(ANNPROP_STYLE, values.style, a.style);
    take(ANNPROP_THICKNESS, values.thickness, a.thickness);
    // The colour is packed as PaletteColour unpacks it, red lowest: red 255 and green 128 make
    // 0x0080FF.
    take(ANNPROP_FOREGROUND, values.foreground, imgPaletteIndex(static_cast<uint32_t>(a.line.red()) |
                                                                (static_cast<uint32_t>(a.line.green()) << 8) |
                                                                (static_cast<uint32_t>(a.line.blue()) << 16)));
    take(ANNPROP_BACKGROUND, values.background, imgPaletteIndex(static_cast<uint32_t>(a.fill.red()) |
                                                                (static_cast<uint32_t>(a.fill.green()) << 8) |
                                                                (static_cast<uint32_t>(a.fill.blue()) << 16)));
    take(ANNPROP_FONT, values.font, font);
  }
  // An empty face name stands for no common font, and ApplyProperties skips a font without a face.
  if (mixed & AnnPropBit(ANNPROP_FONT)) values.font = LogFont{};
}

int CImageEditViewHelper::EditAnnotationProperties() {
  // 0 also stands for a dialog cancelled or closed without a change; only a failed setting gives
  // -1.
  if (!m_editable || m_annotations < 0) return 0;
  EndTextEditing();
  ANNPROPERTIES values;
  unsigned mixed = 0;
  SelectionProperties(values, mixed);
  CAnnotationPropertiesDlg dlg(values, mixed, View());
  if (dlg.DoModal() != IDOK || !dlg.m_changed) return 0;
  return ApplyProperties(dlg.m_values, dlg.m_changed);
}

int CImageEditViewHelper::ApplyProperties(const ANNPROPERTIES& values, unsigned changed) {
  ImageEditCtx& defaults = fwImageEditCtx();
  const QColor fore = PaletteColour(values.foreground);
  const QColor back = PaletteColour(values.background);
  int result = 0;
  // Stops after the first property that fails; those before it stay applied.
  for (int property = ANNPROP_STYLE; property <= ANNPROP_FONT && result == 0; ++property) {
    if (!(changed & AnnPropBit(property))) continue;
    // The set's current setting, which new annotations take, then each
    // selected annotation it applies to.
    int32_t code = 0;
    switch (property) {
      case ANNPROP_STYLE:
        defaults.lineStyle = static_cast<int16_t>(values.style);
        code = imgSetAnnotationStyle(m_annotations, values.style);
        break;
      case ANNPROP_THICKNESS:
        // A thickness of 0 becomes 1 and one of 25 becomes 10, and the set takes the value so
        // limited.
        defaults.lineThickness = static_cast<int16_t>(std::clamp(values.thickness, 1, 10));
        code = imgSetAnnotationThickness(m_annotations, defaults.lineThickness);
        break;
      case ANNPROP_FOREGROUND:
        defaults.foreColor = values.foreground;
        code = imgSetAnnotationLineColor(m_annotations, fore.red(), fore.green(), fore.blue());
        break;
      case ANNPROP_BACKGROUND:
        defaults.backColor = values.background;
        code = imgSetAnnotationFillColor(m_annotations, back.red(), back.green(), back.blue());
        break;
      case ANNPROP_FONT:
        if (values.font.lfFaceName.isEmpty()) continue;
        defaults.font = values.font;
        defaults.hasFont = true;
        code = imgSetAnnotationFont(m_annotations, values.font.lfFaceName.toStdString(), values.font.lfItalic != 0,
                                    values.font.lfWeight ? values.font.lfWeight : 400, std::abs(values.font.lfHeight));
        break;
    }
    // imgApplyAnnotationSetting is told only which property to apply, so the set must have its new
    // setting before this loop runs.
    for (size_t n = 0; code >= 0 && n < m_selection.size(); ++n) {
      ANNOTATION a;
      if (imgGetAnnotation(m_annotations, m_selection[n], a) && imgPropertyApplies(a.kind, property))
        code = imgApplyAnnotationSetting(m_annotations, m_selection[n], property);
    }
    if (code < 0) {
      Report(code);
      result = -1;
    }
  }
  m_annotationsModified = true;
  Repaint();
  return result;
}

// --- saving ------------------------------------------------------------------------------------

CDBHeader* CImageEditViewHelper::EntryTextbase() const {
  if (!m_dbctx) return nullptr;
  // A link field of 0 means that the image field belongs to the primary textbase itself; otherwise
  // the linked textbase holds it.
  return m_list.entry.linkField ? lnkGetLinkedTB(*m_dbctx, m_list.entry.linkField) : m_dbctx->engPrimaryDBh();
}

// Looks first in the settings beside the textbase, and in the user's own folder only when nothing
// is found there. Without a textbase the answer is empty, as it is when neither file has an entry.
std::string CImageEditViewHelper::AnnotationFolderSetting() const {
  const CDBHeader* header = EntryTextbase();
  if (!header) return std::string();
  std::string ini;
  tcatfname(header->name, header->folder, FK_INI, ini);
  std::string folder = GetPrivateProfileString(kImagesSection, kAnnotationPathKey, "", ini);
  if (folder.empty() && g_engineCtx) {
    std::string settings;
    tcatfname(header->name, g_engineCtx->userFilePath, FK_SETTINGS, settings);
    folder = GetPrivateProfileString(kImagesSection, kAnnotationPathKey, "", settings);
  }
  if (folder.size() > 260) folder.resize(260);
  return folder;
}

bool CImageEditViewHelper::WriteAnnotationFolderSetting(const std::string& folder) const {
  const CDBHeader* header = EntryTextbase();
  if (!header) return false;
  std::string ini;
  tcatfname(header->name, header->folder, FK_INI, ini);
  // The user's own settings are only the second choice, for when the file beside the textbase
  // cannot be written. Reading goes through the two in the same order.
  if (WritePrivateProfileString(kImagesSection, kAnnotationPathKey, folder.c_str(), ini)) return true;
  if (!g_engineCtx) return false;
  std::string settings;
  tcatfname(header->name, g_engineCtx->userFilePath, FK_SETTINGS, settings);
  return WritePrivateProfileString(kImagesSection, kAnnotationPathKey, folder.c_str(), settings);
}

int CImageEditViewHelper::SaveAnnotationFile(const std::string& name) {
  CTX* ctx = Ctx();
  // Counts UTF-16 units of the whole path, not bytes: 126 pass and 127 are refused.
  if (QString::fromStdString(name).size() >= kMaxAnnotationName) {
    if (ctx) fwReportMessage(*ctx, MB_ICONSTOP, IDS_NAME_TOO_LONG, kMaxAnnotationName, name);
    return -1;
  }
  // The file keeps the set on the unturned page, where the image window
  // and printing lay it: it is written turned back, and turned again.
  if (m_rotation != 0) imgRotateAnnotationSet(m_annotations, 360 - m_rotation);
  const int32_t code = imgSaveAnnotationFile(m_annotations, name);
  // Done before the code is looked at, so the set matches the page on screen also when writing
  // failed.
  if (m_rotation != 0) imgRotateAnnotationSet(m_annotations, m_rotation);
  if (code < 0) {
    if (ctx) imgReportAnnotationError(*ctx, code, name);
    return -1;
  }
  m_annotationsModified = false;
  return 0;
}

int CImageEditViewHelper::SaveAnnotations() {
  EndTextEditing();
  CTX* ctx = Ctx();
  IMAGELISTENTRY& entry = m_list.entry;
  // Saving an emptied set takes the annotation file away instead of writing one without content.
  // When there was no file either, the user is told that there is nothing to save.
  if (IsSetEmpty()) {
    if (!entry.annotationPath.empty())
      RemoveAnnotations(true);
    else if (ctx)
      fwReportMessage(*ctx, MB_ICONSTOP, IDS_EMPTY_ANNOTATION);
    m_annotationsModified = false;
    return 0;
  }
  bool isNew = false;
  if (!entry.annotationPath.empty()) {
    if (SaveAnnotationFile(entry.annotationPath) != 0) return -1;
  } else {
    std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(View(), FAMILY_ANNOTATIONS, 0x8002);
    // Leaving the dialog without a name is no failure, and the set is still marked as modified.
    if (!chosen) return 0;
    const std::string name = chosen->lpstrFile;
    if (SaveAnnotationFile(name) != 0) return -1;
    // The path is entered only once the file exists, so a failed save leaves the entry without
    // one.
    entry.annotationPath = name;
    isNew = true;
    // m_list.entry is a separate copy of the current entry, so the one in the list needs the new
    // path too.
    if (m_list.current >= 0 && m_list.current < m_list.Count())
      m_list.entries[static_cast<size_t>(m_list.current)].annotationPath = name;
    CDBHeader* owner = EntryTextbase();
    IMAGEPATHREC rec = EntryPathRec(entry, owner);
    std::string relative = name;
    // The call gets the address of relative and may change it; the table then stores what is left
    // there under the key.
    const std::string key = imgMakeAnnotationKey(rec, entry.page, entry.pageCount, &relative);
    if (owner && owner->Database().IATableAdd(key, relative) != ST_OK) {
      fwCheckDbError(m_dbctx, 0, nullptr, 1);
      return -1;
    }
    // Reached only after the table has taken the entry. The folder is kept with its final
    // separator, ready for the next proposed name.
    WriteAnnotationFolderSetting(FolderPart(name));
  }
  m_annotationsModified = false;
  // The path is written only for a new file. No reload is asked for here; the image window gets
  // its own call with a reload below.
  BroadcastAnnotationPath(isNew, false);
  // The image window shows the set as saved.
  if (CFvarTNGDoc* doc = Doc())
    if (auto* images = dynamic_cast<CImageBaseViewHelper*>(doc->FormHelperOfKind(KIND_IMAGES)))
      images->UpdateAnnotationPathInList(false, true, entry.field, entry.linkField, entry.imagePath,
                                         entry.annotationPath);
  return 0;
}

// -1 means the user chose Cancel and the caller should stop; 0 lets it go on. The typed text is
// taken in first, since that may be the only change and sets the flag tested next.
int CImageEditViewHelper::QuerySaveAnnotations(bool discardAllowed) {
  EndTextEditing();
  if (!m_annotationsModified || !m_editable) return 0;
  CTX* ctx = Ctx();
  if (!ctx) return 0;
  switch (fwAskYesNoCancel(*ctx, IDS_SAVE_ANNOTATION)) {
    case IDCANCEL: return -1;
    case IDNO:
      // Where discarding is not allowed, No keeps the changes and the flag, so a later call asks
      // again.
      if (discardAllowed) m_annotationsModified = false;
      return 0;
    default:
      SaveAnnotations();
      m_annotationsModified = false;
      return 0;
  }
}
