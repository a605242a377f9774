// The dialogs of the boxes that show one chosen field: link-field boxes
// (the Link field and the linked textbase's display field), rich-text
// boxes (a Rich Text field) and picture boxes (a file or an Image field).
// The field pages change the box at once; Apply only settles the rest.
#pragma once

#include <QString>
#include <string>

#include "designer/properties/box_kind_dialogs.h"

struct FBOXITEM;

// --- Link Field and Rich Text Field pages ---------------------------------------------------

// A page with lists of fields each naming one content item of the box.
class CDesFieldChoicePage : public CDesPropertyPage, public CContItemHandler {
 public:
  using CDesPropertyPage::CDesPropertyPage;
  void Retarget(bool keepRow) override;
  // The item the first list shows (a field item), by its place.
  int SetContentItem(int item) override;
  // This page never has typed text.
  int CheckPending() override { return 1; }
  int ApplyChanges() override { return 1; }
  // The box's chosen field item; null for none.
  const FBOXITEM* FieldItem() const;
  // Select: the chosen row of the field list becomes the box's field item.
  virtual void OnSelectField() = 0;

 protected:
  bool OnInitDialog() override;
  // Shows the item's row in a list and "Selected: <row>" in its line; with
  // no item the first row, and a list of one row chooses it.
  void ShowSelection(int listId, int lineId, const FBOXITEM* item, void (CDesFieldChoicePage::*select)());
  // The selected row's item data, -1 for none.
  int SelectedData(int listId) const;
  // Writes a field item of the first list's row over the current one (or
  // appends it): false when nothing was written.
  bool SetFieldItem();
  virtual int FieldFilter() const = 0;

  CBox* m_box = nullptr;
  int m_field = DESITEM_NONE;  // the field item's place
  QString m_selectedCaption;
  bool m_busy = false;
};

class CDesLinkFieldBoxFieldPage : public CDesFieldChoicePage {
 public:
  CDesLinkFieldBoxFieldPage() : CDesFieldChoicePage(2644) {}
  void Refresh() override;
  int HelpTopic() const override;
  // The display item (the item after the link item); null for none.
  const FBOXITEM* DisplayItem() const;
  // The close's word on what is missing: 18287, 18288 or 0.
  uint16_t MissingMessage() const;
  void OnSelectField() override;
  void OnSelectDisplay();

 protected:
  int FieldFilter() const override;
  void OnSelectLinkButton() { OnSelectField(); }
  void FillDisplayFields();
  DECLARE_MESSAGE_MAP()
};

class CDesRichTextBoxFieldPage : public CDesFieldChoicePage {
 public:
  CDesRichTextBoxFieldPage() : CDesFieldChoicePage(2643) {}
  void Refresh() override;
  int HelpTopic() const override;
  void OnSelectField() override;

 protected:
  int FieldFilter() const override;
  void OnSelectButton() { OnSelectField(); }
  DECLARE_MESSAGE_MAP()
};

class CDesLinkFieldBoxPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesLinkFieldBoxPropertiesDlg(const PROPERTYPAGES& pages);
  int CheckItemPending() override;
  CDesLinkFieldBoxFieldPage& FieldPage() { return *m_field; }

 protected:
  void BeforeClose() override;

 private:
  CDesLinkFieldBoxFieldPage* m_field;
};

class CDesRichTextBoxPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesRichTextBoxPropertiesDlg(const PROPERTYPAGES& pages);
  int CheckItemPending() override;
  CDesRichTextBoxFieldPage& FieldPage() { return *m_field; }

 protected:
  void BeforeClose() override;

 private:
  CDesRichTextBoxFieldPage* m_field;
};

// --- Picture boxes -----------------------------------------------------------------------

// How a chosen picture file is stored: its name alone when it lies in the
// textbase's folder or the design is a menu screen kept in a file (whose
// files are looked for beside it; `warn` then says whether the folder
// differs from the menu file's), else the whole path.
std::string desPictureFileText(const std::string& folder, const std::string& name, const std::string& textbaseFolder,
                               const std::string* menuFolder, bool& warn);

class CDesPictureBoxImagePage : public CDesPropertyPage {
 public:
  explicit CDesPictureBoxImagePage(UINT templateId) : CDesPropertyPage(templateId) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override;
  int Source() const { return m_source; }
  bool HasImageFields() const { return m_hasImageFields; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnFileRadio();
  void OnFieldRadio();
  void OnFieldChange();
  void OnThumbnail();
  void OnFileText();
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  int m_source = -1;  // 0 file, 1 field
  QString m_file;
  int m_thumbnail = 0;
  bool m_hasImageFields = false;
  bool m_multi = false;
};

class CDesPictureBoxPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesPictureBoxPropertiesDlg(const PROPERTYPAGES& pages);
  CDesPictureBoxImagePage& PicturePage() { return *m_picture; }

 private:
  CDesPictureBoxImagePage* m_picture;
};
