// Form boxes: the script input box.
#include "forms/boxes/script_io_box.h"

#include "app/app_context.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/strings.h"
#include "engine/values.h"
#include "forms/boxes/box_contents.h"

namespace {

constexpr uint16_t IDS_SCRIPT_INPUT_BOX = 33185;  // "Script Input Box"

}  // namespace

CScriptIOBox::CScriptIOBox() {
  m_kind = BOXK_INPUT;
  m_type = BOXT_INPUT;
}

// Does nothing once an item exists, so CopyFormatFrom and Refresh can call it each time before the
// base runs.
void CScriptIOBox::EnsureItem() {
  if (m_items.empty()) AddContentItem().type = ITEM_TEXT;
}

uint16_t CScriptIOBox::ApplyEditLock() {
  m_interaction |= BOXI_TYPED_INPUT;
  m_flags &= static_cast<uint16_t>(~BOXF_LOCKED);
  return 0x7FFF;
}

void CScriptIOBox::GetDescription(std::string& text) const {
  const std::string word = LoadText(IDS_SCRIPT_INPUT_BOX);
  text += m_name.empty() ? uFormat("<%s=\"\">", word) : uFormat("<%s=\"%.80s\">", word, m_name);
}

void CScriptIOBox::CopyFormatFrom(const CBox* templ, const CBox* other, int options) {
  EnsureItem();
  CEditBox::CopyFormatFrom(templ, other, options);
}

uint16_t CScriptIOBox::GetKindNameId() const { return IDS_SCRIPT_INPUT_BOX; }

int CScriptIOBox::IsModified(int quick) const {
  // With quick zero the answer is 0 without a look at the control; any other value asks the
  // contents.
  if (quick == 0) return 0;
  const CBoxContents* contents = Contents();
  return contents && contents->IsModified() ? 1 : 0;
}

void CScriptIOBox::Refresh() {
  EnsureItem();
  CEditBox::Refresh();
}

int CScriptIOBox::CommitEdit(int) {
  CBoxContents* contents = Contents();
  // Without an existing control or a value nothing is copied, and the answer is still 0.
  if (contents && contents->Exists() && Value()) contents->StoreTextInValue(*Value());
  return 0;
}

int CScriptIOBox::ValidateValue(int, int) {
  CommitEdit();
  return 0;
}

int CScriptIOBox::CreateWindows() {
  m_viewFlags &= ~static_cast<uint32_t>(BOXV_HTML_FORM);
  // Clears the lock before the base builds the control, so a box that arrives locked still takes
  // typing.
  ApplyEditLock();
  return CEditBox::CreateWindows();
}

int CScriptIOBox::LoadContent(bool) {
  // The value goes first, then its modified mark, then the control.
  FreeValueData();
  if (Value()) Value()->ClearModified();
  ClearContents(false);
  return 1;
}

int CScriptIOBox::LoadControlText() {
  // Typed text is stored before the base loads the control; in the other order the old value would
  // replace it.
  CommitEdit();
  if (Value()) Value()->ClearModified();
  return CEditBox::LoadControlText();
}
