// CDesignUtilViewHelper: the box clipboard. Copying writes the selected
// boxes into the private stream (box_clipboard_stream.h); pasting reads
// it, makes the boxes the window accepts, places them below the primary
// box (or at a point), links them in, makes them live and selects them.
#include <QString>
#include <algorithm>
#include <cctype>

#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/valid.h"
#include "forms/box.h"
#include "forms/box_clipboard_stream.h"
#include "forms/box_list.h"
#include "forms/surface/design_util_view_helper.h"
#include "platform/framework/clipboard.h"
#include "platform/framework/message_box.h"

namespace {

const QString kBoxFormat = QStringLiteral("_Trellic FLVR DesFObject");
constexpr uint32_t kDesignNoScripts = 0x00100000;  // document state: no script boxes in the form designer
constexpr size_t kNameRoom = 9;                     // characters a name may grow by while it is made unique

// A name as names are compared: without regard to case. Most are plain
// ASCII, folded as they stand; others through Qt's case folding.
std::string Folded(const std::string& name) {
  const bool ascii = std::all_of(name.begin(), name.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!ascii) return QString::fromStdString(name).toCaseFolded().toStdString();
  std::string folded = name;
  for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return folded;
}

}  // namespace

// --- Copying --------------------------------------------------------------------------

std::vector<uint8_t> CDesignUtilViewHelper::SerializeSelection() const {
  BOXCLIPBOARD clip;
  clip.sourceKind = static_cast<int32_t>(m_windowKind);
  const CBoxList* list = GetBoxList(GetBoxListCode());
  std::vector<const CBox*> collected;
  if (list)
    for (const auto& box : list->Boxes())
      if (!box->IsDeleted() && IsSelected(box.get())) collected.push_back(box.get());
  for (const CBox* box : collected) {
    BOXCLIPENTRY& entry = clip.boxes.emplace_back();
    entry.kind = box->m_kind;
    entry.area = box->m_area;
    if (!box->Anchors().empty()) {
      const auto at = std::find(collected.begin(), collected.end(), box->Anchors().front());
      if (at != collected.end()) entry.anchor = static_cast<int16_t>(at - collected.begin());
    }
    entry.record = box->GetClipboardRecord(*list);
  }
  const CFormFontChain& fonts = Context().fonts;
  for (uint16_t i = 0; i < fonts.Count(); ++i) clip.fonts.push_back(fonts.Entry(i)->description);
  return frmWriteBoxClipboard(clip, ScreenDevice().PixelsPerInchY());
}

int CDesignUtilViewHelper::CopySelection() {
  const std::vector<uint8_t> bytes = SerializeSelection();
  platform::ClipboardContent content;
  content.privateFormats.emplace_back(kBoxFormat,
                                      QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size())));
  platform::clipboard::set(content);
  return 1;
}

int CDesignUtilViewHelper::CanPaste() const { return platform::clipboard::hasPrivate(kBoxFormat) ? 1 : 0; }

// --- The boxes a window accepts ------------------------------------------------------------

std::unique_ptr<CBox> CDesignUtilViewHelper::CreateClipboardBox(int32_t, uint16_t, uint16_t) { return nullptr; }

std::unique_ptr<CBox> CDesignUtilViewHelper::CreateDesignerClipboardBox(int32_t sourceKind, uint16_t kind) {
  const bool fieldKind = kind == BOXK_FIELD || kind == BOXK_RICH_TEXT || kind == BOXK_LINK_FIELD;
  const bool scriptKind = kind == BOXK_BUTTON || kind == BOXK_INPUT;
  const bool always = kind == BOXK_LITERAL || kind == BOXK_PICTURE;
  bool accepted = false;
  switch (m_windowKind) {
    case KIND_FORM_DESIGNER:
      accepted = (fieldKind && sourceKind == KIND_FORM_DESIGNER) || always ||
                 (scriptKind && !TestState(kDesignNoScripts));
      break;
    case KIND_QUERY_DESIGNER:
      accepted = (fieldKind && (sourceKind == KIND_FORM_DESIGNER || sourceKind == KIND_QUERY_DESIGNER)) || always ||
                 scriptKind;
      break;
    case KIND_MENU_DESIGNER:
      accepted = (kind == BOXK_FIELD && sourceKind == KIND_MENU_DESIGNER) || always || scriptKind;
      break;
    default:
      break;
  }
  if (!accepted) return nullptr;
  return fieldKind ? CreateBox(kind) : CreateBoxOfKind(kind);
}

// --- Pasting ----------------------------------------------------------------------------------

std::vector<std::unique_ptr<CBox>> CDesignUtilViewHelper::LoadSelection(const BOXCLIPBOARD& clip) {
  std::vector<std::unique_ptr<CBox>> made;
  std::vector<CBox*> atPosition(clip.boxes.size(), nullptr);
  for (size_t i = 0; i < clip.boxes.size(); ++i) {
    const BOXCLIPENTRY& entry = clip.boxes[i];
    std::unique_ptr<CBox> box = CreateClipboardBox(clip.sourceKind, entry.kind, entry.area);
    if (!box) continue;  // a kind this window does not take; boxes anchored to it float
    box->ReadClipboardRecord(entry.record);
    CBox* adapted = box->AdaptToViewKind(m_windowKind);
    if (adapted && adapted != box.get()) {
      box->DestroyBox();
      box.reset(adapted);
    }
    atPosition[i] = box.get();
    made.push_back(std::move(box));
  }
  for (size_t i = 0; i < clip.boxes.size(); ++i) {
    CBox* box = atPosition[i];
    if (!box) continue;
    box->ClearAnchors();
    const int16_t anchor = clip.boxes[i].anchor;
    if (box->m_anchorMode != ANCHOR_FORM && anchor >= 0 && atPosition[static_cast<size_t>(anchor)])
      box->AddAnchorBox(atPosition[static_cast<size_t>(anchor)], 3);  // keeps the anchor mode
    if (box->Anchors().empty()) box->SetAnchorMode(ANCHOR_FLOAT);
  }
  CFormFontChain pasted;
  for (const LOGFONT& font : clip.fonts) pasted.Append(font);
  for (const auto& box : made) RemapFonts(*box, pasted);
  return made;
}

void CDesignUtilViewHelper::RemapFonts(CBox& box, const CFormFontChain& pasted) {
  const COLORREF window = WindowColor();
  if (box.m_labelFont != 1) {
    const FORMFONT* entry = pasted.Entry(box.m_labelFont);
    // A number the copying form had no font for takes the title font.
    box.m_labelFont = entry ? FindFont(entry->description) : 1;
    AddFontUse(box.m_labelFont, box.m_labelColor, window);
  }
  for (FBOXITEM& item : box.m_items) {
    if (item.font == 0) continue;
    const FORMFONT* entry = pasted.Entry(item.font);
    item.font = entry ? FindFont(entry->description) : 0;
    AddFontUse(item.font, item.color, window);
  }
}

int CDesignUtilViewHelper::PasteSelection(const QPoint* point) {
  if (!platform::clipboard::hasPrivate(kBoxFormat)) return 0;
  const QByteArray data = platform::clipboard::privateData(kBoxFormat);
  if (data.isEmpty()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  return PasteStream(std::span(reinterpret_cast<const uint8_t*>(data.constData()), static_cast<size_t>(data.size())),
                     point);
}

int CDesignUtilViewHelper::PasteStream(std::span<const uint8_t> bytes, const QPoint* point) {
  const std::optional<BOXCLIPBOARD> clip = frmReadBoxClipboard(bytes, ScreenDevice().PixelsPerInchY());
  if (!clip) {
    // Malformed data is refused whole, before anything changes.
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  std::vector<std::unique_ptr<CBox>> made = LoadSelection(*clip);
  if (made.empty()) return 0;
  std::vector<CBox*> pasted;
  for (auto& box : made) {
    if (TestSurfaceOption(SURF_WORK_IN_MARGIN))
      box->m_area = BOXA_MARGIN;
    else if (box->m_area == BOXA_MARGIN)
      box->m_area = BOXA_RECORD;
    pasted.push_back(box.get());
  }
  // The boxes are laid out once they are all in: none lays the form out as
  // it takes its text.
  SetHelperFlag(HELPER_BUSY, true);
  if (m_layoutKind == LAYOUT_TABULAR && !TestSurfaceOption(SURF_WORK_IN_MARGIN)) {
    CBox* after = m_primary;
    for (auto& box : made) {
      box->ClearAnchors();
      after = InsertTabularColumn(std::move(box), after);
      PrepareNewBox(*after, true);
    }
  } else {
    LinkPastedBoxes(made, point);
  }
  SetHelperFlag(HELPER_BUSY, false);
  LayoutAllFloatingBoxes();
  ComputeRowHeight();
  OnBoxesChanged();
  Invalidate(true);
  BuildTabOrder();
  ClearSelection();
  NAMECOUNTS names = CountNames();
  for (CBox* box : pasted) {
    MakeBoxNameUnique(*box, names);
    AddToSelection(box);
    box->OnGotFocus();
  }
  Context().calculations.clear();
  if (PrepareCalculations() != 0 && m_dbctx) fwCheckDbError(m_dbctx, 0, nullptr, 1);
  MarkFormChanged();
  RetargetPropertiesDialog(false);
  return 1;
}

void CDesignUtilViewHelper::LinkPastedBoxes(std::vector<std::unique_ptr<CBox>>& made, const QPoint* point) {
  // The place: below the primary box, or where the point says.
  RECT rect = made.front()->m_boxRect;
  int32_t gap = 0;
  for (const auto& box : made)
    rect = RECT{std::min(rect.left, box->m_boxRect.left), std::min(rect.top, box->m_boxRect.top),
                std::max(rect.right, box->m_boxRect.right), std::max(rect.bottom, box->m_boxRect.bottom)};
  for (const auto& box : made)
    if (box->m_anchorMode == ANCHOR_FLOAT && box->m_boxRect.top == rect.top) gap = std::max<int32_t>(gap, box->m_top);
  int16_t gapPixels = static_cast<int16_t>(gap);
  ShortUnitsToPixelsY(gapPixels, nullptr);
  auto moveTo = [&rect](int32_t top) {
    rect.bottom += top - rect.top;
    rect.top = top;
  };
  CBox* above = nullptr;
  if (point) {
    moveTo(point->y());
    above = FindBoxAbove(rect);
  } else if (m_primary) {
    above = m_primary;
    moveTo(above->m_boxRect.bottom);
  } else {
    moveTo(0);
  }
  int32_t dy = 0;
  MakeRoom(rect, gapPixels, 0, dy);

  // Linking in: first the boxes without anchors, then each box after its
  // anchor once that is linked (the stream has no circles).
  CBoxList* list = TestSurfaceOption(SURF_WORK_IN_MARGIN) ? GetBoxList(BOXLIST_MARGIN) : CurrentList();
  if (above && ListOf(above)) list = ListOf(above);
  std::vector<CBox*> boxes;
  std::vector<bool> free;
  for (const auto& box : made) {
    boxes.push_back(box.get());
    free.push_back(box->Anchors().empty());
  }
  std::vector<bool> linked(made.size(), false);
  CBox* previous = nullptr;
  for (size_t i = 0; i < made.size(); ++i) {
    if (!free[i]) continue;
    if (above) {
      made[i]->AddAnchorBox(above, ANCHOR_FLOAT);
      list->InsertAfter(above, std::move(made[i]));
    } else {
      previous = list->InsertAfter(previous, std::move(made[i]));
    }
    linked[i] = true;
  }
  auto indexOf = [&boxes](const CBox* box) {
    return static_cast<size_t>(std::find(boxes.begin(), boxes.end(), box) - boxes.begin());
  };
  for (bool deferred = true; deferred;) {
    deferred = false;
    bool progress = false;
    for (size_t i = 0; i < made.size(); ++i) {
      if (linked[i]) continue;
      CBox* anchor = boxes[i]->Anchors().front();
      if (!linked[indexOf(anchor)]) {
        deferred = true;
        continue;
      }
      list->InsertAfter(anchor, std::move(made[i]));
      linked[i] = progress = true;
    }
    if (deferred && !progress) break;  // cannot happen with the reader's checks; never loop
  }
  // Making live: the free boxes first, then each after its anchor.
  std::vector<bool> live(boxes.size(), false);
  for (size_t i = 0; i < boxes.size(); ++i)
    if (free[i]) {
      PrepareNewBox(*boxes[i], true);
      live[i] = true;
    }
  for (bool deferred = true; deferred;) {
    deferred = false;
    bool progress = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
      if (live[i] || !linked[i]) continue;
      if (!live[indexOf(boxes[i]->Anchors().front())]) {
        deferred = true;
        continue;
      }
      PrepareNewBox(*boxes[i], true);
      live[i] = progress = true;
    }
    if (deferred && !progress) break;
  }
  if (m_windowKind == KIND_MENU_DESIGNER) FloatMenuBoxes(boxes);
}

void CDesignUtilViewHelper::FloatMenuBoxes(const std::vector<CBox*>& boxes) {
  // Menu screens keep no chains of boxes anchored to boxes: each pasted one
  // floats where it stands, from the top of its anchor's own anchor.
  std::vector<bool> done(boxes.size(), false);
  for (bool deferred = true; deferred;) {
    deferred = false;
    bool progress = false;
    for (size_t i = 0; i < boxes.size(); ++i) {
      CBox* box = boxes[i];
      if (done[i] || box->m_anchorMode != ANCHOR_BOXES || box->Anchors().empty()) continue;
      CBox* anchor = box->Anchors().front();
      if (anchor->m_anchorMode == ANCHOR_BOXES) {
        deferred = true;
        continue;
      }
      box->SetAnchorMode(ANCHOR_FLOAT);
      box->m_left = static_cast<int16_t>(box->m_boxRect.left - AreaOriginX(box->m_area, false));
      ConvertGeometryToUnits(*box, 1);
      box->m_top = static_cast<int16_t>(box->m_top + anchor->m_top);
      done[i] = progress = true;
    }
    if (deferred && !progress) break;
  }
}

// --- Names --------------------------------------------------------------------------------------

void CDesignUtilViewHelper::MakeBoxNameUnique(CBox& box) {
  NAMECOUNTS names = CountNames();
  MakeBoxNameUnique(box, names);
}

CDesignUtilViewHelper::NAMECOUNTS CDesignUtilViewHelper::CountNames() const {
  NAMECOUNTS names;
  if (const CBoxList* list = GetBoxList(GetBoxListCode()))
    for (const auto& box : list->Boxes())
      if (!box->m_name.empty()) ++names[Folded(box->m_name)];
  return names;
}

void CDesignUtilViewHelper::MakeBoxNameUnique(CBox& box, NAMECOUNTS& names) {
  if (box.m_name.empty() || box.m_type == BOXT_LITERAL || box.m_type == BOXT_PICTURE) return;
  // The names the other boxes bear: the counts less this box's own.
  const std::string own = Folded(box.m_name);
  const auto others = [&names, &own](const std::string& folded) {
    const auto it = names.find(folded);
    const int count = it == names.end() ? 0 : it->second;
    return folded == own ? count - 1 : count;
  };
  std::string candidate = box.m_name;
  const size_t room = static_cast<size_t>(QString::fromStdString(box.m_name).toUcs4().size()) + kNameRoom;
  while (others(Folded(candidate)) > 0) {
    // The engine's increment: the last number of the name counts up
    // ("Title" -> "Title1" -> "Title2"). A name that can grow no further
    // within its room is left as it is.
    if (!m_ctx || vStrIncr(*m_ctx, candidate, room) != ST_OK) return;
  }
  const std::string folded = Folded(candidate);
  if (folded == own) return;
  box.SetScriptName(candidate);
  --names[own];
  ++names[folded];
}
