#include "bench/bench_program.h"

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/app_fonts.h"
#include "app/form_defaults.h"
#include "app/profile_values.h"
#include "bench/bench_records.h"
#include "engine/dbctx.h"
#include "engine/query.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"

namespace bench {

void prepareProgramEnvironment() {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (!std::getenv("QUILLON_STRINGS")) setenv("QUILLON_STRINGS", QUILLON_STRINGS_DIR, 1);
}

ProgramContext::ProgramContext(const std::string& what) {
  context_.userFilePath = scratchFolder(what);
  context_.LoadLangDLL();
  context_.appOptions = std::make_unique<CTrlAppOptions>(&context_);
  g_engineCtx = &context_;
}

void ProgramContext::UseStartupDefaults() {
  fwInitPageSetup(context_, context_.appOptions->formDefaults, nullptr);
  fwLoadFonts(context_, fwprofile::Reader(context_.userFilePath + "no-settings.ini"));
}

ProgramContext::~ProgramContext() {
  g_engineCtx = nullptr;
  std::error_code ignored;
  std::filesystem::remove_all(context_.userFilePath, ignored);
}

void FormDocument::SetRecords(const std::vector<int32_t>& recnos, const std::string& query) {
  set.reset();
  set = rsNewRSet(*db, query, std::make_unique<CRecSet>(recnos),
                  query.empty() ? nullptr : quParseQuery(*db, query, QP_EVALUATE), nullptr);
}

TBOBJINFO saveDisplayBoxForm(CDBCtx& db, const std::string& name, uint16_t field, int widthPixels,
                             const std::string& separator, uint16_t options) {
  FORMDEF def;
  def.form.horizontalUnits = UNIT_INCH_100;
  def.form.verticalUnits = UNIT_INCH_100;
  def.form.options = options;
  BOXDEF box;
  box.m_type = BOXT_FIELD;
  box.m_area = BOXA_RECORD;
  box.m_width = static_cast<int16_t>(widthPixels * 100 / 96);
  FBOXITEM& item = box.m_items.emplace_back();
  item.field = field;
  if (!separator.empty()) item.separator = separator;
  def.recordBoxes = {box};
  TBOBJINFO info;
  info.name = name;
  info.flags = OBJF_PUBLIC;
  if (tbfSaveObject(*db.engPrimaryDBh(), OBJ_FORM, info, frmWriteDefinition(def, 96)) != 0) info.name.clear();
  return info;
}

}  // namespace bench
