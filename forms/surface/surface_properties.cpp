// CDesignUtilViewHelper: the property vocabulary the box-properties pages
// use. A page names a property by the id of its control; the surface sets
// it on the selection (box fields, or the fields of content items), tells
// whether the selection shares one value, and refreshes the boxes.
#include <algorithm>
#include <functional>
#include <optional>

#include "app/window_kind_ids.h"
#include "forms/box.h"
#include "forms/boxes/box_contents.h"
#include "forms/surface/design_util_view_helper.h"

namespace {

// Item web flags ("treatments") the rules below test.
enum : uint16_t {
  TREAT_ALT_TEXT = 0x0004,    // use alternate link text
  TREAT_FILE_REF = 0x0020,    // use a file:// reference for an image
  TREAT_NEW_WINDOW = 0x2000,  // open in a new window
  // Covers the alternate text, file reference and new window bits, plus the two highest bits,
  // which no rule below drops.
  TREAT_KEPT = 0xE024,        // what "Treat content item as" keeps of the old treatment
  TREAT_LINKS = 0x0002,       // the treatments that take alternate text
  TREAT_ALT_OK = 0x0252,
  TREAT_IMAGES = 0x0018,
  TREAT_WINDOWS = 0x1F90,
};
constexpr uint16_t kPictureBestFit = 0x1000;
// An item's numbering: arabic, roman, letters and lower case. The box's own
// copy (its paragraph flags) has no lower-case bit.
constexpr uint16_t kItemNumbering = ITEMS_NUMBERED | ITEMS_ROMAN | ITEMS_LETTERS | ITEMS_LOWER_CASE;
// The box's copy lives in m_lineBreakFlags; SetProperty writes it when all items are numbered
// alike.
constexpr uint16_t kBoxNumbering = 0x0403;

// Decides whether an id goes to the content items or to the box itself, both when setting and when
// comparing. An id added here also needs a case in ApplyItemProperty, which ignores unknown ids
// silently, and in SameItem, which otherwise reports every pair as different.
bool IsItemProperty(int id) {
  switch (id) {
    case 1058: case 3531: case 3534: case 3541: case 3544: case 3555: case 3556: case 3557: case 3558:
    case 3561: case 3562: case 3563: case 3565: case 3670: case 3673: case 3875: case 3876: case 3877: case 3980:
      return true;
    default:
      return false;
  }
}

template <class T>
void SetBits(T& word, T bits, bool on) {
  // Integer promotion turns the result into an int for 16-bit words, hence the cast back to T.
  word = on ? static_cast<T>(word | bits) : static_cast<T>(word & ~bits);
}

template <class T>
void SetMasked(T& word, T mask, int32_t value) {
  // Bits of the value outside the mask are dropped: word 0x31, mask 0x18 and value 0xFF give 0x39.
  word = static_cast<T>((word & ~mask) | (static_cast<T>(value) & mask));
}

// "Treat content item as": the new treatment, with the choices it no
// longer allows dropped.
uint16_t Treatment(uint16_t old, int32_t value) {
  // Going from 0x2090 to value 0x0002 first keeps the new window bit and gives 0x2002; since
  // 0x0002 is none of the window treatments, that bit is then dropped and 0x0002 remains.
  uint16_t t = static_cast<uint16_t>(value | (old & TREAT_KEPT));
  if (!(t & TREAT_LINKS)) t &= static_cast<uint16_t>(~TREAT_ALT_TEXT);
  if (!(t & TREAT_IMAGES)) t &= static_cast<uint16_t>(~TREAT_FILE_REF);
  if (!(t & TREAT_WINDOWS)) t &= static_cast<uint16_t>(~TREAT_NEW_WINDOW);
  return t;
}

void ResetTreatments(CBox& box) {
  // With a value of 0 no treatment bit is left to support the three choices, so at most the bits
  // 0xC000 survive.
  for (FBOXITEM& item : box.m_items) item.webFlags = Treatment(item.webFlags, 0);
}

// Two item values compared under a property's rule.
bool SameItem(int id, const FBOXITEM& a, const FBOXITEM& b) {
  switch (id) {
    // 0x1FDB is the complement of TREAT_KEPT: the treatments are compared without the choices that
    // ride along with them.
    case 1058: return (a.webFlags & 0x1FDB) == (b.webFlags & 0x1FDB);
    case 3531: return a.font == b.font && a.color == b.color;
    case 3534: return (a.numberFlags & 0x0006) == (b.numberFlags & 0x0006);
    case 3541: return (a.itemFlags & kItemNumbering) == (b.itemFlags & kItemNumbering);
    case 3544: return (a.itemFlags & 0x0004) == (b.itemFlags & 0x0004);
    case 3555: return a.beginText == b.beginText;
    case 3556: return a.endText == b.endText;
    case 3557: return a.punctuation == b.punctuation;
    case 3558:
      // The first character decides, so a comma and a comma with a space count as equal; an empty
      // separator equals just another empty one.
      return a.separator.empty() ? b.separator.empty() : !b.separator.empty() && a.separator[0] == b.separator[0];
    case 3561: return a.decimals == b.decimals;
    case 3562: return (a.numberFlags & 0x0010) == (b.numberFlags & 0x0010);
    case 3563: return (a.numberFlags & 0x0020) == (b.numberFlags & 0x0020);
    // The reference item must be numbered, or the answer is false even where the bits agree.
    case 3565: return (b.itemFlags & 0x0403) && (a.itemFlags & 0x0020) == (b.itemFlags & 0x0020);
    case 3670: return (a.numberFlags & 0x01C0) == (b.numberFlags & 0x01C0);
    case 3673: return (a.numberFlags & 0x0008) == (b.numberFlags & 0x0008);
    case 3875: return (a.webFlags & TREAT_ALT_TEXT) == (b.webFlags & TREAT_ALT_TEXT);
    case 3876: return (a.webFlags & TREAT_FILE_REF) == (b.webFlags & TREAT_FILE_REF);
    case 3877: return (a.webFlags & TREAT_NEW_WINDOW) == (b.webFlags & TREAT_NEW_WINDOW);
    case 3980: return a.fileAltText == b.fileAltText;
    default: return false;
  }
}

// What the first item must allow for an item property to be shown at all.
bool ItemAllows(int id, const FBOXITEM& first) {
  // IsPropertyUniform asks this of the reference item alone, before any comparison; a refusal
  // makes the property not uniform.
  switch (id) {
    case 3565: return (first.itemFlags & 0x0403) != 0;
    case 3673: return (first.numberFlags & 0x0006) != 0;
    case 3875: return (first.webFlags & TREAT_ALT_OK) != 0;
    case 3876: return (first.webFlags & TREAT_IMAGES) != 0;
    case 3877: return (first.webFlags & TREAT_WINDOWS) != 0;
    default: return true;
  }
}

// A box property's value, compared between boxes; empty for a rule of its
// own.
std::function<int64_t(const CBox&)> BoxKey(int id) {
  // Boxes agree on a property when their keys are equal. IsPropertyUniform first deals with the
  // ids that have rules of their own, and an id without a key here ends as not uniform.
  switch (id) {
    case 1084: return [](const CBox& b) { return b.m_flags & 0x0008; };
    case 1100: return [](const CBox& b) {
      COLORREF color = 0;
      b.GetBackgroundColor(color, false);
      return static_cast<int64_t>(color);
    };
    case 1113: return [](const CBox& b) { return b.m_flags & 0x0010; };
    // Font and colour are packed into one number so that both must match: font 2 with colour 0xFF
    // gives 0x2000000FF.
    case 1129: case 3523: return [](const CBox& b) { return (static_cast<int64_t>(b.m_labelFont) << 32) | b.m_labelColor; };
    // Two separate bits, 0x0002 for the box flag and 0x0001 for best fit, keep the four
    // combinations apart.
    case 1130: return [](const CBox& b) { return (b.m_flags & 0x0002) | (b.TestPictureFlags(kPictureBestFit) ? 1 : 0); };
    case 1139: return [](const CBox& b) { return b.TestPictureFlags(kPictureBestFit) ? 1 : 0; };
    case 1263: case 1264: return [](const CBox& b) { return b.m_webFlags & 0x34C0; };
    case 3504: return [](const CBox& b) { return b.m_area; };
    case 3507: return [](const CBox& b) { return b.m_boxRect.left; };
    case 3508: return [](const CBox& b) { return b.m_boxRect.top; };
    case 3514: return [](const CBox& b) { return b.m_top; };
    case 3515: return [](const CBox& b) { return b.m_left; };
    case 3516: return [](const CBox& b) { return b.m_minLines; };
    case 3517: return [](const CBox& b) { return b.m_maxLines; };
    case 3518: return [](const CBox& b) { return b.m_width; };
    case 3520: return [](const CBox& b) { return b.m_flags & 0x0600; };
    case 3525: return [](const CBox& b) { return b.m_labelFlags; };
    case 3535: return [](const CBox& b) { return b.m_flags & 0x0001; };
    case 3537: return [](const CBox& b) { return b.m_flags & 0x0800; };
    case 3545: return [](const CBox& b) { return b.m_lineBreakFlags & 0x0018; };
    case 3553: return [](const CBox& b) { return b.m_flags & 0x0004; };
    case 3580: return [](const CBox& b) { return b.m_flags & 0x00E0; };
    case 3584: return [](const CBox& b) { return b.m_indent; };
    case 3585: return [](const CBox& b) { return b.m_labelWidth; };
    case 3686: return [](const CBox& b) { return b.m_dropListCount; };
    case 3687: return [](const CBox& b) { return b.m_webFlags & 0x0100; };
    case 3688: return [](const CBox& b) { return b.m_webFlags & 0x0200; };
    default: return nullptr;
  }
}

}  // namespace

// --- Setting ----------------------------------------------------------------------------

int CDesignUtilViewHelper::SetProperty(int id, const PROPVALUE& value, int item) {
  // An empty selection returns 0, the same as success.
  if (m_selection.empty()) return 0;
  // Anchoring concerns the selection as a whole, so it goes to SetAnchoring once and skips the
  // loop below.
  if (id == 3510 || id == 3512) return SetAnchoring(id == 3510 ? ANCHOR_FLOAT : ANCHOR_FORM, nullptr);
  // An item index has a meaning within one box; with several boxes selected it is ignored and all
  // their items are set.
  const bool allItems = item < 0 || m_selection.size() > 1;
  // The loop runs over a copy, because the refresh after each box calls layout code and must not
  // disturb the iteration.
  const std::vector<CBox*> boxes = m_selection;
  for (CBox* box : boxes) {
    if (IsItemProperty(id)) {
      if (allItems) {
        for (FBOXITEM& each : box->m_items) ApplyItemProperty(*box, each, id, value, true);
        // Numbering given to every item is the box's too.
        if (id == 3541) SetMasked<uint16_t>(box->m_lineBreakFlags, kBoxNumbering, value.value);
        if (id == 3565) SetBits<uint16_t>(box->m_lineBreakFlags, 0x0020, value.value != 0);
      } else if (static_cast<size_t>(item) < box->m_items.size()) {
        ApplyItemProperty(*box, box->m_items[static_cast<size_t>(item)], id, value, false);
        // One item now has a numbering of its own, so the box no longer claims a numbering common
        // to all its items.
        if (id == 3541) box->m_lineBreakFlags &= static_cast<uint16_t>(~kBoxNumbering);
      }
    } else if (!ApplyBoxProperty(*box, id, value)) {
      // ApplyBoxProperty refuses by id alone, so an unknown id fails at the first box and no box
      // is left half changed.
      return -1;
    }
    ApplyBoxPropertyChange(*box, id);
  }
  return 0;
}

int CDesignUtilViewHelper::SetItemProperty(int id, const PROPVALUE& value, FBOXITEM* item) {
  if (!item || !IsItemProperty(id)) return -1;
  // The item is found by its address, so the pointer must lead into the m_items of a selected box;
  // a copy of an item gives -1.
  for (CBox* box : m_selection)
    for (FBOXITEM& each : box->m_items)
      if (&each == item) {
        ApplyItemProperty(*box, each, id, value, false);
        ApplyBoxPropertyChange(*box, id);
        return 0;
      }
  return -1;
}

void CDesignUtilViewHelper::ApplyItemProperty(CBox& box, FBOXITEM& item, int id, const PROPVALUE& v, bool) {
  const bool on = v.value != 0;
  switch (id) {
    case 1058: item.webFlags = Treatment(item.webFlags, v.value); break;
    case 3531: SetItemFont(box, item, static_cast<uint16_t>(v.value), static_cast<COLORREF>(v.extra)); break;
    case 3534:
      // The whole word is replaced, including the bits set by 3562, 3563, 3670 and 3673, so those
      // have to be applied after this one. Decimals come along in v.extra and count just with bit
      // 0x0002: value 0x0006 with extra 3 stores 3, value 0x0004 stores 0.
      item.numberFlags = static_cast<uint16_t>(v.value);
      item.decimals = static_cast<uint8_t>((v.value & 0x0002) ? v.extra : 0);
      break;
    case 3541: SetMasked<uint16_t>(item.itemFlags, kItemNumbering, v.value); break;
    case 3544: SetBits<uint16_t>(item.itemFlags, 0x0004, on); break;
    case 3555: item.beginText = v.text; break;
    case 3556: item.endText = v.text; break;
    case 3557: item.punctuation = v.text; break;
    case 3558: item.separator = v.text; break;
    case 3561: item.decimals = static_cast<uint8_t>(v.value); break;
    case 3562: SetBits<uint16_t>(item.numberFlags, 0x0010, on); break;
    case 3563: SetBits<uint16_t>(item.numberFlags, 0x0020, on); break;
    case 3565: SetBits<uint16_t>(item.itemFlags, 0x0020, on); break;
    case 3670: SetMasked<uint16_t>(item.numberFlags, 0x0180, v.value); break;
    case 3673: SetBits<uint16_t>(item.numberFlags, 0x0008, on); break;
    // The same conditions as in ItemAllows: an item whose treatment does not take the choice is
    // passed over, so a mixed selection can be set in one go.
    case 3875: if (item.webFlags & TREAT_ALT_OK) SetBits<uint16_t>(item.webFlags, TREAT_ALT_TEXT, on); break;
    case 3876: if (item.webFlags & TREAT_IMAGES) SetBits<uint16_t>(item.webFlags, TREAT_FILE_REF, on); break;
    case 3877: if (item.webFlags & TREAT_WINDOWS) SetBits<uint16_t>(item.webFlags, TREAT_NEW_WINDOW, on); break;
    case 3980: item.fileAltText = v.text; break;
    default: break;
  }
}

bool CDesignUtilViewHelper::ApplyBoxProperty(CBox& box, int id, const PROPVALUE& v) {
  const bool on = v.value != 0;
  switch (id) {
    case 1059:
      // The addition works as an OR as long as the value stays within the cleared bits 0x04C0.
      // Flags 0x0340 with value 0x80 become 0x0300, then 0x0380, and end as 0x0080 once 0x0300 is
      // removed.
      box.m_webFlags = static_cast<uint16_t>((v.value + (box.m_webFlags & ~0x04C0)) & ~0x0300);
      box.m_dropListCount = 0;
      ResetTreatments(box);
      break;
    case 1084: SetBits<uint16_t>(box.m_flags, BOXF_OWN_BACKGROUND, on); break;
    case 1109: box.SetBackgroundColor(static_cast<COLORREF>(v.value)); break;
    case 1113: SetBits<uint16_t>(box.m_flags, BOXF_NOSPACE, on); break;
    case 1129:
    case 3523:
      box.m_labelFont = static_cast<uint16_t>(v.value);
      box.m_labelColor = static_cast<COLORREF>(v.extra);
      break;
    case 1130:
      SetBits<uint16_t>(box.m_flags, BOXF_SIZE2C, on);
      box.FitHeightToText();
      break;
    case 1139:
      if (on) box.SetPictureFlags(kPictureBestFit);
      else box.ClearPictureFlags(kPictureBestFit);
      // The best-fit flag affects the box's measures, so the rectangles are computed again after
      // it is set or cleared.
      box.ComputeRects(true, nullptr);
      break;
    case 1260:
      // The old choice among the bits 0x14C0 is cleared before the new one is added. What follows
      // removes flags that do not go with the new choice: 64 and 4096 also reset the drop-list
      // count, while 128 leaves it as it is.
      box.m_webFlags = static_cast<uint16_t>(v.value + (box.m_webFlags & ~0x14C0));
      if (v.value == 64) {
        box.m_dropListCount = 0;
        box.m_webFlags &= static_cast<uint16_t>(~0x2100);
      } else if (v.value == 4096) {
        box.m_webFlags &= static_cast<uint16_t>(~0x2100);
        box.m_dropListCount = 0;
        // This must follow the clearing of 0x2100, which contains the same bit. Flags 0x2140 with
        // value 4096 and extra 0 pass through 0x3100 and 0x1000 to 0x3000.
        if (v.extra == 0) box.m_webFlags |= 0x2000;
      } else if (v.value == 128) {
        box.m_webFlags &= static_cast<uint16_t>(~0x2200);
      }
      // The items' treatments belonged to the previous choice, so they are cleared whichever value
      // was given.
      ResetTreatments(box);
      break;
    case 3514: box.m_top = static_cast<int16_t>(v.value); break;
    case 3515: box.m_left = static_cast<int16_t>(v.value); break;
    case 3516: box.m_minLines = static_cast<uint8_t>(v.value); break;
    case 3517: box.m_maxLines = static_cast<uint8_t>(v.value); break;
    case 3518: box.SetWidth(static_cast<int16_t>(v.value)); break;
    case 3520:
      SetMasked<uint16_t>(box.m_flags, BOXF_QUERY_OR | BOXF_QUERY_NOT, v.value);
      box.ConnectorByFlags();
      break;
    case 3525: box.m_labelFlags = static_cast<uint16_t>(v.value); break;
    case 3535: SetBits<uint16_t>(box.m_flags, BOXF_BORDER, on); break;
    case 3537: SetBits<uint16_t>(box.m_flags, BOXF_SCROLL_BAR, on); break;
    case 3543: box.SetHeight(static_cast<int16_t>(v.value)); break;
    case 3545: SetMasked<uint16_t>(box.m_lineBreakFlags, 0x0018, v.value); break;
    case 3553:
      if (on) {
        box.m_flags |= BOXF_SHOW_LABEL;
        // Boxes labelled together take their fields' names where they
        // have no label of their own.
        if (m_selection.size() > 1 && box.m_label.empty())
          if (std::optional<std::string> names = box.GetLinkFieldNames(FNAMES_ALL)) box.SetLabelText(*names);
      } else {
        box.m_flags &= static_cast<uint16_t>(~BOXF_SHOW_LABEL);
        // Hiding the label also empties its text, so showing it later starts without one; a lone
        // box then stays empty, while boxes labelled together may take field names.
        box.SetLabelText(std::string());
      }
      break;
    case 3580: SetMasked<uint16_t>(box.m_flags, 0x00E0, v.value); break;
    case 3581:
      box.m_webFlags = static_cast<uint16_t>(v.value + (box.m_webFlags & ~0x14C0));
      // For 128 and 1024 the flags 0x2300 and the drop-list count are dropped; with other values
      // both stay.
      if (v.value == 128 || v.value == 1024) {
        box.m_webFlags &= static_cast<uint16_t>(~0x2300);
        box.m_dropListCount = 0;
      }
      ResetTreatments(box);
      break;
    case 3584: box.m_indent = static_cast<uint16_t>(v.value); break;
    case 3585: box.m_labelWidth = static_cast<uint16_t>(v.value); break;
    case 3686: box.m_dropListCount = static_cast<uint16_t>(v.value); break;
    case 3687:
      SetBits<uint16_t>(box.m_webFlags, BOXW_BROWSE_LIMIT, on);
      // Switching the limit off discards the count. Switching it on leaves the count as it is, to
      // be set through 3686.
      if (!on) box.m_dropListCount = 0;
      break;
    case 3688: SetBits<uint16_t>(box.m_webFlags, BOXW_T, on); break;
    // Accepted with no field to set, because the work is done by ApplyBoxPropertyChange, which
    // hides the box; without this case SetProperty would return -1.
    case 4196: break;
    default: return false;
  }
  return true;
}

// --- Uniform values ----------------------------------------------------------------------

int CDesignUtilViewHelper::IsPropertyUniform(int id) const {
  if (m_selection.empty()) return 0;
  const CBox& first = *m_selection.back();  // the first box selected
  if (IsItemProperty(id)) {
    // The first item of this box is the reference for all the others, so without one there is
    // nothing to compare.
    if (first.m_items.empty()) return 0;
    const FBOXITEM& ref = first.m_items.front();
    if (!ItemAllows(id, ref)) return 0;
    const std::vector<CBox*> boxes = m_selection.size() == 1 ? std::vector<CBox*>{m_selection.front()} : m_selection;
    // A further box without items has nothing to differ in and does not spoil the result.
    for (const CBox* box : boxes)
      for (const FBOXITEM& item : box->m_items)
        if (!SameItem(id, item, ref)) return 0;
    return 1;
  }
  auto every = [this](const std::function<bool(const CBox&)>& test) {
    return std::all_of(m_selection.begin(), m_selection.end(), [&](const CBox* b) { return test(*b); }) ? 1 : 0;
  };
  switch (id) {
    // These ids answer 1 for any selection that is not empty, whatever the boxes hold.
    case 1059: case 1109: case 1260: case 3581: case 4196: return 1;
    // For a single box the answer tells whether one of these flags is set at all; several boxes go
    // on to the comparison of keys below.
    case 1264:
      if (m_selection.size() == 1) {
        const uint16_t flags = first.m_webFlags;
        return (flags & (BOXW_B | BOXW_I | BOXW_DROP_LIST)) ? 1 : (flags & BOXW_PASSWORD) ? 1 : 0;
      }
      break;
    case 3503: return every([](const CBox& b) { return b.m_top == 0; });
    // Both ids get the same answer: whether the boxes share one mode other than anchoring to
    // boxes. It does not tell which of the two modes it is.
    case 3510: case 3512:
      return first.m_anchorMode != ANCHOR_BOXES &&
             every([&first](const CBox& b) { return b.m_anchorMode == first.m_anchorMode; });
    case 3511: return every([](const CBox& b) { return b.m_anchorMode == ANCHOR_BOXES; });
    case 3543:
      // Equal heights are not enough: one box without a fixed height, the first included, makes
      // the answer 0.
      return every([&first](const CBox& b) { return b.m_fixedHeight && b.m_height == first.m_height; });
    case 3576:
      // Kinds must match, and fields must also lie in the same area. In the query designer the
      // first items must be of the same type too, unless one of the boxes has no items.
      return every([&first, this](const CBox& b) {
        if (b.m_kind != first.m_kind) return false;
        if (b.m_kind == BOXK_FIELD && b.m_area != first.m_area) return false;
        if (m_windowKind == KIND_QUERY_DESIGNER && !b.m_items.empty() && !first.m_items.empty() &&
            b.m_items.front().type != first.m_items.front().type)
          return false;
        return true;
      });
    case 3585:
      // The label width counts for a label on the left with one of the two width flags. The first
      // box alone is tested for this; the widths themselves are then compared through BoxKey.
      if ((first.m_labelFlags & LBL_POSITION_MASK) != LBL_LEFT || !(first.m_labelFlags & (LBL_FIXED_WIDTH | LBL_WIDTH_LESS_GAP)))
        return 0;
      break;
    default:
      break;
  }
  const auto key = BoxKey(id);
  if (!key) return 0;
  const int64_t value = key(first);
  return every([&key, value](const CBox& b) { return key(b) == value; });
}

// --- Refreshing a box after a change ------------------------------------------------------------

void CDesignUtilViewHelper::ApplyBoxPropertyChange(CBox& box, int id) {
  // Redrawing is off until the end of the method, so every case must leave by break; a return in
  // between would keep the box from redrawing.
  box.SetRedraw(false);
  switch (id) {
    case 1084:
    case 1109:
      box.ApplyFormChange(224);
      break;
    case 1127:
      box.SetCaption(box.m_label);
      break;
    case 1129:
    case 3523:
      GetFont(box.m_labelFont, false);
      // Both ids store the same label font and colour; 3523 refreshes the label alone, while 1129
      // has the box apply its font.
      if (id == 3523)
        box.InvalidateLabel();
      else
        box.ApplyFont();
      break;
    case 3514:
    case 3515:
      // A new top or left can affect other boxes, so the layout runs for the surface and not just
      // for this box.
      Relayout(0);
      box.BringToFront();
      break;
    case 3516:
    case 3517:
      box.FitHeightToText();
      break;
    case 3518:
      box.ApplyWidth();
      box.Relayout();
      break;
    case 3522:
      box.SetHidden(false);
      box.PositionLabel();
      break;
    case 3531:
      box.Repaint();
      break;
    case 3535:
      // The style is copied from m_flags, so the flag has to be set before this call, as
      // SetProperty does.
      SetBits<uint32_t>(box.m_contentsStyle, CS_BORDER, (box.m_flags & BOXF_BORDER) != 0);
      box.ApplyBorderStyle();
      break;
    case 3543:
      // Without a fixed height the rectangles are not computed here, and Relayout alone follows.
      if (box.m_fixedHeight) box.ComputeRects(true, nullptr);
      box.Relayout();
      break;
    case 3553:
      if (!(box.m_flags & BOXF_SHOW_LABEL)) {
        // The state bit follows the show-label flag and has to be right before the Relayout below,
        // which both branches share.
        box.m_state &= ~BOXS_LABEL_AREA;
      } else {
        GetFont(box.m_labelFont, false);
        box.m_state |= BOXS_LABEL_AREA;
      }
      box.Relayout();
      break;
    case 3580:
      LoadBoxContent(box);
      break;
    case 4196:
      box.SetHidden(true);
      break;
    default:
      break;
  }
  box.SetRedraw(true);
  Invalidate(false);
}
