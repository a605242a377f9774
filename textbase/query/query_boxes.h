// Query windows: the query boxes of a query screen as its query text sees
// them. The query screen's view helper answers for its form's boxes; the
// building of the query text and the loading of a parsed query back into
// the boxes (query_text.h, query_load.h) are written against this, so they
// need no window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A field content item of a query box.
struct QUERYFIELDITEM {
  uint16_t field = 0;      // field number; in the linked textbase when linkField is set
  uint16_t linkField = 0;  // the link field of the open textbase; 0 none
  bool operator==(const QUERYFIELDITEM&) const = default;
};

// The connector of a query box: how its clause joins the ones before it.
enum : int {
  QCONN_AND = 0,
  QCONN_OR = 1,
  QCONN_NOT = 2,
};

class CQueryBoxes {
 public:
  virtual ~CQueryBoxes() = default;

  // The boxes in the form's tab order, addressed by their place in it.
  // Hidden boxes are not in the tab order.
  virtual size_t BoxCount() const = 0;
  // A query box (sets boxes included); other boxes give no clause.
  virtual bool IsQueryBox(size_t box) const = 0;
  // A sets box (type code 32): its text names saved sets.
  virtual bool IsSetsBox(size_t box) const = 0;
  // The box's text; none when the box is not in use or holds nothing.
  virtual std::optional<std::string> GetQueryText(size_t box) const = 0;
  virtual void SetValueText(size_t box, const std::string& text) = 0;
  virtual int GetConnector(size_t box) const = 0;  // QCONN_*
  virtual void SetConnector(size_t box, int connector) = 0;
  // The box's field items (item type 1), in item order.
  virtual std::vector<QUERYFIELDITEM> GetFieldItems(size_t box) const = 0;

  // Empties every box: each loses its value and fits its height again.
  virtual void ClearQuery() = 0;
  // The suffix of the window's title that says what the boxes cannot show
  // of the last query loaded; empty removes it.
  virtual void SetTitleSuffix(const std::string& suffix) = 0;
};
