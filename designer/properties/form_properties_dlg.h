// Form Properties (and Screen Properties, Menu Screen Properties): the
// modal sheet of settings of a whole design. It is loaded from the
// designer with the pages of the design's kind (a General page, Logos and
// an HTML page), holds one `changed` flag every page sets on any user
// change, and writes back into the design only after OK with a change.
// The head addition and the seam includes, which Advanced HTML Options
// edits, are kept in the sheet while it is up.
#pragma once

#include <QBrush>
#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "engine/objects.h"
#include "platform/framework/property_page.h"
#include "platform/framework/property_sheet.h"
#include "platform/gdi.h"

class CDesignUtilViewHelper;
class CDesFormPropertiesDlg;

// The kinds of design the sheet serves.
enum : int {
  FORMPROPS_FORM = 1,
  FORMPROPS_TABULAR = 2,
  FORMPROPS_LABEL = 3,
  FORMPROPS_QUERY = 4,
  FORMPROPS_MENU = 5,
};

// What every page of the sheet shares: its sheet, the `changed` flag, the
// help topic, the image-file Browse.
class CFormPropPage : public CPropertyPage {
 public:
  CFormPropPage(UINT templateId, UINT helpTopic) : CPropertyPage(templateId) { m_nIDHelp = helpTopic; }
  void SetOwner(CDesFormPropertiesDlg* owner) { m_owner = owner; }

 protected:
  void Changed();
  // The Open dialog of image files (family 12325): the chosen file's name
  // with its extension into `id`; false when cancelled.
  bool BrowseImage(int id);
  bool m_filling = false;
  CDesFormPropertiesDlg* m_owner = nullptr;
};

// The General pages: units, background colour and the kind's switches.
class CFormOptGeneralPage : public CFormPropPage {
 public:
  CFormOptGeneralPage(UINT templateId, UINT helpTopic, int kind) : CFormPropPage(templateId, helpTopic), m_kind(kind) {}

  int m_highlight = 0;        // 3559, forms
  int m_underbars = 0;        // 3581, forms
  int m_buttons = 0;          // 3526: query buttons or menu icons
  int m_horizontalUnit = 0;   // 3538: unit - 1
  int m_verticalUnit = 0;     // 3539: unit - 1
  int m_background = 0;       // 1082
  COLORREF m_color = 0;
  int32_t m_spacing = 0;      // forms: record spacing in the vertical unit
  int m_pathSetting = 0;      // 1061, menu screens: 1 do not retain paths
  QString m_title;            // 1136, menu screens

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void Refresh();
  void OnVerticalUnit();
  void OnSelectColor();
  void OnBackgroundSwitch();
  int m_kind;
  QBrush m_sample;
};

class CWWWInfoLogosPage : public CFormPropPage {
 public:
  CWWWInfoLogosPage() : CFormPropPage(2608, 2733) {}
  void SetKind(int kind) { m_nIDHelp = kind == FORMPROPS_QUERY ? 2735 : kind == FORMPROPS_MENU ? 2734 : 2733; }
  QString m_lead;   // 3626
  QString m_trail;  // 3627

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
};

// The HTML pages of the four kinds of web page.
class CWWWInfoHTMLPage : public CFormPropPage {
 public:
  CWWWInfoHTMLPage(UINT templateId, UINT helpTopic, int kind) : CFormPropPage(templateId, helpTopic), m_kind(kind) {}

  int m_useImage = 0;         // 3961
  QString m_image;            // 3963
  int m_styleSheets = 0;      // 3978 (forms, query screens)
  // Query and menu screens.
  int m_navigation = 0;       // 1083: code - 1
  uint16_t m_records = 0;     // 3578: 0 unlimited
  int m_listReport = 1;       // 1092
  int m_listDisplay = 1;      // 1093
  int m_listEdit = 1;         // 1094
  // Query screens.
  int m_boolean = 0;          // 1095
  uint8_t m_password = 0;     // carried
  int m_alternative = 0;      // 3979
  FSELEDIT m_choices;         // the initial web forms
  // Forms.
  int m_separator = 0;        // 3628
  int m_alignment = 0;        // 1053
  uint16_t m_height = 0;      // 3629: 0 default
  uint16_t m_width = 0;       // 3638: 0 default
  // Tabular forms.
  unsigned m_border = 0;      // 3579, 0 to 20

 protected:
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  void OnCancel() override;

 private:
  void Refresh();
  void ChooseInitialForm(int use);
  void ExchangeRecords(CDataExchange* pDX);
  void ExchangePixels(CDataExchange* pDX, int id, uint16_t& value);
  int m_kind;
};

class CDesFormPropertiesDlg : public CPropertySheet {
 public:
  // titleId: 33161 "Form Properties", 33167 "Screen Properties", 33168
  // "Menu Screen Properties".
  explicit CDesFormPropertiesDlg(UINT titleId, CWnd* parent = nullptr);

  // Adds the pages of the design's kind and fills them. The kind is the
  // form designer's design kind, or FORMPROPS_QUERY / FORMPROPS_MENU.
  void LoadFromForm(CDesignUtilViewHelper& helper, int kind);
  // Writes the pages back into the design (after OK, when `changed`).
  void ApplyToForm();

  int Kind() const { return m_kind; }
  CDesignUtilViewHelper* Helper() const { return m_helper; }

  bool m_changed = false;
  // The head addition and the seam includes with their override flags.
  std::string m_headText;
  std::array<std::string, 7> m_includes;
  std::array<uint16_t, 7> m_includeFlags{};

  CFormOptGeneralPage& GeneralPage() { return *m_general; }
  CWWWInfoLogosPage& LogosPage() { return m_logos; }
  CWWWInfoHTMLPage& HtmlPage() { return *m_html; }

 protected:
  void OnCancel() override;

 private:
  CDesignUtilViewHelper* m_helper = nullptr;
  int m_kind = FORMPROPS_FORM;
  CFormOptGeneralPage m_formGeneral{2651, 2089, FORMPROPS_FORM};
  CFormOptGeneralPage m_queryGeneral{2653, 2095, FORMPROPS_QUERY};
  CFormOptGeneralPage m_menuGeneral{2652, 2453, FORMPROPS_MENU};
  CWWWInfoLogosPage m_logos;
  CWWWInfoHTMLPage m_formHtml{2666, 2088, FORMPROPS_FORM};
  CWWWInfoHTMLPage m_tabularHtml{2667, 2462, FORMPROPS_TABULAR};
  CWWWInfoHTMLPage m_queryHtml{2665, 2460, FORMPROPS_QUERY};
  CWWWInfoHTMLPage m_menuHtml{2668, 2461, FORMPROPS_MENU};
  CFormOptGeneralPage* m_general = &m_formGeneral;
  CWWWInfoHTMLPage* m_html = &m_formHtml;
};
