// CImageBaseViewHelper: printing images, one image page a printed page,
// fitted to the page and centred, with its annotations when they are
// shown: the current image, every image of the record, or every image of
// every record of the current set, of the Image fields the user chose.
#include <QPainter>
#include <QPrinter>
#include <QString>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "imaging/annotations.h"
#include "imaging/image_services.h"
#include "image_windows/ask_image_print_dlg.h"
#include "image_windows/image_base_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/print_job.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t IDS_PRINTED = 17165;
constexpr uint16_t IDS_NOT_LOADED = 62965;  // "These images could not be loaded and were not printed:%s"
constexpr uint16_t IDS_CONTINUE_PRINTING = 17174;
constexpr uint16_t IDS_CONTINUE_AFTER_ANNOTATIONS = 17287;
constexpr uint16_t IDS_PRINTING_CURRENT = 21041;
constexpr uint16_t IDS_PRINTING_RECORD = 21042;
constexpr uint16_t IDS_PRINTING_SET = 21043;
// No selection, no page numbers, the help button, copies through the
// printer's settings.
constexpr DWORD kImagePrintFlags = PD_NOSELECTION | PD_NOPAGENUMS | PD_SHOWHELP | PD_USEDEVMODECOPIES;

const CTrlAppOptions* Options() { return g_engineCtx ? g_engineCtx->appOptions.get() : nullptr; }

// Asks whether to go on after an image that could not be printed: Yes (6)
// or No.
int AskContinue(CTX& ctx, int32_t code, const std::string& path, uint16_t tail) {
  std::string text;
  const uint16_t id = imgErrorMessageId(code);
  if (id == 17153)
    wuLoadString(ctx, text, id, path, code);
  else
    wuLoadString(ctx, text, id, path);
  std::string more;
  wuLoadString(ctx, more, tail);
  return AfxMessageBox(QString::fromStdString(text + more), MB_YESNO | MB_ICONQUESTION);
}

}  // namespace

void CImageBaseViewHelper::ClearPrintState() { m_print = IMAGEPRINTSTATE{}; }

void CImageBaseViewHelper::PrintImages() {
  // The list of the record shown is still being made: nothing to print yet.
  if (m_listComing) return;
  if (!PreparePrinting()) return;
  CFvarTNGApp* app = fwGetApp();
  CPrintDialog dialog(false, kImagePrintFlags);
  if (app) dialog.SetSettings(app->GetPrinterDevMode());
  if (dialog.DoModal() != IDOK) {
    ClearPrintState();
    return;
  }
  QPrinter& printer = *dialog.GetPrinter();
  framework::PrintJob job(&printer);
  std::string title;
  if (CTX* ctx = Ctx()) wuLoadString(*ctx, title, 17964);
  if (!job.StartDoc(QString::fromStdString(title))) {
    ClearPrintState();
    return;
  }
  // A page is begun only for an image that is drawn: one that cannot be
  // loaded is named in the summary and leaves no blank page.
  m_print.job = &job;
  while (PreparePrintPage()) {
    PrintNextPage(*job.GetPainter(), printer);
    if (m_print.pageOpen) job.EndPage();
    m_print.pageOpen = false;
    if (m_print.stop) break;
  }
  m_print.job = nullptr;
  job.EndDoc();
  EndPrinting();
}

bool CImageBaseViewHelper::PreparePrinting() {
  ClearPrintState();
  m_print.mode = IMGPRINT_CURRENT;
  CFvarTNGDoc* doc = Doc();
  if (!m_dbctx) return false;
  CAskImagePrintDlg ask(*m_dbctx, CurrentSet() != nullptr);
  if (ask.DoModal() != IDOK) {
    ClearPrintState();
    return false;
  }
  m_print.mode = ask.m_mode;
  m_print.selected = ask.m_selected;
  if (doc && doc->StopReportOutput(true) == 0) {
    ClearPrintState();
    return false;
  }
  m_print.imageCounter = 0;
  switch (m_print.mode) {
    case IMGPRINT_CURRENT:
      m_print.recno = GetRecno();
      m_print.imagesInRecord = 1;
      m_print.recordsToVisit = 1;
      break;
    case IMGPRINT_RECORD:
      m_print.recno = GetRecno();
      m_print.imagesInRecord = m_list.Count();
      m_print.recordsToVisit = 1;
      break;
    default: {
      const CTBRSet* set = CurrentSet();
      m_print.sortSet = set ? (set->getSortSet() ? set->getSortSet() : set->getRecSet()) : nullptr;
      m_print.recordsToVisit = m_print.sortSet ? m_print.sortSet->getSetCount() : 0;
      if (m_print.recordsToVisit == 0) {
        ClearPrintState();
        return false;
      }
      imgResetImageList(m_print.list);
      m_print.list.open = true;
      m_print.setPosition = 0;
      if (!NextRecordWithImages()) {
        ClearPrintState();
        return false;
      }
      break;
    }
  }
  return true;
}

bool CImageBaseViewHelper::PreparePrintPage() {
  if (m_print.stop) return false;
  if (m_print.mode == IMGPRINT_SET) return m_print.recno != -1;
  return m_print.imageCounter < m_print.imagesInRecord;
}

bool CImageBaseViewHelper::NextRecordWithImages() {
  imgResetImageList(m_print.list);
  while (m_print.sortSet && m_print.setPosition < m_print.recordsToVisit) {
    ++m_print.recordCounter;
    m_print.recno = m_print.sortSet->getRecno(m_print.setPosition);
    ++m_print.setPosition;
    if (m_print.recno == -1) continue;
    if (m_dbctx && m_print.recno > 0) imgLoadRecordImages(*m_dbctx, m_print.list, m_print.recno);
    if (m_print.list.Count() == 0) continue;
    m_print.imagesInRecord = m_print.list.Count();
    return true;
  }
  m_print.recno = -1;
  return false;
}

void CImageBaseViewHelper::SkipUnselected(bool inSet, bool after) {
  const IMAGELIST& list = inSet ? m_print.list : m_list;
  while (true) {
    int32_t index = after ? m_print.imageCounter : m_print.imageCounter - 1;
    while (index >= 0 && index < list.Count() &&
           !imgIsFieldSelected(m_print.selected, list.entries[static_cast<size_t>(index)].field,
                               list.entries[static_cast<size_t>(index)].linkField)) {
      ++m_print.imageCounter;
      ++index;
    }
    // In the set, the end of a record's list goes on at the next record
    // with images, from its first entry.
    if (!inSet || index < list.Count() || m_print.recno == -1) return;
    if (!NextRecordWithImages()) return;
    m_print.imageCounter = after ? 0 : 1;
  }
}

void CImageBaseViewHelper::ShowPrintProgress() {
  CTX* ctx = Ctx();
  CMainFrame* main = fwGetMainFrame();
  if (!ctx || !main) return;
  std::string text;
  switch (m_print.mode) {
    case IMGPRINT_CURRENT: wuLoadString(*ctx, text, IDS_PRINTING_CURRENT); break;
    case IMGPRINT_RECORD:
      wuLoadString(*ctx, text, IDS_PRINTING_RECORD, m_print.imageCounter, m_print.imagesInRecord);
      break;
    default:
      wuLoadString(*ctx, text, IDS_PRINTING_SET, m_print.imageCounter, m_print.imagesInRecord, m_print.recordCounter,
                   m_print.recordsToVisit);
      break;
  }
  const QString shown = QString::fromStdString(text);
  main->BeginProgress(0, &shown, 0);
}

void CImageBaseViewHelper::PrintNextPage(QPainter& painter, QPrinter& printer) {
  switch (m_print.mode) {
    case IMGPRINT_CURRENT: ++m_print.imageCounter; break;
    case IMGPRINT_RECORD:
      ++m_print.imageCounter;
      SkipUnselected(false, false);
      if (m_print.imageCounter > m_print.imagesInRecord) return;
      break;
    default:
      if (m_print.imageCounter >= m_print.imagesInRecord) {
        m_print.imageCounter = 0;
        if (!NextRecordWithImages()) return;
      }
      ++m_print.imageCounter;
      SkipUnselected(true, false);
      if (m_print.imageCounter > m_print.imagesInRecord) {
        m_print.imageCounter = 0;
        if (!NextRecordWithImages()) return;
      }
      break;
  }
  ShowPrintProgress();
  int result = -1;
  switch (m_print.mode) {
    case IMGPRINT_CURRENT:
      if (!m_list.entry.imagePath.empty() && m_list.Count() > 0)
        result = PrintImage(painter, printer, m_list.entry.imagePath, m_list.entry.annotationPath);
      break;
    case IMGPRINT_RECORD:
      result = PrintListEntry(painter, printer, m_list, m_print.imageCounter - 1);
      SkipUnselected(false, true);
      break;
    default:
      result = PrintListEntry(painter, printer, m_print.list, m_print.imageCounter - 1);
      SkipUnselected(true, true);
      break;
  }
  if (result == 0) ++m_print.printed;
  if (CMainFrame* main = fwGetMainFrame()) main->EndProgress();
}

void CImageBaseViewHelper::EndPrinting() {
  if (CTX* ctx = Ctx()) {
    std::string text;
    wuLoadString(*ctx, text, IDS_PRINTED, m_print.printed);
    if (!m_print.unloaded.empty()) {
      std::string names;
      for (const std::string& path : m_print.unloaded) names += "\n" + path;
      std::string more;
      wuLoadString(*ctx, more, IDS_NOT_LOADED, names);
      text += "\n\n" + more;
    }
    fwOutputMessage(*ctx, MB_ICONINFORMATION, text, ctx->appTitle, IDS_PRINTED);
  }
  ClearPrintState();
}

int CImageBaseViewHelper::PrintListEntry(QPainter& painter, QPrinter& printer, const IMAGELIST& list,
                                         int32_t index) {
  IMAGELISTENTRY entry;
  if (!imgReadListEntry(list, index, entry)) return IMGERR_NOT_SELECTED;
  if (!imgIsFieldSelected(m_print.selected, entry.field, entry.linkField)) return IMGERR_NOT_SELECTED;
  return PrintPage(painter, printer, entry.imagePath, entry.page, entry.pageCount, entry.annotationPath);
}

int CImageBaseViewHelper::PrintImage(QPainter& painter, QPrinter& printer, const std::string& imagePath,
                                     const std::string& annotationPath) {
  return PrintPage(painter, printer, imagePath, m_list.entry.page, m_list.entry.pageCount, annotationPath);
}

int CImageBaseViewHelper::PrintPage(QPainter& painter, QPrinter& printer, const std::string& imagePath, int32_t page,
                                    int32_t handleOrCount, const std::string& annotationPath) {
  CTX* ctx = Ctx();
  const CTrlAppOptions* options = Options();
  int32_t drawn = 0;
  int32_t annotationResult = 0;
  int32_t handle = kNoImage;
  bool loadedHere = false;
  const int rotation = GetRotation();
  if (page == -1) {
    handle = handleOrCount;
  } else if (ctx) {
    handle = imgLoadImagePage(*ctx, imagePath, page, handleOrCount);
    if (handle < 0) {
      drawn = handle;
    } else {
      loadedHere = true;
      if (rotation != 0) drawn = imgRotateImage(handle, rotation);
    }
  }
  if (drawn < 0) m_print.unloaded.push_back(imagePath);
  if (drawn >= 0 && handle >= 0) {
    if (m_print.job && !m_print.pageOpen) {
      m_print.job->StartPage();
      m_print.pageOpen = true;
    }
    // The printable area, or with PrintNoScale the whole sheet (the
    // painter's origin is the printable area's corner).
    const QRect printable = printer.pageLayout().paintRectPixels(printer.resolution());
    QRect area(0, 0, printable.width(), printable.height());
    if (options && options->PrintNoScale) {
      const QRect sheet = printer.pageLayout().fullRectPixels(printer.resolution());
      area = QRect(-printable.left(), -printable.top(), sheet.width(), sheet.height());
    }
    IMAGEINFO info;
    imgGetImageInfo(handle, info);
    const bool fast = options && options->FastPrint;
    int32_t set = kNoImage;
    if (options && options->DisplayImageAnnotation && !annotationPath.empty())
      set = imgLoadAnnotationSet(annotationPath);
    auto centred = [&](int width, int height, double* scale) {
      RECT fit{0, 0, area.width(), area.height()};
      imgFitRect(fit, width, height, IMGFIT_WHOLE, scale);
      return QRect(area.left() + (area.width() - fit.Width()) / 2, area.top() + (area.height() - fit.Height()) / 2,
                   fit.Width(), fit.Height());
    };
    if (set < 0) {
      if (!imgDrawForPrint(painter, handle, centred(info.width, info.height, nullptr), fast)) drawn = IMGERR_DISPLAY;
    } else {
      // The set lies on the image as the file was; it turns with the image.
      if (rotation % 180)
        imgSetAnnotationPageSize(set, info.height, info.width);
      else
        imgSetAnnotationPageSize(set, info.width, info.height);
      annotationResult = imgRotateAnnotationSet(set, rotation);
      if (annotationResult >= 0) {
        int extentWidth = info.width;
        int extentHeight = info.height;
        imgAnnotationExtent(set, extentWidth, extentHeight);
        extentWidth = std::max(extentWidth, info.width);
        extentHeight = std::max(extentHeight, info.height);
        double scale = 1.0;
        const QRect target = centred(extentWidth, extentHeight, &scale);
        const QRect picture(target.topLeft(), QSize(static_cast<int>(scale * info.width),
                                                    static_cast<int>(scale * info.height)));
        if (!imgDrawForPrint(painter, handle, picture, fast))
          drawn = IMGERR_DISPLAY;
        else
          annotationResult = imgDrawAnnotationSet(painter, set, QRectF(0, 0, extentWidth, extentHeight), target);
      }
      imgFreeAnnotationSet(set);
    }
  }
  if (loadedHere) imgFreeImage(handle);
  if ((drawn < 0 || annotationResult < 0) && ctx) {
    bool goOn = true;
    if (drawn < 0) goOn = AskContinue(*ctx, drawn, imagePath, IDS_CONTINUE_PRINTING) == IDYES;
    if (goOn && annotationResult < 0)
      goOn = AskContinue(*ctx, annotationResult, annotationPath, IDS_CONTINUE_AFTER_ANNOTATIONS) == IDYES;
    if (!goOn) m_print.stop = true;
    return drawn < 0 ? drawn : annotationResult;
  }
  return 0;
}
