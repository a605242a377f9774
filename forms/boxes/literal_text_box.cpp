// Form boxes: the text box.
#include "forms/boxes/literal_text_box.h"

#include <algorithm>

#include "app/app_context.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/strings.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_view_helper.h"

namespace {

enum : uint16_t {
  IDS_TEXT_BOX = 20703,   // "Text Box"
  IDS_DESC_TEXT = 20715,  // "text"
  IDS_DESC_EMPTY = 20717, // "<empty>"
};

}  // namespace

CLiteralTextBox::CLiteralTextBox() {
  m_kind = BOXK_LITERAL;
  m_type = BOXT_LITERAL;
  m_namedByDescription = true;
}

// A box whose first item has empty text counts as undefined, just like one with no items or a
// deleted one.
int CLiteralTextBox::HasContentDefinition() const {
  return !IsDeleted() && !m_items.empty() && !m_items.front().text.empty() ? 1 : 0;
}

void CLiteralTextBox::GetDescription(std::string& text) const {
  // No item at all reads as the empty word, while an item with empty text still gives the form
  // with empty quotes below.
  if (m_items.empty()) {
    text += LoadText(IDS_DESC_EMPTY);
    return;
  }
  // Works on a copy, so the item keeps its line feeds: "Annual\nReport" is described as
  // <text="Annual Report">.
  std::string literal = m_items.front().text;
  std::replace(literal.begin(), literal.end(), '\n', ' ');
  const std::string word = LoadText(IDS_DESC_TEXT);
  text += literal.empty() ? uFormat("<%s=\"\">", word) : uFormat("<%s=\"%.80s\">", word, literal);
}

void CLiteralTextBox::CopyFormatFrom(const CBox* templ, const CBox* other, int options) {
  CDisplayBox::CopyFormatFrom(templ, other, options);
  // Cleared before the early return, so the line limit is 0 with or without a template.
  m_maxLines = 0;
  if (!templ) return;  // the display box applied the form defaults
  m_width = templ->m_width;
  m_pixelWidth = templ->m_pixelWidth;
  // The border is only ever added here, and only from another text box; a template without one
  // does not clear it.
  if (templ->m_kind == BOXK_LITERAL && (templ->m_flags & BOXF_BORDER)) m_flags |= BOXF_BORDER;
  if (!templ->m_items.empty()) {
    const FBOXITEM& source = templ->m_items.front();
    if (source.type == ITEM_FIELD || source.type == ITEM_TEXT || source.type == ITEM_SETS) {
      // Must come before front() is used, since m_items may be empty here.
      GetLiteralText();  // makes the text item when there is none
      m_items.front().font = source.font;
      m_items.front().color = source.color;
    }
  }
}

void CLiteralTextBox::ApplyFormDefaults(int options) {
  CDisplayBox::ApplyFormDefaults(options);
  m_maxLines = 0;
}

uint16_t CLiteralTextBox::GetKindNameId() const { return IDS_TEXT_BOX; }

int CLiteralTextBox::InitAsLiteralFrom(const CBox* other) {
  CopyFrom(other);
  // Set after the copy, so the box ends up a text box whatever kind `other` is.
  m_kind = BOXK_LITERAL;
  m_type = BOXT_LITERAL;
  return 1;
}

void CLiteralTextBox::Refresh() {
  LoadContent(false);
  CDisplayBox::Refresh();
}

int CLiteralTextBox::FitHeightToText() {
  // Both limits are dropped before the display box measures, so neither holds the height to a line
  // count.
  m_minLines = 0;
  m_maxLines = 0;
  return CDisplayBox::FitHeightToText();
}

int CLiteralTextBox::CreateWindows() {
  // A text box shows no label and takes no typing.
  m_flags = static_cast<uint16_t>((m_flags & ~BOXF_SHOW_LABEL) | BOXF_LOCKED);
  return CDisplayBox::CreateWindows();
}

int CLiteralTextBox::PositionByAnchor() {
  LoadOwnTextWhenEmpty();
  return CDisplayBox::PositionByAnchor();
}
