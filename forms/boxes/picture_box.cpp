// Form boxes: the picture box: its source, choosing and loading its image,
// its size, painting, printing and snapshot.
#include "forms/boxes/picture_box.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <filesystem>

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/bytes.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/strings.h"
#include "engine/util.h"
#include "engine/values.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_units.h"
#include "forms/form_view_helper.h"
#include "forms/surface/search_menu_design_view_helper.h"
#include "platform/framework/scroll_view.h"

namespace {

enum : uint16_t {
  IDS_PICTURE_BOX = 33177,  // "Picture Box"
  IDS_DESC_PICTURE = 33181, // "picture"
  IDS_LOADING_PICTURE = 63500, // "Loading picture..."
};

constexpr uint16_t kInternalNoRects = 0x7600;
constexpr char kPlaceholder[] = "MTImage.bmp";
constexpr COLORREF kEmptyColor = RGB(192, 192, 192);
constexpr uint32_t kHiddenStates = BOXS_HIDDEN | BOXS_NOT_FOCUSABLE;

RECT MakeRect(int32_t left, int32_t top, int32_t width, int32_t height) {
  return RECT{left, top, left + width, top + height};
}

// The first entry of a field's value in a record (for a field of a linked
// textbase, in the first linked record), blanks removed; empty when it
// cannot be read.
std::string FirstEntry(CDBCtx& dbctx, int32_t recno, uint16_t field, uint16_t linkField) {
  CFldVal value;
  value.Initialize(dbctx);
  if (value.InitField(recno, field, linkField, 0, nullptr) != ST_OK) {
    dbctx.ErrorDesc().Clear();
    return {};
  }
  std::string entry = value.LoadField();
  entry = entry.substr(0, entry.find(kEntrySeparator));
  uKillBlanks(entry);
  return entry;
}

}  // namespace

CPictureBox::CPictureBox() {
  m_kind = BOXK_PICTURE;
  m_type = BOXT_PICTURE;
  m_kindPart = KINDPART_NONE;
  m_hasContents = 0;
  m_fixedHeight = 1;
  m_namedByDescription = true;
}

CPictureBox::~CPictureBox() { FreeImage(); }

void CPictureBox::DestroyBox() {
  FreeImage();
  CDisplayBox::DestroyBox();
}

// --- The source ---------------------------------------------------------------------

FBOXITEM& CPictureBox::Source() {
  if (m_items.empty()) AddContentItem().type = ITEM_TEXT;
  return m_items.front();
}

void CPictureBox::SetSourceKind(uint8_t kind) {
  FBOXITEM& item = Source();
  item.text.clear();
  item.type = kind == ITEM_FIELD ? ITEM_FIELD : ITEM_TEXT;
  item.field = 0;
  item.linkField = 0;
}

uint8_t CPictureBox::GetSourceKind() const { return m_items.empty() ? uint8_t{ITEM_TEXT} : m_items.front().type; }

void CPictureBox::SetFileName(const std::string& name) { Source().text = name; }

const std::string& CPictureBox::GetFileName() { return Source().text; }

void CPictureBox::SetField(uint16_t field, uint16_t linkField) {
  FBOXITEM& item = Source();
  item.field = field;
  item.linkField = linkField;
}

void CPictureBox::GetField(uint16_t& field, uint16_t& linkField) const {
  const FBOXITEM* item = SourceItem();
  field = item ? item->field : 0;
  linkField = item ? item->linkField : 0;
}

void CPictureBox::SetPictureFlags(uint16_t flags) { Source().itemFlags |= flags; }
void CPictureBox::ClearPictureFlags(uint16_t flags) { Source().itemFlags &= static_cast<uint16_t>(~flags); }
int CPictureBox::TestPictureFlags(uint16_t flags) const {
  return SourceItem() && (SourceItem()->itemFlags & flags) ? 1 : 0;
}
void CPictureBox::SetPictureFlags2(uint16_t flags) { Source().webFlags |= flags; }
void CPictureBox::ClearPictureFlags2(uint16_t flags) { Source().webFlags &= static_cast<uint16_t>(~flags); }
int CPictureBox::TestPictureFlags2(uint16_t flags) const {
  return SourceItem() && (SourceItem()->webFlags & flags) ? 1 : 0;
}

// --- Choosing and loading the image ---------------------------------------------------

bool CPictureBox::OnDesign() const { return (m_interaction & BOXI_DISPLAY_ONLY) != 0; }

std::string CPictureBox::PlaceholderPath() const {
  const CTX* ctx = DbCtx() && DbCtx()->Ctx() ? DbCtx()->Ctx() : g_engineCtx;
  std::string path;
  if (!ctx || tcatfname(kPlaceholder, ctx->programDir, FK_AS_GIVEN, path) != ST_OK) return kPlaceholder;
  return path;
}

CPictureBox::Chosen CPictureBox::ChooseSource() {
  const FBOXITEM& item = Source();
  std::string path;
  std::string second;
  const CDBHeader* header = Header();
  if (item.type == ITEM_FIELD) {
    // An image field of a linked textbase names its file as that textbase
    // does: beside it, in the folder its own image-folder field names.
    const CFormWindowViewHelper* helper = Helper();
    const int32_t recno = helper ? helper->GetRecno() : -1;
    header = FieldHeader(item.linkField);
    const FLDDEF* field = header ? header->Field(item.field) : nullptr;
    const bool readable = field && !item.unseen &&
                          (item.linkField == 0 ? !(field->flags & FF_HIDDEN)
                                               : DbCtx() && lnkTestFieldAccess(*DbCtx(), item.field, item.linkField));
    if (readable && DbCtx() && recno != -1 && recno != RECNO_BLANK) {
      path = FirstEntry(*DbCtx(), recno, item.field, item.linkField);
      if (!path.empty() && header->imageFolderField != 0)
        second = FirstEntry(*DbCtx(), recno, header->imageFolderField, item.linkField);
    }
  } else {
    path = item.text;
    // A menu screen that keeps no paths ("Do not retain path") has its
    // pictures beside its menu file.
    const auto* menu = dynamic_cast<const CSearchMenuDesignViewHelper*>(Helper());
    if (menu && (menu->m_formOptions & FORMO_MENU_FILE_FOLDER) && !menu->GetMenuFileDirectory().empty() &&
        !path.empty()) {
      std::string folder;
      std::string name;
      tGetPath(path, folder, name);
      tcatfname(name, menu->GetMenuFileDirectory(), FK_AS_GIVEN, path);
    }
  }
  Chosen chosen;
  chosen.entry.win3x = imgWin3xFileNames();
  if (path.empty() || (header && !imgEntryNamesAFile(path, chosen.entry.win3x))) return chosen;
  chosen.entry.text = std::move(path);
  if (header) {
    chosen.found = true;
    chosen.entry.home = header->folder;
    chosen.entry.subfolder = std::move(second);
  }
  return chosen;
}

std::string CPictureBox::Chosen::Key() const {
  return found ? entry.text + '\n' + entry.home + '\n' + entry.subfolder : entry.text;
}

std::string CPictureBox::Chosen::Path() const { return found ? imgFindImagePath(entry) : entry.text; }

void CPictureBox::Refresh() {
  m_imageLoaded = false;
  m_placeholderUsed = false;
  const CFormWindowViewHelper* helper = Helper();
  if ((helper && helper->IsAreaPrinted(m_type)) || DetachImage()) {
    FreeImage();
    SetHidden(true);
    return;
  }
  Chosen chosen = ChooseSource();
  if (chosen.entry.text.empty() && OnDesign()) {
    chosen.entry.text = PlaceholderPath();
    m_placeholderUsed = true;
  }
  if (chosen.entry.text.empty()) {
    FreeImage();
    m_imagePath.clear();
    const bool keep = (m_viewFlags & BOXV_WRITE_ONLY) && helper && helper->m_layoutKind == LAYOUT_TABULAR;
    if (!OnDesign() && !keep) SetHidden(true);
    return;
  }
  // The image shown already is not read again, nor is one refused already
  // (it would take its whole budget again), nor one on its way.
  const std::string key = chosen.Key();
  if (key == m_chosenKey && (m_imageHandle >= 0 || (!m_loadError.empty() && !OnDesign()) || m_loading)) {
    m_imageLoaded = m_imageHandle >= 0;
    SetHidden(false);
    return;
  }
  if (chosen.found && LoadsAway() && !(m_viewFlags & (BOXV_WRITE_ONLY | BOXV_POSITIONED))) {
    // An image field's entry is looked for on the loading thread as well:
    // the folders it may lie in can be on a mount that hangs.
    FreeImage();
    m_imagePath.clear();
    AskAway([&chosen](std::function<void(IMGLOADED&)> done) { imgRequestEntryPage(chosen.entry, std::move(done)); });
  } else {
    LoadImage(chosen.Path());
  }
  m_chosenKey = key;
}

void CPictureBox::AskAway(const std::function<void(std::function<void(IMGLOADED&)>)>& ask) {
  // The window goes on while the picture loads; its place says so. The
  // answer is taken only by this box, while it still wants this request.
  m_loading = true;
  SetHidden(false);
  if (QWidget* widget = GetWidget()) widget->update();
  const std::weak_ptr<int> alive = m_alive;
  const uint32_t request = m_request;
  // The gray mode of Scale to Gray, as a load waited for takes it.
  CTX* ctx = DbCtx() && DbCtx()->Ctx() ? DbCtx()->Ctx() : g_engineCtx;
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (const auto* app = dynamic_cast<CAppContext*>(ctx); app && app->appOptions) options = app->appOptions.get();
  imgSetGrayScaling(options && options->ScaleToGray == 1);
  ask([this, alive, request](IMGLOADED& loaded) {
    if (alive.expired() || m_request != request) return;
    m_imagePath = loaded.path;
    TakeLoaded(loaded);
    if (CFormWindowViewHelper* helper = Helper()) helper->PictureArrived();
  });
}

bool CPictureBox::LoadsAway() const {
  const CFormWindowViewHelper* helper = Helper();
  const QCoreApplication* app = QCoreApplication::instance();
  return helper && helper->LoadsPicturesAway() && !OnDesign() && app && QThread::currentThread() == app->thread();
}

bool CPictureBox::LoadImage(const std::string& path) {
  FreeImage();
  m_imagePath = path;
  if (m_viewFlags & (BOXV_WRITE_ONLY | BOXV_POSITIONED)) {
    // Only written out: the path is all the writers need.
    m_imageLoaded = true;
    SetHidden(false);
    return true;
  }
  CTX* ctx = DbCtx() && DbCtx()->Ctx() ? DbCtx()->Ctx() : g_engineCtx;
  if (ctx && LoadsAway()) {
    AskAway([&path](std::function<void(IMGLOADED&)> done) { imgRequestPage(path, 0, 1, false, std::move(done)); });
    return false;
  }
  int32_t failure = 0;
  if (ctx) m_imageHandle = imgLoadImageFile(*ctx, path, &failure);
  if (m_imageHandle < 0 && OnDesign() && ctx) {
    m_imagePath = PlaceholderPath();
    m_placeholderUsed = true;
    m_imageHandle = imgLoadImageFile(*ctx, m_imagePath);
  }
  if (m_imageHandle < 0) {
    m_imageHandle = kNoImage;
    if (!OnDesign()) {
      std::error_code none;
      ShowFailure(failure, failure == IMGERR_NOT_FOUND && !std::filesystem::exists(path, none));
    }
    return false;
  }
  imgGetImageInfo(m_imageHandle, m_imageInfo);
  m_imageWidth = m_imageInfo.width;
  m_imageHeight = m_imageInfo.height;
  m_imageLoaded = true;
  SetHidden(false);
  if (QWidget* widget = GetWidget()) widget->update();
  return true;
}

void CPictureBox::TakeLoaded(IMGLOADED& loaded) {
  m_loading = false;
  if (loaded.handle < 0) {
    ShowFailure(loaded.code, loaded.missing);
    return;
  }
  m_imageHandle = loaded.handle;
  loaded.handle = kNoImage;
  imgGetImageInfo(m_imageHandle, m_imageInfo);
  m_imageWidth = m_imageInfo.width;
  m_imageHeight = m_imageInfo.height;
  m_imageLoaded = true;
  SetHidden(false);
  // The picture takes its size in the form as it would have on the record's
  // first showing.
  FitHeightToText();
  if (CFormWindowViewHelper* helper = Helper()) helper->Relayout(0);
  if (QWidget* widget = GetWidget()) widget->update();
}

void CPictureBox::ShowFailure(int32_t code, bool missing) {
  m_loading = false;
  CTX* ctx = DbCtx() && DbCtx()->Ctx() ? DbCtx()->Ctx() : g_engineCtx;
  if (missing || !ctx || code >= 0) {
    // No file at all: the box takes no room, as an empty field's does.
    SetHidden(true);
    m_imagePath.clear();
    return;
  }
  // A picture there is but that will not or cannot be shown (too complex,
  // too large, damaged, unreadable, no regular file) is told where it
  // would be, in the image window's words.
  m_loadError = imgErrorText(*ctx, code, m_imagePath);
  SetHidden(false);
  if (QWidget* widget = GetWidget()) widget->update();
}

void CPictureBox::FreeImage() {
  if (m_imageHandle >= 0) imgFreeImage(m_imageHandle);
  m_imageHandle = kNoImage;
  m_imageLoaded = false;
  m_loadError.clear();
  m_imageWidth = 0;
  m_imageHeight = 0;
  // A picture on its way is no longer wanted.
  m_loading = false;
  ++m_request;
  m_chosenKey.clear();
}

// --- Size ---------------------------------------------------------------------------------

int CPictureBox::ComputeRects(bool keep, int32_t* extra) {
  if (!Helper()) return 0;
  const RECT rect = MakeRect(0, 0, m_pixelWidth, m_pixelHeight);
  m_contentsRect = rect;
  m_labelRect = RECT{};
  m_state &= ~BOXS_LABEL_AREA;
  m_contentsTop = 0;
  if (extra) *extra = 0;
  m_boxRect = keep ? MakeRect(m_boxRect.left, m_boxRect.top, rect.right, rect.bottom) : rect;
  SnapToGrid();
  return 1;
}

void CPictureBox::ComputeOutputRects() {
  m_contentsOutputRect = m_contentsRect;
  m_contentsOutputRect.left += m_boxRect.left;
  m_contentsOutputRect.right += m_boxRect.left;
  m_contentsOutputRect.top += m_boxRect.top;
  m_contentsOutputRect.bottom += m_boxRect.top;
}

int CPictureBox::FitHeightToText() {
  if (!m_imageLoaded) return 4;
  CFormWindowViewHelper* helper = Helper();
  RECT target{};
  if (TestPictureFlags(PICF_SIZE_TO_IMAGE)) {
    int32_t width = m_imageWidth;
    int32_t height = m_imageHeight;
    if ((m_state & BOXS_PRINTING) && helper) {
      width = frmMulDiv(width, helper->GetOutputDC().PixelsPerInchX(), helper->ScreenDevice().PixelsPerInchX());
      height = frmMulDiv(height, helper->GetOutputDC().PixelsPerInchY(), helper->ScreenDevice().PixelsPerInchY());
    }
    target = MakeRect(0, 0, width, height);
  } else {
    if (m_imageWidth <= 0 || m_imageHeight <= 0) return 4;
    // Fitted into the box's own size, not into the last fitted rectangle:
    // a tall image after a wide one must not find the box shrunk.
    target = MakeRect(0, 0, m_pixelWidth, m_pixelHeight);
    imgFitRect(target, m_imageWidth, m_imageHeight, IMGFIT_WHOLE);
  }
  if (target.Width() == m_contentsRect.Width() && target.Height() == m_contentsRect.Height()) return 4;
  const int32_t dx = target.Width() - m_contentsRect.Width();
  const int32_t dy = target.Height() - m_contentsRect.Height();
  m_contentsRect.right += dx;
  m_contentsRect.bottom += dy;
  m_boxRect.right += dx;
  m_boxRect.bottom += dy;
  if (helper && GetSourceKind() == ITEM_TEXT) {
    // A file's picture keeps the size it takes.
    m_pixelWidth = static_cast<int16_t>(m_contentsRect.Width());
    m_pixelHeight = static_cast<int16_t>(m_contentsRect.Height());
    m_width = m_pixelWidth;
    helper->ConvertGeometryToUnits(*this, 3);
    m_height = m_pixelHeight;
    helper->ConvertGeometryToUnits(*this, 6);
  }
  MoveToViewCoords();
  ComputeOutputRects();
  return 3;
}

void CPictureBox::Relayout() {
  CDisplayBox::Relayout();
  FitHeightToText();
}

// --- Windows and painting ---------------------------------------------------------------

int CPictureBox::CreateWindows() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper || ComputeRects(false, nullptr) == 0) {
    fwCheckInternal(0, kInternalNoRects);
    return -1;
  }
  if (ViewContent() && !GetWidget() && !Create(helper->View())) return -1;
  if (QWidget* widget = GetWidget()) {
    widget->setProperty("controlId", IDC_BOX_WINDOW);
    widget->setGeometry(m_boxRect.left, m_boxRect.top, m_boxRect.Width(), m_boxRect.Height());
    widget->setVisible(!(m_state & kHiddenStates) && !IsDeleted());
    widget->lower();
  }
  m_state &= ~BOXS_WINDOWS_GONE;
  return 0;
}

void CPictureBox::PaintBox(QPainter& painter) {
  if (m_state & kHiddenStates) {
    if (QWidget* widget = GetWidget()) widget->hide();
    return;
  }
  const QRect target(m_contentsRect.left, m_contentsRect.top, m_contentsRect.Width(), m_contentsRect.Height());
  if (m_imageLoaded && m_imageHandle >= 0) {
    COLORREF background = kWindowColor;
    if (CFormWindowViewHelper* helper = Helper(); helper && !helper->GetAreaBackground(background, m_area))
      helper->GetBackgroundColor(background, 0);
    frmFillRect(painter, RECT{0, 0, m_boxRect.Width(), m_boxRect.Height()}, background);
    imgDrawImage(painter, m_imageHandle, target);
  } else {
    frmFillRect(painter, RECT{0, 0, m_boxRect.Width(), m_boxRect.Height()}, kEmptyColor);
    const std::string told = m_loading ? LoadText(IDS_LOADING_PICTURE) : m_loadError;
    if (!told.empty()) imgDrawLoadError(painter, QRect(2, 2, m_boxRect.Width() - 4, m_boxRect.Height() - 4), told);
  }
  DrawLinkOutline(painter);
}

// --- Printing --------------------------------------------------------------------------------

int CPictureBox::GetPrintParticipation(int pageTop, int pageBottom) const {
  if ((m_state & kHiddenStates) || !m_imageLoaded || m_outputState == OUTPUT_DONE) return 0;
  // The page ends before the row pageBottom: a picture that starts there
  // belongs to the next page.
  if (pageBottom <= m_contentsOutputRect.top) return 0;
  return m_contentsOutputRect.bottom >= pageTop ? 1 : 0;
}

int CPictureBox::IsPrintDone() const {
  if ((m_state & kHiddenStates) || !m_imageLoaded) return 1;
  return m_outputState == OUTPUT_DONE ? 1 : 0;
}

int CPictureBox::RenderPage(QPainter& painter, int dx, int dy, int pageTop, int pageBottom, int mode) {
  // The print helper lays its boxes out in the printer's own pixels
  // (PrintSetup), so the picture draws in the painter's.
  if (GetPrintParticipation(pageTop, pageBottom) != 1) return 0;
  m_renderingSlice = 1;
  const QRect target(m_contentsOutputRect.left + dx, m_contentsOutputRect.top - pageTop + dy,
                     m_contentsOutputRect.Width(), m_contentsOutputRect.Height());
  if (mode == 1) {
    // The page ends the picture: what lies below its bottom is not drawn.
    painter.save();
    painter.setClipRect(QRect(target.left(), target.top(), target.width(),
                              std::max(0, std::min(target.height(), pageBottom - m_contentsOutputRect.top))),
                        Qt::IntersectClip);
    imgDrawImage(painter, m_imageHandle, target);
    painter.restore();
  } else if (mode != 2) {
    m_renderingSlice = 0;
    return 0;
  }
  SetOutputState(OUTPUT_DONE);
  m_renderingSlice = 0;
  return 0;
}

// --- Snapshot ----------------------------------------------------------------------------------

uint32_t CPictureBox::GetSnapshotSize() const {
  return IsHidden() ? 51 : static_cast<uint32_t>(52 + m_imagePath.size());
}

int CPictureBox::SaveSnapshot(std::span<uint8_t> record) const {
  if (!CBox::SaveSnapshot(record)) return 0;
  if (IsHidden() || record.size() < 52 + m_imagePath.size()) return 1;
  const uint32_t n = static_cast<uint32_t>(m_imagePath.size());
  for (int i = 0; i < 4; ++i) record[46 + i] = static_cast<uint8_t>(n >> (8 * i));
  std::copy(m_imagePath.begin(), m_imagePath.end(), record.begin() + 50);
  record[50 + n] = 0;
  return 1;
}

int CPictureBox::RestoreSnapshot(std::span<const uint8_t> record) {
  if (!CBox::RestoreSnapshot(record)) return 0;
  const CByteReader r(record);
  const int32_t length = record.size() >= 50 ? r.S32(46) : 0;
  std::string path;
  if (length > 0 && record.size() > 50) {
    const size_t n = std::min<size_t>(static_cast<size_t>(length), record.size() - 50);
    path.assign(reinterpret_cast<const char*>(record.data() + 50), n);
    path = path.substr(0, path.find('\0'));
  }
  if (!path.empty())
    LoadImage(path);
  else
    FreeImage();
  MoveToViewCoords();
  return 1;
}

// --- Other operations ----------------------------------------------------------------------------

int CPictureBox::DetachImage() {
  // Output that carries no images (a mail body) lets a box that is only
  // written out go without its picture.
  const CFormWindowViewHelper* helper = Helper();
  if (!(m_viewFlags & BOXV_WRITE_ONLY) || !helper || !helper->MayDetachImages()) return 0;
  FreeImage();
  SetHidden(true);
  return 1;
}

int CPictureBox::HasLinkedFieldItem() const { return OnDesign() ? CBox::HasLinkedFieldItem() : 1; }

int CPictureBox::HasContentDefinition() const {
  if (IsDeleted()) return 0;
  const FBOXITEM* item = SourceItem();
  return item && item->type == ITEM_TEXT && item->text.empty() ? 0 : 1;
}

CBox* CPictureBox::AdaptToViewKind(uint32_t windowKind) {
  if ((windowKind == KIND_QUERY_DESIGNER || windowKind == KIND_MENU_DESIGNER) && GetSourceKind() == ITEM_FIELD) {
    m_items.clear();
    Source();
  }
  return this;
}

int CPictureBox::CanResize() const { return TestPictureFlags(PICF_SIZE_TO_IMAGE) ? 0 : 1; }

void CPictureBox::GetDescription(std::string& text) const {
  const std::string word = LoadText(IDS_DESC_PICTURE);
  const FBOXITEM* item = SourceItem();
  if (item && item->type == ITEM_FIELD) {
    if (item->linkField == 0)
      text += uFormat("<%s=%.80s>", word, FieldName(item->field, 0));
    else
      text += uFormat("<%s=%.40s@%.40s>", word, FieldName(item->field, item->linkField), FieldName(item->linkField, 0));
    return;
  }
  std::string folder;
  std::string name;
  if (item) tGetPath(item->text, folder, name);
  text += name.empty() ? uFormat("<%s=\"\">", word) : uFormat("<%s=\"%s\">", word, name);
}

void CPictureBox::CopyFormatFrom(const CBox* templ, const CBox* other, int options) {
  CBox::CopyFormatFrom(templ, other, options);
  if (templ) {
    m_width = templ->m_width;
    m_height = templ->m_height;
  } else {
    ApplyFormDefaults(options);
  }
}

void CPictureBox::ApplyFormDefaults(int options) {
  CDisplayBox::ApplyFormDefaults(options);
  const CFormWindowViewHelper* helper = Helper();
  int32_t width = 100;
  int32_t height = 100;
  if (helper) {
    frmConvertUnits(width, UNIT_INCH_100, helper->m_horizontalUnits);
    frmConvertUnits(height, UNIT_INCH_100, helper->m_verticalUnits);
  }
  m_width = static_cast<int16_t>(width);
  m_height = static_cast<int16_t>(height);
}

uint16_t CPictureBox::GetKindNameId() const { return IDS_PICTURE_BOX; }
