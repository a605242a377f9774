// The type pages that deal with lists and other textbases: "Text Options"
// (template 2799, Text, Number, Image, Code and Call Number fields) with
// the substitution list and, for Text and Code, the thesaurus binding; and
// "Link Definition" (2784) with the secondary textbase and its associated
// field, and the same substitution controls.
#pragma once

#include <memory>
#include <string>

#include "admin/field_sheet_page.h"
#include "engine/header.h"

class CFieldTypeSubstitutionPage : public CFieldSheetPage {
 public:
  static constexpr UINT IDD = 2799;
  enum : int {
    IDC_SUBST_GROUP = 3591,
    IDC_USE_SUBSTITUTION = 3145,
    IDC_EDIT_LIST = 3109,
    IDC_THES_GROUP = 3592,
    IDC_THES_NAME = 3425,
    IDC_CONNECT = 1168,
    IDC_CONNECT_NEW = 1169,
    IDC_DISCONNECT = 1170,
  };
  CFieldTypeSubstitutionPage() : CFieldSheetPage(IDD) {}

  void ShowField(bool newField) override;

 protected:
  explicit CFieldTypeSubstitutionPage(UINT idTemplate) : CFieldSheetPage(idTemplate) {}
  // The substitution check and Edit List (both pages).
  void ShowSubstitution();
  void OnUseSubstitution();
  void OnEditList();
  void OnConnect(UINT id);
  void OnDisconnect();
  DECLARE_MESSAGE_MAP()

 private:
  bool ThesaurusGuard();
};

class CFieldTypeLinkPage : public CFieldTypeSubstitutionPage {
 public:
  static constexpr UINT IDD = 2784;
  enum : int {
    IDC_SECONDARY = 3281,
    IDC_ASSOCIATED = 3282,
    IDC_SPECIFY = 3283,
    IDC_FIELDS = 3050,
    IDC_HINT = 3038,
  };
  CFieldTypeLinkPage() : CFieldTypeSubstitutionPage(IDD) {}
  ~CFieldTypeLinkPage() override;

  void ShowField(bool newField) override;
  bool ApplyEdits() override;
  void ClearEdited() override { m_linkEdited = false; }
  void Reset() override;

  // For tests and the tool tip.
  const LinkInfoEx& Link() const { return m_link; }
  const CDBHeader* Secondary() const { return m_secondary.get(); }
  // The tool tip of 3281: the folder and the name; a link without folder
  // shows the primary textbase's folder, where the engine looks.
  std::string SecondaryTip() const;

 protected:
  void OnSpecify();
  void OnFieldPicked();
  DECLARE_MESSAGE_MAP()

 private:
  bool OpenSecondary(const std::string& folder, const std::string& fallback, const std::string& name);
  void FillFields();
  std::string PrimaryFolder() const;

  LinkInfoEx m_link;
  std::unique_ptr<CDBHeader> m_secondary;
  bool m_linkEdited = false;
  bool m_reopen = false;
  bool m_picked = false;
};
