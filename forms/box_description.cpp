// Form boxes: the short description of a box that the designer's lists and
// the Go to Box dialog show ("<field=Title>", "<text=\"Price:\">"), and the
// names of its fields.
#include <algorithm>

#include "app/app_context.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/links.h"
#include "engine/strings.h"
#include "forms/box.h"

namespace {

// String-table words of the descriptions.
enum : uint16_t {
  IDS_DESC_LEVEL = 20694,     // "Level %d"
  IDS_DESC_FIELD = 20711,
  IDS_DESC_SORT_KEY = 20712,
  IDS_DESC_PROMPT = 20714,
  IDS_DESC_TEXT = 20715,
  IDS_DESC_CALC = 20716,
  IDS_DESC_EMPTY = 20717,     // "<empty>"
  IDS_DESC_SETS = 20904,
  IDS_DESC_VARIABLE_FIRST = 21191,  // "DATE" to "SEARCH", variable kinds 1 to 7
  IDS_DESC_VARIABLE = 21198,
};

std::string OneLine(std::string text) {
  std::replace(text.begin(), text.end(), '\n', ' ');
  return text;
}

}  // namespace

std::string CBox::LoadText(uint16_t id) const {
  const CTX* ctx = m_dbctx && m_dbctx->Ctx() ? m_dbctx->Ctx() : g_engineCtx;
  std::string out;
  if (ctx) wuLoadString(*ctx, out, id);
  return out;
}

void CBox::GetDescription(std::string& text) const {
  const CTX* ctx = m_dbctx && m_dbctx->Ctx() ? m_dbctx->Ctx() : g_engineCtx;
  auto word = [&](uint16_t id) { return LoadText(id); };
  if (m_items.empty()) {
    text += word(IDS_DESC_EMPTY);
    return;
  }
  const FBOXITEM& item = m_items.front();
  switch (item.type) {
    case ITEM_FIELD:
      if (item.linkField == 0)
        text += uFormat("<%s=%.100s>", word(IDS_DESC_FIELD), FieldName(item.field, 0));
      else
        text += uFormat("<%s=%.60s@%.60s>", word(IDS_DESC_FIELD), FieldName(item.field, item.linkField),
                        FieldName(item.linkField, 0));
      break;
    case ITEM_VARIABLE: {
      std::string kind;
      if (item.varKind >= VAR_DATE && item.varKind <= VAR_SEARCH) {
        kind = word(static_cast<uint16_t>(IDS_DESC_VARIABLE_FIRST + item.varKind - VAR_DATE));
      } else if (item.varKind == VAR_SORT_KEY) {
        std::string level;
        if (ctx) wuLoadString(*ctx, level, IDS_DESC_LEVEL, static_cast<int>(item.varLevel));
        text += uFormat("<%s=%s>", word(IDS_DESC_SORT_KEY), level);
        break;
      }
      text += uFormat("<%s=%s>", word(IDS_DESC_VARIABLE), kind);
      break;
    }
    case ITEM_TEXT:
      text += item.text.empty() ? uFormat("<%s=\"\">", word(IDS_DESC_TEXT))
                                : uFormat("<%s=\"%.100s\">", word(IDS_DESC_TEXT), OneLine(item.text));
      break;
    case ITEM_CALC:
      text += uFormat("<%s=%.100s>", word(IDS_DESC_CALC), item.text);
      break;
    case ITEM_PROMPT:
      text += uFormat("<%s=\"%.100s\">", word(IDS_DESC_PROMPT), item.text);
      break;
    case ITEM_SETS:
      text += uFormat("<%s>", word(IDS_DESC_SETS));
      break;
    default:  // a field shown from a linked record adds nothing
      break;
  }
}

std::optional<std::string> CBox::GetLinkFieldNames(int options, bool xml) const {
  const char* separator = (options & FNAMES_BAR) ? ((options & FNAMES_SPACED) ? " | " : "|") : " ";
  std::optional<std::string> names;
  for (const FBOXITEM& item : m_items) {
    if (!item.IsFieldItem() || ((options & FNAMES_OWN_ONLY) && item.linkField != 0)) continue;
    if (names && !(options & FNAMES_ALL)) break;
    names = names ? *names + separator : std::string();
    // The engine names the field; a name it cannot give (a linked
    // textbase out of reach) stays empty, and nothing is left pending.
    std::string name;
    if (m_dbctx) {
      const ERRORDESC before = m_dbctx->ErrorDesc();
      if (!(xml ? lnkGetLinkFieldNameXML : lnkGetLinkFieldName)(*m_dbctx, item.field, item.linkField, name))
        name.clear();
      m_dbctx->ErrorDesc() = before;
    } else {
      name = FieldName(item.field, item.linkField);
    }
    *names += name;
  }
  return names;
}
