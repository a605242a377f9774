// The engine options in the settings file.
#include "app/engine_options.h"

#include "app/app_options.h"
#include "app/profile_values.h"
#include "engine/ctx.h"

namespace {

constexpr size_t kMaxInstanceName = 255;

// The numeric keys: key, member, the largest value the option takes.
template <class Options, class F>
void ForEachNumber(Options& o, F&& f) {
  f("InputEncoding", o.inputEncoding, 5);
  f("OutputEncoding", o.outputEncoding, 5);
  f("InclusiveSearch", o.inclusiveSearch, 1);
  f("AccentInsensitive", o.accentInsensitive, 1);
  f("SecondaryPasswordPrompt", o.secondaryPasswordPrompt, 1);
  f("OSAuthentication", o.osAuthentication, 1);
}

// Encodings 2 to 5 (TextFileEncodingOption); 1, "the user's preference",
// would refer the preference to itself.
bool ValidEncoding(int code) { return code >= 2 && code <= 5; }

}  // namespace

void fwReadEngineOptions(CTrlEngineOptions& options, const fwprofile::Reader& in, const std::string& section) {
  ForEachNumber(options, [&](const char* key, uint8_t& field, int max) {
    const int value = in.Int(section, key, field);
    const bool encoding = max == 5;
    if (encoding ? ValidEncoding(value) : (value >= 0 && value <= max)) field = static_cast<uint8_t>(value);
  });
  // The instance the user chose for new textbases; none (a local file)
  // unless chosen. "(embedded)" there is what earlier runs wrote without
  // anyone choosing it.
  options.sqlInstance = in.Text(section, "SQLInstance", "", kMaxInstanceName);
  if (options.sqlInstance == kEmbeddedInstance) options.sqlInstance.clear();
  // A server's connect timeout (seconds) and statement timeout (ms, 0 none).
  if (const int v = in.Int(section, "SQLConnectTimeout", options.serverConnectTimeout); v >= 2 && v <= 600)
    options.serverConnectTimeout = static_cast<uint16_t>(v);
  if (const int v = in.Int(section, "SQLStatementTimeout", static_cast<int>(options.serverStatementTimeout));
      v >= 0 && v <= 86400000)
    options.serverStatementTimeout = static_cast<uint32_t>(v);
}

void fwWriteEngineOptions(const CTrlEngineOptions& options, fwprofile::Writer& out) {
  ForEachNumber(options, [&](const char* key, const uint8_t& field, int) { out.Int(kMainSection, key, field); });
  if (options.sqlInstance.empty())
    out.Delete(kMainSection, "SQLInstance");
  else
    out.Text(kMainSection, "SQLInstance", options.sqlInstance);
  out.Int(kMainSection, "SQLConnectTimeout", options.serverConnectTimeout);
  out.Int(kMainSection, "SQLStatementTimeout", static_cast<int>(options.serverStatementTimeout));
}
