// The dialog of menu-screen boxes (2697: Contents 2698, Position, Font,
// Color, Icon 2639) with the Contents and Icon pages textbase boxes share.
// Everything they write goes into the box's menu line (MenuLineEx).
#pragma once

#include <QString>
#include <array>
#include <string>

#include "engine/menuline.h"
#include "engine/objects.h"
#include "textbase/html_apps.h"

#include "designer/properties/box_kind_dialogs.h"
#include "platform/framework/dialog.h"

class CDesSMBoxContentPage : public CDesPropertyPage {
 public:
  // boxKind: 3 textbase box (template 2642), 8 menu-screen box (2698).
  CDesSMBoxContentPage(UINT templateId, int boxKind) : CDesPropertyPage(templateId), m_boxKind(boxKind) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override { return m_boxKind == 3 ? 2771 : 2772; }
  const std::string& TargetFile() const { return m_targetFile; }
  const std::string& TargetDir() const { return m_targetDir; }
  bool TargetPending() const { return State(3283) == DESSTATE_CHANGED; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnSpecify();
  void OnDescription();
  DECLARE_MESSAGE_MAP()

 private:
  int m_boxKind;
  std::string m_targetFile, m_targetDir;
  QString m_description;
  bool m_multi = false;
};

class CDesSMBoxIconPage : public CDesPropertyPage {
 public:
  CDesSMBoxIconPage(int boxKind) : CDesPropertyPage(2639), m_boxKind(boxKind) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override { return m_boxKind == 3 ? 2802 : 2803; }
  const std::string& IconFile() const { return m_iconFile; }
  const std::string& IconPath() const { return m_path; }

 protected:
  void OnChange();
  void OnRemove();
  DECLARE_MESSAGE_MAP()

 private:
  // The picture button shows the icon stretched over it; the file is read
  // once per change.
  void ShowPicture();

  int m_boxKind;
  std::string m_iconFile, m_iconDir, m_path;
  bool m_loadTried = false;
  bool m_multi = false;
};

// The pages of a textbase box that need its target: they reach its Contents
// page, and before choosing from the target they have a new target applied.
class CDesSMBoxTargetPage : public CDesPropertyPage {
 public:
  CDesSMBoxTargetPage(UINT templateId, CDesSMBoxContentPage& contents) : CDesPropertyPage(templateId), m_contents(contents) {}

 protected:
  bool HasTarget() const { return !m_contents.TargetFile().empty(); }
  // The target's folder, or the menu-screen file's when it names none.
  std::string TargetFolder() const;
  // False when the user says No to `question` or the Apply it asks for
  // fails; true without a question when the target has no pending change.
  bool TargetApplied(uint16_t question);

  CDesSMBoxContentPage& m_contents;
  bool m_multi = false;
};

// Initial Elements (2641): the forms, query screen and record skeleton the
// target textbase opens with.
class CDesSMBoxIniObjPage : public CDesSMBoxTargetPage {
 public:
  explicit CDesSMBoxIniObjPage(CDesSMBoxContentPage& contents) : CDesSMBoxTargetPage(2641, contents) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override { return 2839; }
  // Display form, edit form, report form, report printing form, query
  // screen, record skeleton: the menu line's order.
  const std::array<TBOBJINFO, MLINIT_COUNT>& Elements() const { return m_elements; }

 protected:
  void OnSpecify();
  DECLARE_MESSAGE_MAP()

 private:
  std::array<TBOBJINFO, MLINIT_COUNT> m_elements;
};

// Initial Action (2640): none, a window, an HTML application window or a
// saved query.
class CDesSMBoxIniActPage : public CDesSMBoxTargetPage {
 public:
  explicit CDesSMBoxIniActPage(CDesSMBoxContentPage& contents) : CDesSMBoxTargetPage(2640, contents) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override { return 2838; }
  int Radio() const { return m_radio; }
  int Window() const { return m_window; }
  int AppPosition() const { return m_app; }
  const std::string& QueryName() const { return m_query; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnRadio();
  void OnWindow();
  void OnSavedQuery();
  void OnHtmlApp();
  DECLARE_MESSAGE_MAP()

 private:
  void ShowApp();

  int m_radio = 0;    // 0 none, 1 window, 2 HTML application, 3 saved query
  int m_window = -1;  // the window choice; -1 none
  int m_app = 0;      // the application's position in the target's list
  std::string m_query;
  CHTMLAppList m_apps;
};

// Select HTML Application (2732): a position in an application list.
class CAskHTMLAppDlg : public CDialog {
 public:
  CAskHTMLAppDlg(const CHTMLAppList& apps, int position, CWnd* parent = nullptr);
  int Position() const { return m_position; }

 protected:
  bool OnInitDialog() override;
  void OnSelChange();
  void OnDblClk() { OnOK(); }
  DECLARE_MESSAGE_MAP()

 private:
  const CHTMLAppList& m_apps;
  int m_position;
};

// Specify Initial Elements (2791): Forms, Query Screen and Record Skeleton
// through the element chooser, over a selection record.
class CAskTBMenuForms : public CDialog {
 public:
  CAskTBMenuForms(CDBCtx* context, FSELEDIT& selection, CWnd* parent = nullptr);
  FSELEDIT& Selection() { return m_selection; }

 protected:
  bool OnInitDialog() override;
  void OnChoose(int button);
  void OnForms() { OnChoose(3047); }
  void OnQueryScreen() { OnChoose(3049); }
  void OnSkeleton() { OnChoose(3048); }
  DECLARE_MESSAGE_MAP()

 private:
  CDBCtx* m_context;
  FSELEDIT& m_selection;
};

class CDesMenuBoxPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesMenuBoxPropertiesDlg(const PROPERTYPAGES& pages);
  CDesSMBoxContentPage& ContentsPage() { return *m_contents; }
  CDesSMBoxIconPage& IconPage() { return *m_icon; }
  // Textbase boxes only; null for a menu-screen box.
  CDesSMBoxIniObjPage* ElementsPage() { return m_elements; }
  CDesSMBoxIniActPage* ActionPage() { return m_action; }

 private:
  CDesSMBoxContentPage* m_contents;
  CDesSMBoxIconPage* m_icon;
  CDesSMBoxIniObjPage* m_elements = nullptr;
  CDesSMBoxIniActPage* m_action = nullptr;
};

// The menu-screen file's folder when the design is a menu screen kept in
// a file; null otherwise.
const std::string* desMenuFileFolder(const CDesignUtilViewHelper* surface);
