// Form boxes: the field box of the editing windows: its field flags and the
// raw loading of the field it edits.
#include "forms/boxes/edit_formatting_box.h"

#include <optional>
#include <string>

#include "app/app_context.h"
#include "app/web_options.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/records.h"
#include "engine/values.h"
#include "forms/form_view_helper.h"

namespace {

// Field flags that keep a field out of a skeleton read into an edit window.
constexpr uint16_t kNotFromSkeleton = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;

bool IsEngineFilled(uint8_t type) {
  return type == FT_COMP_NUMBER || type == FT_COMP_DATE || type == FT_AUTO_NUMBER || type == FT_AUTO_DATE ||
         type == FT_AUTO_ID;
}

bool IsAutomatic(uint8_t type) { return type == FT_AUTO_NUMBER || type == FT_AUTO_DATE || type == FT_AUTO_ID; }

}  // namespace

const FLDDEF* CEditFormattingBox::EditFieldDef() const {
  const FBOXITEM* item = GetEditField();
  const CDBHeader* header = Header();
  return item && header ? header->Field(item->field) : nullptr;
}

uint16_t CEditFormattingBox::ValidationFlags() const {
  const FLDDEF* field = EditFieldDef();
  return field && field->valid ? field->valid->flags : 0;
}

void CEditFormattingBox::ReadFieldFlags() {
  if (!(m_interaction & BOXI_TYPED_INPUT)) return;
  // 1. The box keeps its one editable field; a link-field box also the
  // linked field it displays right after it.
  if (const FBOXITEM* edit = GetEditField()) {
    const FBOXITEM keep = *edit;
    std::optional<FBOXITEM> display;
    for (size_t i = 0; i + 1 < m_items.size(); ++i)
      if (&m_items[i] == edit && m_kind == BOXK_LINK_FIELD && m_items[i + 1].type == ITEM_LINK_DISPLAY)
        display = m_items[i + 1];
    m_items.clear();
    m_items.push_back(keep);
    if (display) m_items.push_back(*display);
  }
  // 2. The field's lists and rules.
  m_substitution = 0;
  m_validation = 0;
  if (const FLDDEF* field = EditFieldDef()) {
    if (field->flags & FF_SUBSTITUTION) m_substitution = 1;
    if (field->valid || (field->flags & FF_STRICT_TYPE)) m_validation = 1;
  }
  // 3. A form written as a web edit page gives its boxes a border.
  const CFormWindowViewHelper* helper = Helper();
  if (helper && (helper->m_displayOptions & DISP_FILL_MARK) && (helper->m_formOptions & 0x0001)) m_flags |= BOXF_BORDER;
}

int CEditFormattingBox::LoadContent(bool fill) {
  const FBOXITEM* item = m_items.empty() ? nullptr : &m_items.front();
  CFormWindowViewHelper* helper = Helper();
  CDBCtx* dbctx = DbCtx();
  // A box that edits a field holds the field's value itself, never text
  // assembled for showing (which would be written back as the value).
  if (!(m_state & BOXS_EDIT_FIELD) || !item || !item->IsFieldItem() || !helper || !dbctx)
    return CDisplayBox::LoadContent(fill);
  const CDBHeader* header = item->linkField ? FieldHeader(item->linkField) : Header();
  const FLDDEF* field = header ? header->Field(item->field) : nullptr;
  if (!field) return CDisplayBox::LoadContent(fill);

  // 1. A skeleton read into an edit window fills only the fields the engine
  // gives of those the user may not change.
  const uint32_t kind = helper->WindowKind();
  if (header->Database().GetReadRecordType() == READREC_SKELETON && (kind == KIND_EDIT || kind == KIND_EDIT_SECONDARY) &&
      (field->flags & kNotFromSkeleton) && !IsEngineFilled(field->type))
    return 1;

  // 2. The raw value, entry by entry.
  FreeValueData();
  const bool web = (m_state & BOXS_FILLED) != 0;
  const CTrlWebOptions* webOptions = g_engineCtx ? g_engineCtx->webOptions.get() : nullptr;
  const std::string alternate = webOptions ? webOptions->alternateEntryChar : std::string();
  std::string separator = frmEntriesPrefix();
  if (web) separator = (webOptions && webOptions->boxAutoFormat ? "\r\n" : "") + alternate;
  std::string text;
  bool replaced = false;
  // A new record has nothing stored (a skeleton read in its place has).
  const bool stored = helper->GetRecno() > 0 || header->Database().GetReadRecordType() == READREC_SKELETON;
  if (stored && lnkTestFieldAccess(*dbctx, item->field, item->linkField)) {
    CFldVal reader;
    reader.Initialize(*dbctx);
    if (reader.InitField(helper->GetRecno(), item->field, item->linkField, nullptr) == ST_OK) {
      std::string value(reader.data, reader.len);
      while (reader.continued && reader.MoreField() == 0) value.append(reader.data, reader.len);
      if (field->type == FT_RICH_TEXT) {
        text = std::move(value);
      } else {
        for (char c : value) {
          if (c == kEntrySeparator) {
            text += separator;
            replaced = true;
          } else {
            text += c;
          }
        }
      }
    } else {
      dbctx->ErrorDesc().Clear();  // a record read as gone shows nothing; its caption says so
    }
  }
  if (text.empty() && helper->GetRecno() == RECNO_NEW && IsAutomatic(field->type))
    if (std::optional<std::string> automatic = helper->ComputedFieldValue(0, item->field)) text = *automatic;
  // 3. A web box marks its first entry too.
  if (web && replaced) text = alternate + text;
  AppendValueText(text);
  ResetValue();
  return 1;
}
