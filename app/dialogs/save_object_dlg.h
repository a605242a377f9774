// "Save Element As" (template 2818): the name, description and place (the
// user's own file, private, or the textbase, public) under which a saved
// element is stored. Save Set As uses it for sets; the designers use it
// for forms, query screens and record skeletons (template 2817 "Save Form
// As" adds the window uses of a form).
//
//   TBSELOBJ selection;                  // kind OBJ_SET, choice = the set's information
//   CSaveObjectDlg::SetTemplateId(2818);
//   CSaveObjectDlg dlg(parent);
//   dlg.SetObjectInfo(db, &selection);
//   if (dlg.DoModal() == IDOK) save(selection.choice);
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/objinfo.h"
#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;
class CTX;
struct TBSELOBJ;

// Whether a name is one of the reserved Basic names ("Basic Record Form",
// "Basic Report Form", "Basic Query Screen", "<none>"), in any letter case.
bool fwIsReservedObjectName(const CTX& ctx, std::string_view name);

class CSaveObjectDlg : public CDialog {
 public:
  // The template the next CSaveObjectDlg is built with.
  static void SetTemplateId(UINT templateId);
  explicit CSaveObjectDlg(CWnd* parent = nullptr);

  // The textbase and the selection whose chosen information is edited;
  // OK writes the edited information back into it.
  void SetObjectInfo(CDBCtx* db, TBSELOBJ* selection);

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnPlace(UINT id);
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  // The name typed, checked: empty, a brace in a set's name and the
  // reserved names are refused (told, focus on the name).
  bool ValidateName();
  void ShowPlace();

  CDBCtx* m_db = nullptr;
  CDBHeader* m_header = nullptr;
  TBSELOBJ* m_selection = nullptr;
  uint8_t m_kind = 0;
  TBOBJINFO m_info;      // the working copy
  TBOBJINFO m_original;  // as the dialog started
};
