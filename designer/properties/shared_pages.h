// The pages every box-properties dialog shares: Position
// (CDesBoxLayoutPage), Labels and borders (CDesBoxFramingPage),
// Paragraphs (CDesBoxFormatPage) and Font, Color (CDesBoxTextAttrPage).
// Each is made with the template its dialog's kind and window call for
// (the surface's PropertyPages) and uses only the controls that template
// has.
#pragma once

#include <QString>
#include <cstdint>

#include "designer/properties/designer_page.h"
#include "platform/framework/colorref.h"
#include "platform/gdi.h"

class CBox;

class CDesBoxLayoutPage : public CDesPropertyPage {
 public:
  // kind: the selection kind of the dialog (for its help).
  CDesBoxLayoutPage(UINT templateId, int kind) : CDesPropertyPage(templateId), m_kind(kind) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnEdit(UINT id);
  void OnMaxLines();
  void OnAnchoring(UINT id);
  void OnAnchorBox();
  void OnFit();
  void OnImageFit(UINT id);
  void OnSpin();
  // Opening the anchor-box list chooses Anchor to box.
  void OnAnchorListOpened();
  DECLARE_MESSAGE_MAP()

 private:
  void SyncSpin();
  // Checks one length typed into `id` (state 2 only); an empty text makes
  // its state 0.
  bool CheckLength(CDataExchange* pDX, int id, int32_t& value, uint8_t unit, bool negatives);
  void Fail(CDataExchange* pDX, int id, uint16_t message, const std::string& arg = {});

  int m_kind;
  int32_t m_x = 0, m_y = 0, m_left = 0, m_top = 0, m_width = 0, m_height = 0;
  uint8_t m_minLines = 0, m_maxLines = 0;
  int m_anchoring = -1;  // 0 floating, 1 to the form, 2 to a box
  CBox* m_anchorBox = nullptr;
  int m_fit = 0;         // size button to fit caption (0, 1, 2)
  int m_imageFit = -1;   // 0 best fit, 1 resize box to image
};

class CDesBoxFramingPage : public CDesPropertyPage {
 public:
  CDesBoxFramingPage(UINT templateId, int kind) : CDesPropertyPage(templateId), m_kind(kind) {}
  void Retarget(bool keepRow) override;
  void Refresh() override { RefreshWith(nullptr); }
  int ApplyChanges() override;
  int HelpTopic() const override;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnLabel();
  void OnBorder();
  void OnScrollBar();
  void OnButtonState();
  void OnLabelText();
  void OnWidth();
  void OnPosition();
  void OnJustification();
  void OnSetFont();
  DECLARE_MESSAGE_MAP()

 private:
  void RefreshWith(const QString* keptWidth);

  int m_kind;
  int m_label = 0, m_border = 0, m_scrollBar = 0;
  int m_buttonState = -1;
  QString m_text;
  int m_position = -1;
  int m_justify = -1;
  QString m_widthText;
  uint16_t m_labelFlags = 0;
  int32_t m_width = 0;
  uint16_t m_font = 0;
  COLORREF m_colour = 0;
  LOGFONT m_logFont;
};

class CDesBoxFormatPage : public CDesPropertyPage {
 public:
  explicit CDesBoxFormatPage(UINT templateId = 2645) : CDesPropertyPage(templateId) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override { return 2815; }

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnBreaks();
  void OnJustification();
  void OnIndent();
  void OnSeparate();
  DECLARE_MESSAGE_MAP()

 private:
  int m_breaks = -1;
  int m_justify = -1;
  int32_t m_indent = 0;
  int m_separate = 2;
};

class CDesBoxTextAttrPage : public CDesPropertyPage {
 public:
  CDesBoxTextAttrPage(UINT templateId, int kind) : CDesPropertyPage(templateId), m_kind(kind) {}
  void Retarget(bool keepRow) override;
  void Refresh() override;
  int ApplyChanges() override;
  int HelpTopic() const override;

 protected:
  void OnSetFont();
  void OnSelectColor();
  void OnBackground();
  void OnBorder();
  void OnJustify();
  DECLARE_MESSAGE_MAP()

 private:
  bool BackgroundOffered() const;

  int m_kind;
  int m_item = DESITEM_NONE;  // the first box's item text attributes refer to
  uint16_t m_font = 0;
  COLORREF m_colour = 0;
  LOGFONT m_logFont;
  int m_border = 0, m_background = 0;
  COLORREF m_backColour = 0;
  int m_justify = -1;
};

// The window colour behind boxes without a background of their own.
COLORREF desWindowColour();
