// CImageViewHelper: the open image, painting, fitting, zooming, scrolling,
// turning and the processing commands of the image window.
#include "image_windows/image_view_helper.h"

#include <QAbstractScrollArea>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QPalette>
#include <QUrl>
#include <QPainter>
#include <QRect>
#include <QScrollBar>
#include <QWidget>
#include <cmath>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/window_kind_ids.h"
#include "engine/ctx.h"
#include "engine/strings.h"
#include "imaging/annotations.h"
#include "imaging/image_services.h"
#include "platform/framework/scroll_view.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr UINT IDS_LOADING_PICTURE = 63500;
constexpr int kDeskewRange = 20;
constexpr double kZoomStep = 1.25;
constexpr double kMaxPixels = 2147483648.0;  // 2^31
constexpr int kErrorMargin = 8;  // pixels around a load error's text

const CTrlAppOptions* Options() { return g_engineCtx ? g_engineCtx->appOptions.get() : nullptr; }

int FitFlags() {
  const CTrlAppOptions* options = Options();
  const int flags = options ? options->WinFitFlags : 0;
  const int low = flags & 0xFF;
  return (low == 1 || low == 2 || low == 4 || low == 8 ? low : IMGFIT_WHOLE) | (flags & IMGFIT_NO_ENLARGE);
}

}  // namespace

CImageViewHelper::CImageViewHelper(uint32_t windowKind) : CImageBaseViewHelper(windowKind) {}

CImageViewHelper::~CImageViewHelper() {
  imgFreeAnnotationSetRef(m_annotations);
  imgFreeImageRef(m_image);
}

std::function<void(const std::string&)>& CImageViewHelper::ShellOpenHook() {
  static std::function<void(const std::string&)> hook;
  return hook;
}

// --- the window --------------------------------------------------------------------------------

QSize CImageViewHelper::ClientSize() const {
  if (CScrollView* view = View())
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(view->GetWidget())) {
      const QSize size = area->viewport()->size();
      return QSize(std::max(1, size.width()), std::max(1, size.height()));
    }
  return QSize(1, 1);
}

void CImageViewHelper::Repaint() {
  if (CScrollView* view = View())
    if (QWidget* content = view->GetContentWidget()) content->update();
}

void CImageViewHelper::ResetView() {
  m_image = kNoImage;
  m_rotation = 0;
  if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().CheckMenuItemAll(ID_IMAGE_ROTATE_0, true);
  CloseImage();
}

void CImageViewHelper::OnDestroy() {
  ClearImageList();
  SwitchSharedWindowMode(false);
  CloseImage();
  if (CMainFrame* main = fwGetMainFrame())
    main->GetMenus().CheckMenuItemAll(ID_IMAGE_ROTATE_0 + static_cast<UINT>(m_rotation / 90), false);
}

// --- opening -----------------------------------------------------------------------------------

void CImageViewHelper::ShowRecordImages(CFormWindowViewHelper* source) { CImageBaseViewHelper::ShowRecordImages(source); }

void CImageViewHelper::ListReloaded(int32_t index) {
  if (GoToImage(ID_IMAGE_JUMP, index)) ReopenImage();
  Repaint();
}

void CImageViewHelper::CloseImage() {
  m_loadError.clear();
  // An image on its way is no longer wanted.
  m_loading = false;
  ++m_request;
  imgFreeAnnotationSetRef(m_annotations);
  imgFreeImageRef(m_image);
  if (WindowKind() == KIND_IMAGES)
    if (CFvarTNGDoc* doc = Doc()) doc->SetState(IMGSTATE_NO_IMAGE, true);
}

int CImageViewHelper::GoToImage(UINT command, int32_t index) { return CImageBaseViewHelper::GoToImage(command, index); }

int CImageViewHelper::ReopenImage() {
  if (!m_list.entry.imagePath.empty() && m_list.Count() > 0)
    OpenImage(m_list.entry.imagePath, m_list.entry.annotationPath);
  Repaint();
  return 0;
}

int CImageViewHelper::OpenImage(const std::string& imagePath, const std::string& annotationPath) {
  if (m_image >= 0) return 1;
  m_width = m_height = 0;
  m_loadError.clear();
  // The window goes on while the image loads (its format is found there
  // too: the file may be a pipe that never answers); the answer is taken
  // only while the window still shows this entry.
  m_loading = true;
  const uint32_t request = ++m_request;
  const std::weak_ptr<int> alive = m_alive;
  CTX* ctx = Ctx();
  const bool shellOpen = ctx && ctx->engineOptions.shellOpenImages;
  imgRequestPage(imagePath, m_list.entry.page, m_list.entry.pageCount, shellOpen,
                 [this, alive, request, imagePath, annotationPath](IMGLOADED& loaded) {
                   if (alive.expired() || m_request != request) return;
                   TakeLoaded(loaded, imagePath, annotationPath);
                 });
  if (CFvarTNGDoc* doc = Doc()) doc->SetState(IMGSTATE_NO_IMAGE, true);
  return 0;
}

void CImageViewHelper::TakeLoaded(IMGLOADED& loaded, const std::string& imagePath, const std::string& annotationPath) {
  m_loading = false;
  m_format = loaded.format;
  CTX* ctx = Ctx();
  if (m_format == IMGFMT_PDF && ctx && ctx->engineOptions.shellOpenImages) {
    // A file the window does not show goes to the desktop's program for it.
    if (ShellOpenHook())
      ShellOpenHook()(imagePath);
    else
      QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(imagePath)));
  } else if (loaded.handle < 0) {
    // The picture's place tells what went wrong, and no box does: a move
    // to a record with the image and thumbnail windows open would raise
    // one from each window for the same file. No picture of another
    // image stays there.
    if (ctx) m_loadError = imgErrorText(*ctx, loaded.code, imagePath);
    ComputeExtent();
    UpdateImageScrollSizes();
  } else {
    // The rotation survives the change of image: the new image (and its
    // annotations) open unturned and are turned as the last one was.
    const int kept = m_rotation;
    m_rotation = 0;
    m_image = loaded.handle;
    loaded.handle = kNoImage;
    IMAGEINFO info;
    imgGetImageInfo(m_image, info);
    m_width = info.width;
    m_height = info.height;
    OpenAnnotationSet(annotationPath);
    Rotate(kept, true);
    FitToWindow();
  }
  if (CFvarTNGDoc* doc = Doc()) doc->SetState(IMGSTATE_NO_IMAGE, m_image < 0);
  ImageDelivered();
  Repaint();
}

void CImageViewHelper::SetImagePath(int32_t index, const std::string& annotationPath, bool reload) {
  if (index != m_list.current) return;
  m_list.entry.annotationPath = annotationPath;
  if (!reload) return;
  imgFreeAnnotationSetRef(m_annotations);
  OpenAnnotationSet(annotationPath);
  Repaint();
}

bool CImageViewHelper::AnnotationsShown() const {
  if (WindowKind() == KIND_IMAGE_ANNOTATION) return true;
  const CTrlAppOptions* options = Options();
  return options && options->DisplayImageAnnotation && m_annotations >= 0;
}

void CImageViewHelper::OpenAnnotationSet(const std::string& path) {
  m_extentWidth = m_width;
  m_extentHeight = m_height;
  const CTrlAppOptions* options = Options();
  if (path.empty() || m_image < 0 || !(options && options->DisplayImageAnnotation)) return;
  m_annotations = imgLoadAnnotationSet(path);
  if (m_annotations < 0) return;  // no overlay, silently
  // The file keeps the set on the unturned page: it is laid on the page
  // unturned and turned as the page is now.
  const bool sideways = m_rotation == 90 || m_rotation == 270;
  if (CTX* ctx = Ctx())
    if (imgReportAnnotationError(*ctx,
                                 imgSetAnnotationPageSize(m_annotations, sideways ? m_height : m_width,
                                                          sideways ? m_width : m_height),
                                 path))
      return;
  if (m_rotation != 0) imgRotateAnnotationSet(m_annotations, m_rotation);
  ComputeExtent();
}

void CImageViewHelper::ApplyShowAnnotations(int load) {
  const CTrlAppOptions* options = Options();
  const bool shown = options && options->DisplayImageAnnotation;
  if (shown && m_annotations < 0 && load == 1)
    OpenAnnotationSet(m_list.entry.annotationPath);
  else if (!shown)
    imgFreeAnnotationSetRef(m_annotations);
  ComputeExtent();
  CImageBaseViewHelper::ApplyShowAnnotations(load);
  UpdateImageScrollSizes();
  Repaint();
}

void CImageViewHelper::ComputeExtent() {
  m_extentWidth = m_width;
  m_extentHeight = m_height;
  int width = 0;
  int height = 0;
  if (m_annotations >= 0 && imgAnnotationExtent(m_annotations, width, height)) {
    m_extentWidth = std::max(m_width, width);
    m_extentHeight = std::max(m_height, height);
  }
}

int CImageViewHelper::PrintImage(QPainter& painter, QPrinter& printer, const std::string& imagePath,
                                 const std::string& annotationPath) {
  // The open image prints as it is shown: turned, inverted, straightened.
  if (m_image >= 0) return PrintPage(painter, printer, imagePath, -1, m_image, annotationPath);
  return CImageBaseViewHelper::PrintImage(painter, printer, imagePath, annotationPath);
}

// --- painting ----------------------------------------------------------------------------------

int CImageViewHelper::PaintBackground(QPainter& painter, const RECT& clip) {
  const QRect paint(clip.left, clip.top, clip.Width(), clip.Height());
  painter.fillRect(paint, QGuiApplication::palette().color(QPalette::Window));
  if (!m_listShown && !m_listComing) return 0;
  if (m_image < 0 && (!m_loadError.empty() || m_loading || m_listComing)) {
    // The error (or that the image is loading) in the picture's place, in
    // the window's visible part.
    CScrollView* view = View();
    const QPoint origin = view ? view->GetScrollPosition() : QPoint();
    const QRect place = QRect(origin, ClientSize()).adjusted(kErrorMargin, kErrorMargin, -kErrorMargin, -kErrorMargin);
    std::string told = m_loadError;
    if (m_loading || m_listComing)
      if (CTX* ctx = Ctx()) wuLoadString(*ctx, told, IDS_LOADING_PICTURE);
    imgDrawLoadError(painter, place, told);
    return 0;
  }
  return PaintImage(painter, paint);
}

int CImageViewHelper::PaintImage(QPainter& painter, const QRect& paint) {
  if (m_image < 0) return 0;
  const double s = Scale();
  const int slack = static_cast<int>(s + 1);
  // The image and, with annotations, the extent, in content pixels; an
  // edge within a pixel of the paint rectangle's reaches it.
  QRect image(0, 0, static_cast<int>(s * m_width), static_cast<int>(s * m_height));
  auto reach = [&](QRect& r) {
    if (std::abs(r.right() - paint.right()) <= slack) r.setRight(std::max(r.right(), paint.right()));
    if (std::abs(r.bottom() - paint.bottom()) <= slack) r.setBottom(std::max(r.bottom(), paint.bottom()));
  };
  reach(image);
  const bool annotations = AnnotationsShown();
  QRect extent(0, 0, static_cast<int>(s * m_extentWidth), static_cast<int>(s * m_extentHeight));
  if (annotations) {
    reach(extent);
    if (!extent.intersects(paint)) return 0;
  }
  const QRect part = image.intersected(paint);
  if (!part.isEmpty()) {
    const QRectF source(part.left() / s, part.top() / s, part.width() / s, part.height() / s);
    if (!imgPaintImage(painter, m_image, source, QRectF(part))) return -1;
  }
  if (annotations) {
    // The white margin right of and below the image, where annotations
    // beyond it lie.
    painter.fillRect(QRect(image.right() + 1, 0, extent.right() - image.right(), extent.height()).intersected(paint),
                     Qt::white);
    painter.fillRect(QRect(0, image.bottom() + 1, extent.width(), extent.bottom() - image.bottom()).intersected(paint),
                     Qt::white);
    DrawAnnotations(painter, QRectF(0, 0, s * m_extentWidth, s * m_extentHeight));
  }
  return 0;
}

int CImageViewHelper::DrawAnnotations(QPainter& painter, const QRectF& target) {
  if (m_annotations < 0) return -1;
  return imgDrawAnnotationSet(painter, m_annotations, QRectF(0, 0, m_extentWidth, m_extentHeight), target) < 0 ? -1
                                                                                                               : 0;
}

// --- fitting, zooming, scrolling ---------------------------------------------------------------

void CImageViewHelper::FitToWindow() {
  if (!View() || m_image < 0) return;
  m_zoom = 1.0;
  m_scrollX = m_scrollY = 0;
  ComputeExtent();
  const QSize client = ClientSize();
  RECT rect{0, 0, client.width(), client.height()};
  double scale = 1.0;
  imgFitRect(rect, m_extentWidth, m_extentHeight, FitFlags(), &scale);
  m_fitScale = scale > 0 ? scale : 1.0;
  PrepareAnnotationFont();
  UpdateImageScrollSizes();
  Repaint();
}

bool CImageViewHelper::ZoomIn(int x, int y) {
  if (m_image < 0 || m_width <= 0 || m_height <= 0) return false;
  SyncScrollFromView();
  const double next = m_zoom * kZoomStep;
  if (m_fitScale * next > std::min(kMaxPixels / m_height, kMaxPixels / m_width)) return false;
  m_scrollX = std::max(0, static_cast<int>((1 / m_zoom - 1 / next) * x / m_fitScale + 0.5) + m_scrollX);
  m_scrollY = std::max(0, static_cast<int>((1 / m_zoom - 1 / next) * y / m_fitScale + 0.5) + m_scrollY);
  m_zoom = next;
  UpdateImageScrollSizes();
  Repaint();
  return true;
}

bool CImageViewHelper::ZoomOut(int x, int y) {
  if (m_image < 0 || m_width <= 0 || m_height <= 0) return false;
  SyncScrollFromView();
  const double next = m_zoom / kZoomStep;
  if (m_fitScale * next < std::max(1.0 / m_height, 1.0 / m_width)) return false;
  m_scrollX = std::max(0, static_cast<int>((1 / m_zoom - 1 / next) * x / m_fitScale + 0.5) + m_scrollX);
  m_scrollY = std::max(0, static_cast<int>((1 / m_zoom - 1 / next) * y / m_fitScale + 0.5) + m_scrollY);
  m_zoom = next;
  UpdateImageScrollSizes();
  Repaint();
  return true;
}

void CImageViewHelper::SyncScrollFromView() {
  CScrollView* view = View();
  const double s = Scale();
  if (!view || s <= 0) return;
  // Only a position the user moved to counts: the one set from the
  // offsets may differ by the rounding of the scroll range.
  const QPoint at = view->GetScrollPosition();
  const QPoint set = ScrollBarPositions();
  if (std::abs(at.x() - set.x()) > 1) m_scrollX = OffsetAtPosition(false, at.x());
  if (std::abs(at.y() - set.y()) > 1) m_scrollY = OffsetAtPosition(true, at.y());
}

QSize CImageViewHelper::ScrollSize() const {
  // Qt's widgets stop at 2^24 pixels; the scroll model keeps the rest.
  constexpr double kWidgetMax = 16777215.0;
  const double s = Scale();
  return QSize(static_cast<int>(std::min(kWidgetMax, s * m_extentWidth)),
               static_cast<int>(std::min(kWidgetMax, s * m_extentHeight)));
}

QPoint CImageViewHelper::ScrollBarPositions() const {
  const double s = Scale();
  const QSize size = ScrollSize();
  const QSize client = ClientSize();
  // The offset's share of the extent is the position's share of the
  // scroll size, so the box stays in proportion where the scroll size is
  // cut at the widget limit; once the rest is in view, the end.
  auto position = [&](int offset, int extent, int imageSize, int total, int clientExtent) {
    const int last = std::max(0, total - clientExtent);
    if (imageSize <= 0 || extent <= 0 || s <= 0) return 0;
    if (clientExtent / s + offset < extent)
      return static_cast<int>(std::min<int64_t>(last, static_cast<int64_t>(total) * offset / extent));
    return last;
  };
  return QPoint(position(m_scrollX, m_extentWidth, m_width, size.width(), client.width()),
                position(m_scrollY, m_extentHeight, m_height, size.height(), client.height()));
}

int CImageViewHelper::OffsetAtPosition(bool vertical, int position) const {
  const QSize size = ScrollSize();
  const int total = vertical ? size.height() : size.width();
  const int extent = vertical ? m_extentHeight : m_extentWidth;
  if (total <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(std::max(0, position)) * extent + total / 2) / total);
}

void CImageViewHelper::UpdateImageScrollSizes() {
  CScrollView* view = View();
  if (!view) return;
  const QSize client = ClientSize();
  view->SetScrollSizes(MM_TEXT, ScrollSize(), client,
                       QSize(std::max(1, client.width() / 5), std::max(1, client.height() / 5)));
  view->ScrollToPosition(ScrollBarPositions());
}

void CImageViewHelper::UpdateScrollSizes(int width, int height) {
  static_cast<void>(width);
  static_cast<void>(height);
  SyncScrollFromView();
  UpdateImageScrollSizes();
}

void CImageViewHelper::ScrollVertical(int code, int position) { Scroll(true, code, position); }
void CImageViewHelper::ScrollHorizontal(int code, int position) { Scroll(false, code, position); }

void CImageViewHelper::Scroll(bool vertical, int code, int position) {
  const double s = Scale();
  if (s <= 0) return;
  SyncScrollFromView();
  const QSize client = ClientSize();
  const int clientExtent = vertical ? client.height() : client.width();
  const int extent = vertical ? m_extentHeight : m_extentWidth;
  int& offset = vertical ? m_scrollY : m_scrollX;
  const double visible = clientExtent / s;
  const int line = std::max(1, static_cast<int>(clientExtent / 5 / s));
  const int page = std::max(1, static_cast<int>(visible));
  const int last = std::max(0, static_cast<int>(extent - visible));
  switch (code) {
    case IMGSCROLL_LINE_UP: offset = std::max(0, offset - line); break;
    case IMGSCROLL_PAGE_UP: offset = std::max(0, offset - page); break;
    case IMGSCROLL_LINE_DOWN: offset = std::min(last, offset + line); break;
    case IMGSCROLL_PAGE_DOWN: offset = std::min(last, offset + page); break;
    case IMGSCROLL_THUMB_POSITION: {
      offset = visible >= extent ? 0 : std::min(last, OffsetAtPosition(vertical, position));
      break;
    }
    case IMGSCROLL_TOP: offset = 0; break;
    case IMGSCROLL_BOTTOM: offset = last; break;
    default: return;  // thumb tracking and the end of scrolling
  }
  if (CScrollView* view = View()) view->ScrollToPosition(ScrollBarPositions());
  Repaint();
}

// --- turning and processing --------------------------------------------------------------------

void CImageViewHelper::Rotate(int angle, bool absolute) {
  if (m_image < 0) return;
  int step = angle;
  if (absolute) {
    if (angle == m_rotation) return;
    step = (angle - m_rotation + 360) % 360;
  }
  CWaitCursor wait;
  if (CheckImageResult(imgRotateImage(m_image, step)) != 0) return;
  CMainFrame* main = fwGetMainFrame();
  if (main) main->GetMenus().CheckMenuItemAll(ID_IMAGE_ROTATE_0 + static_cast<UINT>(m_rotation / 90), false);
  m_rotation = (m_rotation + step) % 360;
  if (main) main->GetMenus().CheckMenuItemAll(ID_IMAGE_ROTATE_0 + static_cast<UINT>(m_rotation / 90), true);
  IMAGEINFO info;
  imgGetImageInfo(m_image, info);
  m_width = info.width;
  m_height = info.height;
  if (m_annotations >= 0) {
    imgRotateAnnotationSet(m_annotations, step);
    ComputeExtent();
  } else {
    m_extentWidth = m_width;
    m_extentHeight = m_height;
  }
  Repaint();
}

void CImageViewHelper::TakeRotation(int rotation) {
  if (rotation == m_rotation || rotation % 90 != 0) return;
  if (CMainFrame* main = fwGetMainFrame())
    main->GetMenus().CheckMenuItemAll(ID_IMAGE_ROTATE_0 + static_cast<UINT>(m_rotation / 90), false);
  m_rotation = (rotation % 360 + 360) % 360;
}

void CImageViewHelper::Invert() {
  if (m_image < 0) return;
  CWaitCursor wait;
  if (CheckImageResult(imgInvertImage(m_image)) == 0) Repaint();
}

void CImageViewHelper::Despeckle() {
  if (m_image < 0) return;
  CWaitCursor wait;
  const CTrlAppOptions* options = Options();
  const int level = options && options->Despeckle >= 1 && options->Despeckle <= 100 ? options->Despeckle : 10;
  if (CheckImageResult(imgDespeckle(m_image, level)) == 0) Repaint();
}

void CImageViewHelper::Deskew() {
  if (m_image < 0) return;
  CWaitCursor wait;
  double angle = 0;
  if (CheckImageResult(imgDetectSkew(m_image, angle, -kDeskewRange, kDeskewRange)) != 0 || angle == 0) return;
  if (CheckImageResult(imgDeskew(m_image, angle)) != 0) return;
  IMAGEINFO info;
  imgGetImageInfo(m_image, info);
  m_width = info.width;
  m_height = info.height;
  ComputeExtent();
  UpdateImageScrollSizes();
  Repaint();
}
