// CImageBaseViewHelper: the part of the image windows' view helper that
// the image window, the thumbnails and the annotation editor share: the
// image list of the record shown, paging through it, the status texts, the
// annotation paths shared between the windows, and printing images.
// CImageViewHelper (image_view_helper.h) adds the open image.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/persistent_view_helper.h"
#include "imaging/image_list.h"
#include "textbase/image_window.h"

class CBox;
class CFvarTNGDoc;
class CRecSet;
class QPainter;
class QPrinter;
class QRect;

// Image commands (menus 143, 144, 149).
enum : UINT {
  ID_IMAGE_REFRESH = 32857,
  ID_IMAGE_NEXT = 32867,
  ID_IMAGE_PREVIOUS = 32868,
  ID_IMAGE_JUMP = 32869,
  ID_IMAGE_ZOOM_IN = 32870,
  ID_IMAGE_ZOOM_OUT = 32871,
  ID_IMAGE_FIT = 32872,
  ID_IMAGE_ANNOTATE = 32874,
  ID_IMAGE_REMOVE_ANNOTATIONS = 32875,
  ID_IMAGE_ROTATE_0 = 32876,  // .. 32879: Rotate 90, 180, 270
  ID_IMAGE_INVERT = 32880,
  ID_IMAGE_DESPECKLE = 32882,
  ID_IMAGE_DESKEW = 32883,
  ID_IMAGE_THUMBNAIL = 32884,
  ID_IMAGE_ROTATE_RIGHT = 32916,
  ID_IMAGE_ROTATE_LEFT = 32917,
};

// Document states the image windows read and set.
enum : uint32_t {
  IMGSTATE_NO_RECORD = 0x1000000,   // the window shows no record of the set
  IMGSTATE_NO_IMAGE = 0x800000,     // no image is open
  IMGSTATE_NO_VIEWING = 0x2840000,  // zoom, fit, rotate and invert are not offered
  IMGSTATE_NO_PAGING = 0x2040000,   // next, previous, jump and thumbnail are not offered
};

// What image printing prints (the print state's mode).
enum : uint8_t {
  IMGPRINT_CURRENT = 1,  // the current image
  IMGPRINT_RECORD = 2,   // every image of the current record
  IMGPRINT_SET = 3,      // every image of every record of the current set
};

namespace framework {
class PrintJob;
}

struct IMAGEPRINTSTATE {
  uint8_t mode = 0;
  std::vector<IMAGEFIELDPAIR> selected;  // the (field, link field) pairs chosen
  int32_t recno = 0;                     // record printed; -1 when the set is exhausted
  const CRecSet* sortSet = nullptr;      // the current set in its order
  int32_t setPosition = 0;               // next position of the set to visit
  IMAGELIST list;                        // the images of the record printed in mode 3
  int32_t recordsToVisit = 0;
  int32_t imagesInRecord = 0;
  int32_t recordCounter = 0;
  int32_t imageCounter = 0;
  int32_t printed = 0;
  bool stop = false;                     // the user said No to going on
  framework::PrintJob* job = nullptr;    // the run's job: a page is begun only for an image drawn
  bool pageOpen = false;                 // a page was begun for the image in work
  std::vector<std::string> unloaded;     // the images that could not be loaded (no page, named in the summary)
};

class CImageBaseViewHelper : public CPersistentViewHelper, public CImageWindow {
 public:
  explicit CImageBaseViewHelper(uint32_t windowKind);
  ~CImageBaseViewHelper() override;

  CFvarTNGDoc* Doc() const;
  const IMAGELIST& List() const { return m_list; }
  bool ListShown() const { return m_listShown; }
  // Whether the list of the record shown is being made (its files found
  // and counted away from the window).
  bool ListComing() const { return m_listComing; }

  // CImageWindow.
  void ShowRecordImages(CFormWindowViewHelper* source) override;
  void ApplyScaleToGray() override;
  void ApplyShowAnnotations(int load) override;
  int GoToImagePosition(int32_t position, int32_t imageIndex) override;
  int32_t CurrentImageIndex() const override { return m_list.current; }
  int MoveImageRecord(int move) override;

  // The operations the image windows override.
  virtual void ClearImageList();
  // Makes the list of the window's record again; ListReloaded follows once
  // it is made, with the index asked for.
  void ReloadImageList(int32_t index);
  virtual void ListReloaded(int32_t index) {}
  virtual void CloseImage() {}
  virtual void SetImagePath(int32_t index, const std::string& annotationPath, bool reload) {}
  virtual int GoToImage(UINT command, int32_t index);
  virtual int GetRotation() const { return 0; }
  virtual int ReopenImage() { return 0; }
  virtual int OpenImage(const std::string& imagePath, const std::string& annotationPath) { return 0; }
  virtual bool IsAnnotationEditor() const { return false; }
  // Makes the list of another window's record or takes its list; `then`
  // runs with the index of the entry to show once the list is made (at
  // once for a list taken).
  virtual void LoadImageListFrom(CFormWindowViewHelper* source, std::function<void(int32_t)> then);
  virtual int PrintImage(QPainter& painter, QPrinter& printer, const std::string& imagePath,
                         const std::string& annotationPath);

  // The list of a record and of another window: the window takes the
  // other's record and position at once, and `then` follows as
  // LoadImageListFrom's.
  void SetSourceRecord(CFormWindowViewHelper* source, std::function<void(int32_t)> then = {});
  // What the list of another window is made of: its list, when it is an
  // image window (the index its current entry), else the items of the
  // Image fields its record shows (the index that of an item).
  int32_t LoadImagesFromView(IMAGELIST& list, IMAGELISTITEMS& items, CFormWindowViewHelper* source);
  int32_t AddBoxFieldImages(IMAGELISTITEMS& items, CFormWindowViewHelper& window, CBox* box);
  int32_t AddEditBoxImages(IMAGELISTITEMS& items, CBox* box);
  void ReadRecordItems(IMAGELISTITEMS& items, int32_t recno);

  // The status bar's image text and the frame's "Image i of n".
  void ShowStatus();
  // The shared-window switch around opening and closing image windows.
  void SwitchSharedWindowMode(bool on);
  // Annotation paths shared by the image windows of the document.
  void BroadcastAnnotationPath(bool write, bool reload);
  void UpdateAnnotationPathInList(bool write, bool reload, uint16_t field, uint16_t linkField,
                                  const std::string& imagePath, const std::string& annotationPath);
  // Takes the current image's annotations away: the file (with
  // `deleteFile`), its entry in the image-annotation table, the path.
  void RemoveAnnotations(bool deleteFile);
  // The resolved path record of an entry, the key of the image-annotation
  // table comes from, in the textbase `owner` that holds its field.
  static IMAGEPATHREC EntryPathRec(const IMAGELISTENTRY& entry, CDBHeader* owner);
  // Reports a negative code with the current image's path; 0 otherwise.
  int CheckImageResult(int32_t code);
  virtual void Rotate(int angle, bool absolute) {}
  void RunJumpToImage();

  // Printing: the whole job from the print command (the ask dialog, the
  // print dialog, the pages, the count). The steps are public for tests.
  void PrintImages();
  bool PreparePrinting();
  bool PreparePrintPage();
  void PrintNextPage(QPainter& painter, QPrinter& printer);
  void EndPrinting();
  void ClearPrintState();
  const IMAGEPRINTSTATE& PrintState() const { return m_print; }
  IMAGEPRINTSTATE& PrintState() { return m_print; }
  // Prints one image page fitted and centred: `page` -1 prints the open
  // image `handle`. 0 when printed.
  int PrintPage(QPainter& painter, QPrinter& printer, const std::string& imagePath, int32_t page,
                int32_t handleOrCount, const std::string& annotationPath);

  // CFormWindowViewHelper: no form, so no record values to load.
  int LoadRecord(int flags) override { return 0; }
  void OnRecordActivated() override;
  int GoToSetPosition(int32_t position) override;

 protected:
  // The window's record and position in the current set.
  void SetRecordAt(int32_t position);
  CTX* Ctx() const;
  // Has the items' files found and counted away from the window and
  // written into the list; `then` follows with the index of the entry of
  // item `index`, while the window lives and asks for no other list. With
  // no items, `then` follows at once with `index` as it stands.
  void FinishImageList(IMAGELISTITEMS items, int32_t index, std::function<void(int32_t)> then);

  bool m_listShown = false;
  bool m_listComing = false;
  // Renewed with each list asked for: the answer for an older one, or one
  // coming after the window, finds it expired.
  std::shared_ptr<int> m_listWanted;
  IMAGELIST m_list;
  IMAGEPRINTSTATE m_print;

 private:
  int PrintListEntry(QPainter& painter, QPrinter& printer, const IMAGELIST& list, int32_t index);
  bool NextRecordWithImages();
  void SkipUnselected(bool inSet, bool after);
  void ShowPrintProgress();
};
