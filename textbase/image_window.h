// CImageWindow: what the textbase document asks of the image windows (the
// image window, kind 136, and those built on its helper: thumbnails, 137,
// and the annotation editor, 144): to show the images of the record another
// window shows, to apply the Scale to Gray and Show Annotations
// preferences, and to follow or make a move through the current set. Their
// view helpers implement it; the document finds it on the helper of the
// window of the kind.
#pragma once

#include <cstdint>

class CFormWindowViewHelper;

class CImageWindow {
 public:
  virtual ~CImageWindow() = default;

  // Shows the images of the record the source window shows (its current
  // box's or entry's image first); without a source, those of the first
  // record of the current set.
  virtual void ShowRecordImages(CFormWindowViewHelper* source) = 0;
  // The Scale to Gray preference changed: its check mark, the gray mode of
  // images loaded from now on, a repaint.
  virtual void ApplyScaleToGray() = 0;
  // The Show Annotations preference: the command's caption, the annotation
  // set loaded (with `load`) or freed, a repaint.
  virtual void ApplyShowAnnotations(int load) = 0;
  // Follows another window to a set position, showing image `imageIndex`
  // of that record's list. 1, or 0 when the window could not go there.
  virtual int GoToImagePosition(int32_t position, int32_t imageIndex) = 0;
  // The index of the image shown in the window's list.
  virtual int32_t CurrentImageIndex() const = 0;
  // Previous, Next, First or Last Record (MOVE_*) in the window: the window
  // shows the images of that record. 0, or -1 when it cannot move.
  virtual int MoveImageRecord(int move) = 0;
};
