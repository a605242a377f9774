// Form boxes: CPictureBox, one picture on a form, query screen or menu
// screen: a fixed image file named in the form, or the image an image
// field of the current record names. It chooses and loads its image on
// every Refresh (the same file is not loaded again), draws it into its
// box (sized to the image, or fitted keeping its aspect ratio), prints it
// into report and print pages, and keeps its image path in the report
// layout snapshot. In a window the box asks for its picture and goes on:
// its place says the picture is loading, and the picture comes later, taken
// only while the box still wants that file (a box gone, or moved to
// another record's picture, drops it). Output (printing, reports, writers)
// and a design surface wait for theirs. A design surface shows the
// placeholder "MTImage.bmp" from the program's folder where there is no
// image. A picture that cannot be shown is told in the box's place (too
// complex, too large, damaged, unreadable); a file that is not there at
// all hides the box at run time. Images are loaded and drawn through the
// image services (imaging/image_services.h).
//
// The picture box has no contents control and no kind part; its stored
// height applies. Its source is its first item: a text item (type 3) names
// the file, a field item (type 1) the image field.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "forms/boxes/display_box.h"
#include "imaging/image_services.h"

// Picture flags: item flags (Set/Clear/TestPictureFlags) and item web flags
// (...PictureFlags2) of the source item.
enum : uint16_t {
  PICF_SIZE_TO_IMAGE = 0x1000,   // the box takes the image's size; HTML has no width
  PICW_MAKE_HTML = 0x0001,       // affects the line break written before the box
  PICW_OPEN_NEW_WINDOW = 0x2000, // HTML wraps the image in a link to itself
};

class CPictureBox : public CDisplayBox {
  // Output's HTML writer reads the box (output/box_html.h).
  friend class CPictureBoxHtml;

 public:
  CPictureBox();
  ~CPictureBox() override;

  // --- The source -----------------------------------------------------------

  // ITEM_TEXT (a file) or ITEM_FIELD. A new file source starts empty, a new
  // field source with field 0 of this textbase.
  void SetSourceKind(uint8_t kind);
  uint8_t GetSourceKind() const;
  void SetFileName(const std::string& name);
  const std::string& GetFileName();
  void SetField(uint16_t field, uint16_t linkField);
  void GetField(uint16_t& field, uint16_t& linkField) const;
  void SetPictureFlags(uint16_t flags) override;
  void ClearPictureFlags(uint16_t flags) override;
  int TestPictureFlags(uint16_t flags) const override;
  void SetPictureFlags2(uint16_t flags) override;
  void ClearPictureFlags2(uint16_t flags) override;
  int TestPictureFlags2(uint16_t flags) const override;

  // --- The image --------------------------------------------------------------

  bool IsImageLoaded() const { return m_imageLoaded; }
  // Its picture has been asked for and has not come yet.
  bool IsLoading() const { return m_loading; }
  bool UsesPlaceholder() const { return m_placeholderUsed; }
  const std::string& ImagePath() const { return m_imagePath; }
  int32_t ImageHandle() const { return m_imageHandle; }
  int32_t ImageWidth() const { return m_imageWidth; }
  int32_t ImageHeight() const { return m_imageHeight; }
  // Why the picture the record names is not shown, in the box's place;
  // empty when it is, or when the box is hidden.
  const std::string& LoadError() const { return m_loadError; }
  // Loads the image at the path (the placeholder on a design surface when
  // it cannot be had); false when the box has no image (yet: in a window
  // the load is asked for and comes later).
  bool LoadImage(const std::string& path);
  void FreeImage();

  // --- Box operations -----------------------------------------------------------

  // HTML: output's writer of picture boxes (output/box_html.h).
  // A box only written out (view flag 0x20) into output that carries no
  // images (the helper's MayDetachImages: a mail body) frees its image
  // and hides: 1; else 0.
  int DetachImage() override;
  int HasLinkedFieldItem() const override;
  int HasContentDefinition() const override;
  CBox* AdaptToViewKind(uint32_t windowKind) override;
  uint32_t GetSnapshotSize() const override;
  int SaveSnapshot(std::span<uint8_t> record) const override;
  int RestoreSnapshot(std::span<const uint8_t> record) override;
  int CanResize() const override;
  // "<picture="name.ext">", "<picture=Field>", "<picture=Field@Link>".
  void GetDescription(std::string& text) const override;
  void CopyFormatFrom(const CBox* templ, const CBox* other, int options) override;
  void ApplyFormDefaults(int options) override;
  uint16_t GetKindNameId() const override;
  // Chooses the image for the record shown and loads it.
  void Refresh() override;
  void Relayout() override;
  // Sizes the box to its image, or fits the image into the box.
  int FitHeightToText() override;
  int RenderPage(QPainter& painter, int dx, int dy, int pageTop, int pageBottom, int mode) override;
  int GetPrintParticipation(int pageTop, int pageBottom) const override;
  int IsPrintDone() const override;
  int CreateWindows() override;
  int ComputeRects(bool keep, int32_t* extra) override;
  void ResolveFontUse() override { CBox::ResolveFontUse(); }
  uint32_t GetKindPartSize() const override { return 0; }
  int LoadBlankContent() override { return 1; }
  int HasForcedValue() const override { return 0; }
  void ComputeOutputRects() override;
  void DestroyBox() override;
  // Paints the image (or the empty box) into the box window.
  void PaintBox(QPainter& painter) override;

 private:
  // Whether the box is on a design surface (display only).
  bool OnDesign() const;
  // The source item, made as an empty file item when the box has none.
  FBOXITEM& Source();
  const FBOXITEM* SourceItem() const { return m_items.empty() ? nullptr : &m_items.front(); }
  // What the source names for the record shown: a path, or an image
  // field's entry (a text item's name too) to be looked for beside the
  // textbase; empty text for none.
  struct Chosen {
    IMAGEENTRY entry;
    bool found = false;        // looked for as an image field's entry; else a path as it stands
    std::string Key() const;   // the same for the same picture
    std::string Path() const;  // the path, looked for here
  };
  Chosen ChooseSource();
  // Asks for the picture with `ask` and goes on; the answer comes to the
  // box while it lives and still wants that request.
  void AskAway(const std::function<void(std::function<void(IMGLOADED&)>)>& ask);
  std::string PlaceholderPath() const;
  // Whether the box asks for its picture and goes on (an interactive
  // window's) rather than waiting for it (output, a design surface).
  bool LoadsAway() const;
  // A picture asked for has come (on the window's thread).
  void TakeLoaded(IMGLOADED& loaded);
  // A load that failed: told in the box's place, or the box hidden when
  // there is no file at all.
  void ShowFailure(int32_t code, bool missing);

  bool m_imageLoaded = false;
  bool m_placeholderUsed = false;
  std::string m_imagePath;
  // What Refresh chose for the picture there now (Chosen::Key); cleared
  // with the picture.
  std::string m_chosenKey;
  std::string m_loadError;  // why the picture is not shown (its path kept in m_imagePath)
  bool m_loading = false;
  // The request a delivered picture must answer: raised by each request
  // and each free, so that an answer for another file is dropped.
  uint32_t m_request = 0;
  // Lives as long as the box: a delivery finds the box gone without it.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
  int32_t m_imageHandle = kNoImage;
  int32_t m_imageWidth = 0;
  int32_t m_imageHeight = 0;
  IMAGEINFO m_imageInfo;
};
