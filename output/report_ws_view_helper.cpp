// CReportWSViewHelper: the boxes output makes, its default boxes, record
// moves in the ordered copy, layout snapshots and the height cap.
#include "output/report_ws_view_helper.h"

#include <algorithm>

#include "app/window_kind_ids.h"
#include "engine/bytes.h"
#include "engine/recset.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/display_box.h"
#include "forms/form_document.h"
#include "forms/form_units.h"
#include "platform/framework/scroll_view.h"
#include "output/ws_record.h"

namespace {

constexpr uint32_t kSnapshotConstant = 1;
// A chunk is never shorter than its own length field, so a walk from chunk to chunk moves on by at
// least 4 bytes.
constexpr size_t kChunkLengthSize = 4;

// Lowest byte first whatever the host's byte order: 0x01020304 is stored as 04 03 02 01.
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

}  // namespace

CReportWSViewHelper::CReportWSViewHelper(uint32_t windowKind) : CPersistentViewHelper(windowKind) {}

CReportWSViewHelper::~CReportWSViewHelper() = default;

// Kinds the base factory does not make become display boxes, so the caller, who owns the result,
// gets a box for any kind. Only the fallback box is attached here, once its kind and type are set.
std::unique_ptr<CBox> CReportWSViewHelper::CreateBox(uint16_t kind) {
  if (std::unique_ptr<CBox> box = CreateBoxOfKind(kind)) return box;
  auto box = std::make_unique<CDisplayBox>();
  if (kind == BOXK_RICH_TEXT) {
    box->m_kind = BOXK_RICH_TEXT;
    box->m_type = BOXT_RICH_TEXT;
    box->m_fixedHeight = 1;
    box->m_viewFlags |= BOXV_FORCED_VALUE;
  } else if (kind == BOXK_LINK_FIELD) {
    box->m_kind = BOXK_LINK_FIELD;
    box->m_type = BOXT_LINK_FIELD;
  }
  box->AttachToView(m_dbctx, this, m_view);
  return box;
}

int CReportWSViewHelper::FireReportInitialize() {
  if (!AreFormEventsEnabled(0)) return 1;
  return RunFormScript("onReportInitialize");
}

int CReportWSViewHelper::CreateDefaultBoxes(int skip) {
  if (skip) return 0;
  if (CPersistentViewHelper::CreateDefaultBoxes(skip) != 0) return -1;
  // The basic form of a printed report numbers its pages; the report
  // window shows no pages, and the file writers keep to the record boxes.
  if (m_windowKind == KIND_REPORT || m_windowKind == KIND_WRITE_TO_FILE || m_windowKind == KIND_WRITE_TO_HTML) return 0;
  return CreateDefaultMarginBoxes();
}

// The move works on a local position; m_setPosition and m_recno change together, and only once a
// record is found, so a failed move leaves the helper on its record.
int32_t CReportWSViewHelper::SetSetRecord(int move) {
  const CTBRSet* set = CurrentSet();
  if (!set) return -1;
  int32_t position = m_setPosition;
  const int32_t recno = set->getSetRecno(move, position);
  if (recno <= 0) return -1;
  m_setPosition = position;
  m_recno = recno;
  return recno;
}

CRecSet* CReportWSViewHelper::OrderedCopy() const {
  const CTBRSet* set = CurrentSet();
  return set ? set->getSortSet() : nullptr;
}

void CReportWSViewHelper::ConvertRecordSpacing() {
  int32_t spacing = m_recordSpacing;
  UnitsToPixelsY(spacing, nullptr);
  // Clamped before narrowing, since a bare cast would wrap: 70000 pixels would turn into 4464, and
  // a negative spacing into a huge one.
  m_recordSpacingPixels = static_cast<uint16_t>(std::clamp<int32_t>(spacing, 0, 0xFFFF));
}

// --- Layout snapshots ----------------------------------------------------------------------

int CReportWSViewHelper::SaveLayoutSnapshot(WSRECORD& entry) {
  const CBoxList& list = Context().recordBoxes;
  std::vector<uint32_t> sizes;
  sizes.reserve(list.Size());
  size_t chunks = 0;
  for (const auto& box : list.Boxes()) {
    const uint32_t size = std::max<uint32_t>(box->GetSnapshotSize(), kChunkLengthSize);
    sizes.push_back(size);
    chunks += size;
  }
  const size_t length = kSnapshotHeader + chunks + kSnapshotReserve;
  auto snapshot = std::make_unique<uint8_t[]>(length);
  std::fill_n(snapshot.get(), length, uint8_t{0});
  uint8_t* at = snapshot.get() + kSnapshotHeader;
  uint32_t hits = 0;
  for (size_t i = 0; i < list.Size(); ++i) {
    const std::span<uint8_t> chunk(at, sizes[i]);
    list.At(i)->SaveSnapshot(chunk);
    // Written after the box has saved itself, so the chunk starts with exactly the size that
    // RestoreLayoutSnapshot must step by.
    Put32(at, sizes[i]);
    // A chunk too short to hold a hit count at kSnapshotBase adds no hits.
    if (sizes[i] >= CBox::kSnapshotBase + 4) hits += CByteReader(chunk).U32(CBox::kSnapshotBase);
    at += sizes[i];
  }
  Put32(snapshot.get(), static_cast<uint32_t>(length));
  Put32(snapshot.get() + 4, static_cast<uint32_t>(entry.recno));
  Put32(snapshot.get() + kSnapshotHitsAt, hits);
  Put32(snapshot.get() + 12, kSnapshotConstant);
  Put16(snapshot.get() + 16, static_cast<uint16_t>(list.Size()));
  entry.snapshot = std::move(snapshot);
  entry.snapshotLength = static_cast<uint32_t>(length);
  return 1;
}

// The length and box count are checked before any box is touched. Chunks are matched to boxes by
// their order alone, so the list must hold the same boxes in the same order as when the snapshot
// was saved.
int CReportWSViewHelper::RestoreLayoutSnapshot(const WSRECORD& entry) {
  if (!entry.snapshot || entry.snapshotLength < kSnapshotHeader + kSnapshotReserve) return 0;
  const std::span<const uint8_t> bytes(entry.snapshot.get(), entry.snapshotLength);
  const CByteReader r(bytes);
  const CBoxList& list = Context().recordBoxes;
  if (r.U32(0) != entry.snapshotLength || r.U16(16) != list.Size()) return 0;
  const size_t end = entry.snapshotLength - kSnapshotReserve;
  size_t at = kSnapshotHeader;
  // Redrawing is off for the whole list first, so no box paints while others still show the
  // previous record.
  for (const auto& box : list.Boxes()) box->SetRedraw(false);
  for (const auto& box : list.Boxes()) {
    const uint32_t size = at + kChunkLengthSize <= end ? r.U32(at) : 0;
    // A chunk may not run into the reserve, and one below 4 bytes would not carry the walk
    // forward.
    if (size < kChunkLengthSize || at + size > end) break;
    box->RestoreSnapshot(bytes.subspan(at, size));
    at += size;
  }
  PlacePane(entry);
  for (const auto& box : list.Boxes()) {
    // Deleted boxes stay in the list and have a chunk, which keeps the order in step, but they are
    // neither laid out nor drawn again.
    if (box->IsDeleted()) continue;
    box->Relayout();
    box->SetRedraw(true);
  }
  return 1;
}

// --- Height cap -------------------------------------------------------------------------------

void CReportWSViewHelper::CapRecordHeight() {
  CBoxList& list = Context().recordBoxes;
  // The boxes serve record after record, so marks left by an earlier tall record are cleared
  // first.
  for (const auto& box : list.Boxes()) box->m_flags &= static_cast<uint16_t>(~BOXF_VSCROLL);
  // Each turn shrinks one box or stops; a box shrunk to the smallest
  // height is no longer the tallest, so the turns end.
  for (size_t turn = 0; turn <= list.Size() && RecordHeight() > kMaxRecordHeight; ++turn) {
    CBox* tallest = nullptr;
    for (const auto& box : list.Boxes()) {
      if (box->IsDeleted() || box->IsHidden()) continue;
      if (!tallest || box->GetVisibleHeight() > tallest->GetVisibleHeight()) tallest = box.get();
    }
    if (!tallest || tallest->GetVisibleHeight() <= kMinShrunkBoxHeight) return;
    const int32_t height = tallest->GetVisibleHeight();
    // With a record of 36000 and a tallest box of 7000, the excess of 6000 leaves 1000 wanted; the
    // box stops at 2000, giving up 5000, and the next turn looks for the rest elsewhere.
    const int32_t wanted = height - (RecordHeight() - kMaxRecordHeight);
    const int32_t target = std::max(wanted, kMinShrunkBoxHeight);
    // The contents take the change; the label and frame stay.
    tallest->SetContentsHeight(tallest->m_contentsRect.Height() + (target - height));
    tallest->m_flags |= BOXF_VSCROLL;
    // RecordHeight reads the form's extent, which must reflect the shrunk box before the next turn
    // tests it.
    Relayout(0);
    // This box could take the whole excess itself; another turn is needed only when the smallest
    // height cut the shrinking short.
    if (wanted >= kMinShrunkBoxHeight) return;
  }
}
