// The maker of textbases from definition files, as administration installs it.
#include "textbase/creation_services.h"

namespace {

DOCDEFINITIONMAKER& Maker() {
  static DOCDEFINITIONMAKER maker;
  return maker;
}

}  // namespace

void docSetDefinitionFileMaker(DOCDEFINITIONMAKER maker) { Maker() = std::move(maker); }

int docCreateTextbaseFromDefinitionFile(CDBCtx& dbctx, const std::string& folder, const std::string& name,
                                        const std::string& definitionPath, const std::string& server,
                                        int32_t databaseId) {
  // Administration is part of every program that has this subsystem; a
  // program without it makes nothing.
  return Maker() ? Maker()(dbctx, folder, name, definitionPath, server, databaseId) : -1;
}
