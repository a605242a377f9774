// CCmdQueryView: the command query (window kind 135): a query typed as
// text (dialog 136, edit 1000, at most 4000 characters) and executed. Terms
// browsed in the index come into the text as clauses (PasteQueryTerm); the
// query screen's query comes over on 0x536.
#pragma once

#include <memory>

#include "app/frames/child_frame_view.h"
#include "app/frames/find_replace_handler.h"
#include "forms/browser_target.h"
#include "platform/framework/form_view.h"
#include "forms/document_window.h"
#include "textbase/query/qbe_view_helper.h"

class QPlainTextEdit;

class CCmdQueryView : public CFormView,
                      public CQueryWindowView,
                      public CChildFrameView,
                      public CDocumentWindow,
                      public CBrowserTarget,
                      public CSRHandler {
 public:
  CCmdQueryView();
  ~CCmdQueryView() override;

  CQBEViewHelper& QueryHelper() override { return *m_helper; }
  // The query as typed; the edit shows it.
  QString Text() const;
  void SetText(const QString& text);

  void OnInitialUpdate() override;

  // What the child frame asks.
  void OnActivate(bool activating) override;
  int FocusCurrentBox() override;
  bool QueryCloseForm() override { return true; }

  // What the document asks.
  UINT GetSubId() const override { return 0; }
  bool FormFailedToLoad() const override { return false; }
  bool IsInteractive() const override { return true; }
  void FireFormClose() override {}
  void UpdateScrollSizes() override {}
  bool IsOverwriteModeActive() const override;

  // CBrowserTarget: the index browser pastes into the text.
  std::optional<std::string> GetTargetName() const override;
  uint8_t GetTargetKind() const override { return TARGET_COMMAND_QUERY; }
  // The textbase's fields (indexed or not) the user may see.
  int FillFieldList(QComboBox& combo) const override;
  uint16_t GetFieldNumber() const override { return 0; }
  std::string GetCurrentEntryText() const override { return {}; }
  int PasteTerm(const std::string&, unsigned) override { return 0; }
  int PasteQueryTerm(const std::string& term, bool equals, bool& first, uint16_t field, uint16_t linkField) override;
  void SetRichText(const std::string&, int) override {}
  std::string GetRichText() const override { return {}; }
  bool CanReceiveTerm() override { return true; }
  int GetTargetTextLength() const override { return 0; }

  // Find and Replace in the edit.
  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText, const QString& replaceText) override;

 protected:
  void OnExecute();
  void OnUpdateExecute(CCmdUI* pCmdUI);
  void OnNewQuery();
  void OnUpdateNewQuery(CCmdUI* pCmdUI);
  void OnInsertDate();
  void OnUpdateInsertDate(CCmdUI* pCmdUI);
  // Browse Choices: the index browser with the command query as target.
  void OnBrowseChoices();
  void OnUpdateBrowseChoices(CCmdUI* pCmdUI);
  void OnFind();
  void OnReplace();
  void OnUpdateFind(CCmdUI* pCmdUI);
  void OnEditCommand(UINT id);
  void OnUpdateEditCommand(CCmdUI* pCmdUI);
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  void OnCloseWindow();
  void OnHelpButton();
  void OnTextChanged();
  LRESULT OnReloadQuery(WPARAM, LPARAM);
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  QPlainTextEdit* Edit() const;

  std::unique_ptr<CQBEViewHelper> m_helper;
  bool m_trimming = false;  // the edit is being cut back to the limit
};
