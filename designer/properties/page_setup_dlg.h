// The two modal dialogs of the form designer that change the page and the
// bands of a whole form: Set Up Page (template 2690) of forms that are not
// label forms, and Headers and Footers (template 2709). Both hand their
// answers back to the designer, which stores them.
#pragma once

#include <cstdint>

#include "designer/designer_installers.h"
#include "platform/framework/dialog.h"

class CFormWindowViewHelper;
class CDesignUtilViewHelper;

// CDesPageSetupDlg: the page's width and height, the four margins in the
// form's units, the orientation, the page breaks and the starting page
// number. OK checks the starting page, then each measure in the order the
// user meets them, then that the page is not empty and the margins leave
// room; the first failure keeps the dialog open on its field. Turning the
// page swaps its width and height.
class CDesPageSetupDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2690;
  static constexpr uint16_t kHelpTopic = 2063;

  explicit CDesPageSetupDlg(CWnd* parent = nullptr);
  // The form's units and its text-line measure.
  void SetUnits(CFormWindowViewHelper& view);
  // In and out (page, orientation, breaks; firstPage the starting page).
  DESPAGESETUP m_setup;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOrientationChanged();
  void OnBreakAfterEachRecord();
  DECLARE_MESSAGE_MAP()

 private:
  void ExchangeLength(CDataExchange* pDX, int id, int32_t& value, bool horizontal);
  void Refresh();
  bool CheckPage();

  int m_pixelsPerInch = 96;
  int m_lineHeight = 0;
  int32_t m_width = 0;
  int32_t m_height = 0;
  int32_t m_left = 0;
  int32_t m_right = 0;
  int32_t m_top = 0;
  int32_t m_bottom = 0;
  int m_orientation = 0;
  int m_breakEach = 0;
  int m_breakFit = 0;
  int m_breakSort = 0;
  unsigned m_startPage = 1;
};

// CDesSetHeaderFooterDlg: which band to insert, or to turn the selected
// boxes into. Each of its three buttons (and a double click in the list,
// as Insert) closes it as OK with the button's id and the area code of the
// chosen entry and level.
class CDesSetHeaderFooterDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2709;
  static constexpr uint16_t kHelpTopic = 2066;

  explicit CDesSetHeaderFooterDlg(CWnd* parent = nullptr);
  // The designer whose selection preselects the entry and level.
  void SetViewHelper(CDesignUtilViewHelper* helper) { m_helper = helper; }

  // After OK: 3121, 3504 or 3505, and the area code.
  int m_button = 0;
  uint16_t m_area = 0;

  // The area code of an entry (0 report header, 1 sort header, 2 sort
  // footer, 3 report footer) and a sort level (0 to 4); 0 when none.
  static uint16_t AreaCode(int entry, int level);

 protected:
  bool OnInitDialog() override;
  void OnEntryChanged();
  void OnInsert() { Close(HDRFTR_INSERT); }
  void OnChangeToBand() { Close(HDRFTR_CHANGE_TO_BAND); }
  void OnChangeToRecord() { Close(HDRFTR_CHANGE_TO_RECORD); }
  void OnOK() override { Close(HDRFTR_INSERT); }
  DECLARE_MESSAGE_MAP()

 private:
  void Close(int button);
  void EnableControls();

  CDesignUtilViewHelper* m_helper = nullptr;
  int m_entry = -1;
  int m_level = -1;
};

// Installs both in the form designer (program start-up), and takes them out.
void desInstallPageDialogs();
void desRemovePageDialogs();
