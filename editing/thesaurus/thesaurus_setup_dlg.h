// Set Up Thesaurus (CLinkThesaurusDlg, dialog 2728): binds the textbase's
// Text, Code and Rich Text fields to thesaurus textbases, connecting an
// existing one or a new one made from the template, or disconnecting it.
// Nothing changes in the textbase until OK; ApplyBindings then stores the
// bindings the dialog ends with.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;
class CTX;

class CLinkThesaurusDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2728;

  // One binding of the working list.
  struct Binding {
    uint16_t field = 0;
    std::string folder;  // the thesaurus's folder (with its trailing separator)
    std::string name;    // its file name
  };

  explicit CLinkThesaurusDlg(CWnd* parent = nullptr);

  // Takes the textbase's bindings into the working list.
  void Init(CDBCtx& dbctx);
  // Stores the working list as the textbase's bindings (every other
  // field's goes): 0, or the engine's status with its error pending.
  int ApplyBindings();

  const std::vector<Binding>& Bindings() const { return m_bindings; }
  bool Changed() const { return m_changed; }

 protected:
  bool OnInitDialog() override;
  void OnCancel() override;
  void OnSelChange();
  void OnConnectExisting();
  void OnConnectNew();
  void OnDisconnect();
  DECLARE_MESSAGE_MAP()

 private:
  // The list of fields afresh, the same row selected.
  void Fill();
  void ShowThesaurus();
  Binding* BindingOf(uint16_t field);
  // The current field uses its thesaurus as validation list: said (16874).
  bool RefusedForValidation();
  void Connect(bool existing);

  CDBCtx* m_db = nullptr;
  CDBHeader* m_header = nullptr;
  CTX* m_ctx = nullptr;
  bool m_changed = false;
  int m_row = 0;
  uint16_t m_field = 0;
  std::vector<Binding> m_bindings;
};
