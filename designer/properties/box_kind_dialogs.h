// The properties dialogs of the box kinds other than field boxes: each a
// frame holding a sheet of its kind's own pages followed by the shared
// Position, Labels and Font, Color pages.
//
//   kind 2/6  query, sets box     CDesQueryBoxPropertiesDlg (2654 / 2707)
//   kind 3/8  textbase, menu-screen box  CDesMenuBoxPropertiesDlg (2655 / 2697, menu_box_pages.h)
//   kind 4    text box            CDesTextLitPropertiesDlg (2656)
//   kind 5    picture box         CDesPictureBoxPropertiesDlg (2693)
//   kind 7    script button       CDesScriptButtonPropertiesDlg (2692)
//   kind 9    script input box    CDesScriptIOPropertiesDlg (2742)
//   kind 10   rich-text box       CDesRichTextBoxPropertiesDlg (2630)
//   kind 11   link-field box      CDesLinkFieldBoxPropertiesDlg (2638)
//   kind 12   several kinds       CDesMultiSelPropertiesDlg (2670)
#pragma once

#include <QFont>
#include <QString>
#include <memory>
#include <vector>

#include "designer/properties/content_handlers.h"
#include "designer/properties/designer_dlg.h"
#include "designer/properties/shared_pages.h"
#include "forms/surface/properties_dialog.h"
#include "platform/framework/property_sheet.h"

class CBox;

// --- The sheet and the dialog every kind shares -------------------------------------------------

class CDesKindSheet : public CPropertySheet {
 public:
  // Pages are added in sheet order. shared: the page's SHAREDPAGE_* code;
  // single: a page of one box, left for Position when several are selected.
  template <class P, class... A>
  P& Add(int shared, bool single, A&&... args) {
    auto page = std::make_unique<P>(std::forward<A>(args)...);
    P& ref = *page;
    AddPage(&ref);
    m_entries.push_back({std::move(page), shared, single});
    return ref;
  }
  void Attach(CDesignUtilViewHelper* surface, CWnd* dialog);
  void Retarget(bool keepRow, size_t selected);
  void RefreshAll();
  // Pages in sheet order, stopping at the first that fails.
  int ApplyAll();
  CDesPropertyPage* ActiveDesPage() const { return dynamic_cast<CDesPropertyPage*>(GetActivePage()); }
  int SharedCode() const;
  void ActivateShared(int code);

 private:
  struct Entry {
    std::unique_ptr<CDesPropertyPage> page;
    int shared = SHAREDPAGE_NONE;
    bool single = false;
  };
  std::vector<Entry> m_entries;
};

class CDesKindPropertiesDlg : public CDesPropertiesFrameDlg {
 public:
  // refreshOnFailure: the surface is refreshed even when a page refuses
  // (the pages that change the box at once).
  CDesKindPropertiesDlg(UINT templateId, bool refreshOnFailure)
      : CDesPropertiesFrameDlg(templateId), m_refreshOnFailure(refreshOnFailure) {}
  ~CDesKindPropertiesDlg() override;
  int GetSharedPage() const override { return m_sheet.SharedCode(); }
  void ActivateSharedPage(int page) override { m_sheet.ActivateShared(page); }
  CDesKindSheet& KindSheet() { return m_sheet; }

 protected:
  CPropertySheet* Sheet() override { return &m_sheet; }
  void AttachPages() override { m_sheet.Attach(m_surface, this); }
  void RetargetPages(bool keepRow) override;
  void RefreshPages() override { m_sheet.RefreshAll(); }
  int ApplyPages() override { return m_sheet.ApplyAll(); }
  CDesPropertyPage* ActivePage() const override { return m_sheet.ActiveDesPage(); }
  bool RefreshAfterFailedApply() const override { return m_refreshOnFailure; }

  CDesKindSheet m_sheet;

 private:
  bool m_refreshOnFailure;
};

// --- Text boxes -------------------------------------------------------------------------

class CDesTextLitContentsPage : public CDesPropertyPage {
 public:
  CDesTextLitContentsPage() : CDesPropertyPage(2604) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override;
  const QString& Text() const { return m_text; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnTextChange();
  void OnEnlarge();
  DECLARE_MESSAGE_MAP()

 private:
  QString m_text;
  CBox* m_box = nullptr;
  bool m_multi = false;
};

// How a text box's text is written into web pages: the choice list of the
// designer's template and the item flag each entry writes.
class CDesTextLitWebSettingsPage : public CDesPropertyPage {
 public:
  explicit CDesTextLitWebSettingsPage(UINT templateId) : CDesPropertyPage(templateId) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  bool ValidatePage() override;
  int HelpTopic() const override;
  // The flag an entry of this template's list writes, and the entry a flag
  // word shows.
  uint16_t FlagOf(int choice) const;
  int ChoiceOf(uint16_t flags) const;
  int Choice() const { return m_choice; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnChoice();
  void OnAltOption();
  void OnAltText();
  void OnNewWindow();
  DECLARE_MESSAGE_MAP()

 private:
  void Enabling();
  bool AltAllowed() const { return m_choice >= 2 && m_choice <= 4; }
  bool WindowAllowed() const { return m_choice == 2 || m_choice >= 5; }

  int m_choice = -1;
  int m_alt = 0, m_newWindow = 0;
  QString m_altText;
  int m_item = DESITEM_NONE;
};

class CDesTextLitPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesTextLitPropertiesDlg(const PROPERTYPAGES& pages);
  CDesTextLitContentsPage& TextPage() { return *m_text; }
  CDesTextLitWebSettingsPage* WebPage() { return m_web; }
  CDesBoxLayoutPage& PositionPage() { return *m_position; }

 private:
  CDesTextLitContentsPage* m_text;
  CDesBoxLayoutPage* m_position;
  CDesTextLitWebSettingsPage* m_web = nullptr;
};

// --- Script buttons and script input boxes ---------------------------------------------------------

class CDesScriptButtonCaptionPage : public CDesPropertyPage {
 public:
  CDesScriptButtonCaptionPage() : CDesPropertyPage(2695) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnCaption();
  void OnSetFont();
  DECLARE_MESSAGE_MAP()

 private:
  QString m_caption;
  uint16_t m_font = 0;
  COLORREF m_colour = 0;
  LOGFONT m_logFont;
};

class CDesScriptButtonPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesScriptButtonPropertiesDlg(const PROPERTYPAGES& pages);
  CDesScriptButtonCaptionPage& CaptionPage() { return *m_caption; }

 private:
  CDesScriptButtonCaptionPage* m_caption;
};

class CDesScriptIOPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesScriptIOPropertiesDlg(const PROPERTYPAGES& pages);
};

class CDesMultiSelPropertiesDlg : public CDesKindPropertiesDlg {
 public:
  explicit CDesMultiSelPropertiesDlg(const PROPERTYPAGES& pages);
};

// A page's help topic by designer: query screens, menu screens, the others.
int desHelpByDesigner(const CDesignUtilViewHelper* surface, int query, int menu, int other);

// The dialog of a selection kind, or none for a kind without one.
std::unique_ptr<CDesignerDlg> desMakeBoxKindDialog(const PROPERTYPAGES& pages);
