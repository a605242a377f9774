// The engine's question and access callbacks of the textbase document.
#include "textbase/engine_callbacks.h"

#include "app/app_context.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/textbase.h"
#include "platform/framework/message_box.h"

namespace {

struct PasswordPrompts {
  DOCPASSWORDPROMPT master;
  DOCPASSWORDPROMPT textbase;
};

PasswordPrompts& Prompts() {
  static PasswordPrompts prompts;
  return prompts;
}

// Without a prompt the open goes on as the engine takes it with none: the
// silent password where there is one, else refused.
int Prompt(const DOCPASSWORDPROMPT& prompt, CDBHeader& header, uint16_t flags) {
  return prompt ? prompt(header, flags) : 0;
}

}  // namespace

void docSetPasswordPrompts(DOCPASSWORDPROMPT master, DOCPASSWORDPROMPT textbase) {
  Prompts() = {std::move(master), std::move(textbase)};
}

bool docHasTextbasePasswordPrompt() { return static_cast<bool>(Prompts().textbase); }

int docPromptTextbasePassword(CDBHeader& header, uint16_t flags) {
  return Prompts().textbase ? Prompts().textbase(header, flags) : -1;
}

int docAskEngineQuestion(CDBCtx& dbctx, uint16_t id, const char* first, const char* second) {
  CTX* ctx = dbctx.Ctx() ? dbctx.Ctx() : g_engineCtx;
  if (!ctx) return 0;
  int answer;
  if (!first) {
    answer = fwAskQuestion(*ctx, id);
  } else if (!second) {
    answer = fwAskQuestion(*ctx, id, first);
  } else {
    answer = fwAskQuestion(*ctx, id, first, second);
  }
  return answer == IDYES ? 1 : 0;
}

int docCheckTextbasePassword(CDBHeader& header, uint16_t flags, int32_t) {
  if (flags & ACCESSF_MASTER) return Prompt(Prompts().master, header, flags) == 0 ? 1 : 0;
  if (flags & ACCESSF_EMPTY_OK) {
    ASKPASSWD ask;
    ask.header = &header;
    header.matchPsWd(4, "", ask);
    return ask.result == 0 ? 1 : 0;
  }
  return Prompt(Prompts().textbase, header, flags) == 0 ? 1 : 0;
}
