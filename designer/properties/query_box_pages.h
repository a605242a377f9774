// The dialog of query boxes (2654: Fields, Position, Labels, Font, Color,
// HTML) and sets boxes (2707: Position, Labels, Font, Color), with the
// query box's Fields and HTML pages.
#pragma once

#include <QString>

#include "designer/properties/box_kind_dialogs.h"

class CDesQueryBoxFieldsPage : public CDesPropertyPage {
 public:
  CDesQueryBoxFieldsPage() : CDesPropertyPage(2685) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  bool OnKillActive() override;
  int HelpTopic() const override { return 2776; }
  // The automatic label of the box from its fields.
  void MakeLabel();

 protected:
  bool OnInitDialog() override;
  void OnContentsSelect();
  void OnAdd() { AddField(false); }
  void OnReplace() { AddField(true); }
  void OnDelete();
  void OnUp() { Move(false); }
  void OnDown() { Move(true); }
  DECLARE_MESSAGE_MAP()

 private:
  void AddField(bool replace);
  void Move(bool down);
  void Refill();
  void SelectRow(int row);
  int CurrentRow() const;
  // The Labels and Font, Color pages show the box's new label and items.
  void RetargetOthers();

  CBox* m_box = nullptr;
  int m_row = -1;
  bool m_multi = false;
};

class CDesQueryBoxBrowsePage : public CDesPropertyPage {
 public:
  CDesQueryBoxBrowsePage() : CDesPropertyPage(2849) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override { return 2837; }
  int Kind() const { return m_kind; }
  int Choice() const { return m_choice; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTreat();
  void OnIndexBox();
  void OnPasswordBox();
  void OnChoice();
  void OnShowTerms();
  void OnRestrict();
  void OnCount();
  DECLARE_MESSAGE_MAP()

 private:
  int m_treat = 0;
  int m_kind = -1;    // 0 index box, 1 password box
  int m_choice = -1;  // 0 browser button, 1 browser link, 2 drop-down list, 3 the word-wheel applet
  int m_showTerms = 0, m_restrict = 0;
  uint32_t m_count = 0;
  QString m_countText;
};

class CDesQueryBoxPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesQueryBoxPropertiesDlg(const PROPERTYPAGES& pages);
  void PrepareApply() override;
  // Reloads the Labels and Font, Color pages and refreshes the sheet.
  void RetargetLabelsAndFont();
  int BoxKind() const { return m_boxKind; }
  CDesQueryBoxFieldsPage* FieldsPage() { return m_fields; }
  CDesQueryBoxBrowsePage* BrowsePage() { return m_browse; }

 private:
  int m_boxKind;
  CDesQueryBoxFieldsPage* m_fields = nullptr;
  CDesQueryBoxBrowsePage* m_browse = nullptr;
  CDesBoxFramingPage* m_labels = nullptr;
  CDesBoxTextAttrPage* m_font = nullptr;
};
