// The dialog of menu-screen boxes (2697: Contents 2698, Position, Font,
// Color, Icon 2639) with the Contents and Icon pages textbase boxes share.
// Everything they write goes into the box's menu line (MenuLineEx).
#pragma once

#include <QString>
#include <string>

#include "designer/properties/box_kind_dialogs.h"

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

class CDesMenuBoxPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesMenuBoxPropertiesDlg(const PROPERTYPAGES& pages);
  CDesSMBoxContentPage& ContentsPage() { return *m_contents; }
  CDesSMBoxIconPage& IconPage() { return *m_icon; }

 private:
  CDesSMBoxContentPage* m_contents;
  CDesSMBoxIconPage* m_icon;
};

// The menu-screen file's folder when the design is a menu screen kept in
// a file; null otherwise.
const std::string* desMenuFileFolder(const CDesignUtilViewHelper* surface);
