// The properties dialog of field boxes (CDesBoxPropertiesDlg, 2648 "Form
// Box Properties") with its sheet: Contents, Position, Labels, Paragraphs,
// Format (and the HTML page, still to come); the Contents page with its
// list of content items and the box-contents sheet; and the installation
// of the dialogs into the layout surface.
#pragma once

#include "designer/properties/box_contents_sheet.h"
#include "designer/properties/content_handlers.h"
#include "designer/properties/designer_dlg.h"
#include "designer/properties/shared_pages.h"
#include "designer/properties/text_format_sheet.h"
#include "designer/properties/web_settings_page.h"
#include "forms/surface/properties_dialog.h"
#include "platform/framework/property_sheet.h"

class CDesBoxPropertiesSheet;

class CDesBoxContentPage : public CDesPropertyPage, public CContListHandler {
 public:
  CDesBoxContentPage() : CDesPropertyPage(2647) {}
  void Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CPropertySheet* sheet) override;
  void Retarget(bool keepRow) override;
  void Refresh() override;
  // The box-contents sheet must have nothing typed and not added.
  int ApplyChanges() override { return m_multi ? 1 : m_contents.CheckPending() == 1 ? 1 : 0; }
  bool ValidatePage() override;
  int HelpTopic() const override;
  bool OnKillActive() override;
  // Another page chose an item: its row.
  void SelectItem(int item);
  int CheckItemPending() { return m_multi ? 1 : m_contents.CheckPending(); }

  int AddItem(const FBOXITEM& value, bool replace, const std::string* defaultText) override;
  void OnItemTyping() override {}
  bool HasCurrentItem() override { return !m_multi && CurrentItem() >= 0; }
  CDesBoxContentsSheet& Contents() { return m_contents; }

 protected:
  bool OnInitDialog() override;
  void OnSelect();
  void OnDelete();
  void OnUp() { Move(false); }
  void OnDown() { Move(true); }
  DECLARE_MESSAGE_MAP()

 private:
  int CurrentItem() const;
  void Refill();
  void Select(int row);
  void TakeRow(int row);
  void Move(bool down);
  CDesBoxPropertiesSheet* Owner() const;

  CDesBoxContentsSheet m_contents;
  bool m_multi = false;
  CBox* m_box = nullptr;
  int m_row = -1;
  bool m_inSelect = false;
  bool m_loading = false;
};

class CDesBoxPropertiesSheet : public CPropertySheet {
 public:
  explicit CDesBoxPropertiesSheet(const PROPERTYPAGES& pages);
  void Attach(CDesignUtilViewHelper* surface, CWnd* dialog);
  // A content item was chosen on one item page: the others show it too.
  void NotifyItemSelected(int item);
  // The item chain changed: the item lists are read again.
  void RefreshItemPages();
  void Retarget(bool keepRow, size_t selected);
  void RefreshAll();
  int ApplyAll();
  CDesPropertyPage* ActiveDesPage() const { return dynamic_cast<CDesPropertyPage*>(GetActivePage()); }

  CDesBoxContentPage& ContentsPage() { return m_contents; }
  CDesBoxLayoutPage& PositionPage() { return m_position; }
  CDesBoxFramingPage& LabelsPage() { return m_labels; }
  CDesBoxFormatPage& ParagraphsPage() { return m_paragraphs; }
  CDesBoxTextFmtPage& FormatPage() { return m_format; }
  CDesBoxWebSettingsPage& WebPage() { return m_web; }

 private:
  CDesBoxContentPage m_contents;
  CDesBoxLayoutPage m_position;
  CDesBoxFramingPage m_labels;
  CDesBoxFormatPage m_paragraphs;
  CDesBoxTextFmtPage m_format;
  CDesBoxWebSettingsPage m_web;
  bool m_notifying = false;
};

class CDesBoxPropertiesDlg : public CDesPropertiesFrameDlg {
 public:
  explicit CDesBoxPropertiesDlg(const PROPERTYPAGES& pages);
  int CheckItemPending() override;
  int GetSharedPage() const override;
  void ActivateSharedPage(int page) override;
  CDesBoxPropertiesSheet& PropertiesSheet() { return m_sheet; }

 protected:
  CPropertySheet* Sheet() override { return &m_sheet; }
  void AttachPages() override { m_sheet.Attach(m_surface, this); }
  void RetargetPages(bool keepRow) override;
  void RefreshPages() override { m_sheet.RefreshAll(); }
  int ApplyPages() override { return m_sheet.ApplyAll(); }
  CDesPropertyPage* ActivePage() const override { return m_sheet.ActiveDesPage(); }

 private:
  CDesBoxPropertiesSheet m_sheet;
};

// Installs the property dialogs into the layout surface (and takes them
// out again).
void desInstallPropertyDialogs();
void desRemovePropertyDialogs();
