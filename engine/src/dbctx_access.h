// Engine core (internal): how the open and close calls give a textbase
// context its textbase and take it back.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/dbctx.h"

class CDBHeader;

namespace engine {

struct LinkTable;

struct DbCtxAccess {
  static void Attach(CDBCtx& dbctx, std::unique_ptr<CDBHeader> header, uint8_t openMode);
  static std::unique_ptr<CDBHeader> Detach(CDBCtx& dbctx);
  // Tells a header which context its errors and state belong to.
  static void BindContext(CDBHeader& header, CDBCtx* dbctx);
  // The context's linked textbases (made on first use), and its primary
  // textbase's header whatever secondary record is active.
  static LinkTable& Links(CDBCtx& dbctx);
  static CDBHeader* Primary(const CDBCtx& dbctx) { return dbctx.header_.get(); }
};

}  // namespace engine
