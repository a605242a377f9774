// The printed passwords and Export Structure.
#include "admin/structure_output.h"

#include <vector>

#include "admin/field_lines.h"
#include "admin/passwords_dlg.h"
#include "admin/textbase_info.h"
#include "app/app_context.h"
#include "app/dialogs/text_print_job.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "platform/framework/wait_cursor.h"

namespace {

// Writes the edited header out in two forms: a print job holding the structure text followed by
// the password section, and a definition file produced by the engine's backup. The password
// section goes through the access passwords in order, each followed by its record-level lines when
// the header has an Access Control field, and ends with the silent password. Export temporarily
// changes the field flags in the caller's header, so they have to be put back before it returns.
constexpr uint16_t IDS_EXPORTED = 16759;   // "Exported textbase structure definition to file %s."
constexpr uint16_t kStructureFamily = 12316;
constexpr const char* kHiddenPassword = "********";

// The word of a record access level: 2 full, 4 read-only, 8 hidden.
std::string LevelWord(const CTX& ctx, uint8_t level, bool orDefault) {
  switch (level) {
    case RAC_WRITE: return admLoadString(ctx, 20668);
    case RAC_READ_ONLY: return admLoadString(ctx, 20638);
    case RAC_NONE: return admLoadString(ctx, 20637);
    // A level outside the three gets the default word on a class line, but nothing when it is the
    // group's own default permission.
    default: return orDefault ? admLoadString(ctx, 20669) : std::string();
  }
}

}  // namespace

void admPrintPasswordEntry(CTX& ctx, const CDBHeader& header, const FLDPASSWD& password, const std::string& name,
                           tagTFILE* file) {
  std::string text;
  if (name.empty()) text = admLoadString(ctx, 20635);
  else wuLoadString(ctx, text, 20634, name);
  text += admPasswordRightsText(ctx, password.rights) + "\r\n" + admLoadString(ctx, 20636);
  // A read-only password makes each field read-only whatever the field's own setting, except that
  // a hidden field still prints as hidden.
  const bool readOnly = (password.rights & PWR_READ_ONLY) != 0;
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& field = *header.Field(fno);
    // A deleted entry is no field any more: nothing to say of it.
    if (field.Gone()) continue;
    const uint8_t s = password.FieldSetting(fno);
    text += "        " + field.name + ":";
    if (s & PWF_HIDDEN) text += admLoadString(ctx, 20637);
    else if ((s & PWF_READ_ONLY) || readOnly) text += admLoadString(ctx, 20638);
    // The link settings are tested apart from the field's own, so one line can carry both: under a
    // read-only password, a field set only to PWF_LINK_HIDDEN prints the read-only word and then
    // the hidden-link word.
    if (s & PWF_LINK_HIDDEN) text += admLoadString(ctx, 20639);
    if (s & PWF_LINK_READ_ONLY) text += admLoadString(ctx, 20640);
    text += "\r\n";
  }
  txtfPutS(text, file);
}

void admPrintRecordAccess(CTX& ctx, CDBHeader& header, const AccCtrlGroup& group, tagTFILE* file) {
  if (!group.NamesClass()) return;
  std::string text = admLoadString(ctx, 20665) + LevelWord(ctx, group.getDefaultPermission(), false) + "\r\n";
  for (const auto& [index, flag] : group.Items()) {
    // Groups store classes by index; an index for which the database gives no name gets no line.
    const std::string name = header.Database().getACEntryByIndex(index);
    if (name.empty()) continue;
    text += "        '" + name + "'" + LevelWord(ctx, flag, true) + "\r\n";
  }
  txtfPutS(text, file);
}

void admPrintPasswords(CTX& ctx, CDBHeader& header, tagTFILE* file) {
  std::string text;
  wuLoadString(ctx, text, 20627, header.masterHash.empty() ? "" : kHiddenPassword);
  std::string count;
  wuLoadString(ctx, count, 20629, static_cast<int>(header.accessPasswords.size()));
  txtfPutS(text + count, file);
  const bool classes = header.acFieldNo != 0;
  for (size_t i = 0; i < header.accessPasswords.size(); ++i) {
    admPrintPasswordEntry(ctx, header, header.accessPasswords[i], std::to_string(i + 1), file);
    // Groups are looked up by the password's zero-based position, while the printed number is one
    // higher: the password printed as 1 uses group 0. A password without a group prints only its
    // rights and fields.
    if (const AccCtrlGroup* group = classes ? header.acGroups.Group(i) : nullptr)
      admPrintRecordAccess(ctx, header, *group, file);
  }
  if (!header.silentExists) {
    txtfPutS(admLoadString(ctx, 20628), file);
    return;
  }
  admPrintPasswordEntry(ctx, header, header.silent, std::string(), file);
  if (classes) admPrintRecordAccess(ctx, header, header.silentGroup, file);
}

bool admPrintStructure(CAppContext& ctx, CWnd* owner, CDBHeader& header) {
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(ctx, owner, nullptr);
  if (!job) return false;
  {
    CWaitCursor wait;
    txtfPutS(admLoadString(ctx, 17962) + "\r\n\r\n", job->output);
    std::string text;
    admBuildTextbaseInfo(ctx, header, TBINFO_STRUCTURE, text);
    txtfPutS(text, job->output);
    admPrintPasswords(ctx, header, job->output);
  }
  // Checked before the job is ended, while its output can still be asked. A full disk is reported,
  // yet the result stays true.
  if (tnospace(job->output)) fwCheckCtxError(ctx);
  fwEndTextPrint(*job);
  return true;
}

bool admExportStructure(CTX& ctx, CWnd* owner, CDBHeader& header) {
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(owner, kStructureFamily, OFN_OVERWRITEPROMPT);
  if (!chosen) return false;
  tagTFILE* file = tFileOpen(ctx, chosen->lpstrFile, TFO_REPLACE);
  if (!file) {
    fwCheckCtxError(ctx);
    return false;
  }
  // The marks of the structure edit (entries the textbase had) are no
  // part of the definition: a textbase made from it has every field new.
  std::vector<uint16_t> flags;
  for (FLDDEF& f : header.fields) {
    // Saved in field order, since the marks are cleared in the header itself, which is what
    // dbBackup reads.
    flags.push_back(f.flags);
    f.flags &= static_cast<uint16_t>(~(FF_PRE_EXISTING | FF_PRE_DELETED));
  }
  // Each step runs only if the one before succeeded, and the disk space test comes last so that it
  // covers everything written.
  const bool written = txtfInitOutput(file, TextFileEncodingOption::eDefault, TXTBOM_UNICODE) == ST_OK &&
                       dbBackup(ctx, header, file) == ST_OK && !tnospace(file);
  // Comes before the failure branch so that the header gets its marks back whether or not the
  // export worked. The double bound keeps the loop inside both lists.
  for (size_t i = 0; i < flags.size() && i < header.fields.size(); ++i) header.fields[i].flags = flags[i];
  if (!written) {
    fwCheckCtxError(ctx);
    tdiscard(file);
    return false;
  }
  fwReportFileMessage(ctx, IDS_EXPORTED, file);
  return true;
}
