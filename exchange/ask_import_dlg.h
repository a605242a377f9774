// "Import Options" (template 2896): every option of an import on the
// pages of its sheet. A file import (tagged, delimited or XML) has File
// Format (2902), Add/Replace Options (2898), Validation (2903), Exception
// File (2904), Strip Leading Spaces (2899), Import Method (2901) and
// Manage Profiles; an import of documents has Document Fields (2897),
// Add/Replace Options, Strip Leading Spaces and Import Method, and no
// profiles. The pages read and write the import record directly; OK
// checks, asks for confirmation with a summary, and keeps the name of the
// profile in use.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/dialogs/profile_store.h"
#include "app/dialogs/profiled_sheet.h"
#include "exchange/import_params.h"
#include "platform/framework/dialog.h"

class CAskImportDlg;
class CDBCtx;
class CDBHeader;
class CTX;
struct IMPDESC;

// The summary the confirmation shows (the lines of 16610 to 16637).
std::string imxImportSummary(const CTX& ctx, const IMPDESC& desc);
// Whether express import is offered: a file import into a textbase that
// allows exclusive access, writable, with full access.
bool imxExpressImportOffered(CDBCtx& dbctx, const IMPDESC& desc);

class CAskImportPage : public CPropertyPage {
 public:
  CAskImportPage(UINT templateId, IMPDESC& desc, CDBCtx& dbctx)
      : CPropertyPage(templateId), m_desc(desc), m_dbctx(dbctx) {}
  // Shows the record on the page; the page's clicks store at once.
  virtual void ShowParams() = 0;
  virtual void CollectParams() {}

 protected:
  const CDBHeader* Header() const;
  bool IsDocumentImport() const;
  IMPDESC& m_desc;
  CDBCtx& m_dbctx;
  bool m_shown = false;  // set after the first display
};

class CAskImportFileFormatPage : public CAskImportPage {
 public:
  static constexpr UINT IDD = 2902;
  CAskImportFileFormatPage(IMPDESC& desc, CDBCtx& dbctx) : CAskImportPage(IDD, desc, dbctx) {}
  void ShowParams() override;
  void CollectParams() override;
  // The five delimiter boxes into their tokens; the closing quote follows
  // the opening one.
  void ReadDelimiters();

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChoice();
  void OnAdd();
  void OnAddAll();
  void OnRemove();
  void OnRemoveAll();
  void OnUp();
  void OnDown();
  void OnChosenSelection();
  void OnSelectTransform();
  void OnSaveTransform();
  DECLARE_MESSAGE_MAP()

 private:
  void Move(int by);
  int m_chosenSelection = -1;
};

class CAskImportAscFreeTextPage : public CAskImportPage {
 public:
  static constexpr UINT IDD = 2897;
  CAskImportAscFreeTextPage(IMPDESC& desc, CDBCtx& dbctx) : CAskImportPage(IDD, desc, dbctx) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTextField();
  void OnNameField();
  void OnIncludePath();
  DECLARE_MESSAGE_MAP()
};

class CAskImportMatchPage : public CAskImportPage {
 public:
  static constexpr UINT IDD = 2898;
  static constexpr size_t kMaxMatchFields = 5;
  CAskImportMatchPage(IMPDESC& desc, CDBCtx& dbctx) : CAskImportPage(IDD, desc, dbctx) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChoice();
  void OnMatchChoice(UINT id);
  void OnAdd();
  void OnRemove();
  void OnRemoveAll();
  void OnChosenSelection();
  DECLARE_MESSAGE_MAP()

 private:
  // Matching is impossible: express, documents without a name field, or
  // no field to match on; the match becomes "none".
  void ApplyRules();
  std::vector<uint16_t> MatchList() const;
  void SetMatchList(const std::vector<uint16_t>& list);
  std::vector<uint16_t> Candidates() const;
  bool m_matchImpossible = false;
  int m_chosenSelection = -1;
};

class CAskImportTrimSpacesPage : public CAskImportPage {
 public:
  static constexpr UINT IDD = 2899;
  CAskImportTrimSpacesPage(IMPDESC& desc, CDBCtx& dbctx) : CAskImportPage(IDD, desc, dbctx) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  void OnChoice();
  DECLARE_MESSAGE_MAP()
};

class CAskImportMethodPage : public CAskImportPage {
 public:
  static constexpr UINT IDD = 2901;
  CAskImportMethodPage(IMPDESC& desc, CDBCtx& dbctx) : CAskImportPage(IDD, desc, dbctx) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  void OnInterruptible();
  void OnExpress();
  void OnFilter();
  DECLARE_MESSAGE_MAP()
};

class CAskImportValidationPage : public CAskImportPage {
 public:
  static constexpr UINT IDD = 2903;
  CAskImportValidationPage(IMPDESC& desc, CDBCtx& dbctx) : CAskImportPage(IDD, desc, dbctx) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  void OnChoice();
  DECLARE_MESSAGE_MAP()
};

class CAskImportExceptFilePage : public CAskImportPage {
 public:
  static constexpr UINT IDD = 2904;
  CAskImportExceptFilePage(IMPDESC& desc, CDBCtx& dbctx) : CAskImportPage(IDD, desc, dbctx) {}
  void ShowParams() override;
  void CollectParams() override;

 protected:
  bool OnInitDialog() override;
  void OnChoice();
  void OnChooseFile();
  DECLARE_MESSAGE_MAP()
};

class CAskImportSheet : public CProfiledSheet {
 public:
  static constexpr const char* kBaseName = "Import_Desc";
  CAskImportSheet(IMPDESC& desc, CDBCtx& dbctx);
  void DataToPages() override;
  void PagesToData() override;

  // The pages of this import; null where the kind of import has none.
  std::unique_ptr<CAskImportFileFormatPage> format;
  std::unique_ptr<CAskImportAscFreeTextPage> document;
  std::unique_ptr<CAskImportMatchPage> match;
  std::unique_ptr<CAskImportValidationPage> validation;
  std::unique_ptr<CAskImportExceptFilePage> exceptions;
  std::unique_ptr<CAskImportTrimSpacesPage> trim;
  std::unique_ptr<CAskImportMethodPage> method;
  IMPPARAM params;
  std::unique_ptr<CProfileStore> store;
  std::unique_ptr<CManageProfilesDialog> manage;

 private:
  std::vector<CAskImportPage*> Pages() const;
};

class CAskImportDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2896;
  static constexpr UINT kHelpTopic = 2012;
  CAskImportDlg(IMPDESC& desc, CDBCtx& dbctx, CWnd* parent = nullptr);

  CAskImportSheet& Sheet() { return m_sheet; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  IMPDESC& m_desc;
  CDBCtx& m_dbctx;
  CAskImportSheet m_sheet;
};
