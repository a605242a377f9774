// CImageEditViewHelper: the annotation editor's helper (window kind 144):
// the image window's display with an editable annotation set over it: the
// current tool, the selection with a frame around each selected
// annotation, drawing with the tools (rubber lines, freehand capture,
// polygons, rubber-band rectangles), moving the selection, text typed in
// place, deleting, and saving the set to its annotation file and the
// textbase's image-annotation table.
//
// Points handed in are content points of the window (the extent at the
// display scale); annotations hold image pixels: image = round(content / s).
#pragma once

#include <QPoint>
#include <QLineEdit>
#include <QPointer>
#include <QRect>
#include <memory>
#include <vector>

#include "image_windows/image_view_helper.h"

class CLassoTracker;
class CLineTracker;
class CMoveTracker;
class CRectTracker;
struct ANNPROPERTIES;

// The tool commands (menu 150 and the toolbox) and what they do.
enum : UINT {
  ID_ANNOTATE_SAVE = 32892,
  ID_ANNOTATE_SELECT = 32893,
  ID_ANNOTATE_DELETE = 32888,
  ID_ANNOTATE_PROPERTIES = 33036,
  ID_ANNOTATE_TOOLBOX = 32905,
  ID_ANNOTATE_TOOL_FIRST = 59662,  // .. 59673
  ID_ANNOTATE_TOOL_LAST = 59673,
};
// The kind a tool command draws (0 Select); -1 for another command.
int imgToolKind(UINT command);
// The command of a kind's tool.
UINT imgToolCommand(int kind);
// Whether property 1 line style, 2 thickness, 3 foreground, 4 background or
// 5 font applies to the kind.
bool imgPropertyApplies(int kind, int property);

// The name Save As proposes for the current image's annotation file: the
// image's textbase's AnnotationPath and the image's file name, else the
// image path; the file name's extension (not a folder's) becomes ".ann",
// which is appended when it has none. Empty without an editor.
std::string imgDefaultAnnotationFileName();

class CImageEditViewHelper : public CImageViewHelper {
 public:
  CImageEditViewHelper();
  ~CImageEditViewHelper() override;

  int Tool() const { return m_tool; }
  void SetTool(int kind);
  bool Editable() const { return m_editable; }
  bool Modified() const { return m_annotationsModified; }
  bool TextEditing() const { return m_textEditing; }
  const std::vector<int32_t>& Selection() const { return m_selection; }
  QLineEdit* TextEditor() const { return m_textEditor; }
  // The window rectangle (content pixels) of annotation i, normalised.
  QRect WindowRect(int32_t index) const;
  QPoint ToImage(QPoint content) const;
  QPoint ToContent(QPoint image) const;

  // CImageBaseViewHelper / CImageViewHelper.
  bool IsAnnotationEditor() const override { return true; }
  void OpenAnnotationSet(const std::string& path) override;
  int ReopenImage() override;
  void ImageDelivered() override;
  void SetImagePath(int32_t index, const std::string& annotationPath, bool reload) override;
  void CloseImage() override;
  void LoadImageListFrom(CFormWindowViewHelper* source, std::function<void(int32_t)> then) override;
  void ApplyShowAnnotations(int load) override;
  void PrepareAnnotationFont() override;
  int DrawAnnotations(QPainter& painter, const QRectF& target) override;
  int QuerySaveChanges() override { return QuerySaveAnnotations(true); }
  int QueryCloseForm() override;
  void OnActivate(bool activating) override;

  int32_t NewAnnotationSet();
  int ApplyToolDefaults();
  // Mode 1 the only one selected, mode 2 toggled (a sole one stays); an
  // index below 0 clears the selection.
  void SelectAnnotation(int32_t index, int mode);
  void SelectAll();
  void DeleteSelected();
  bool IsSetEmpty() const;

  // The mouse: a press, a double click, moves and the release while a
  // freehand line is captured.
  bool CreateWithTool(Qt::KeyboardModifiers modifiers, QPoint at);
  void OnLButtonDown(Qt::KeyboardModifiers modifiers, QPoint at, bool doubleClick);
  void OnLButtonDblClk(Qt::KeyboardModifiers modifiers, QPoint at);
  void TrackFreehand(QPoint at);
  void EndFreehand(QPoint at);
  bool Capturing() const { return m_capturing; }
  // Ends a freehand or polygon drawing without an annotation: true when
  // one was running.
  bool CancelCapture();
  // Ends text editing, keeping the text typed.
  void EndTextEditing();

  // Annotation Properties: the dialog over the selection, its changes
  // applied to the selected annotations they apply to and to the tool
  // defaults. 0, or -1 when a change could not be applied.
  int EditAnnotationProperties();
  // The values and the mixed properties (AnnPropBit) the dialog starts
  // from.
  void SelectionProperties(ANNPROPERTIES& values, unsigned& mixed) const;
  // Applies the changed properties (AnnPropBit) of `values`.
  int ApplyProperties(const ANNPROPERTIES& values, unsigned changed);

  // The toolbox: shown or hidden by the user (32905); the frame shows it
  // only while the editor is active. The new state.
  bool ToggleToolbox();
  bool ToolboxShown() const { return m_toolboxShown; }

  // The tracker of the n-th selected annotation (tests).
  const CRectTracker* Tracker(size_t n) const;

  // Saving: 0, or -1 after a failure (reported).
  int SaveAnnotations();
  int SaveAnnotationFile(const std::string& name);
  // When the set changed and may be saved: 17974. -1 for Cancel.
  int QuerySaveAnnotations(bool discardAllowed);

  // The annotation path setting of the textbase that holds the current
  // image: its INI file, else its settings file.
  std::string AnnotationFolderSetting() const;
  bool WriteAnnotationFolderSetting(const std::string& folder) const;

 private:
  // The lowest annotation whose box, one pixel wider on each side, holds
  // the image point; -1 for none.
  int32_t HitAnnotation(QPoint image) const;
  void AfterDrawing();
  void StartTextEditing(int32_t index);
  void TrackPolygonSegment();
  void FinishPolygon(bool closed);
  void MoveSelection(QPoint from, QPoint to);
  void ResizeAnnotation(int32_t index, QRect to);
  // The trackers get the selected annotations' window rectangles.
  void UpdateTrackers() const;
  // Tells the frame to show or hide the toolbox and the menus the caption.
  void ShowToolbox(bool show);
  void Report(int32_t code);
  CDBHeader* EntryTextbase() const;
  QWidget* Content() const;

  int m_tool = 0;
  bool m_editable = false;
  bool m_capturing = false;
  bool m_textEditing = false;
  int32_t m_textIndex = -1;
  std::vector<int32_t> m_selection;
  std::vector<QPoint> m_points;  // captured points in content pixels
  std::unique_ptr<CLineTracker> m_line;
  std::unique_ptr<CLassoTracker> m_band;
  std::unique_ptr<CMoveTracker> m_move;
  // One per selected annotation, made on demand and kept while the window lives.
  mutable std::vector<std::unique_ptr<CRectTracker>> m_trackers;
  QPointer<QLineEdit> m_textEditor;
};
