// CReadOnlyTextView: the read-only text windows' first update, find,
// reading of their file and printing.
#include "textbase/read_only_text_view.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/text_wrap.h"
#include "app/frames/child_frame.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kinds.h"
#include "engine/files.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/textbase_doc.h"

namespace {

// "File '%s' is too large to display in this window, and only the first
// part of the file appears. ..."
constexpr uint16_t IDS_FILE_TOO_LARGE = 17229;

// CR LF line ends as the edit control wants them: one line feed.
void DropCarriageReturns(std::string& text) {
  size_t out = 0;
  const size_t size = text.size();
  for (size_t in = 0; in < size; ++in) {
    if (text[in] == '\r' && in + 1 < size && text[in + 1] == '\n') continue;
    text[out++] = text[in];
  }
  text.resize(out);
}

// Cuts UTF-8 text back to at most `limit` bytes without splitting a character.
void CutAt(std::string& text, size_t limit) {
  if (text.size() <= limit) return;
  size_t end = limit;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

CFvarTNGDoc* CReadOnlyTextView::GetTextbaseDocument() const { return dynamic_cast<CFvarTNGDoc*>(GetDocument()); }

namespace {
constexpr UINT ID_TEXT_FIND = 32792;
constexpr uint32_t kFindInEdit = 0x10000;  // the find options of a window with one edit
}  // namespace

BEGIN_MESSAGE_MAP(CReadOnlyTextView, CEditView)
  ON_COMMAND(ID_EDIT_COPY, &CReadOnlyTextView::OnEditCopy)
  ON_UPDATE_COMMAND_UI(ID_EDIT_COPY, &CReadOnlyTextView::OnUpdateEditCopy)
  ON_COMMAND(ID_TEXT_FIND, &CReadOnlyTextView::OnEditFind)
  ON_UPDATE_COMMAND_UI(ID_TEXT_FIND, &CReadOnlyTextView::OnUpdateEditFind)
END_MESSAGE_MAP()

void CReadOnlyTextView::OnEditCopy() {
  if (QPlainTextEdit* edit = GetEditCtrl()) edit->copy();
}

void CReadOnlyTextView::OnUpdateEditCopy(CCmdUI* pCmdUI) {
  const QPlainTextEdit* edit = GetEditCtrl();
  pCmdUI->Enable(edit && edit->textCursor().hasSelection());
}

void CReadOnlyTextView::OnEditFind() {
  if (CMainFrame* main = fwGetMainFrame()) main->ShowFindDialog(this, (m_bSearched ? m_nOptions : FR_DOWN) | kFindInEdit);
}

void CReadOnlyTextView::OnUpdateEditFind(CCmdUI* pCmdUI) {
  const QPlainTextEdit* edit = GetEditCtrl();
  pCmdUI->Enable(edit && !edit->document()->isEmpty());
}

void CReadOnlyTextView::OnInitialUpdate() {
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    if (const WindowKindRow* row = fwFindWindowKind(m_nKind)) {
      frame->SetMenuId(row->menuBar);
      if (row->statusLayout >= 0) frame->SetStatusMode(row->statusLayout);
      frame->SetHelpId(row->helpTopic);
    }
    frame->SetWindowKind(m_nKind);
    m_bFindOnly = 1;
    m_bSearched = 0;
    m_nOptions = 0;
    frame->SetFindReplaceHandler(this);
    if (QWidget* frameWidget = frame->GetWidget()) {
      QWidget* window = frameWidget->parentWidget() ? frameWidget->parentWidget() : frameWidget;
      window->raise();
    }
  }
  FocusCurrentBox();
  CEditView::OnInitialUpdate();
  SetReadOnly(true);
  // The right button shows the text windows' menu (Copy, Find) through the
  // frame, so that its items follow this view's command route.
  if (QPlainTextEdit* edit = GetEditCtrl(); edit && edit->contextMenuPolicy() != Qt::CustomContextMenu) {
    edit->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(edit, &QWidget::customContextMenuRequested, edit, [this, edit](const QPoint& at) {
      ShowContextMenu(edit->viewport()->mapToGlobal(at));
    });
  }
  Refresh();
}

bool CReadOnlyTextView::ShowContextMenu(const QPoint& screenPos) {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  return frame && frame->TrackContextMenu(this, screenPos.x(), screenPos.y(), kContextMenu);
}

void CReadOnlyTextView::OnActivate(bool activating) {
  if (activating) FocusCurrentBox();
}

int CReadOnlyTextView::FocusCurrentBox() {
  QPlainTextEdit* edit = GetEditCtrl();
  if (!edit) return 0;
  edit->setFocus(Qt::OtherFocusReason);
  return 1;
}

void CReadOnlyTextView::DoFindReplace(bool, uint32_t flags, const QString& findText, const QString&) {
  SetSearchDirection((flags & 1) != 0);
  FindInEditControl(GetEditCtrl(), flags, findText);
}

bool CReadOnlyTextView::RefreshFromFile(const std::string& path, int64_t limitBytes) {
  if (!g_engineCtx || !GetEditCtrl()) return false;
  CTX& ctx = *g_engineCtx;
  tagTFILE* file = tFileOpen(ctx, path, TFO_READ);
  if (!file || txtfInitInput(file) != ST_OK) {
    if (file) tclose(file);
    fwCheckCtxError(ctx);
    return false;
  }
  // Most files are read whole; a long one line by line up to the limit, so
  // that a file of any size costs no more than what the window shows.
  const bool mayBeLong = tlength(file) > limitBytes;
  std::string text;
  bool read = true;
  bool cut = false;
  {
    CWaitCursor wait;
    if (!mayBeLong) {
      read = txtfReadWholeFile(file, text) == ST_OK;
      DropCarriageReturns(text);
    } else {
      const size_t limit = static_cast<size_t>(limitBytes);
      std::string line;
      while (text.size() <= limit && txtfReadS(line, 0, file) >= 0) {
        text += line;
        text += '\n';
      }
      // The line end added after the last line is not the file's.
      if (text.size() == limit + 1 && txtfEOF(file)) text.pop_back();
      cut = text.size() > limit;
      CutAt(text, limit);
    }
  }
  tclose(file);
  if (!read) {
    fwCheckCtxError(ctx);
    return false;
  }
  // Said only when the window really shows just the first part.
  if (cut) fwReportMessage(ctx, FWMB_INFORMATION, IDS_FILE_TOO_LARGE, path);
  const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // A long run without a blank breaks anywhere, or its layout holds the
  // window (app/dialogs/text_wrap.h).
  if (QPlainTextEdit* edit = GetEditCtrl()) edit->setWordWrapMode(fwWrapModeFor(shown));
  SetText(shown);
  ShowEnd();
  return true;
}

void CReadOnlyTextView::ShowEnd() {
  QPlainTextEdit* edit = GetEditCtrl();
  if (!edit) return;
  const int end = GetTextLength();
  SetSel(end, end);
  // The lines are laid out once the window has its size: scroll again then.
  QTimer::singleShot(0, edit, [edit = QPointer<QPlainTextEdit>(edit)] {
    if (edit) edit->ensureCursorVisible();
  });
}

void CReadOnlyTextView::PrintUnderTitle(uint16_t titleId) {
  CFvarTNGDoc* document = GetTextbaseDocument();
  std::string title;
  if (g_engineCtx) wuLoadString(*g_engineCtx, title, titleId);
  m_strJobName = QString::fromStdString(title);
  if (document) document->SetTemporaryTitle(m_strJobName);
  OnFilePrint();
  if (document) document->RestoreTitle();
  m_strJobName.clear();
}

QString CReadOnlyTextView::GetPrintJobName() const {
  return m_strJobName.isEmpty() ? CEditView::GetPrintJobName() : m_strJobName;
}
