// Engine header: the structure definition file (.cbb). A UTF-8 text of
// sections, each a header line and "key=value" lines (values escaped with
// \\, \r and \n); blank lines and lines starting with '#' are ignored:
//
//   [textbase]      format=1, then the textbase properties
//   [field n]       one per field entry, n from 1 without gaps
//   [passwords]     master=<hash>, silent=<rights>:<settings>,
//                   access=<hash>:<rights>:<settings> (one per password),
//                   silent-group=, access-group= (one per password, in
//                   order): <default>[:<class>=<flag>,...]
//
// The keys are those of the stored header (header_props.cpp).
#include <sys/stat.h>

#include <cstdint>
#include <set>
#include <string>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/src/file_state.h"
#include "engine/src/header_props.h"
#include "engine/src/raise.h"
#include "engine/src/security.h"
#include "engine/textbase.h"
#include "engine/textfile.h"

namespace {

constexpr int kFormat = 1;
constexpr size_t kMaxFields = 500;

enum class Section { None, Textbase, Field, Passwords };

bool writeSection(tagTFILE* file, const std::string& title, const engine::Props& props) {
  std::string text = "[" + title + "]\r\n";
  for (const auto& [key, value] : props) text += key + "=" + engine::escapeValue(value) + "\r\n";
  return txtfPutS(text, file) == ST_OK;
}

// Every field's type information matches its type; names are present and
// unique among the live fields.
bool structureSound(CDBHeader& h) {
  std::set<std::string> names;
  for (size_t i = 0; i < h.fields.size(); ++i) {
    FLDDEF& f = h.fields[i];
    const bool wantsCalc = f.type == FT_COMP_NUMBER || f.type == FT_COMP_DATE;
    if (f.type == FT_AUTO_NUMBER && !std::holds_alternative<AUTONUMBINFO>(f.typeInfo)) f.typeInfo = AUTONUMBINFO();
    if (f.type == FT_AUTO_DATE && !std::holds_alternative<AUTODATEINFO>(f.typeInfo)) f.typeInfo = AUTODATEINFO();
    if (wantsCalc && !std::holds_alternative<CALCINFO>(f.typeInfo)) f.typeInfo = CALCINFO();
    if (f.type == FT_LINK && !std::holds_alternative<LinkInfoEx>(f.typeInfo)) f.typeInfo = LinkInfoEx();
    const bool fits = std::visit(
        [&](const auto& info) {
          using T = std::decay_t<decltype(info)>;
          if constexpr (std::is_same_v<T, AUTONUMBINFO>) return f.type == FT_AUTO_NUMBER;
          else if constexpr (std::is_same_v<T, AUTODATEINFO>) return f.type == FT_AUTO_DATE;
          else if constexpr (std::is_same_v<T, CALCINFO>) return wantsCalc;
          else if constexpr (std::is_same_v<T, LinkInfoEx>) return f.type == FT_LINK;
          else return true;
        },
        f.typeInfo);
    if (!fits) return false;
    if (f.Gone()) continue;
    if (f.name.empty() || !names.insert(intlLowerCase(f.name)).second) return false;
  }
  return true;
}

}  // namespace

STATUS dbBackup(CTX& ctx, const CDBHeader& header, tagTFILE* file) {
  (void)ctx;
  // A definition holding password hashes is its owner's alone, as the
  // textbase that holds them is, before its first byte is written.
  if (!header.masterHash.empty() && file && file->state && file->state->fd >= 0) {
    struct stat info {};
    if (::fstat(file->state->fd, &info) == 0) ::fchmod(file->state->fd, info.st_mode & 0600);
  }
  engine::Props tb{{"format", std::to_string(kFormat)}};
  for (auto& p : engine::textbaseProperties(header, false)) tb.push_back(std::move(p));
  bool ok = txtfPutS("# Quillon textbase structure definition\r\n", file) == ST_OK && writeSection(file, "textbase", tb);
  for (size_t i = 0; ok && i < header.fields.size(); ++i)
    ok = writeSection(file, "field " + std::to_string(i + 1), engine::fieldProperties(header.fields[i]));
  if (ok && !header.masterHash.empty()) {
    engine::Props pw{{"master", header.masterHash}};
    if (header.silentExists) {
      pw.emplace_back("silent", engine::passwordText(header.silent, false));
      pw.emplace_back("silent-group", engine::groupText(header.silentGroup));
    }
    for (const auto& p : header.accessPasswords) pw.emplace_back("access", engine::passwordText(p, true));
    // The access passwords' groups, in the passwords' order.
    for (size_t i = 0; i < header.acGroups.Count() && i < header.accessPasswords.size(); ++i)
      pw.emplace_back("access-group", engine::groupText(*header.acGroups.Group(i)));
    ok = writeSection(file, "passwords", pw);
  }
  return ok && !tnospace(file) ? ST_OK : ST_FAIL;
}

STATUS dbRestore(CTX& ctx, CDBHeader& header, tagTFILE* file, const ACCESSPROC& access) {
  ERRORDESC& err = file->errors ? *file->errors : ctx.errorDesc;
  uint32_t lineNo = 0;
  const auto invalid = [&]() {
    engine::raiseSysError(err, ERRT_INVALID, 0, file->path + ":" + std::to_string(lineNo));
    return ST_FAIL;
  };
  const bool wasPending = err.Pending() && !err.reported;
  if (txtfInitInput(file) != ST_OK) return ST_FAIL;
  Section section = Section::None;
  bool formatSeen = false;
  std::string line;
  while (txtfReadS(line, 0, file) >= 0) {
    ++lineNo;
    if (line.empty() || line[0] == '#') continue;
    if (line.front() == '[' && line.back() == ']') {
      const std::string title = line.substr(1, line.size() - 2);
      if (title == "textbase") {
        section = Section::Textbase;
      } else if (title == "passwords") {
        section = Section::Passwords;
      } else if (title.rfind("field ", 0) == 0 && title.substr(6) == std::to_string(header.fields.size() + 1) &&
                 header.fields.size() < kMaxFields) {
        section = Section::Field;
        header.fields.emplace_back();
      } else {
        return invalid();
      }
      continue;
    }
    const size_t eq = line.find('=');
    if (eq == std::string::npos) return invalid();
    const std::string key = line.substr(0, eq);
    const std::string value = engine::unescapeValue(std::string_view(line).substr(eq + 1));
    bool ok = false;
    switch (section) {
      case Section::Textbase:
        if (key == "format") ok = formatSeen = value == std::to_string(kFormat);
        else ok = engine::setTextbaseProperty(header, key, value);
        break;
      case Section::Field:
        ok = engine::setFieldProperty(header.fields.back(), key, value);
        break;
      case Section::Passwords:
        if (key == "master") {
          header.masterHash = value;
          ok = !value.empty();
        } else if (key == "silent") {
          header.silentExists = 1;
          ok = engine::parsePasswordText(value, false, header.silent);
        } else if (key == "access") {
          header.accessPasswords.emplace_back();
          ok = engine::parsePasswordText(value, true, header.accessPasswords.back());
        } else if (key == "silent-group") {
          ok = engine::parseGroupText(value, header.silentGroup);
        } else if (key == "access-group") {
          header.acGroups.Resize(header.acGroups.Count() + 1);
          ok = engine::parseGroupText(value, *header.acGroups.Group(header.acGroups.Count() - 1));
        }
        break;
      case Section::None:
        break;
    }
    if (!ok) return invalid();
  }
  if (!wasPending && err.Pending() && !err.reported) return ST_FAIL;  // the file could not be read to its end
  ++lineNo;
  const bool orphanPasswords = (header.masterHash.empty() && (header.silentExists || !header.accessPasswords.empty())) ||
                               header.acGroups.Count() > header.accessPasswords.size();
  if (!formatSeen || orphanPasswords || !structureSound(header)) return invalid();
  header.setACFldNo();
  // A definition with passwords is only taken by someone who knows its master password.
  if (!header.masterHash.empty() && access) {
    header.accessLevel = PWL_NONE;
    if (!access(header, ACCESSF_MASTER, 0) || header.accessLevel != PWL_MASTER) return ST_FAIL;
  }
  return ST_OK;
}
