// "Specify Fields to Search" (template 2687): the fields a query box added
// on a query screen searches. The Fields list holds the indexed fields of
// the textbase and of the textbases its link fields reach ("name@link");
// the Contents list the box's items, which Add, Replace, Delete, Up and
// Down change in place through the layout surface.
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

class CBox;
class CDBCtx;
class CDesignUtilViewHelper;
struct FBOXITEM;

class CQBEAddBoxContentsDlg : public CDialog {
 public:
  CQBEAddBoxContentsDlg(CDesignUtilViewHelper& helper, CBox& box);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnAdd();
  void OnReplace();
  void OnDelete();
  void OnMove(UINT id);
  void OnContentsChanged();
  DECLARE_MESSAGE_MAP()

 private:
  // Refills the Contents list with row `select` selected (-1 none).
  void FillContents(int select);
  void UpdateButtons();
  int SelectedContent() const;
  int SelectedField() const;
  FBOXITEM SelectedFieldItem() const;

  CDesignUtilViewHelper& m_helper;
  CBox& m_box;
};
