// "Specify Fields to Search" (template 2687): the fields a query box added
// on a query screen searches. The Fields list holds the indexed fields of
// the textbase and of the textbases its link fields reach ("name@link");
// the Contents list the box's items, which Add, Replace, Delete, Up and
// Down change in place through the layout surface.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/dialog.h"

class CBox;
class CDBCtx;
class CDesignUtilViewHelper;
struct FBOXITEM;

// Options of desFillFieldList.
enum : int {
  FIELDLIST_INDEXED = 0x01,  // only fields with an index
  FIELDLIST_IMAGES = 0x02,   // only image fields
  FIELDLIST_OWN = 0x10,      // not the fields of linked textbases
};

// One row of a field list: its text and its item data (link field number x
// 65536 + field number).
struct FIELDLISTROW {
  std::string text;
  uint32_t data = 0;
};
// The fields of the open textbase and, unless FIELDLIST_OWN, of the
// textbases its link fields reach ("name@link"), in textbase order or, with
// the preference "Sort textbase field lists alphabetically", sorted.
std::vector<FIELDLISTROW> desFieldList(CDBCtx& dbctx, int options);
// The text of a content item in the Contents list: a field item's
// link-qualified name, another item's kind name.
std::string desContentItemText(CDBCtx& dbctx, const FBOXITEM& item);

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
