// "Save Element As" (template 2818): the name, description and place (the
// user's own file, private, or the textbase, public) under which a saved
// element is stored. Save Set As uses it for sets; the designers use it
// for forms, query screens and record skeletons (template 2817 "Save Form
// As" adds the window uses of a form: the web uses need a window use, web
// only needs web and leaves out report printing, a tabular form has no
// display or edit use, and a form needs at least one use, 16810).
//
//   TBSELOBJ selection;                  // kind OBJ_SET, choice = the set's information
//   CSaveObjectDlg::SetTemplateId(2818);
//   CSaveObjectDlg dlg(parent);
//   dlg.SetObjectInfo(db, &selection);
//   if (dlg.DoModal() == IDOK) save(selection.choice);
#pragma once

#include <cstdint>
#include <string>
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
// The name typed in control `nameId` of a dialog, checked for an element of
// `kind`: blanks around it removed, refused when empty (16755), when a set's
// name holds a brace (16555) or when it is a reserved name (16640): the
// user is told, the focus goes to the name and the answer is false.
// Otherwise `name` takes it, cut to 50 characters.
bool fwCheckObjectName(CWnd* dialog, int nameId, uint8_t kind, std::string& name);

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
  // A window-use check box of "Save Form As" (template 2817).
  void OnUse(UINT id);
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowPlace();

  CDBCtx* m_db = nullptr;
  CDBHeader* m_header = nullptr;
  TBSELOBJ* m_selection = nullptr;
  uint8_t m_kind = 0;
  TBOBJINFO m_info;      // the working copy
  TBOBJINFO m_original;  // as the dialog started
};
