// The Format tab of the field-box dialog: a list of the box's content items
// with "<all>", and the text-formatting sheet whose pages (Numbering;
// Font, Color; Numbers, Dates; Added Text) edit the formatting of the item
// chosen, or of every item of the selected boxes, and send it on Apply as
// content-item properties.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>

#include "designer/properties/content_handlers.h"
#include "designer/properties/designer_page.h"
#include "engine/intl.h"
#include "platform/framework/colorref.h"
#include "platform/framework/property_sheet.h"
#include "platform/gdi.h"

// Item numbering: the combo's index (0 None, 1 "1, 2, 3", 2 "I, II, III",
// 3 "i, ii, iii", 4 "A, B, C", 5 "a, b, c") and the item flags.
uint16_t desNumberingFlags(int index);
int desNumberingIndex(uint16_t flags);
// The format word of the number section: format 0 None, 1 Currency,
// 2 Number; negative 0 leading minus, 1 trailing minus, 2 parentheses.
uint16_t desNumberFormatWord(int format, bool omitText, int negative, bool thousands, bool leadingZero);
// The format word of the date section: 0 None, 1 Short, 2 Long, 3 Long
// without day.
uint16_t desDateFormatWord(int format, bool omitText);
int desNumberFormatIndex(uint16_t word);
int desDateFormatIndex(uint16_t word);

// Today for the date example; tests set their own day (empty: the clock).
void desSetExampleDateSource(std::function<VDATE()> today);

// What the four pages share: the item shown (an index, DESITEM_ALL or
// DESITEM_NONE), whether one is, and the list handler they tell of typing.
class CDesTextFmtPage : public CDesPropertyPage, public CContItemHandler {
 public:
  explicit CDesTextFmtPage(UINT templateId) : CDesPropertyPage(templateId) {}
  void SetListHandler(CContListHandler* list) { m_list = list; }
  int SetContentItem(int item) override;
  int CheckPending() override { return 1; }
  int ApplyChanges() override;

 protected:
  // The page's properties: each state 1 for one item, else the surface's
  // answer, and the values of the item read.
  virtual std::initializer_list<int> Properties() const = 0;
  virtual void Load(const FBOXITEM& item) = 0;
  virtual void Send() = 0;
  void Changed(int id);
  void Send(int id, int32_t value, int32_t extra = 0, const std::string& text = {});
  int Uniform(int id) const;

  CContListHandler* m_list = nullptr;
  int m_item = DESITEM_NONE;
  bool m_enabled = false;
};

class CBoxTextFmtItemNumberPage : public CDesTextFmtPage {
 public:
  CBoxTextFmtItemNumberPage() : CDesTextFmtPage(2625) {}
  void Refresh() override;
  int HelpTopic() const override { return 2809; }

 protected:
  std::initializer_list<int> Properties() const override;
  void Load(const FBOXITEM& item) override;
  void Send() override;
  void OnNumbering();
  void OnContinuous();
  DECLARE_MESSAGE_MAP()

 private:
  int m_index = 0;
  int m_continuous = 2;
};

class CBoxTextFmtTextAttrPage : public CDesTextFmtPage {
 public:
  CBoxTextFmtTextAttrPage() : CDesTextFmtPage(2626) {}
  void Refresh() override;
  int HelpTopic() const override { return 2715; }

 protected:
  std::initializer_list<int> Properties() const override;
  void Load(const FBOXITEM& item) override;
  void Send() override;
  void OnSetFont();
  void OnUpperCase();
  void OnBackground();
  void OnSelectColor();
  DECLARE_MESSAGE_MAP()

 private:
  bool BackgroundOffered() const;
  uint16_t m_font = 0;
  COLORREF m_colour = 0;
  LOGFONT m_logFont;
  int m_upper = 2;
  int m_background = 2;
  COLORREF m_backColour = 0;
};

class CBoxTextFmtNumberFmtPage : public CDesTextFmtPage {
 public:
  CBoxTextFmtNumberFmtPage() : CDesTextFmtPage(2628) {}
  void Refresh() override;
  int HelpTopic() const override { return 2812; }
  bool DateSection() const { return m_date; }

 protected:
  std::initializer_list<int> Properties() const override;
  void Load(const FBOXITEM& item) override;
  void Send() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnNumberFormat();
  void OnDecimals();
  void OnNegative();
  void OnThousands();
  void OnLeadingZero();
  void OnOmitNumber();
  void OnDateFormat();
  void OnOmitDate();
  DECLARE_MESSAGE_MAP()

 private:
  bool IsDateItem(const FBOXITEM& item) const;
  uint16_t Word() const;
  bool m_date = false;
  int m_format = 0;
  int m_decimals = 0;
  int m_negative = 0;
  int m_thousands = 0;
  int m_leadingZero = 0;
  int m_omit = 0;
  int m_dateFormat = 0;
  int m_omitDate = 0;
};

class CBoxTextFmtAddedTextPage : public CDesTextFmtPage {
 public:
  CBoxTextFmtAddedTextPage() : CDesTextFmtPage(2624) {}
  void Refresh() override;
  int HelpTopic() const override { return 2761; }

 protected:
  bool OnInitDialog() override;
  std::initializer_list<int> Properties() const override;
  void Load(const FBOXITEM& item) override;
  void Send() override;
  void OnText(UINT id);
  void OnEnlarge(UINT id);
  DECLARE_MESSAGE_MAP()

 private:
  QString m_texts[4];
};

class CDesBoxTextFmt : public CPropertySheet, public CContItemHandler {
 public:
  CDesBoxTextFmt();
  void Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CContListHandler* list);
  int SetContentItem(int item) override;
  int CheckPending() override { return 1; }
  // Applies the pages in order, stopping at the first that refuses.
  int ApplyAll();
  CDesPropertyPage* ActiveDesPage() const { return dynamic_cast<CDesPropertyPage*>(GetActivePage()); }
  CBoxTextFmtNumberFmtPage& Numbers() { return m_numbers; }

 private:
  CBoxTextFmtItemNumberPage m_numbering;
  CBoxTextFmtTextAttrPage m_font;
  CBoxTextFmtNumberFmtPage m_numbers;
  CBoxTextFmtAddedTextPage m_added;
};

class CDesBoxPropertiesSheet;

class CDesBoxTextFmtPage : public CDesPropertyPage, public CContListHandler {
 public:
  CDesBoxTextFmtPage() : CDesPropertyPage(2646) {}
  void Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CPropertySheet* sheet) override;
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  bool ValidatePage() override;
  int HelpTopic() const override;
  // The Contents page chose an item: its row, when listed.
  void SelectItem(int item);
  // The item chain changed.
  void Reload() { Retarget(false); }

  int AddItem(const FBOXITEM&, bool, const std::string*) override { return 0; }
  void OnItemTyping() override { m_formatPending = true; }
  bool HasCurrentItem() override;
  CDesBoxTextFmt& Formatting() { return m_format; }

 protected:
  bool OnInitDialog() override;
  void OnSelect();
  DECLARE_MESSAGE_MAP()

 private:
  // Shows the row's item in the pages (and tells the other item pages).
  void TakeRow(int row);
  CDesBoxTextFmt m_format;
  int m_row = -1;
  bool m_loading = false;
  bool m_inSelect = false;
  bool m_formatPending = false;
};
