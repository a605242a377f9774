// Modal windows refused while a ModalRefusal is in force.
#include "platform/framework/modal_refusal.h"

namespace platform {
namespace {
// The innermost refusal in force (windows live on one thread).
ModalRefusal* innermost = nullptr;
}  // namespace

ModalRefusal::ModalRefusal() : outer_(innermost) { innermost = this; }

ModalRefusal::~ModalRefusal() { innermost = outer_; }

bool ModalRefusal::Refuse() {
  if (!innermost) return false;
  for (ModalRefusal* refusal = innermost; refusal; refusal = refusal->outer_) refusal->refused_ = true;
  return true;
}

}  // namespace platform
