// CFormObjCtx: the context of one open form, and the script host maker.
#include "forms/form_obj_ctx.h"

#include <algorithm>

#include "app/app_context.h"
#include "app/messages.h"
#include "app/profile_values.h"
#include "app/program_settings.h"
#include "forms/form_view_helper.h"

namespace {

constexpr uint16_t IDS_SCRIPT_NOT_STARTED = 17271;
// How long one event of a form's script may run before the user is offered
// to stop it: "ScriptTimeLimit" of "Advanced" in quillon.ini, in seconds
// (0 or less: no limit).
constexpr char kLimitSection[] = "Advanced";
constexpr char kLimitKey[] = "ScriptTimeLimit";
constexpr int kDefaultLimitSeconds = 10;
constexpr int kLongestLimitSeconds = 24 * 60 * 60;

int ScriptTimeLimitMs() {
  if (!g_engineCtx) return kDefaultLimitSeconds * 1000;
  const int seconds = fwprofile::ReadInt(fwProgramIniFile(*g_engineCtx), kLimitSection, kLimitKey, kDefaultLimitSeconds);
  return seconds <= 0 ? -1 : std::min(seconds, kLongestLimitSeconds) * 1000;
}

SCRIPTHOSTMAKER& HostMaker() {
  static SCRIPTHOSTMAKER maker;
  return maker;
}

}  // namespace

void frmSetScriptHostMaker(SCRIPTHOSTMAKER maker) { HostMaker() = std::move(maker); }

std::unique_ptr<CScriptHost> frmMakeScriptHost() { return HostMaker() ? HostMaker()() : nullptr; }

CFormObjCtx::CFormObjCtx(CFormWindowViewHelper* owner) : helper(owner) { fontUses.Reset(); }

CFormObjCtx::~CFormObjCtx() { Clear(); }

void CFormObjCtx::Clear() {
  if (scriptHost) scriptHost->Reset();
  recordBoxes.Free();
  marginBoxes.Free();
  tabOrder.clear();
  calculations.clear();
  promptAnswers.clear();
  fontUses.Reset();
  fonts.Clear();
  pageSetup = PAGESETUP();
  htmlOptions = HTMLOPTIONS();
  webSettings = WEBPUBSETTINGS();
  headText.clear();
  namedObjectsAdded = false;
  scriptText.clear();
  for (std::string& text : includeTexts) text.clear();
  includeNumbers.fill(0);
  scriptFailureReported_ = false;
}

CBoxList* CFormObjCtx::List(uint8_t code) {
  if (code == BOXLIST_RECORD) return &recordBoxes;
  if (code == BOXLIST_MARGIN) return &marginBoxes;
  return nullptr;
}

int CFormObjCtx::StartScript() {
  if (scriptHost && scriptHost->State() != CScriptHost::HOST_IDLE) return 1;
  if (!scriptHost) scriptHost = frmMakeScriptHost();
  // Without a maker (a program built without scripting) no script runs
  // and the form opens without its script.
  if (!scriptHost) return 0;
  // A host that fails half way is not used: the form opens without its
  // script, and the user is told once why.
  auto fail = [&]() {
    if (!scriptFailureReported_ && g_engineCtx)
      fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_SCRIPT_NOT_STARTED, scriptHost->ErrorText());
    scriptFailureReported_ = true;
    scriptHost->Reset();
    namedObjectsAdded = false;
    return 0;
  };
  if (scriptHost->Start(*helper, scriptLanguage, scriptText) != 0) return fail();
  // A script in an endless loop would hold the program: each event runs
  // under the limit.
  scriptHost->SetTimeout(ScriptTimeLimitMs());
  for (const char* name : {"Application", "Form", "Command", "Window"}) {
    if (scriptHost->AddNamedObject(name, *helper) != 0) return fail();
  }
  namedObjectsAdded = true;
  if (scriptHost->AddScriptCode(scriptText) != 0) return fail();
  return 1;
}

bool CFormObjCtx::CanStop() { return !scriptHost || scriptHost->RequestStop(); }
