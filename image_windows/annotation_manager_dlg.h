// Manage Image Annotations (template 2738): the count of the textbase's
// image-annotation table, and printing, backing up, clearing, merging and
// replacing it through the engine's .iab files.
#pragma once

#include "platform/framework/dialog.h"

class CDBCtx;
class CFVDatabase;
class CTX;

class AnnotationManagerDlg : public CDialog {
 public:
  AnnotationManagerDlg(CTX& ctx, CDBCtx& dbctx, CWnd* parent = nullptr);

  // The count text and the buttons' enabling.
  void Refresh();

 protected:
  bool OnInitDialog() override;
  void OnPrint();
  void OnBackUp();
  void OnClear();
  void OnMerge();
  void OnReplace();
  void OnClose();
  DECLARE_MESSAGE_MAP()

 private:
  void Restore(int replace);
  CFVDatabase* Database() const;

  CTX& m_ctx;
  CDBCtx& m_dbctx;
};

class CFvarTNGDoc;
// Tools > Manage Image Annotations (32837).
void imgManageAnnotations(CFvarTNGDoc& document);
