// CPersistentViewHelper and the definition text: exporting the helper's
// form as text, and importing the definitions of a text file into the
// helper's textbase (stored under names no element has yet, or, for a
// "patch_script" definition, only the script of the element named).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/dialogs/save_object_dlg.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/objects.h"
#include "engine/textfile.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/definition_text.h"
#include "forms/form_device.h"
#include "forms/form_fonts.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/message_box.h"

namespace {

constexpr uint16_t IDS_UNRECOGNIZED = 16599;       // "Unable to recognize '%s', ignoring..."
constexpr uint16_t IDS_RESERVED_NAME = 16640;      // "The Basic names are reserved and cannot be used."
constexpr uint16_t IDS_NO_RECORD_BOXES = 16844;    // "Form must contain at least one box in the Record Area with contents."
constexpr uint16_t IDS_FORM_NOT_FOUND = 17002;     // "Form: '%s' not found, using Basic form."
constexpr uint16_t IDS_QUERY_NOT_FOUND = 17003;    // "Query screen: '%s' not found, using Basic query screen."
constexpr uint16_t IDS_PATCH_NO_SCRIPT = 17008;    // "Found 'patch_script' without script (no fscript=)."
constexpr uint16_t IDS_PATCH_IGNORES = 17009;      // "'patch_script' will ignore all entries except for ..."
constexpr uint16_t IDS_MISSING_FIELDS = 17272;     // "... use fields this textbase does not have ...:%s"

constexpr uint16_t kUsageBits = 0x0F00;

// The web settings' reference record i: its flag byte and packed element.
size_t ReferenceAt(size_t i) { return i < 6 ? 533 + WEBPUBSETTINGS::kReferenceRecord * i : 2243; }
void PutReference(WEBPUBSETTINGS& ws, size_t i, const FSELEDIT::Entry& entry) {
  const size_t at = ReferenceAt(i);
  ws.bytes[at] = entry.chosen;
  const std::vector<uint8_t> packed = entry.info.Pack();
  std::copy_n(packed.begin(), std::min(packed.size(), WEBPUBSETTINGS::kReferenceRecord - 1), ws.bytes.begin() + at + 1);
}

}  // namespace

void CPersistentViewHelper::ExportDefinitionText(tagTFILE* file) {
  if (!file) return;
  // The form as its definition stores it, taken from the live form: the
  // boxes that are not deleted, their anchors as positions in their list.
  DEFTEXTDEF source;
  source.element = m_reference;
  source.def.form = CollectFormFields();
  for (uint8_t code : {BOXLIST_RECORD, BOXLIST_MARGIN}) {
    const CBoxList* list = IsBoxListCode(code) ? GetBoxList(code) : nullptr;
    if (!list) continue;
    std::vector<BOXDEF>& boxes = source.def.List(code);
    for (const auto& box : list->Boxes()) {
      if (box->IsDeleted()) continue;
      BOXDEF& def = boxes.emplace_back();
      static_cast<BOXFIELDS&>(def) = static_cast<const BOXFIELDS&>(*box);
      for (const CBox* anchor : box->Anchors()) {
        const int position = frmBoxIndexInList(anchor, *list);
        if (position >= 0) def.anchors.push_back(static_cast<uint16_t>(position));
      }
    }
  }
  DEFTEXTWRITEOPTS write;
  write.definitionKind = m_definitionKind;
  const CDBHeader* header = GetHeader();
  if (header) write.textbaseName = header->name;
  CDBCtx* dbctx = DbCtx();
  write.fieldRef = [dbctx](uint16_t field, uint16_t linkField) {
    std::string name;
    if (dbctx && lnkGetLinkFieldName(*dbctx, field, linkField, name)) return name;
    if (dbctx) dbctx->ErrorDesc().Clear();
    // A field the textbase no longer has: its number, which reads back as
    // an undefined reference rather than as another field.
    return "#" + std::to_string(field);
  };
  write.webForm = [](const WEBPUBSETTINGS& ws, size_t i) -> std::optional<std::string> {
    TBOBJINFO info;
    info.Unpack(ws.Reference(i));
    if (info.flags & OBJF_EMPTY) return std::nullopt;
    return info.name;
  };
  txtfPutS(desWriteDefinitionText(source, write), file);
}

int CPersistentViewHelper::ImportDefinitionText(const std::string& path, uint16_t storage, uint16_t& found) {
  found = 0;
  CDBCtx* dbctx = DbCtx();
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!dbctx || !header || !g_engineCtx) return 0;
  CTX& ctx = *g_engineCtx;
  tagTFILE* file = tFileOpen(ctx, path, TFO_READ);
  if (!file) {
    ctx.errorDesc.Clear();
    return 0;
  }
  txtfInitInput(file);
  CloseForm();

  DEFTEXTREADOPTS opts;
  opts.queryScreen = GetObjectKind() == OBJ_QUERY_SCREEN;
  opts.textbaseHasPassword = header->accessLevel > PWL_NO_MASTER;
  opts.defaultFonts = {frmToLOGFONT(g_engineCtx->boxLogFont), frmToLOGFONT(g_engineCtx->titleLogFont)};
  // The field references this textbase cannot resolve, which the reader
  // keeps as text: told after the import, by definition.
  std::vector<std::string> missingHere;
  std::string missing;
  opts.resolve = [dbctx, &missingHere](std::string_view text, uint16_t& field, uint16_t& linkField) {
    const bool resolved = desParseFieldRef(*dbctx, text, field, linkField);
    if ((!resolved || field == 0) && !text.empty() &&
        std::find(missingHere.begin(), missingHere.end(), text) == missingHere.end())
      missingHere.emplace_back(text);
    return resolved;
  };
  opts.resetWebChoices = [header, &ctx](WEBPUBSETTINGS& ws) {
    FSELEDIT choices;
    tbfGetCurrent(*header, choices, 1);
    choices.list.kind = OBJ_FORM;
    choices.list.option |= 0x8;
    choices.entries[0].info.flags |= OBJF_EMPTY;  // display
    choices.entries[2].info.flags |= OBJF_EMPTY;  // report
    constexpr int kClasses[] = {CUR_DISPLAY, CUR_EDIT, CUR_REPORT};
    for (size_t i = 0; i < std::size(kClasses); ++i) choices.entries[i].info.SetFromFlags(ctx, kClasses[i]);
    PutReference(ws, WEBPUBSETTINGS::kDisplayForm, choices.entries[0]);
    PutReference(ws, WEBPUBSETTINGS::kEditForm, choices.entries[1]);
    PutReference(ws, WEBPUBSETTINGS::kReportForm, choices.entries[2]);
  };
  opts.nameWebForm = [](WEBPUBSETTINGS& ws, size_t i, const std::string& name) {
    FSELEDIT::Entry entry;
    entry.info.Unpack(ws.Reference(i));
    entry.chosen = ws.bytes[ReferenceAt(i)];
    entry.info.name = name;
    entry.info.flags &= static_cast<uint16_t>(~OBJF_EMPTY);
    PutReference(ws, i, entry);
  };
  opts.unrecognised = [&ctx](const std::string& rest) {
    return fwReportMessage(ctx, MB_OKCANCEL | MB_ICONSTOP, IDS_UNRECOGNIZED, rest) != IDCANCEL;
  };
  int stored = 0;
  opts.store = [&](DEFTEXTDEF& definition) {
    if (SaveImportedDefinition(definition, storage) == 0) ++stored;
    if (missingHere.empty()) return;
    missing += "\n" + definition.element.name + ": ";
    for (size_t i = 0; i < missingHere.size(); ++i) missing += (i ? ", " : "") + missingHere[i];
    missingHere.clear();
  };
  const DEFTEXTLINES lines = [file](std::string& out) {
    out.clear();
    if (txtfEOF(file)) return -1;
    return txtfReadS(out, kDefinitionTextRead, file, TXTREAD_KEEP_REST);
  };
  found = static_cast<uint16_t>(CDefinitionTextReader(opts).Run(lines));
  tclose(file);
  CloseForm();
  if (!missing.empty()) fwReportMessage(ctx, FWMB_WARNING, IDS_MISSING_FIELDS, missing);
  return stored;
}

int CPersistentViewHelper::SaveImportedDefinition(DEFTEXTDEF& d, uint16_t storage) {
  CTX& ctx = *g_engineCtx;
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header) return -1;
  if (d.patchScript && !d.scriptSeen) {
    fwReportMessage(ctx, MB_ICONSTOP, IDS_PATCH_NO_SCRIPT);
    return -1;
  }
  if (d.patchScript && d.tokenCount > 3) fwReportMessage(ctx, MB_ICONSTOP, IDS_PATCH_IGNORES);
  if (d.element.name.empty()) return -1;
  if (fwIsReservedObjectName(ctx, d.element.name)) {
    fwReportMessage(ctx, MB_ICONSTOP, IDS_RESERVED_NAME);
    return -1;
  }
  if (d.patchScript) return PatchDefinitionScript(d, storage);

  CloseForm();
  ParseDefinition(frmWriteDefinition(d.def, ScreenDevice().PixelsPerInchY()), header);
  m_reference = d.element;
  if (GetObjectKind() == OBJ_QUERY_SCREEN) MakeQueryScreenFromForm(false);
  m_formOptions &= static_cast<uint16_t>(~FORMO_NEW_FORM);
  if (GetBoxList(BOXLIST_RECORD)->Empty()) {
    fwReportMessage(ctx, MB_ICONSTOP, IDS_NO_RECORD_BOXES);
    CloseForm();
    return -1;
  }
  TBOBJINFO element = d.element;
  element.flags = static_cast<uint16_t>((element.flags | storage) & ~OBJF_NONE);
  // The engine makes the name one no element of the kind has: an import
  // never replaces what is stored.
  tbfGetUniqueName(*header, element, GetObjectKind());
  m_reference = element;
  AssignTabOrder((element.flags & kUsageBits) == OBJF_EDIT);
  const int status = tbfSaveObject(*header, GetObjectKind(), element, WriteDefinition());
  if (status == -1) fwCheckDbError(DbCtx(), 0, nullptr, 1);
  CloseForm();
  return status == 0 ? 0 : -1;
}

int CPersistentViewHelper::PatchDefinitionScript(DEFTEXTDEF& d, uint16_t storage) {
  CTX& ctx = *g_engineCtx;
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (!header) return -1;
  m_formOptions &= static_cast<uint16_t>(~FORMO_NEW_FORM);
  TBOBJINFO element = d.element;
  element.flags = static_cast<uint16_t>((element.flags | storage) & ~OBJF_NONE);
  const std::string script = d.def.form.script;
  CloseForm();
  if (LoadFormObject(element) != 0) {
    fwReportMessage(ctx, MB_ICONSTOP, GetObjectKind() == OBJ_QUERY_SCREEN ? IDS_QUERY_NOT_FOUND : IDS_FORM_NOT_FOUND,
                    element.name);
    return -1;
  }
  SetScriptText(script);
  TBOBJINFO stored = m_reference;
  const int status = tbfSaveObject(*header, GetObjectKind(), stored, WriteDefinition());
  if (status == -1) fwCheckDbError(DbCtx(), 0, nullptr, 1);
  CloseForm();
  return status == 0 ? 0 : -1;
}
