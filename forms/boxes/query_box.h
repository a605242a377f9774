// Form boxes: CQueryBox, the box of a query screen into which the user
// types search terms for its fields (or, as a sets box, an expression of
// saved sets), with CQueryButton, the small push button at its left that
// says how its clause joins the ones before it: AND, OR or NOT, changed by
// a click. The query screen reads every query box's text and connector to
// build its query (textbase/query/query_text.h).
//
// It is an edit box (the editing commands work on it) with the rules
// below. Its stored part is the display box's; its connector lives in the
// stored flags (0x0200 OR, 0x0400 NOT).
#pragma once

#include <QPointer>
#include <QPushButton>
#include <cstdint>
#include <string>

#include "forms/boxes/edit_box.h"
#include "forms/browser_target.h"

class CQueryBox;
struct FLDDEF;

// The most characters a query box (and a query built in one) may hold.
constexpr int kQueryTextLimit = 4000;
// Control id of the connector button.
constexpr int IDC_QUERY_BUTTON = 1021;

// The connector button. Its caption is the word of its box's connector.
class CQueryButton : public QPushButton {
 public:
  CQueryButton(CQueryBox* box, QWidget* parent);
  // Takes the focus without the box treating it as the user's move; false
  // when the button cannot take it.
  bool SetFocusQuietly();

 protected:
  bool event(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  CQueryBox* box_;
  bool quiet_ = false;  // the program itself moves the focus here
};

class CQueryBox : public CEditBox {
 public:
  CQueryBox();
  ~CQueryBox() override;

  // --- The connector -----------------------------------------------------------

  uint8_t GetConnector() const override { return m_connector; }
  // 0 AND, 1 OR, 2 NOT; the button shows the word.
  void SetConnector(uint8_t connector) override;
  // The connector of the stored flags: 0x0200 OR, else 0x0400 NOT, else AND.
  void ConnectorByFlags() override;
  // A click on the button: AND, OR, NOT and round again. On a design
  // surface the stored flags follow, the properties follow the box and one
  // undo step is taken; at run time the query screen counts as changed.
  void CycleConnector();
  // The connector word in the status bar (none for a locked box).
  void UpdateConnectorCommands() override;
  // Shows or hides the connector button and lays the box out again.
  void ShowConnectorButton(bool show);
  bool ConnectorShown() const { return (m_state & BOXS_CONNECTOR_SHOWN) != 0; }
  CQueryButton* Button() const { return m_button.data(); }
  bool ButtonHasFocus() const { return m_buttonFocus; }

  // --- What the query screen reads ----------------------------------------------

  // The box's text, whole, when the box takes typed input and holds some;
  // false otherwise.
  bool GetQueryText(std::string& text) const;
  // The field a field item searches, in its own or its linked textbase;
  // null when that is out of reach or holds no such field.
  const FLDDEF* ItemField(const FBOXITEM& item) const;
  // What an exported query page reads of the box besides (output's writer
  // of query boxes, output/box_html.h): its textbase's header, the header
  // of a field item's textbase, and its texts of the string table.
  using CBox::FieldHeader;
  using CBox::Header;
  using CBox::LoadText;
  // Executes the query of a run-time query screen (Enter): the engine's
  // pending error is reported and the box takes the focus again. 1 when a
  // query ran.
  int ExecuteOnEnter();

  // --- Kind, type and conversions ----------------------------------------------------

  // Type 2, or 32 (a sets box) when the first item is a sets item.
  void InitTypeFromContent() override;
  uint16_t GetKindNameId() const override;
  // The names of the fields it searches, joined by " / " as in a query.
  void GetDescription(std::string& text) const override;
  // A box brought in from another form keeps only fields and texts; one
  // with texts only becomes a literal text box (the box to use answered).
  CBox* AdaptToViewKind(uint32_t windowKind) override;
  int ShouldBecomeLiteral() const override;
  void CopyFormatFrom(const CBox* templ, const CBox* other, int options) override;
  int ReadClipboardRecord(const BOXCLIPRECORD& record) override;
  void ReadFieldFlags() override {}
  void ResolveFontUse() override;

  // --- Windows and geometry ------------------------------------------------------------

  int CreateWindows() override;
  void DestroyWindows() override;
  int ComputeRects(bool keep, int32_t* extra) override;
  void Relayout() override;
  void ComputeGrowth(const RECT& contents, int32_t& contentsDelta, int32_t& boxDelta) override;
  const RECT& ConnectorRect() const { return m_connectorRect; }

  // --- Focus and keys ---------------------------------------------------------------------

  int OnGotFocus() override;
  int SetFocus() override;
  void OnQueryFocus() override;
  void FocusNext(bool forward) override;
  int TakeFocus(bool forward) override;
  int OnKeyQuery(uint32_t key, uint32_t flags) override;
  // Tab from the text (`fromButton` false) or from the button.
  void TabFromBox(bool forward, bool fromButton);
  // The button took the focus from the user.
  void OnButtonFocus();

  // --- Commands and browsing ------------------------------------------------------------------

  // Browse Choices for a sets item or an indexed field, Browse Thesaurus for
  // a field with a thesaurus; never Edit Secondary Record.
  void ClearViewStates() override;
  // 1 when one of the box's fields has a thesaurus.
  int GetThesaurus() const override;
  void PublishBrowseTarget() override;
  int ValidateValue(int report, int focus) override { return 0; }
  void StoreEditedText() override {}
  int IsReadOnly() const override;
  int IsEditableNow() const override { return 0; }
  int HasForcedValue() const override { return 0; }
  // The box's controls on an exported query page are output's writer of
  // query boxes (output/box_html.h).
  // The whole text (no record) is the query's.
  int LoadContent(bool fill) override;
  int LoadBlankContent() override;
  void termQueryPaste(const std::string& term) override;

  // CBrowserTarget
  std::optional<std::string> GetTargetName() const override;
  uint8_t GetTargetKind() const override;
  int FillFieldList(QComboBox& combo) const override;
  uint16_t GetFieldNumber() const override { return 0; }
  std::string GetCurrentEntryText() const override { return {}; }
  int PasteTerm(const std::string&, unsigned) override { return 0; }
  // Adds " / " after text already there, "=" when asked, and the term
  // quoted to be searched as it stands; refused (0) past 4000 characters.
  // One undo step.
  int PasteQueryTerm(const std::string& term, bool equals, bool& first, uint16_t field, uint16_t linkField) override;
  void SetRichText(const std::string&, int) override {}
  std::string GetRichText() const override { return {}; }
  bool CanReceiveTerm() override { return true; }
  int GetTargetTextLength() const override { return 0; }

 private:
  // A field item's name: "Field", or "Field@LinkField" for a field of a
  // linked textbase.
  std::string ItemName(const FBOXITEM& item) const;
  // The focus reaches the text (`button` false) or the button.
  int Focused(bool button);
  void MakeButton();

  uint8_t m_connector = 0;
  bool m_buttonFocus = false;
  QPointer<CQueryButton> m_button;
  RECT m_connectorRect{};
};
