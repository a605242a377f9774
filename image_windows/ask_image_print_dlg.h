// Select Images to Print (template 2801): the current image, the images of
// the current record or those of every record of the current set, and for
// the last two the Image fields (own and linked) that take part.
#pragma once

#include <cstdint>
#include <vector>

#include "imaging/image_list.h"
#include "platform/framework/dialog.h"

class CDBCtx;

class CAskImagePrintDlg : public CDialog {
 public:
  // `hasSet`: the document has a current set (the third choice needs one).
  CAskImagePrintDlg(CDBCtx& dbctx, bool hasSet, CWnd* parent = nullptr);

  uint8_t m_mode = 1;                     // 1 current image, 2 record, 3 set
  std::vector<IMAGEFIELDPAIR> m_selected;  // the chosen (field, link field) pairs

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnChoice();
  DECLARE_MESSAGE_MAP()

 private:
  CDBCtx& m_dbctx;
  bool m_hasSet;
};
