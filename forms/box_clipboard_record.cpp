// Form boxes: the record a box carries on the box clipboard.
#include <algorithm>

#include "forms/box.h"
#include "forms/box_clipboard_stream.h"
#include "forms/box_list.h"

BOXCLIPRECORD CBox::GetClipboardRecord(const CBoxList& list) const {
  BOXCLIPRECORD record;
  record.rect = m_boxRect;
  record.currentLines = m_currentLines;
  record.pixelWidth = m_pixelWidth;
  record.pixelHeight = m_pixelHeight;
  static_cast<BOXFIELDS&>(record.box) = static_cast<const BOXFIELDS&>(*this);
  for (const CBox* anchor : m_anchors) {
    const int position = frmBoxIndexInList(anchor, list);
    if (position >= 0) record.box.anchors.push_back(static_cast<uint16_t>(position));
  }
  return record;
}

uint32_t CBox::GetClipboardSize(const CBoxList& list) const {
  return static_cast<uint32_t>(frmPackClipRecord(m_kind, GetClipboardRecord(list)).size());
}

int CBox::ReadClipboardRecord(const BOXCLIPRECORD& record) {
  // The stored part as it was copied, kind part included, as a box read
  // from a definition keeps it.
  static_cast<BOXFIELDS&>(*this) = static_cast<const BOXFIELDS&>(record.box);
  m_boxRect = record.rect;
  m_currentLines = record.currentLines;
  m_pixelWidth = record.pixelWidth;
  if (frmClipRecordHasHeight(m_kind)) m_pixelHeight = record.pixelHeight;
  m_anchors.clear();
  return 1;
}
