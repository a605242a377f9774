// CPersistentViewHelper: a menu screen read from and written to its
// menu-screen file (app/menu_screen_files.h gives the file's header).
#include "app/app_context.h"
#include "app/menu_screen_files.h"
#include "engine/files.h"
#include "forms/persistent_view_helper.h"

namespace {

CTX& ProgramContext(CTX* own) { return own ? *own : *g_engineCtx; }

}  // namespace

int CPersistentViewHelper::SaveMenuScreenFile(const std::string& folder, const std::string& name) {
  const std::vector<uint8_t> definition = WriteDefinition();
  if (definition.empty()) return -1;
  return docWriteMenuScreenFile(ProgramContext(m_ctx), folder, name, definition);
}

int CPersistentViewHelper::LoadMenuScreenFile(const std::string& folder, const std::string& name,
                                              const std::string& extension, bool versionCheck) {
  CTX& ctx = ProgramContext(m_ctx);
  std::vector<uint8_t> definition;
  if (docReadMenuScreenFile(ctx, folder, name, extension, versionCheck, definition) != 0) return -1;
  CloseForm();
  // A menu screen belongs to no textbase: its boxes name files, not fields.
  m_objectKind = FORMOBJ_MENU_SCREEN;
  if (ParseDefinition(definition, nullptr) != 0) {
    std::string path;
    tcatfname(name, folder, docMenuScreenFileKind(extension), path);
    ctx.errorDesc.SetSysError(ERRT_INVALID, 0, path);
    return -1;
  }
  m_reference.Clear();
  MeasureForm();
  return 0;
}
