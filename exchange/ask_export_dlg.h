// "Export Options" (template 2807): the options of an export on four
// pages: File Format (2808), Records to Export (2810), Fields to Export
// (2809) and Manage Profiles. The pages read and write the run's option
// record directly; OK checks, asks for confirmation with a summary of the
// choice, and keeps the name of the profile in use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/profile_store.h"
#include "app/dialogs/profiled_sheet.h"
#include "engine/impexp.h"
#include "platform/framework/dialog.h"

class CAskExportDlg;
class CTX;
class EXPDESC;
class EXPPARAM;
struct SORTDESC;

// The summary the confirmation shows (the lines of 17058 to 17070; the
// sort warning when the current sort may omit or duplicate records).
std::string imxExportSummary(const CTX& ctx, const EXPPARAM& options, long setCount, const SORTDESC* currentSort);
// Whether a sort description may leave records out or repeat them.
bool imxSortMayOmitOrDuplicate(const SORTDESC& sort);

class CAskExportPage : public CPropertyPage {
 public:
  CAskExportPage(UINT templateId, EXPDESC& run) : CPropertyPage(templateId), m_run(run) {}
  // Shows the option record on the page; the page's clicks store at once.
  virtual void ShowParams() = 0;
  virtual void CollectParams() {}

 protected:
  EXPDESC& m_run;
  bool m_shown = false;  // set after the first display
};

class CAskExportFileFormatPage : public CAskExportPage {
 public:
  static constexpr UINT IDD = 2808;
  explicit CAskExportFileFormatPage(EXPDESC& run) : CAskExportPage(IDD, run) {}
  void ShowParams() override;
  void CollectParams() override;
  // The four delimiter boxes into their tokens.
  void ReadDelimiters();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChoice();
  DECLARE_MESSAGE_MAP()
};

class CAskExportRecordSetPage : public CAskExportPage {
 public:
  static constexpr UINT IDD = 2810;
  explicit CAskExportRecordSetPage(EXPDESC& run) : CAskExportPage(IDD, run) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  void OnChoice();
  DECLARE_MESSAGE_MAP()
};

class CAskExportFieldSetPage : public CAskExportPage {
 public:
  static constexpr UINT IDD = 2809;
  explicit CAskExportFieldSetPage(EXPDESC& run) : CAskExportPage(IDD, run) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  bool OnKillActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChoice();
  void OnAdd();
  void OnAddAll();
  void OnRemove();
  void OnRemoveAll();
  void OnUp();
  void OnDown();
  void OnChosenSelection();
  DECLARE_MESSAGE_MAP()

 private:
  bool ListIsMissing() const;
  void Move(int by);
  int m_chosenSelection = -1;
};

class CAskExportSheet : public CProfiledSheet {
 public:
  CAskExportSheet(CAskExportDlg& dialog, EXPDESC& run);
  void DataToPages() override;
  void PagesToData() override;

  CAskExportFileFormatPage format;
  CAskExportRecordSetPage records;
  CAskExportFieldSetPage fields;
  CProfileStore store;
  CManageProfilesDialog manage;
};

class CAskExportDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2807;
  static constexpr UINT kHelpTopic = 2013;
  CAskExportDlg(EXPDESC& run, CWnd* parent = nullptr);

  CAskExportSheet& Sheet() { return m_sheet; }
  bool OkPressed() const { return m_okPressed != 0; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool Confirm();

  EXPDESC& m_run;
  CAskExportSheet m_sheet;
  int m_okPressed = 0;
};
