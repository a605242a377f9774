// Engine core (internal): how the open and close calls give a textbase
// context its textbase and take it back.
#pragma once

#include <cstdint>
#include <memory>

class CDBCtx;
class CDBHeader;

namespace engine {

struct DbCtxAccess {
  static void Attach(CDBCtx& dbctx, std::unique_ptr<CDBHeader> header, uint8_t openMode);
  static std::unique_ptr<CDBHeader> Detach(CDBCtx& dbctx);
  // Tells a header which context its errors and state belong to.
  static void BindContext(CDBHeader& header, CDBCtx* dbctx);
};

}  // namespace engine
