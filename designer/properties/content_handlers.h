// How the pages that build content items talk to the list that shows them.
// A content item is named by its place in the first selected box
// (DESITEM_ALL for every item, DESITEM_NONE for none), never by address:
// adding an item moves the others.
#pragma once

#include <string>

struct FBOXITEM;

// The list of content items a page adds to (the Contents page) or formats
// (the Format tab).
class CContListHandler {
 public:
  virtual ~CContListHandler() = default;
  // Adds an item made from `value` (its type and payload; the text of a
  // text, prompt or formula), or with `replace` overwrites the selected
  // one, and selects it. defaultText: a field's "If empty, use" text.
  virtual int AddItem(const FBOXITEM& value, bool replace, const std::string* defaultText) = 0;
  // A page started typing.
  virtual void OnItemTyping() = 0;
  // A single box with a selected content row is shown.
  virtual bool HasCurrentItem() = 0;
};

// A page (or sheet) that shows one content item.
class CContItemHandler {
 public:
  virtual ~CContItemHandler() = default;
  virtual int SetContentItem(int item) = 0;
  // Typed text not yet added: 1 none, 2 the user keeps editing it, 6 it
  // was discarded.
  virtual int CheckPending() = 0;
};
