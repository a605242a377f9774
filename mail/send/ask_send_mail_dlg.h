// "Send Report as Mail (SMTP)" (template 2599): the options of a mail run
// on four pages: Mailing Information (2952), Mail Format (2951), Form &
// File Attachments (2953) and Manage Profiles. The pages show and store
// the option record; OK checks the pages while it runs (no subject, no
// sender, no 'To:' address, no address field), stores every page, asks
// about a profile name typed and not saved, and keeps the name of the
// profile in use.
#pragma once

#include <string>
#include <vector>

#include "app/dialogs/profile_store.h"
#include "app/dialogs/profiled_sheet.h"
#include "platform/framework/dialog.h"

class CAskSendMailDlg;
class CDBCtx;
class CTX;
class SENDMAILREPORT;

class CAskSendmailPage : public CPropertyPage {
 public:
  CAskSendmailPage(UINT templateId, CAskSendMailDlg& dialog, SENDMAILREPORT& options, CDBCtx& dbctx)
      : CPropertyPage(templateId), m_dialog(dialog), m_options(options), m_dbctx(dbctx) {}
  // The record to the controls, and back.
  virtual void ShowParams() = 0;
  virtual void CollectParams() = 0;

 protected:
  // Loading shows the record; saving stores the controls and, while OK
  // runs, checks them.
  void DoDataExchange(CDataExchange* pDX) override;
  virtual void Validate(CDataExchange*) {}
  CTX& Ctx() const;

  CAskSendMailDlg& m_dialog;
  SENDMAILREPORT& m_options;
  CDBCtx& m_dbctx;
};

class CAskSendmailMailInfo : public CAskSendmailPage {
 public:
  static constexpr UINT IDD = 2952;
  using CAskSendmailPage::CAskSendmailPage;
  void ShowParams() override;
  void CollectParams() override;

 protected:
  void Validate(CDataExchange* pDX) override;
};

class CAskSendmailFormat : public CAskSendmailPage {
 public:
  static constexpr UINT IDD = 2951;
  using CAskSendmailPage::CAskSendmailPage;
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  void Validate(CDataExchange* pDX) override;
  void OnIndividual();
  void OnAddressField();
  DECLARE_MESSAGE_MAP()
};

class CAskSendmailFormFile : public CAskSendmailPage {
 public:
  static constexpr UINT IDD = 2953;
  using CAskSendmailPage::CAskSendmailPage;
  // Takes the record's attachments into the page's list, the first one
  // selected.
  void Bind();
  void ShowParams() override;
  void CollectParams() override;
  const std::vector<std::string>& Attachments() const { return m_attachments; }

 protected:
  void OnSpecifyForm();
  void OnAddAttachment();
  void OnRemoveAttachment();
  void OnSelectAttachment();
  DECLARE_MESSAGE_MAP()

 private:
  void FillList();
  std::vector<std::string> m_attachments;
  int m_selected = 0;
};

class CAskSendmailSheet : public CProfiledSheet {
 public:
  CAskSendmailSheet(CAskSendMailDlg& dialog, SENDMAILREPORT& options, CDBCtx& dbctx);
  void DataToPages() override;
  void PagesToData() override;

  CAskSendmailMailInfo info;
  CAskSendmailFormat format;
  CAskSendmailFormFile files;
  CProfileStore store;
  CManageProfilesDialog manage;
};

class CAskSendMailDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2599;
  static constexpr UINT kHelpTopic = 2704;
  // The options are those of the context's textbase, loaded before.
  CAskSendMailDlg(SENDMAILREPORT& options, CDBCtx& dbctx, CWnd* parent = nullptr);

  CAskSendmailSheet& Sheet() { return m_sheet; }
  bool OkInProgress() const { return m_okInProgress; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  SENDMAILREPORT& m_options;
  CDBCtx& m_dbctx;
  CAskSendmailSheet m_sheet;
  bool m_okInProgress = false;
};
