// What the image window benchmarks need around them: the program started
// (offscreen) on a textbase of one record whose Image field names the
// given files, its display window open, and the image window opened from
// it by Show Record Images, so that the windows' own code is what runs.
#pragma once

#include <QSize>
#include <memory>
#include <string>
#include <vector>

class CFvarTNGApp;
class CTrlAppOptions;
class CFvarTNGDoc;
class CImageView;
class CView;

namespace bench {

class PictureWindows {
 public:
  // The textbase is made in `folder`, its record's Scan field holding
  // `files` (one entry each); the image window shows `window` pixels.
  PictureWindows(const std::string& folder, const std::vector<std::string>& files, QSize window);
  ~PictureWindows();
  PictureWindows(const PictureWindows&) = delete;
  PictureWindows& operator=(const PictureWindows&) = delete;

  CFvarTNGDoc* Document() const { return doc_; }
  // The program's preferences (thumbnail grid, size hint, ...).
  CTrlAppOptions& Options();
  CImageView* Images() const;
  // A command to the active window, as a menu choice sends it, and the
  // events it posted handled.
  void Press(unsigned id);
  // The view of a window kind, made active and sized to the window size.
  CView* Activate(unsigned kind);

 private:
  struct Program;
  std::unique_ptr<Program> program_;
  CFvarTNGDoc* doc_ = nullptr;
  QSize window_;
};

}  // namespace bench
