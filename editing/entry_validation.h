// Entry validation: an entry typed into an edit box is converted and
// checked by the engine (vStrToVal) against its field's rules, and the
// engine's refusals are told in the program's words: a thesaurus out of
// reach (16520, 16510), a link key no secondary record has (16508, with
// the offer to browse the link terms), and an entry the validation list
// lacks, for which "Content Validation Mismatch" (CVOverrideDlg) offers to
// accept it, accept it and add it to the list, or browse the list, as the
// field's validation rules allow.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/dialog.h"

class CDBHeader;
class CEditBox;
class CFValueList;
class CFormWindowViewHelper;

// Answers of edtValidateEntry.
enum : int {
  VALIDATE_ACCEPTED = 0,
  VALIDATE_REFUSED = -1,
  VALIDATE_OVERRIDDEN = -6,  // accepted (or listed) by the user's override
};

// Checks `text` for field `fno` of `header` with the value list of the
// editing window of `helper` (its own list when `helper` is an editing
// helper, else `values`). `result` gets the entry to keep: the engine's
// form of it when accepted, the trimmed entry when overridden. `box` (may
// be null) takes an accepted override as a choice and gets the focus back.
int edtValidateEntry(CEditBox* box, CDBHeader& header, CFormWindowViewHelper* helper, CFValueList* values, uint16_t fno,
                     const std::string& text, std::string& result);

// The batch form, for a new entry of batch modify with the marks "{SF}"
// (the entry separator) or "{*}" (the entry being changed): a text with
// "{*}" alone is converted whole for Number, Date and classification
// fields unless the mark stands first, where 16507 refuses it in a field
// that allows no trailing text; a text with "{SF}" has each part without
// "{*}" converted. `result` is `replaceWith`, or the text (its separators
// as "{SF}") when the user overrides a refusal. Without a view the browse
// actions post command 3690 to `dialog`.
int edtValidateBatchEntry(CWnd* dialog, CDBHeader& header, CFormWindowViewHelper* helper, CFValueList* values,
                          uint16_t fno, const std::string& text, std::string& result, const std::string& replaceWith);

// "Content Validation Mismatch" (template 2730).
class CVOverrideDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 2730;
  // The user's choice (Choice()).
  enum : int { CHOICE_NONE = 0, CHOICE_ACCEPT = 1, CHOICE_UPDATE_LIST = 2, CHOICE_BROWSE = 3 };

  // Accept needs the validation flag 0x01, Browse List 0x10, Accept and
  // Update List 0x10 with `listUpdatable` (the textbase lets overrides
  // update lists, the context does not keep lists locked) and 0x400.
  CVOverrideDlg(CDBHeader& header, uint16_t validFlags, bool listUpdatable, CWnd* parent = nullptr);
  int Choice() const { return m_choice; }
  // The message shown (the engine's refusal).
  const QString& Message() const { return m_message; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnUpdateList();
  void OnBrowse();
  DECLARE_MESSAGE_MAP()

 private:
  CDBHeader& m_header;
  uint16_t m_flags;
  bool m_listUpdatable;
  int m_choice = CHOICE_NONE;
  QString m_message;
};
