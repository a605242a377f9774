// Advanced HTML Options (template 2756): the text added to the HTML head
// of the form's pages and the six seam includes with their override
// switches, edited on a copy of what the form properties sheet holds and
// written back only after OK with a change. The dialog can be resized and
// opens again where and as large as the user left it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/dialogs/dialog_sizer.h"
#include "platform/framework/dialog.h"
#include "platform/framework/property_page.h"
#include "platform/framework/property_sheet.h"

class CDesFormPropertiesDlg;
class CAdvanceHTMLOptionsDlg;

// The head addition (2757, edit 1194).
class CAdvancedHTMLHeadPage : public CPropertyPage {
 public:
  CAdvancedHTMLHeadPage() : CPropertyPage(2757) {}
  void SetOwner(CAdvanceHTMLOptionsDlg* owner) { m_owner = owner; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CAdvanceHTMLOptionsDlg* m_owner = nullptr;
  bool m_filling = false;
};

// The seam includes (2758): rows 1 to 6, each an edit (1249, 1251, ...,
// 1259) of at most 1024 characters and its override check box (1248,
// 1250, ..., 1258). Typing into a row checks its box.
class CAdvancedHTMLIncludePage : public CPropertyPage {
 public:
  CAdvancedHTMLIncludePage() : CPropertyPage(2758) {}
  void SetOwner(CAdvanceHTMLOptionsDlg* owner) { m_owner = owner; }
  static constexpr int kMaxInclude = 1024;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;

 private:
  CAdvanceHTMLOptionsDlg* m_owner = nullptr;
  bool m_filling = false;
};

class CAdvancedHTMLSheet : public CPropertySheet {
 public:
  CAdvancedHTMLSheet() = default;
};

class CAdvanceHTMLOptionsDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2756;
  static constexpr uint16_t kHelpTopic = 2857;

  explicit CAdvanceHTMLOptionsDlg(CWnd* parent = nullptr);
  // Copies the sheet's head addition and includes into the dialog.
  void Bind(CDesFormPropertiesDlg* sheet);
  // Writes them back into the sheet when the user changed them (the
  // sheet's `changed` set then); otherwise leaves the sheet alone.
  void StoreBack();

  std::string m_head;
  std::array<std::string, 7> m_includes;
  std::array<uint16_t, 7> m_flags{};
  bool m_changed = false;

  CAdvancedHTMLHeadPage& HeadPage() { return m_headPage; }
  CAdvancedHTMLIncludePage& IncludePage() { return m_includePage; }
  CAdvancedHTMLSheet& Sheet() { return m_sheet; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CDesFormPropertiesDlg* m_owner = nullptr;
  // Follows the user's resizing (the sheet grows in the placeholder's place
  // in the layout) and keeps the placement under the template's id.
  CDialogSizer m_sizer;
  CAdvancedHTMLSheet m_sheet;
  CAdvancedHTMLHeadPage m_headPage;
  CAdvancedHTMLIncludePage m_includePage;
};
