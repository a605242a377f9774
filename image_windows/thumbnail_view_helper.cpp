// CThumbnailViewHelper: the grid, the cells' loads, scrolling by rows, selection.
#include "image_windows/thumbnail_view_helper.h"

#include <QAbstractScrollArea>
#include <QGuiApplication>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QWidget>
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/strings.h"
#include "imaging/annotations.h"
#include "imaging/image_services.h"
#include "platform/framework/scroll_view.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_DECOMPRESSING = 21038;
constexpr uint16_t IDS_NO_IMAGES = 17162;
constexpr uint16_t IDS_NO_IMAGE_THERE = 17171;
constexpr uint16_t IDS_LOADING_PICTURE = 63500;
constexpr int kGap = 7;     // between cells
constexpr int kMargin = 3;  // before the first

const CTrlAppOptions* Options() { return g_engineCtx ? g_engineCtx->appOptions.get() : nullptr; }

bool AnnotationsOn() {
  const CTrlAppOptions* options = Options();
  return options && options->DisplayImageAnnotation;
}

int GridSize(int value) { return value >= 1 && value <= 50 ? value : 2; }

}  // namespace

CThumbnailViewHelper::CThumbnailViewHelper() : CImageBaseViewHelper(KIND_THUMBNAILS) {}

CThumbnailViewHelper::~CThumbnailViewHelper() {
  // The window's end (ClearImageList) has ended the progress; the main
  // frame may be going by now.
  m_progress = false;
  FreeCells();
}

std::function<void(int)>& CThumbnailViewHelper::DecodeHook() {
  static std::function<void(int)> hook;
  return hook;
}

int32_t CThumbnailViewHelper::CellImage(int i) const {
  return i >= 0 && i < static_cast<int>(m_images.size()) ? m_images[static_cast<size_t>(i)] : kNoImage;
}

int32_t CThumbnailViewHelper::CellAnnotations(int i) const {
  return i >= 0 && i < static_cast<int>(m_sets.size()) ? m_sets[static_cast<size_t>(i)] : kNoImage;
}

std::string CThumbnailViewHelper::CellError(int i) const {
  return i >= 0 && i < static_cast<int>(m_errors.size()) ? m_errors[static_cast<size_t>(i)] : std::string();
}

bool CThumbnailViewHelper::CellLoading(int i) const {
  return i >= 0 && i < static_cast<int>(m_requests.size()) && m_requests[static_cast<size_t>(i)] != 0;
}

QRect CThumbnailViewHelper::CellRect(int i) const {
  const int r = i / m_columns;
  const int c = i % m_columns;
  return QRect(kMargin + c * (m_cellWidth + kGap), kMargin + r * (m_cellHeight + kGap), m_cellWidth, m_cellHeight);
}

int CThumbnailViewHelper::CellAt(QPoint at) const {
  for (int i = 0; i < Page(); ++i)
    if (CellRect(i).contains(at)) return i;
  return -1;
}

QSize CThumbnailViewHelper::ClientSize() const {
  if (CScrollView* view = View())
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(view->GetWidget())) return area->viewport()->size();
  return QSize(0, 0);
}

void CThumbnailViewHelper::Repaint() {
  if (CScrollView* view = View())
    if (QWidget* content = view->GetContentWidget()) content->update();
}

// --- the grid ------------------------------------------------------------------------------------

void CThumbnailViewHelper::SetUpGrid() {
  FreeCells();
  const CTrlAppOptions* options = Options();
  m_rows = GridSize(options ? options->ThumbNailRows : 2);
  m_columns = GridSize(options ? options->ThumbNailColumns : 2);
  m_images.assign(static_cast<size_t>(Page()), kNoImage);
  m_sets.assign(static_cast<size_t>(Page()), kNoImage);
  m_errors.assign(static_cast<size_t>(Page()), std::string());
  m_requests.assign(static_cast<size_t>(Page()), 0);
  ComputeGeometry();
}

void CThumbnailViewHelper::ComputeGeometry() {
  m_rows = GridSize(m_rows);
  m_columns = GridSize(m_columns);
  const QSize client = ClientSize();
  m_cellWidth = std::max(0, (client.width() - kGap * m_columns) / m_columns);
  m_cellHeight = std::max(0, (client.height() - kGap * m_rows) / m_rows);
}

void CThumbnailViewHelper::FreeCell(int i) {
  if (i < 0 || i >= static_cast<int>(m_images.size())) return;
  imgFreeImageRef(m_images[static_cast<size_t>(i)]);
  imgFreeAnnotationSetRef(m_sets[static_cast<size_t>(i)]);
  if (i < static_cast<int>(m_errors.size())) m_errors[static_cast<size_t>(i)].clear();
  // An image on its way to this cell is no longer wanted here.
  if (i < static_cast<int>(m_requests.size())) m_requests[static_cast<size_t>(i)] = 0;
}

void CThumbnailViewHelper::FreeCells() {
  for (int i = 0; i < static_cast<int>(m_images.size()); ++i) FreeCell(i);
  DropRequests();
}

void CThumbnailViewHelper::DropRequests() {
  m_wanted = std::make_shared<int>(0);
  std::fill(m_requests.begin(), m_requests.end(), 0u);
  EndProgress();
}

// --- the list ------------------------------------------------------------------------------------

void CThumbnailViewHelper::CloseImage() { FreeCells(); }

void CThumbnailViewHelper::ClearImageList() {
  FreeCells();
  m_images.clear();
  m_sets.clear();
  m_errors.clear();
  m_requests.clear();
  CImageBaseViewHelper::ClearImageList();
}

void CThumbnailViewHelper::SetCurrent(int32_t index) {
  if (m_list.Count() == 0) return;
  m_list.current = std::clamp(index, 0, m_list.Count() - 1);
  imgReadListEntry(m_list, m_list.current, m_list.entry);
}

void CThumbnailViewHelper::LoadImageListFrom(CFormWindowViewHelper* source, std::function<void(int32_t)> then) {
  imgResetImageList(m_list);
  CloseImage();
  m_list.open = true;
  // The thumbnails show the list of the image window they come from.
  IMAGELISTITEMS items;
  int32_t index = 0;
  if (auto* images = dynamic_cast<CImageBaseViewHelper*>(source)) index = LoadImagesFromView(m_list, items, images);
  FinishImageList(std::move(items), index, [this, then = std::move(then)](int32_t current) {
    SetCurrent(current);
    ShowStatus();
    if (m_list.entry.imagePath.empty() || m_list.Count() == 0)
      if (CTX* ctx = Ctx()) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_NO_IMAGES);
    m_listShown = true;
    ComputeGeometry();
    UpdateThumbScroll();
    Repaint();
    if (then) then(m_list.current);
  });
}

void CThumbnailViewHelper::ListReloaded(int32_t index) {
  SetCurrent(index);
  ComputeGeometry();
  UpdateThumbScroll();
  ShowStatus();
  if (m_list.Count() == 0)
    if (CTX* ctx = Ctx()) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_NO_IMAGES);
  Repaint();
}

int CThumbnailViewHelper::GoToSetPosition(int32_t position) { return CImageBaseViewHelper::GoToSetPosition(position); }

void CThumbnailViewHelper::GoToThumb(int32_t index) {
  if (index == m_list.current) return;
  CloseImage();
  SetCurrent(index);
  UpdateThumbScroll();
  ShowStatus();
  Repaint();
}

void CThumbnailViewHelper::SetImagePath(int32_t index, const std::string& annotationPath, bool reload) {
  const int cell = index - m_first;
  if (cell < 0 || cell >= Page()) return;
  if (index == m_list.current) m_list.entry.annotationPath = annotationPath;
  imgFreeAnnotationSetRef(m_sets[static_cast<size_t>(cell)]);
  if (!annotationPath.empty() && m_images[static_cast<size_t>(cell)] >= 0)
    m_sets[static_cast<size_t>(cell)] = imgLoadAnnotationSet(annotationPath);
  static_cast<void>(reload);
  Repaint();
}

void CThumbnailViewHelper::ApplyShowAnnotations(int load) {
  CImageBaseViewHelper::ApplyShowAnnotations(load);
  Repaint();
}

// --- decoding ------------------------------------------------------------------------------------

void CThumbnailViewHelper::LoadCells(int start, int n) {
  CTX* ctx = Ctx();
  // The progress is this window's while it is the active one; a load asked
  // for meanwhile counts in the progress that shows.
  CMainFrame* main = fwGetMainFrame();
  if (!m_progress && main && Frame() && main->MDIGetActive() == Frame() &&
      main->BeginProgress(IDS_DECOMPRESSING, nullptr, PROGRESS_STOP) != 0) {
    m_progress = true;
    m_asked = 0;
  }
  const CTrlAppOptions* options = Options();
  const bool hint = options && (options->PreferenceFlags & 1);
  const int32_t count = m_list.Count();
  m_errors.resize(static_cast<size_t>(Page()));
  m_requests.resize(static_cast<size_t>(Page()), 0);
  // The token goes with the helper, and is renewed when every request is
  // dropped: an answer that finds it expired has no window, or no cell, to go to.
  const std::weak_ptr<int> wanted = m_wanted;
  for (int i = start; i < start + n && i < Page(); ++i) {
    FreeCell(i);
    const int32_t index = m_first + i;
    if (index >= count || !ctx) continue;
    IMAGELISTENTRY entry;
    imgReadListEntry(m_list, index, entry);
    const uint32_t request = ++m_lastRequest;
    m_requests[static_cast<size_t>(i)] = request;
    ++m_asked;
    // The request takes the hint with it.
    if (hint) imgSetDecodeSizeHint(m_cellWidth, m_cellHeight);
    imgRequestPageWhile(m_wanted, entry.imagePath, entry.page, entry.pageCount, false,
                        [this, wanted, index, request](IMGLOADED& loaded) {
                          if (wanted.expired()) return;
                          TakeCell(loaded, index, request);
                        });
    if (hint) imgSetDecodeSizeHint(0, 0);
  }
  if (Outstanding() == 0) EndProgress();
  if (count > 0) imgReadListEntry(m_list, m_list.current, m_list.entry);
}

void CThumbnailViewHelper::TakeCell(IMGLOADED& loaded, int32_t index, uint32_t request) {
  const int cell = index - m_first;
  if (cell < 0 || cell >= static_cast<int>(m_requests.size()) || m_requests[static_cast<size_t>(cell)] != request)
    return;
  m_requests[static_cast<size_t>(cell)] = 0;
  IMAGELISTENTRY entry;
  imgReadListEntry(m_list, index, entry);
  // A cell whose file cannot be shown says so in its place, and no box
  // does: the image window tells the same file in its own.
  if (loaded.handle < 0) {
    if (CTX* ctx = Ctx()) m_errors[static_cast<size_t>(cell)] = imgErrorText(*ctx, loaded.code, entry.imagePath);
  } else {
    m_images[static_cast<size_t>(cell)] = loaded.handle;
    loaded.handle = kNoImage;
    if (!entry.annotationPath.empty() && AnnotationsOn())
      m_sets[static_cast<size_t>(cell)] = imgLoadAnnotationSet(entry.annotationPath);
  }
  if (DecodeHook()) DecodeHook()(cell);
  AdvanceProgress();
  Repaint();
}

int CThumbnailViewHelper::Outstanding() const {
  return static_cast<int>(std::count_if(m_requests.begin(), m_requests.end(), [](uint32_t r) { return r != 0; }));
}

void CThumbnailViewHelper::AdvanceProgress() {
  if (!m_progress) return;
  CMainFrame* main = fwGetMainFrame();
  const int outstanding = Outstanding();
  if (!main || outstanding == 0) return EndProgress();
  // Stop leaves the cells not come yet empty.
  if (main->SetProgress(static_cast<double>(m_asked - outstanding) / std::max(1, m_asked)) != 0) {
    DropRequests();
    Repaint();
  }
}

void CThumbnailViewHelper::EndProgress() {
  if (!m_progress) return;
  m_progress = false;
  m_asked = 0;
  if (CMainFrame* main = fwGetMainFrame()) main->EndProgress();
}

void CThumbnailViewHelper::OnActivate(bool activating) {
  CImageBaseViewHelper::OnActivate(activating);
  // The cells go on loading; the window coming active next takes the
  // status bar as its own.
  if (!activating) EndProgress();
}

// --- scrolling -----------------------------------------------------------------------------------

void CThumbnailViewHelper::UpdateThumbScroll() {
  const int32_t count = m_list.Count();
  const int page = Page();
  // A partly filled last row counts.
  const int rowsOfImages = (count + m_columns - 1) / m_columns;
  const int total = rowsOfImages * (m_cellHeight + kGap);
  if (CScrollView* view = View()) view->SetScrollSizes(MM_TEXT, QSize(100, std::max(1, total)));
  const int32_t current = m_list.current;
  if (count < page)
    m_first = 0;
  else if (count - current < page && count % m_columns != 0)
    m_first = count - count % m_columns - page + m_columns;
  else
    m_first = current - current % m_columns;
  m_first = std::max(0, m_first);
  LoadCells(0, page);
  ScrollPosition();
}

void CThumbnailViewHelper::ScrollPosition() {
  CScrollView* view = View();
  auto* area = view ? dynamic_cast<QAbstractScrollArea*>(view->GetWidget()) : nullptr;
  if (!area) return;
  QScrollBar* bar = area->verticalScrollBar();
  const int32_t count = m_list.Count();
  int position = bar->minimum();
  if (m_first > 0 && count > 0) {
    if (m_first + Page() >= count)
      position = bar->maximum();
    else
      position = bar->minimum() + static_cast<int>(static_cast<int64_t>(bar->maximum() - bar->minimum()) * m_first /
                                                    count);
  }
  bar->setValue(position);
}

void CThumbnailViewHelper::ScrollRows(int code, int position) {
  const int32_t count = m_list.Count();
  const int page = Page();
  if (m_cellWidth < 1 || m_cellHeight < 1 || count == 0) return;
  auto bottomFirst = [&] {
    return count % m_columns != 0 ? count - count % m_columns - page + m_columns : count - page;
  };
  auto reloadAll = [&](int32_t first) {
    FreeCells();
    m_first = std::max(0, first);
    LoadCells(0, page);
    Repaint();
  };
  // Moves the cells by `shift` cells (positive: towards the end).
  auto shift = [&](int cells) {
    std::vector<int32_t> images(static_cast<size_t>(page), kNoImage);
    std::vector<int32_t> sets(static_cast<size_t>(page), kNoImage);
    std::vector<std::string> errors(static_cast<size_t>(page));
    std::vector<uint32_t> requests(static_cast<size_t>(page), 0);
    m_errors.resize(static_cast<size_t>(page));
    m_requests.resize(static_cast<size_t>(page), 0);
    for (int i = 0; i < page; ++i) {
      const int from = i + cells;
      if (from >= 0 && from < page) {
        images[static_cast<size_t>(i)] = m_images[static_cast<size_t>(from)];
        sets[static_cast<size_t>(i)] = m_sets[static_cast<size_t>(from)];
        errors[static_cast<size_t>(i)] = std::move(m_errors[static_cast<size_t>(from)]);
        // An image still on its way follows its list index.
        requests[static_cast<size_t>(i)] = m_requests[static_cast<size_t>(from)];
        m_images[static_cast<size_t>(from)] = kNoImage;
        m_sets[static_cast<size_t>(from)] = kNoImage;
        m_requests[static_cast<size_t>(from)] = 0;
      }
    }
    // Only the cells scrolled out are freed: the requests that move stay
    // wanted.
    for (int i = 0; i < page; ++i) FreeCell(i);
    m_images = std::move(images);
    m_sets = std::move(sets);
    m_errors = std::move(errors);
    m_requests = std::move(requests);
  };
  switch (code) {
    case 0:  // a row up
      if (m_first <= 0) return;
      m_first -= m_columns;
      shift(-m_columns);
      LoadCells(0, m_columns);
      Repaint();
      break;
    case 1:  // a row down
      if (m_first + page >= count) return;
      m_first += m_columns;
      shift(m_columns);
      LoadCells(page - m_columns, m_columns);
      Repaint();
      break;
    case 2:  // a page up
      if (m_first <= 0) return;
      if (m_first >= page) {
        reloadAll(m_first - page);
      } else {
        const int cells = m_first;
        shift(-cells);
        m_first = 0;
        LoadCells(0, cells);
        Repaint();
      }
      break;
    case 3:  // a page down
      if (count - m_first > 2 * page)
        reloadAll(m_first + page);
      else if (m_first + page < count)
        reloadAll(bottomFirst());
      break;
    case 4: {  // the thumb's position
      CScrollView* view = View();
      auto* area = view ? dynamic_cast<QAbstractScrollArea*>(view->GetWidget()) : nullptr;
      if (!area) return;
      const QScrollBar* bar = area->verticalScrollBar();
      const int range = std::max(1, bar->maximum() - bar->minimum());
      int32_t first = static_cast<int32_t>(static_cast<int64_t>(position - bar->minimum()) * count / range);
      first -= first % m_columns;
      if (count - first <= page)
        reloadAll(bottomFirst());
      else if (first != m_first)
        reloadAll(first);
      break;
    }
    case 6:  // top
      if (m_first > 0) reloadAll(0);
      break;
    case 7:  // bottom
      if (m_first + page < count) reloadAll(bottomFirst());
      break;
    default: return;
  }
  ScrollPosition();
}

// --- choosing ------------------------------------------------------------------------------------

void CThumbnailViewHelper::SelectCell(QPoint at) {
  const int cell = CellAt(at);
  if (cell < 0 || CellImage(cell) < 0) {
    if (CTX* ctx = Ctx()) fwReportMessage(*ctx, FWMB_ERROR, IDS_NO_IMAGE_THERE);
    return;
  }
  const int32_t index = m_first + cell;
  if (index == m_list.current) return;
  SetCurrent(index);
  ShowStatus();
  Repaint();
}

void CThumbnailViewHelper::ShowSelectedImage() {
  CFvarTNGDoc* doc = Doc();
  if (!doc) return;
  if (auto* open = dynamic_cast<CImageBaseViewHelper*>(doc->FormHelperOfKind(KIND_IMAGES))) {
    open->ClearImageList();
    open->CloseImage();
  }
  if (!doc->ShowWindowOfKind(KIND_IMAGES)) return;
  auto* images = dynamic_cast<CImageBaseViewHelper*>(doc->FormHelperOfKind(KIND_IMAGES));
  if (!images) return;
  // The image window takes this window's list, record and current image.
  images->ShowRecordImages(this);
  doc->ActivateWindowOfKind(KIND_IMAGES);
}

// --- painting ------------------------------------------------------------------------------------

int CThumbnailViewHelper::PaintBackground(QPainter& painter, const RECT& clip) {
  const QRect paint(clip.left, clip.top, clip.Width(), clip.Height());
  painter.fillRect(paint, QGuiApplication::palette().color(QPalette::Base));
  if (!m_listShown) return 0;
  // The grid is laid out in the window; the content under it scrolls.
  const QPoint scrolled = View() ? View()->GetScrollPosition() : QPoint();
  painter.save();
  painter.translate(scrolled);
  Paint(painter, paint.translated(-scrolled));
  painter.restore();
  return 0;
}

void CThumbnailViewHelper::Paint(QPainter& painter, const QRect& paint) {
  if (m_cellWidth < 1 || m_cellHeight < 1) return;
  const bool annotations = AnnotationsOn();
  if (annotations) painter.fillRect(paint, Qt::white);
  for (int i = 0; i < Page(); ++i) {
    const QRect cell = CellRect(i);
    if (!cell.intersects(paint)) continue;
    if (annotations) painter.fillRect(cell, Qt::white);
    const int32_t image = CellImage(i);
    IMAGEINFO info;
    if (image < 0 || !imgGetImageInfo(image, info)) {
      std::string told = CellError(i);
      if (CellLoading(i))
        if (CTX* ctx = Ctx()) wuLoadString(*ctx, told, IDS_LOADING_PICTURE);
      if (!told.empty()) imgDrawLoadError(painter, cell, told);
      continue;
    }
    const int32_t set = CellAnnotations(i);
    int pageWidth = info.width;
    int pageHeight = info.height;
    int extentWidth = info.width;
    int extentHeight = info.height;
    if (annotations && set >= 0 && imgGetAnnotationPageSize(set, pageWidth, pageHeight) && pageWidth > 0 &&
        pageHeight > 0) {
      // The set lies on the full page; a hinted decode may be smaller.
      int w = 0;
      int h = 0;
      imgAnnotationExtent(set, w, h);
      extentWidth = std::max(pageWidth, w);
      extentHeight = std::max(pageHeight, h);
      RECT fit{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1};
      double scale = 1.0;
      imgFitRect(fit, extentWidth, extentHeight, IMGFIT_WHOLE, &scale);
      imgPaintImage(painter, image, QRectF(0, 0, info.width, info.height),
                    QRectF(fit.left, fit.top, scale * pageWidth, scale * pageHeight));
      imgDrawAnnotationSet(painter, set, QRectF(0, 0, extentWidth, extentHeight),
                           QRectF(fit.left, fit.top, scale * extentWidth, scale * extentHeight));
    } else {
      RECT fit{cell.left(), cell.top(), cell.right() + 1, cell.bottom() + 1};
      imgFitRect(fit, info.width, info.height, IMGFIT_WHOLE);
      imgPaintImage(painter, image, QRectF(0, 0, info.width, info.height),
                    QRectF(fit.left, fit.top, fit.Width(), fit.Height()));
    }
  }
  const int current = m_list.current - m_first;
  if (m_list.Count() > 0 && current >= 0 && current < Page()) {
    painter.setPen(QGuiApplication::palette().color(QPalette::Highlight));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(CellRect(current).adjusted(-2, -2, 1, 1));
  }
}
