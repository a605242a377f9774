// CImageEditView: the annotation editor's window and commands.
#include "image_windows/image_edit_view.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QWidget>

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/state.h"
#include "engine/strings.h"
#include "imaging/annotations.h"
#include "platform/framework/cmd_ui.h"
#include "textbase/textbase_doc.h"

namespace {

// Turns the mouse, keys and menu commands of the editor window into calls on its helper. An event
// filter on the content and its scroll area takes the input first, and the message map routes the
// commands. The view keeps no annotation state of its own: tool, selection and set are read from
// the helper whenever they are needed. Handlers that change annotations test Editable themselves
// and do not rely on a disabled menu item. Printing first offers to save.
constexpr UINT ID_SAVE = 57603;
constexpr UINT ID_PRINT = 57607;
constexpr UINT ID_SELECT_ALL = 57642;
constexpr uint16_t IDS_ANNOTATIONS_TITLE = 17966;

// Hands the content's mouse and keys to the editor.
class EditInput : public QObject {
 public:
  // The filter belongs to the content widget and goes with it; it holds the view by reference, so
  // it must not outlive the view.
  EditInput(CImageEditView& view, QObject* parent) : QObject(parent), view_(view) {}

 protected:
  // True swallows the event, false passes it on to the widget, as for the other mouse buttons and
  // for moves outside a capture.
  bool eventFilter(QObject*, QEvent* event) override {
    CImageEditViewHelper& helper = view_.EditHelper();
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonDblClick: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton) return false;
        const QPoint at = mouse->position().toPoint();
        if (event->type() == QEvent::MouseButtonDblClick)
          helper.OnLButtonDblClk(mouse->modifiers(), at);
        else
          helper.OnLButtonDown(mouse->modifiers(), at, false);
        return true;
      }
      case QEvent::MouseMove:
        if (!helper.Capturing()) return false;
        // TrackFreehand and EndFreehand test again that the freehand tool is in use, so a capture
        // for a polygon gains no points here.
        helper.TrackFreehand(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
      case QEvent::MouseButtonRelease:
        if (!helper.Capturing()) return false;
        helper.EndFreehand(static_cast<QMouseEvent*>(event)->position().toPoint());
        return true;
      case QEvent::Wheel: {
        const QPoint delta = static_cast<QWheelEvent*>(event)->angleDelta();
        view_.OnWheel(delta.y(), delta.x());
        return true;
      }
      case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // A key not listed goes on to the widget, so a key newly handled in OnEditKey must be
        // added here too.
        if (key != Qt::Key_Escape && key != Qt::Key_Delete && key != Qt::Key_PageUp && key != Qt::Key_PageDown &&
            key != Qt::Key_Up && key != Qt::Key_Down && key != Qt::Key_Left && key != Qt::Key_Right)
          return false;
        view_.OnEditKey(key);
        return true;
      }
      default: return false;
    }
  }

 private:
  CImageEditView& view_;
};

}  // namespace

// Select is mapped as a range of one command because OnTool needs the command as its argument,
// which ON_COMMAND does not pass. Save answers to two commands with the same handlers.
BEGIN_MESSAGE_MAP(CImageEditView, CImageView)
  ON_COMMAND(ID_ANNOTATE_SAVE, &CImageEditView::OnSave)
  ON_UPDATE_COMMAND_UI(ID_ANNOTATE_SAVE, &CImageEditView::OnUpdateSave)
  ON_COMMAND(ID_SAVE, &CImageEditView::OnSave)
  ON_UPDATE_COMMAND_UI(ID_SAVE, &CImageEditView::OnUpdateSave)
  ON_COMMAND_RANGE(ID_ANNOTATE_SELECT, ID_ANNOTATE_SELECT, &CImageEditView::OnTool)
  ON_UPDATE_COMMAND_UI(ID_ANNOTATE_SELECT, &CImageEditView::OnUpdateTool)
  ON_COMMAND_RANGE(ID_ANNOTATE_TOOL_FIRST, ID_ANNOTATE_TOOL_LAST, &CImageEditView::OnTool)
  ON_UPDATE_COMMAND_UI_RANGE(ID_ANNOTATE_TOOL_FIRST, ID_ANNOTATE_TOOL_LAST, &CImageEditView::OnUpdateTool)
  ON_COMMAND(ID_ANNOTATE_DELETE, &CImageEditView::OnDelete)
  ON_UPDATE_COMMAND_UI(ID_ANNOTATE_DELETE, &CImageEditView::OnUpdateDelete)
  ON_COMMAND(ID_SELECT_ALL, &CImageEditView::OnSelectAll)
  ON_UPDATE_COMMAND_UI(ID_SELECT_ALL, &CImageEditView::OnUpdateSelectAll)
  ON_COMMAND(ID_ANNOTATE_PROPERTIES, &CImageEditView::OnProperties)
  ON_UPDATE_COMMAND_UI(ID_ANNOTATE_PROPERTIES, &CImageEditView::OnUpdateProperties)
  ON_COMMAND(ID_ANNOTATE_TOOLBOX, &CImageEditView::OnToggleToolbox)
  ON_UPDATE_COMMAND_UI(ID_ANNOTATE_TOOLBOX, &CImageEditView::OnUpdateToolbox)
  ON_COMMAND(ID_PRINT, &CImageEditView::OnEditPrint)
  ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_ZOOM_IN, ID_IMAGE_FIT, &CImageEditView::OnUpdateEditViewing)
  ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_ROTATE_0, ID_IMAGE_INVERT, &CImageEditView::OnUpdateEditViewing)
  ON_UPDATE_COMMAND_UI_RANGE(ID_IMAGE_ROTATE_RIGHT, ID_IMAGE_ROTATE_LEFT, &CImageEditView::OnUpdateEditViewing)
END_MESSAGE_MAP()

CImageEditView::CImageEditView() : CImageView(std::make_unique<CImageEditViewHelper>(), KIND_IMAGE_ANNOTATION) {}

CImageEditView::~CImageEditView() = default;

// The cast holds because the constructor hands CImageView a CImageEditViewHelper; a view built
// with another helper would break it.
CImageEditViewHelper& CImageEditView::EditHelper() { return static_cast<CImageEditViewHelper&>(Helper()); }

void CImageEditView::OnInitialUpdate() {
  CImageView::OnInitialUpdate();
  // The editor's mouse replaces the image window's click-to-zoom.
  QWidget* content = GetContentWidget();
  // On a repeated initial update the old filter is taken off both widgets first, or each event
  // would reach the editor twice. deleteLater keeps it alive until control is back in the event
  // loop.
  if (m_input) {
    if (content) content->removeEventFilter(m_input);
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(GetWidget())) area->removeEventFilter(m_input);
    m_input->deleteLater();
  }
  if (content) {
    content->setCursor(Qt::ArrowCursor);
    m_input = new EditInput(*this, content);
    content->installEventFilter(m_input);
    if (auto* area = dynamic_cast<QAbstractScrollArea*>(GetWidget())) area->installEventFilter(m_input);
  }
  EditHelper().ApplyShowAnnotations(0);
}

// The editable flag lives on the document. The helper sets it when a set is opened, from the write
// access to the annotation file and folder, and clears it when no image is open.
bool CImageEditView::Editable() const {
  const CFvarTNGDoc* document = Document();
  return document && document->TestState(COND_IMAGES_EDITABLE) && !document->TestState(1);
}

// Delete during a capture only drops the unfinished shape; the selection is deleted only when
// there was nothing to cancel. Escape works even when the set is not editable, and the other keys
// page or scroll as in the image window.
void CImageEditView::OnEditKey(int key) {
  CImageEditViewHelper& helper = EditHelper();
  if (key == Qt::Key_Escape) {
    helper.CancelCapture();
  } else if (key == Qt::Key_Delete) {
    if (!helper.CancelCapture() && Editable()) helper.DeleteSelected();
  } else {
    OnKey(key);
  }
}

void CImageEditView::OnSave() {
  if (Editable()) EditHelper().SaveAnnotations();
}

void CImageEditView::OnUpdateSave(CCmdUI* pCmdUI) { pCmdUI->Enable(Editable()); }

void CImageEditView::OnTool(UINT id) {
  if (!Editable()) return;
  // A command without a row in the tool table gives -1, which SetTool turns into 0, the select
  // tool.
  EditHelper().SetTool(imgToolKind(id));
}

void CImageEditView::OnUpdateTool(CCmdUI* pCmdUI) {
  pCmdUI->Enable(Editable());
  // The helper returns to tool 0 after each shape, so the check moves back to Select by itself.
  pCmdUI->SetCheck(imgToolKind(pCmdUI->m_nID) == EditHelper().Tool() ? 1 : 0);
}

void CImageEditView::OnDelete() {
  if (Editable()) EditHelper().DeleteSelected();
}

void CImageEditView::OnUpdateDelete(CCmdUI* pCmdUI) { pCmdUI->Enable(Editable() && !EditHelper().Selection().empty()); }

void CImageEditView::OnSelectAll() {
  if (Editable()) EditHelper().SelectAll();
}

void CImageEditView::OnUpdateSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable(Editable() && !EditHelper().IsSetEmpty()); }

void CImageEditView::OnProperties() {
  if (Editable()) EditHelper().EditAnnotationProperties();
}

// A set is enough, a selection is not needed: without one the dialog changes what new annotations
// will take.
void CImageEditView::OnUpdateProperties(CCmdUI* pCmdUI) { pCmdUI->Enable(Editable() && EditHelper().AnnotationSet() >= 0); }

void CImageEditView::OnToggleToolbox() {
  if (Editable() && EditHelper().AnnotationSet() >= 0) EditHelper().ToggleToolbox();
}

void CImageEditView::OnUpdateToolbox(CCmdUI* pCmdUI) {
  pCmdUI->Enable(Editable() && EditHelper().AnnotationSet() >= 0);
}

// The document's no-image state is the image window's: the editor asks its
// own image.
void CImageEditView::OnUpdateEditViewing(CCmdUI* pCmdUI) {
  // Taking 0x800000 out of 0x2840000 leaves 0x2040000, so the other reasons against viewing still
  // count here.
  pCmdUI->Enable(NoneOf(IMGSTATE_NO_VIEWING & ~IMGSTATE_NO_IMAGE) && EditHelper().ImageHandle() >= 0);
}

void CImageEditView::OnEditPrint() {
  CImageEditViewHelper& helper = EditHelper();
  // Only Cancel stops the printing. After No the changes stay marked as unsaved, because
  // discarding is not allowed here, and the user is asked again later.
  if (helper.QuerySaveAnnotations(false) != 0) return;
  CFvarTNGDoc* document = Document();
  std::string title;
  if (document && g_engineCtx) {
    wuLoadString(*g_engineCtx, title, IDS_ANNOTATIONS_TITLE);
    document->SetTemporaryTitle(QString::fromStdString(title));
  }
  helper.PrintImages();
  // PrintImages covers the dialogs as well as the pages, so the title comes back also when the
  // user gives up in one of them.
  if (document) document->RestoreTitle();
}
