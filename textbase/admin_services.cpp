// The administration services the textbase document calls.
#include "textbase/admin_services.h"

#include "platform/framework/message_box.h"

namespace {

struct AdminServices {
  DOCINDEXMODEPROMPT indexMode;
  DOCVALIDATIONDESCRIBER validation;
};

AdminServices& Services() {
  static AdminServices services;
  return services;
}

}  // namespace

void docSetIndexModePrompt(DOCINDEXMODEPROMPT prompt) { Services().indexMode = std::move(prompt); }

bool docHasIndexModePrompt() { return static_cast<bool>(Services().indexMode); }

int docPromptIndexMode(CDBCtx& dbctx, CDBHeader& header, INDEXMODECHOICE& choice) {
  // The Change Indexing Mode dialog (2802) is administration's, which
  // installs it; without it nothing is chosen.
  return Services().indexMode ? Services().indexMode(dbctx, header, choice) : IDCANCEL;
}

void docSetValidationDescriber(DOCVALIDATIONDESCRIBER describer) { Services().validation = std::move(describer); }

bool docHasValidationDescriber() { return static_cast<bool>(Services().validation); }

bool docDescribeFieldValidation(const CDBHeader& header, uint16_t field, std::string& text) {
  text.clear();
  return Services().validation && Services().validation(header, field, text);
}
