// Form boxes: CBoxList, one of a form's two box lists (15 the record area,
// 16 the margin). The list owns its boxes and keeps them in order; deleted
// boxes stay in it (BOXS_DELETED) but count nowhere: anchors are stored as
// positions among the boxes that are not deleted.
//
// Also here: building a list from the boxes a definition reader gave, and
// writing a list back into a definition.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "forms/box.h"
#include "forms/form_definition.h"

class CTagWriter;

class CBoxList {
 public:
  explicit CBoxList(uint8_t code = BOXLIST_RECORD) : m_code(code) {}
  CBoxList(const CBoxList&) = delete;
  CBoxList& operator=(const CBoxList&) = delete;
  ~CBoxList();

  uint8_t Code() const { return m_code; }
  // Every box, deleted ones included, in list order.
  const std::vector<std::unique_ptr<CBox>>& Boxes() const { return m_boxes; }
  size_t Size() const { return m_boxes.size(); }
  bool Empty() const { return m_boxes.empty(); }
  CBox* At(size_t index) const { return index < m_boxes.size() ? m_boxes[index].get() : nullptr; }

  CBox* Append(std::unique_ptr<CBox> box);
  // After `after`, or at the head when it is null or not in the list.
  CBox* InsertAfter(const CBox* after, std::unique_ptr<CBox> box);
  // Takes the box out of the list; the anchors of other boxes naming it are
  // dropped. Null when it is not in the list.
  std::unique_ptr<CBox> Remove(const CBox* box);
  // Puts `box` in the place of `old`; anchors naming `old` name `box`
  // instead. The old box is handed back (null when it is not in the list,
  // and `box` is then not taken).
  std::unique_ptr<CBox> Replace(const CBox* old, std::unique_ptr<CBox>& box);
  // The box before `box` in the list, or null.
  CBox* FindPrevious(const CBox* box) const;
  // The position of a box in the list (deleted boxes count); -1 when it is
  // not in it.
  int IndexOf(const CBox* box) const;
  // Moves `count` boxes from `from` on, in their order, to directly after
  // `after` (the head when null); their anchors stay as they are. False when
  // the run is not in the list or `after` lies inside it.
  bool MoveRunAfter(size_t from, size_t count, const CBox* after);
  // Destroys every box (DestroyBox) and empties the list.
  void Free();

  // Boxes that are not deleted, and positions among them.
  size_t LiveCount() const;
  CBox* AtLivePosition(size_t position) const;

 private:
  uint8_t m_code;
  std::vector<std::unique_ptr<CBox>> m_boxes;
};

// The position of `box` among the boxes of `list` that are not deleted; -1
// for no box or one not in the list (or deleted).
int frmBoxIndexInList(const CBox* box, const CBoxList& list);

// Writes the list into a definition: nothing when it has no box that is
// not deleted.
void frmWriteBoxList(CTagWriter& w, const CBoxList& list);

// Makes the window's box for one read box: the form-window helper's box
// factory, which picks the class by the kind code (a field box for a kind
// it cannot make) and by its own window kind. Null skips the box.
using BOXFACTORY = std::function<std::unique_ptr<CBox>(const BOXDEF& def)>;

// Appends boxes made from `defs` (their stored fields moved in) to `list`,
// turns their anchor positions into the boxes at those positions, and lets
// each box settle its type from its content (InitTypeFromContent).
void frmBuildBoxList(std::vector<BOXDEF>&& defs, CBoxList& list, const BOXFACTORY& factory);

// A whole definition of a live form: its form-level fields and two lists.
std::vector<uint8_t> frmWriteFormDefinition(const FORMFIELDS& form, const CBoxList& records,
                                            const CBoxList& margin, int screenDpiY);
