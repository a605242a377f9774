// CEditLinkedViewHelper: the editing helper of the secondary edit window
// (kind 142). Its form is the secondary textbase's current edit form, its
// new records start from that textbase's current record skeleton, and it
// keeps the primary textbase's link field through which it was opened.
#pragma once

#include "editing/editing_view_helper.h"

class CEditLinkedViewHelper : public CEditingViewHelper {
 public:
  explicit CEditLinkedViewHelper(uint32_t windowKind);

  // The secondary textbase's current choices are read again, then its
  // current edit form opened (the basic form when it has none or it
  // cannot be read).
  int OpenLinkedForm();
  int LoadRecordSkeleton() override;
  void OnFormClosed() override;
};
