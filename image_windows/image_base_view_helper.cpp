// CImageBaseViewHelper: the image list of the record shown, paging, the
// status texts and the annotation paths the image windows share.
#include "image_windows/image_base_view_helper.h"

#include <QString>
#include <algorithm>

#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_item.h"
#include "forms/box_list.h"
#include "forms/form_obj_ctx.h"
#include "imaging/annotations.h"
#include "image_windows/jump_to_page_dlg.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

// Gathers the images of a record into m_list, pages through them, and keeps the status texts and
// annotation paths of the image windows in step. A load has two stages: the items are collected at
// once, then FinishImageList asks for their files and a callback writes the entries and passes on
// the index to show. While m_listComing is set, paging is refused. m_list.entry is a working copy
// of the current entry, which the status, error and annotation code reads, so GoToImage must
// refresh it whenever the current index moves.
constexpr uint16_t IDS_ALREADY_FIRST = 17160;
constexpr uint16_t IDS_ALREADY_LAST = 17161;
constexpr uint16_t IDS_NO_IMAGES = 17162;
constexpr uint16_t IDS_IMAGE_OF = 17172;

}  // namespace

CImageBaseViewHelper::CImageBaseViewHelper(uint32_t windowKind) : CPersistentViewHelper(windowKind) {
  m_list.open = true;
}

CImageBaseViewHelper::~CImageBaseViewHelper() = default;

CFvarTNGDoc* CImageBaseViewHelper::Doc() const { return dynamic_cast<CFvarTNGDoc*>(Document()); }

// Falls back to the application's context, which may itself be null, so callers test the result.
CTX* CImageBaseViewHelper::Ctx() const { return m_ctx ? m_ctx : g_engineCtx; }

// --- the list of a record ----------------------------------------------------------------------

void CImageBaseViewHelper::ClearImageList() {
  // Also drops the request token and the waiting flag, so that nothing still counts as being on
  // its way.
  imgResetImageList(m_list);
  m_list.open = false;
  m_listWanted.reset();
  m_listComing = false;
}

// Turns the items into list entries and then calls `then` with the entry to show. Without items or
// a database context, `then` runs before this returns and gets the index unchanged; that is also
// the path of a list copied from another window. Otherwise it runs when the files are known, so
// callers must put whatever needs the finished list into `then`.
void CImageBaseViewHelper::FinishImageList(IMAGELISTITEMS items, int32_t index, std::function<void(int32_t)> then) {
  // A fresh token for each load. The callback does not itself ask whether a newer list has been
  // started; the token passed with the request is what tells the requests apart.
  m_listWanted = std::make_shared<int>(0);
  m_listComing = !items.empty() && m_dbctx;
  if (!m_listComing) {
    if (then) then(index);
    return;
  }
  Invalidate(false);
  imgRequestListFiles(m_listWanted, std::move(items),
                      [this, index, then = std::move(then)](const IMAGELISTITEMS& made,
                                                            const std::vector<IMAGELISTFILES>& files) {
                        // Cleared before `then` runs, because GoToImage does nothing while it is
                        // set.
                        m_listComing = false;
                        std::vector<int32_t> firsts;
                        if (m_dbctx) imgWriteListFiles(*m_dbctx, m_list, made, files, &firsts);
                        // The index counts items, while the list counts entries, and firsts
                        // translates: with firsts {0, 3}, item 1 becomes entry 3. An index that is
                        // negative or past the end becomes 0.
                        const bool known = index >= 0 && static_cast<size_t>(index) < firsts.size();
                        if (then) then(known ? firsts[static_cast<size_t>(index)] : 0);
                      });
}

// Here the index already counts entries of the finished list. It therefore goes round the
// translation: -1 is passed as the item index and the lambda hands the real one to ListReloaded.
void CImageBaseViewHelper::ReloadImageList(int32_t index) {
  imgResetImageList(m_list);
  CloseImage();
  m_list.open = true;
  IMAGELISTITEMS items;
  ReadRecordItems(items, GetRecno());
  FinishImageList(std::move(items), -1, [this, index](int32_t) { ListReloaded(index); });
}

void CImageBaseViewHelper::ReadRecordItems(IMAGELISTITEMS& items, int32_t recno) {
  if (m_dbctx && recno > 0) imgReadRecordItems(*m_dbctx, items, recno);
}

void CImageBaseViewHelper::LoadImageListFrom(CFormWindowViewHelper* source, std::function<void(int32_t)> then) {
  imgResetImageList(m_list);
  CloseImage();
  m_list.open = true;
  IMAGELISTITEMS items;
  // Fills either the items or, from another image window, m_list itself. FinishImageList copes
  // with both, since it leaves m_list alone when there are no items.
  const int32_t index = LoadImagesFromView(m_list, items, source);
  FinishImageList(std::move(items), index, std::move(then));
}

// Takes over the record and set position of the source window, or those of the current set when
// there is no source. Without a record the position becomes -1 and the record number 0, and the
// document is told so through IMGSTATE_NO_RECORD.
void CImageBaseViewHelper::SetSourceRecord(CFormWindowViewHelper* source, std::function<void(int32_t)> then) {
  if (source) {
    SetSetPosition(source->GetSetPosition());
    SetRecno(source->GetRecno());
  } else {
    const CTBRSet* set = CurrentSet();
    int32_t position = 0;
    const int32_t recno = set ? set->getSetRecno(MOVE_AT, position) : 0;
    SetSetPosition(recno > 0 ? position : -1);
    SetRecno(std::max(0, recno));
  }
  if (CFvarTNGDoc* doc = Doc()) doc->SetState(IMGSTATE_NO_RECORD, GetRecno() <= 0 || GetSetPosition() < 0);
  LoadImageListFrom(source, std::move(then));
}

// Returns how many items this box added, not the size of the list, so a caller can tell an empty
// box from a list that already had items.
int32_t CImageBaseViewHelper::AddBoxFieldImages(IMAGELISTITEMS& items, CFormWindowViewHelper& window, CBox* box) {
  if (!box || !m_dbctx) return 0;
  const size_t before = items.size();
  for (const FBOXITEM& item : box->m_items) {
    if (!item.IsFieldItem() || lnkTestFieldAccess(*m_dbctx, item.field, item.linkField) == 0) continue;
    CDBHeader* owner = item.linkField ? lnkGetLinkedTB(*m_dbctx, item.linkField) : m_dbctx->engPrimaryDBh();
    if (!owner) {
      // A linked textbase that cannot be had is passed over, and its error is reset so that later
      // code does not report it.
      if (CTX* ctx = Ctx()) uResetError(*ctx, nullptr);
      continue;
    }
    const FLDDEF* def = owner->Field(item.field);
    if (def && def->type == FT_IMAGE)
      imgAddFieldItems(*m_dbctx, items, window.GetRecno(), owner, item.field, item.linkField);
  }
  return static_cast<int32_t>(items.size() - before);
}

// Reads the entries from the box's text, not from the record, so edits not yet saved count. Only
// the first field of the box is used. The result is the index in items of the entry holding the
// caret; it is also 0 when nothing was added, so callers must look at items to tell the two apart.
int32_t CImageBaseViewHelper::AddEditBoxImages(IMAGELISTITEMS& items, CBox* box) {
  if (!box || !m_dbctx || !box->IsEditableNow()) return 0;
  const FBOXITEM* field = nullptr;
  for (const FBOXITEM& item : box->m_items)
    if (item.IsFieldItem()) {
      field = &item;
      break;
    }
  if (!field || lnkTestFieldAccess(*m_dbctx, field->field, field->linkField) == 0) return 0;
  CDBHeader* owner = field->linkField ? lnkGetLinkedTB(*m_dbctx, field->linkField) : m_dbctx->engPrimaryDBh();
  if (!owner || !owner->Field(field->field) || owner->Field(field->field)->type != FT_IMAGE) return 0;
  const int caret = box->GetCaretIndex();
  // Asks for the entry end at a position far past any text, which serves as the length of the
  // whole text.
  const int length = box->EntryEndAt(INT32_MAX / 2);
  int32_t result = 0;
  int position = 0;
  while (true) {
    const auto remembered = static_cast<int32_t>(items.size());
    std::string entry;
    box->GetEntryText(position, entry);
    if (entry.empty()) break;
    imgAddEntryItem(items, entry, owner, field->field, field->linkField, "");
    // The 1 steps over the separator. If the first entry ends at 5, the next starts at 6, and a
    // caret from 0 to 5 belongs to the first.
    const int end = box->EntryEndAt(position) + 1;
    if (caret >= position && caret < end) result = remembered;
    // Stops at the end of the text, and also if the position would not advance, which would
    // otherwise loop without end. A caret at or past the end counts for the last entry.
    if (end <= position || end >= length) {
      if (caret >= length) result = remembered;
      break;
    }
    position = end;
  }
  return result;
}

int32_t CImageBaseViewHelper::LoadImagesFromView(IMAGELIST& list, IMAGELISTITEMS& items,
                                                 CFormWindowViewHelper* source) {
  // A null source gets kind 0 and so takes the default branch, which reads the current record of
  // the set.
  const uint32_t kind = source ? source->WindowKind() : 0;
  switch (kind) {
    case KIND_DISPLAY:
      // The Image fields of the current box win; if it has none, the whole record is read as for a
      // report.
      if (AddBoxFieldImages(items, *source, source->CurrentBox()) > 0) return 0;
      [[fallthrough]];
    case KIND_REPORT:
      ReadRecordItems(items, source->GetRecno());
      return 0;
    case KIND_EDIT:
    case KIND_EDIT_SECONDARY: {
      CBox* current = source->CurrentBox();
      // Committed first, so that the box's text is up to date when its entries are read.
      if (current) current->CommitEdit();
      const int32_t index = AddEditBoxImages(items, current);
      // The current box had images, so the window shows those alone, starting at the one under the
      // caret.
      if (!items.empty()) return index;
      // Every box of the form, then the Image fields no box shows.
      std::vector<std::pair<uint16_t, uint16_t>> shown;
      for (const auto& box : source->Context().recordBoxes.Boxes()) {
        if (box->IsDeleted()) continue;
        if (AddEditBoxImages(items, box.get()) == 0 && items.empty()) AddBoxFieldImages(items, *source, box.get());
        for (const FBOXITEM& item : box->m_items)
          if (item.IsFieldItem()) shown.emplace_back(item.field, item.linkField);
      }
      if (CDBHeader* primary = m_dbctx ? m_dbctx->engPrimaryDBh() : nullptr) {
        // Fields that have a box are left out here, so that their stored images are not listed
        // beside the text being edited.
        for (uint16_t field = 1; field <= primary->FieldCount(); ++field)
          if (imgIsUsableField(*primary, field) &&
              std::find(shown.begin(), shown.end(), std::pair<uint16_t, uint16_t>{field, 0}) == shown.end())
            imgAddFieldItems(*m_dbctx, items, source->GetRecno(), primary, field, 0);
        imgAddLinkedFieldItems(*m_dbctx, items, source->GetRecno());
      }
      return 0;
    }
    case KIND_IMAGES:
    case KIND_THUMBNAILS:
    case KIND_IMAGE_ANNOTATION:
      // Another image window: its list and its current image; while its
      // list is being made, the list of its record.
      if (auto* images = dynamic_cast<CImageBaseViewHelper*>(source)) {
        if (images->ListComing()) {
          ReadRecordItems(items, images->GetRecno());
          return 0;
        }
        // The finished entries are copied straight into the list and items stays empty, so the
        // index returned here is already an entry index and needs no translation.
        imgCopyImageList(list, WindowKind(), images->List(), kind);
        return images->List().current;
      }
      return 0;
    default: {
      const CTBRSet* set = CurrentSet();
      int32_t position = 0;
      const int32_t recno = set ? set->getSetRecno(MOVE_AT, position) : 0;
      if (recno > 0) ReadRecordItems(items, recno);
      return 0;
    }
  }
}

// --- paging ------------------------------------------------------------------------------------

void CImageBaseViewHelper::ShowRecordImages(CFormWindowViewHelper* source) {
  // Showing the image waits in the callback because the list may be finished only later. GoToImage
  // comes first, as it sets the current entry and closes the old image before ReopenImage runs.
  // m_listShown then lets GoToImagePosition page within this record without loading it again.
  SetSourceRecord(source, [this](int32_t index) {
    GoToImage(ID_IMAGE_JUMP, index);
    ReopenImage();
    m_listShown = true;
    Invalidate(false);
  });
}

// Makes another entry current and returns 1, or returns 0 and leaves the current one. Next and
// Previous work out the index themselves; other commands use the one given. With 3 images and
// current at 2, Next only reports that this is the last. The old image is closed but the new one
// is not opened: the caller does that with ReopenImage.
int CImageBaseViewHelper::GoToImage(UINT command, int32_t index) {
  CTX* ctx = Ctx();
  // No paging through a list still being made.
  if (m_listComing) return 0;
  if (m_list.Count() == 0) {
    // Clears the status and title left over from the record shown before.
    ShowStatus();
    if (ctx) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_NO_IMAGES);
    return 0;
  }
  switch (command) {
    case ID_IMAGE_NEXT:
      if (m_list.current >= m_list.Count() - 1) {
        if (ctx) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_ALREADY_LAST);
        return 0;
      }
      index = m_list.current + 1;
      break;
    case ID_IMAGE_PREVIOUS:
      if (m_list.current <= 0) {
        if (ctx) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_ALREADY_FIRST);
        return 0;
      }
      index = m_list.current - 1;
      break;
    default: break;
  }
  if (index < 0 || index >= m_list.Count()) return 0;
  m_list.current = index;
  // Must come before ShowStatus, which takes its texts from this copy.
  imgReadListEntry(m_list, index, m_list.entry);
  CloseImage();
  ShowStatus();
  return 1;
}

void CImageBaseViewHelper::ShowStatus() {
  CFvarTNGDoc* doc = Doc();
  if (m_list.Count() == 0) {
    if (doc) doc->ShowImageStatus(QString());
    if (CChildFrame* frame = Frame()) frame->SetTitleSuffix(QString());
    return;
  }
  const IMAGELISTENTRY& entry = m_list.entry;
  std::string name;
  // A name that cannot be had leaves the text without it, and the error is reset because a status
  // line is no place to report one.
  if (m_dbctx && !lnkGetLinkFieldName(*m_dbctx, entry.field, entry.linkField, name))
    if (CTX* ctx = Ctx()) uResetError(*ctx, nullptr);
  std::string text = name + ": " + entry.imagePath;
  if (!entry.annotationPath.empty()) text += " <" + entry.annotationPath + ">";
  // A series cut at its bound says so.
  if (!m_list.note.empty()) text += "  " + m_list.note;
  if (doc) doc->ShowImageStatus(QString::fromStdString(text));
  std::string suffix;
  // Positions count from 0 but are shown from 1: current 0 in a list of 5 is shown as 1 and 5.
  if (CTX* ctx = Ctx()) wuLoadString(*ctx, suffix, IDS_IMAGE_OF, m_list.current + 1, m_list.Count());
  if (CChildFrame* frame = Frame()) frame->SetTitleSuffix(QString::fromStdString(suffix));
}

void CImageBaseViewHelper::RunJumpToImage() {
  CTX* ctx = Ctx();
  if (m_listComing) return;
  if (m_list.Count() == 0) {
    if (ctx) fwReportMessage(*ctx, FWMB_INFORMATION, IDS_NO_IMAGES);
    return;
  }
  CJumpToPageDlg dialog(m_list.Count(), m_list.current + 1);
  // The dialog counts from 1, so choosing image 4 leads to index 3 below. Choosing the image
  // already shown does nothing.
  if (dialog.DoModal() != IDOK || dialog.m_image == m_list.current + 1) return;
  // Asked only once a different image is chosen; a result other than 0 keeps the present image, so
  // its unsaved annotations are not lost.
  if (CFvarTNGDoc* doc = Doc(); doc && doc->QuerySaveAnnotations() != 0) return;
  if (GoToImage(ID_IMAGE_JUMP, dialog.m_image - 1)) ReopenImage();
}

// Negative codes are errors and are reported with the current image's path, then returned as they
// are; all others become 0, so callers can test for nonzero.
int CImageBaseViewHelper::CheckImageResult(int32_t code) {
  if (code >= 0) return 0;
  if (CTX* ctx = Ctx()) imgReportError(*ctx, code, m_list.entry.imagePath);
  return code;
}

// --- the windows together ------------------------------------------------------------------------

void CImageBaseViewHelper::ApplyScaleToGray() {
  // Missing options count as the setting being off.
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  const bool gray = options && options->ScaleToGray == 1;
  if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().CheckMenuItemAll(32881, gray);
  imgSetGrayScaling(gray);
  Invalidate(false);
}

void CImageBaseViewHelper::ApplyShowAnnotations(int load) {
  static_cast<void>(load);
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  if (CFvarTNGDoc* doc = Doc()) doc->SetMenuItemText(32873, options && options->DisplayImageAnnotation ? 1 : 0);
  Invalidate(false);
}

void CImageBaseViewHelper::SwitchSharedWindowMode(bool on) {
  CFvarTNGDoc* doc = Doc();
  if (!doc) return;
  // When a window is going, it may still be registered with the document, so it is not counted
  // itself. If the thumbnails close while only the images window stays, `both` becomes false and
  // the mode is switched off.
  auto counts = [&](UINT kind) {
    CFormWindowViewHelper* helper = doc->FormHelperOfKind(kind);
    return helper && (on || helper != this);
  };
  const bool editor = counts(KIND_IMAGE_ANNOTATION);
  const bool both = counts(KIND_IMAGES) && counts(KIND_THUMBNAILS);
  // The switch's meaning belongs to no one here: it is kept and thrown as
  // the windows come and go.
  if (on && (editor || both)) imgSetSharedWindowMode(true);
  if (!on && !(editor || both)) imgSetSharedWindowMode(false);
}

// Sends the current entry's annotation path to each image window of the document, so that their
// lists agree. With write false the lists keep their paths and only SetImagePath is called.
void CImageBaseViewHelper::BroadcastAnnotationPath(bool write, bool reload) {
  CFvarTNGDoc* doc = Doc();
  // A copy, because the strings are passed on by reference while the windows' own lists, this
  // one's included, are being changed.
  const IMAGELISTENTRY entry = m_list.entry;
  for (UINT kind : {KIND_IMAGES, KIND_THUMBNAILS, KIND_IMAGE_ANNOTATION}) {
    auto* helper = doc ? dynamic_cast<CImageBaseViewHelper*>(doc->FormHelperOfKind(kind)) : nullptr;
    // If the document does not name a window of this kind, this one stands in, so its own list is
    // not left out.
    if (!helper && kind == WindowKind()) helper = this;
    if (helper)
      helper->UpdateAnnotationPathInList(write, reload, entry.field, entry.linkField, entry.imagePath,
                                         entry.annotationPath);
  }
}

void CImageBaseViewHelper::UpdateAnnotationPathInList(bool write, bool reload, uint16_t field, uint16_t linkField,
                                                      const std::string& imagePath,
                                                      const std::string& annotationPath) {
  const QString path = QString::fromStdString(imagePath);
  for (int32_t i = 0; i < m_list.Count(); ++i) {
    IMAGELISTENTRY& entry = m_list.entries[static_cast<size_t>(i)];
    // The path is compared without regard to case. The loop goes on after a match, as several
    // entries may come from the same image file.
    if (entry.field != field || entry.linkField != linkField ||
        QString::fromStdString(entry.imagePath).compare(path, Qt::CaseInsensitive) != 0)
      continue;
    if (write) entry.annotationPath = annotationPath;
    SetImagePath(i, annotationPath, reload);
  }
  ShowStatus();
}

// Splits the resolved path into the parts from which the annotation key is made.
// "/img/scan.old.tif" gives directory "/img/", name "scan.old" and extension ".tif"; a file called
// ".tif" is all name, because a dot in first place starts no extension.
IMAGEPATHREC CImageBaseViewHelper::EntryPathRec(const IMAGELISTENTRY& entry, CDBHeader* owner) {
  IMAGEPATHREC rec;
  rec.header = owner;
  rec.driveGiven = entry.driveGiven;
  rec.directoryGiven = entry.directoryGiven;
  const std::string& path = entry.imagePath;
  const size_t slash = path.rfind('/');
  rec.directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = file.rfind('.');
  rec.name = dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
  rec.extension = dot == std::string::npos || dot == 0 ? std::string() : file.substr(dot);
  return rec;
}

// Takes the annotations off the current image: the file if asked, then the key in the table, then
// the path in the windows' lists.
void CImageBaseViewHelper::RemoveAnnotations(bool deleteFile) {
  IMAGELISTENTRY& entry = m_list.entry;
  if (entry.annotationPath.empty() || !m_dbctx) return;
  CTX* ctx = Ctx();
  if (deleteFile && ctx) {
    // A file that cannot be deleted does not stop the rest; the image still loses its link to it.
    if (tdelete(*ctx, entry.annotationPath) != ST_OK) uResetError(*ctx, nullptr);
  }
  // The key of the image, from the entry as it was resolved.
  CDBHeader* owner = entry.linkField ? lnkGetLinkedTB(*m_dbctx, entry.linkField) : m_dbctx->engPrimaryDBh();
  const IMAGEPATHREC rec = EntryPathRec(entry, owner);
  if (owner && owner->Database().IATableDel(imgMakeAnnotationKey(rec, entry.page, entry.pageCount)) != ST_OK && ctx)
    uResetError(*ctx, nullptr);
  // Emptied before the broadcast, which sends this entry's path: the empty path is what clears it
  // in the other lists.
  entry.annotationPath.clear();
  BroadcastAnnotationPath(true, true);
}

// --- records -----------------------------------------------------------------------------------

void CImageBaseViewHelper::OnRecordActivated() {
  // Takes the document's other windows to the record and set position shown here.
  if (Document()) Document()->SynchronizeWindows(this, GetRecno(), GetSetPosition());
}

int CImageBaseViewHelper::GoToSetPosition(int32_t position) { return CPersistentViewHelper::GoToSetPosition(position); }

int CImageBaseViewHelper::GoToImagePosition(int32_t position, int32_t imageIndex) {
  // The record is already shown with its list, so only the image changes and nothing is loaded.
  // The result is 1 even if the paging itself was refused.
  if (position == GetSetPosition() && m_listShown) {
    if (GoToImage(ID_IMAGE_JUMP, imageIndex)) ReopenImage();
    return 1;
  }
  if (!GoToSetPosition(position)) return 0;
  m_listShown = true;
  ReloadImageList(imageIndex);
  return 1;
}

// Returns 0 on success and -1 on failure, unlike GoToImagePosition, which returns 1 and 0. A
// failed move leaves the list and the other windows as they are.
int CImageBaseViewHelper::MoveImageRecord(int move) {
  const int result = MoveAndLoad(move);
  if (result != 0) return -1;
  m_listShown = true;
  // The new record starts at its first image, since an index from the old record means nothing
  // here.
  ReloadImageList(0);
  OnRecordActivated();
  return 0;
}
