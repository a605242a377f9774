// The object manager: prints, imports, exports, deletes and renames the
// saved elements of a textbase, forms, query screens, saved sets and
// record skeletons ("Manage Textbase Elements", template 2753), or saved
// sets alone ("Manage Sets", template 2752). Forms and query screens travel
// in the definition text (forms/definition_text.h), sets in the set file
// text, skeletons in the skeleton text.
//
//   CObjManagerDlg::SetTemplateId(2753);
//   CObjManagerDlg dlg(parent);
//   dlg.SetDocument(&document);
//   dlg.DoModal();
//
// And the question of where imported elements go (CAskObjImportDestDlg,
// template 2792 "Save Imported Elements In"): the textbase (public, 1) or
// the user file (private, 2).
#pragma once

#include <cstdint>

#include "engine/objects.h"
#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;
class CFvarTNGDoc;

class CObjManagerDlg : public CDialog {
 public:
  static constexpr UINT IDD_ELEMENTS = 2753;  // "Manage Textbase Elements"
  static constexpr UINT IDD_SETS = 2752;      // "Manage Sets"

  // The template the next dialog is made from (2753 or 2752).
  static void SetTemplateId(UINT id);
  explicit CObjManagerDlg(CWnd* parent = nullptr);
  // The textbase document whose elements are managed.
  void SetDocument(CFvarTNGDoc* document);

  // The operations of the buttons (OnPrint ... OnRename run them).
  enum Operation { OP_PRINT, OP_IMPORT, OP_EXPORT, OP_DELETE };

 protected:
  bool OnInitDialog() override;
  DECLARE_MESSAGE_MAP()

 private:
  // Loads the elements of a kind (1 forms, 2 query screens, 3 sets, 4
  // record skeletons) into the list, the first selected.
  void LoadElements(uint8_t kind);
  // Enables the buttons by the selection, and shows the one element's
  // description and date.
  void UpdateButtons();
  // Marks the selected elements (not for Import), runs the operation under
  // the wait cursor, reports what the engine left pending, reloads the kind
  // and puts the focus on Close.
  void RunElementOperation(Operation operation);
  void PrintElements();
  void ImportElements();
  void ExportElements();
  void DeleteElements();
  // How many elements are marked.
  int MarkedCount() const;

  void OnKindChange();
  void OnSelChange();
  void OnPrint() { RunElementOperation(OP_PRINT); }
  void OnImport() { RunElementOperation(OP_IMPORT); }
  void OnExport() { RunElementOperation(OP_EXPORT); }
  void OnDelete() { RunElementOperation(OP_DELETE); }
  void OnRename();
  void OnShowQuery();
  void OnClose() { EndDialog(IDCANCEL); }

  CFvarTNGDoc* m_document = nullptr;
  CDBCtx* m_db = nullptr;
  CDBHeader* m_header = nullptr;
  TBSELOBJ m_list;  // the elements of the kind shown
};

class CAskObjImportDestDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2792;
  explicit CAskObjImportDestDlg(CWnd* parent = nullptr);
  // On OK the flags of the list's chosen element become 1 (public) or 2
  // (private).
  void SetSelection(TBSELOBJ* list) { m_list = list; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  TBSELOBJ* m_list = nullptr;
};

// Installs the object manager as the document's Manage Textbase Elements
// (32836) and Manage Sets (33062); removes it again.
void desInstallObjectManager();
void desRemoveObjectManager();
