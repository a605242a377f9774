// CBrowserTarget: what the browsers (the index browser, the choices
// browser, the thesaurus windows) and batch operations reach a target
// through: a box or a window that can take a browsed term. Query boxes and
// the command query take index terms (PasteQueryTerm); edit boxes take
// choices (PasteTerm). Every operation is the target's own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

class QComboBox;

// Target kinds (GetTargetKind).
enum : uint8_t {
  TARGET_EDIT_BOX = 1,
  TARGET_LINK_EDIT_BOX = 2,
  TARGET_QUERY_BOX = 3,
  TARGET_SETS_BOX = 4,
  TARGET_COMMAND_QUERY = 5,
  TARGET_BATCH_MODIFY = 6,
};

class CBrowserTarget {
 public:
  virtual ~CBrowserTarget() = default;

  // The target's name (a box's name, a field's); none when it has none.
  virtual std::optional<std::string> GetTargetName() const = 0;
  virtual uint8_t GetTargetKind() const = 0;
  // Fills the combo box with the fields the target searches, each with
  // its item data (link number x 65536 + field number); the first is
  // selected. 0 when the target has no field list.
  virtual int FillFieldList(QComboBox& combo) const = 0;
  // The field the target edits; 0 for none.
  virtual uint16_t GetFieldNumber() const = 0;
  // A link box's display field (the field of the linked textbase its
  // "linktb_displayfield" item names); 0 for none.
  virtual uint16_t GetLinkDisplayField() const { return 0; }
  // The text of the entry being edited; empty for none.
  virtual std::string GetCurrentEntryText() const = 0;
  // A choice put into the target (command 3121 Paste or 3077 Replace).
  virtual int PasteTerm(const std::string& term, unsigned command) = 0;
  // An index term added to the target's query: with `equals` as an exact
  // term; `first` says that the browse has pasted nothing yet (the target
  // clears it once it starts a clause), `field` and `linkField` name the
  // field browsed. 0 when refused.
  virtual int PasteQueryTerm(const std::string& term, bool equals, bool& first, uint16_t field,
                             uint16_t linkField) = 0;
  virtual void SetRichText(const std::string& rtf, int flags) = 0;
  virtual std::string GetRichText() const = 0;
  // Whether a paste may go ahead.
  virtual bool CanReceiveTerm() = 0;
  virtual int GetTargetTextLength() const = 0;
};
