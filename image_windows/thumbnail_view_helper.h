// CThumbnailViewHelper: the thumbnail window's helper (window kind 137):
// the images of the record as a grid of rows x columns cells scrolled by
// rows, the current image framed, each visible cell asked for on the
// imaging layer's loading thread (at the cell's size with the preference's
// hint) and shown with its annotation set when it comes, saying meanwhile
// that it is loading, or telling in its place why its image is not there.
#pragma once

#include <QRect>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "image_windows/image_base_view_helper.h"

class CThumbnailViewHelper : public CImageBaseViewHelper {
 public:
  CThumbnailViewHelper();
  ~CThumbnailViewHelper() override;

  int Rows() const { return m_rows; }
  int Columns() const { return m_columns; }
  int CellWidth() const { return m_cellWidth; }
  int CellHeight() const { return m_cellHeight; }
  int32_t FirstIndex() const { return m_first; }
  // The image handle of cell i (row by row); kNoImage for an empty cell.
  int32_t CellImage(int i) const;
  int32_t CellAnnotations(int i) const;
  // Why cell i shows no image (its load's message); empty when it shows
  // one or is empty.
  std::string CellError(int i) const;
  // Whether cell i's image has been asked for and has not come yet.
  bool CellLoading(int i) const;
  // The rectangle of cell i in the window.
  QRect CellRect(int i) const;
  // The cell under a window point; -1 for none.
  int CellAt(QPoint at) const;

  // The grid from the preferences (rows and columns outside 1..50 read
  // as 2): the cell arrays made anew.
  void SetUpGrid();
  void ComputeGeometry();

  // CImageBaseViewHelper.
  void ClearImageList() override;
  void ListReloaded(int32_t index) override;
  void CloseImage() override;
  void SetImagePath(int32_t index, const std::string& annotationPath, bool reload) override;
  void LoadImageListFrom(CFormWindowViewHelper* source, std::function<void(int32_t)> then) override;
  int GoToSetPosition(int32_t position) override;
  void ApplyShowAnnotations(int load) override;

  void SetCurrent(int32_t index);
  void GoToThumb(int32_t index);
  void UpdateThumbScroll();
  // Asks for cells start .. start + n - 1 and returns; each cell shows its
  // image when it comes. The progress advances as they come; its Stop
  // drops those still on their way.
  void LoadCells(int start, int n);
  void ScrollRows(int code, int position);
  void SelectCell(QPoint at);
  void ShowSelectedImage();
  void Paint(QPainter& painter, const QRect& paint);

  // Runs as each cell's image (or failure) is taken (tests press Stop here).
  static std::function<void(int cell)>& DecodeHook();

  // CFormWindowViewHelper: the window's painting.
  int PaintBackground(QPainter& painter, const RECT& clip) override;
  // The progress shows only while this window is the active one: another
  // window's status layout is not held by it.
  void OnActivate(bool activating) override;

 private:
  int Page() const { return m_rows * m_columns; }
  void FreeCell(int i);
  // Frees every cell and drops every request on its way.
  void FreeCells();
  void DropRequests();
  // A cell's image has come (the window's thread): taken when the cell
  // still shows that list index and waits for that very request.
  void TakeCell(IMGLOADED& loaded, int32_t index, uint32_t request);
  int Outstanding() const;
  void AdvanceProgress();
  void EndProgress();
  void ScrollPosition();
  void Repaint();
  QSize ClientSize() const;

  int m_rows = 2;
  int m_columns = 2;
  int m_cellHeight = 0;
  int m_cellWidth = 0;
  int32_t m_first = 0;
  std::vector<int32_t> m_images;
  std::vector<int32_t> m_sets;
  std::vector<std::string> m_errors;  // a failed load's message, by cell
  // The request each cell waits for (0: none). Numbers are never reused,
  // so an answer finds its cell only while that cell still waits for it:
  // a cell freed, stopped or rebuilt waits for none, and a cell shifted by
  // scrolling takes its request along with its list index.
  std::vector<uint32_t> m_requests;
  uint32_t m_lastRequest = 0;
  // Lives as long as the helper and is renewed whenever every request is
  // dropped: the loading thread passes over the ones asked under an
  // expired token, and a delivery under one finds the window gone.
  std::shared_ptr<int> m_wanted = std::make_shared<int>(0);
  bool m_progress = false;  // this window's progress shows in the status bar
  int m_asked = 0;          // cells asked for since the progress began
};
