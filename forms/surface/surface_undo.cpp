// CDesignUtilViewHelper: the surface's undo snapshots. A snapshot is the
// form's whole definition with the surface options, little-endian:
// u32 N, u16 surface options, N bytes of the definition.
#include <algorithm>

#include "app/window_kind_ids.h"
#include "engine/bytes.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Writes the form into a byte snapshot and reads one back, and carries out undo and redo. After
// stepping, both tell AfterReload whether the record list has no live boxes and reload the
// contents through OnBoxesChanged; in the form designer Undo also refits the record boxes.
constexpr qsizetype kSnapshotHead = 6;

}  // namespace

void CDesignUtilViewHelper::Serialize(QByteArray& snapshot, bool storing) {
  if (storing) {
    const std::vector<uint8_t> definition = WriteDefinition();
    CByteWriter head(kSnapshotHead);
    head.U32(0, static_cast<uint32_t>(definition.size()));
    head.U16(4, m_surfaceOptions);
    snapshot.append(reinterpret_cast<const char*>(head.Bytes().data()), kSnapshotHead);
    snapshot.append(reinterpret_cast<const char*>(definition.data()), static_cast<qsizetype>(definition.size()));
    return;
  }
  const auto bytes = std::span(reinterpret_cast<const uint8_t*>(snapshot.constData()),
                               static_cast<size_t>(snapshot.size()));
  const CByteReader head(bytes);
  const uint32_t length = head.U32(0);
  const uint16_t options = head.U16(4);
  // With too few bytes for the head the open form stays as it is, since CloseForm comes later.
  if (head.Failed()) return;
  // The length is held to what is there: a head saying 500 with 300 bytes after it reads 300.
  const auto definition = bytes.subspan(kSnapshotHead, std::min<size_t>(length, bytes.size() - kSnapshotHead));
  CloseForm();
  // A menu screen belongs to no textbase.
  ParseDefinition(definition, m_windowKind == KIND_MENU_DESIGNER ? nullptr : GetHeader());
  MeasureForm();
  // Set after closing, parsing and measuring, so the snapshot's options are the ones that remain.
  m_surfaceOptions = options;
}

int CDesignUtilViewHelper::Undo() {
  StepBack();
  AfterReload(LiveBoxes(BOXLIST_RECORD).empty());
  OnBoxesChanged();
  if (m_windowKind == KIND_FORM_DESIGNER) RefitAllBoxes();
  return 1;
}

int CDesignUtilViewHelper::Redo() {
  StepForward();
  AfterReload(LiveBoxes(BOXLIST_RECORD).empty());
  OnBoxesChanged();
  return 1;
}

void CDesignUtilViewHelper::RefitAllBoxes() {
  const std::vector<CBox*> boxes = LiveBoxes(BOXLIST_RECORD);
  for (CBox* box : boxes) {
    box->SetRedraw(false);
    box->Refresh();
    box->FitHeightToText();
  }
  for (CBox* box : boxes) box->SetRedraw(true);
  Relayout(0);
}
