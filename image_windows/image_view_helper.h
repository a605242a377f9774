// CImageViewHelper: the image window's helper: the open image with its
// scale, zoom, scroll offsets (in image pixels) and rotation, its
// annotation set drawn over it, painting, fitting, zooming, scrolling and
// the processing commands. The display scale is fit scale x zoom: a window
// pixel shows 1 / scale image pixels.
#pragma once

#include <QPointF>
#include <functional>
#include <memory>

#include "image_windows/image_base_view_helper.h"

class QPainter;
class QRect;

// Scroll codes of ScrollVertical and ScrollHorizontal.
enum : int {
  IMGSCROLL_LINE_UP = 0,
  IMGSCROLL_LINE_DOWN = 1,
  IMGSCROLL_PAGE_UP = 2,
  IMGSCROLL_PAGE_DOWN = 3,
  IMGSCROLL_THUMB_POSITION = 4,
  IMGSCROLL_THUMB_TRACK = 5,
  IMGSCROLL_TOP = 6,
  IMGSCROLL_BOTTOM = 7,
};

class CImageViewHelper : public CImageBaseViewHelper {
 public:
  explicit CImageViewHelper(uint32_t windowKind = 136);
  ~CImageViewHelper() override;

  // What the window shows.
  int32_t ImageHandle() const { return m_image; }
  int32_t AnnotationSet() const { return m_annotations; }
  int ImageWidth() const { return m_width; }
  int ImageHeight() const { return m_height; }
  int FormatCode() const { return m_format; }
  // The message of the last load's error, shown where the picture would
  // be until another image is opened; empty for none.
  const std::string& LoadError() const { return m_loadError; }
  // An image has been asked for and has not come yet: the picture's place
  // says it is loading.
  bool IsLoading() const { return m_loading; }
  double FitScale() const { return m_fitScale; }
  double Zoom() const { return m_zoom; }
  double Scale() const { return m_fitScale * m_zoom; }
  int ScrollX() const { return m_scrollX; }
  int ScrollY() const { return m_scrollY; }
  int ExtentWidth() const { return m_extentWidth; }
  int ExtentHeight() const { return m_extentHeight; }

  // CImageBaseViewHelper.
  void ShowRecordImages(CFormWindowViewHelper* source) override;
  void ListReloaded(int32_t index) override;
  void CloseImage() override;
  void SetImagePath(int32_t index, const std::string& annotationPath, bool reload) override;
  int GoToImage(UINT command, int32_t index) override;
  int GetRotation() const override { return m_rotation; }
  int ReopenImage() override;
  int OpenImage(const std::string& imagePath, const std::string& annotationPath) override;
  int PrintImage(QPainter& painter, QPrinter& printer, const std::string& imagePath,
                 const std::string& annotationPath) override;
  void Rotate(int angle, bool absolute) override;
  void ApplyShowAnnotations(int load) override;

  // The window's first update and its end.
  void ResetView();
  void OnDestroy();

  // Painting: the paint rectangle in content pixels (the content is the
  // extent at the display scale).
  int PaintImage(QPainter& painter, const QRect& paint);
  virtual int DrawAnnotations(QPainter& painter, const QRectF& target);
  // The font new text annotations take. This window makes no annotations,
  // so it has none to prepare; the annotation editor, which draws them,
  // builds it from its tool defaults and the image's resolution.
  virtual void PrepareAnnotationFont() {}
  virtual void OpenAnnotationSet(const std::string& path);
  // Whether the annotations are drawn over the image.
  bool AnnotationsShown() const;

  void FitToWindow();
  // Zooming about a point of the window; false at the limits.
  bool ZoomIn(int x, int y);
  bool ZoomOut(int x, int y);
  void UpdateImageScrollSizes();
  void ScrollVertical(int code, int position);
  void ScrollHorizontal(int code, int position);

  // The processing commands: nothing without an image.
  void Invert();
  void Despeckle();
  void Deskew();

  // Where a desktop file goes instead of the window (the shell's open);
  // tests see it here.
  static std::function<void(const std::string& path)>& ShellOpenHook();

  // CFormWindowViewHelper: the window's painting, scrolling and size.
  int PaintBackground(QPainter& painter, const RECT& clip) override;
  void UpdateScrollSizes(int width, int height) override;

 protected:
  // The window's client size in pixels (1 x 1 without a window).
  QSize ClientSize() const;
  // The scroll offsets in image pixels from the view's scroll position.
  void SyncScrollFromView();
  // The scroll size: the extent at the display scale, cut at the widget
  // limit. The scroll bars' positions for the offsets, and the offset a
  // position stands for.
  QSize ScrollSize() const;
  QPoint ScrollBarPositions() const;
  int OffsetAtPosition(bool vertical, int position) const;
  void ComputeExtent();
  void Repaint();
  // The turn the next image opens with (ReopenImage), taken from another
  // window; the menus' mark of the turn left goes.
  void TakeRotation(int rotation);
  void Scroll(bool vertical, int code, int position);
  // The image asked for by OpenImage has come (the window's thread): shown,
  // turned as the last one was, or its error told in its place.
  void TakeLoaded(IMGLOADED& loaded, const std::string& imagePath, const std::string& annotationPath);
  // After an image asked for has come, or failed.
  virtual void ImageDelivered() {}

  int32_t m_image = -9999;
  int m_width = 0;
  int m_height = 0;
  int m_scrollX = 0;
  int m_scrollY = 0;
  double m_fitScale = 1.0;
  double m_zoom = 1.0;
  int m_rotation = 0;
  int32_t m_annotations = -9999;
  int m_extentWidth = 0;
  int m_extentHeight = 0;
  bool m_toolboxShown = false;
  int m_format = 0;
  bool m_annotationsModified = false;
  std::string m_loadError;
  bool m_loading = false;
  // The request a delivered image must answer: raised by each request and
  // each close, so that an answer for another image is dropped.
  uint32_t m_request = 0;
  // Lives as long as the helper: a delivery finds the window gone without it.
  std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};
