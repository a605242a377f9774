// CEditLinkedViewHelper: the secondary edit window's form and skeleton.
#include "editing/edit_linked_view_helper.h"

#include "engine/header.h"
#include "engine/objects.h"

CEditLinkedViewHelper::CEditLinkedViewHelper(uint32_t windowKind) : CEditingViewHelper(windowKind) {}

int CEditLinkedViewHelper::OpenLinkedForm() {
  if (CDBHeader* header = EditHeader()) tbfRefreshPreferences(*header);
  return OpenForm(nullptr, CURLOOKUP_CHECK_EXISTS);
}

int CEditLinkedViewHelper::LoadRecordSkeleton() {
  // The secondary textbase's own current skeleton.
  if (CDBHeader* header = EditHeader()) tbfRefreshPreferences(*header);
  return CEditingViewHelper::LoadRecordSkeleton();
}

void CEditLinkedViewHelper::OnFormClosed() { NoteLinkField(0); }
