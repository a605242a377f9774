// Image services: the messages of the imaging layer's error codes.
#include <string>

#include "app/messages.h"
#include "engine/strings.h"
#include "imaging/image_services.h"

// Turns the imaging layer's negative result codes into message numbers, then into a text for the
// caller or a report to the user. Both routes pick the number here, so a code reads the same in
// either.
uint16_t imgErrorMessageId(int32_t code) {
  switch (code) {
    case IMGERR_MEMORY: return 17154;
    case IMGERR_NOT_FOUND: return 17155;
    case IMGERR_CORRUPT: return 17156;
    case IMGERR_CREATE: return 17164;
    case IMGERR_UNSUPPORTED: return 17157;
    case IMGERR_DISPLAY: return 17158;
    case IMGERR_READ: return 17159;
    case IMGERR_TRUNCATED: return 62995;
    case IMGERR_DEPTH: return 17166;
    case IMGERR_TOO_COMPLEX: return 62996;
    case IMGERR_TOO_LARGE: return 62997;
    case IMGERR_NOT_FILE: return 63501;
    case IMGERR_TOO_SLOW: return 63502;
    default: return 17153;
  }
}

std::string imgErrorText(const CTX& ctx, int32_t code, const std::string& path) {
  std::string text;
  // A page load gives an image handle or a negative code in one number, so zero and above means no
  // error and leaves the text empty.
  if (code >= 0) return text;
  const uint16_t id = imgErrorMessageId(code);
  // Only the fallback message is also passed the code, as its number alone doesn't tell unlisted
  // codes apart.
  if (id == 17153)
    wuLoadString(ctx, text, id, path, code);
  else
    wuLoadString(ctx, text, id, path);
  return text;
}

void imgReportError(CTX& ctx, int32_t code, const std::string& path) {
  if (code >= 0) return;
  const uint16_t id = imgErrorMessageId(code);
  if (id == 17153)
    fwReportMessage(ctx, FWMB_INFORMATION, id, path, code);
  else
    fwReportMessage(ctx, FWMB_INFORMATION, id, path);
}

// Returns 1 when an error was reported and 0 when there was none, so callers can count or test it.
int imgReportAnnotationError(CTX& ctx, int32_t code, const std::string& path) {
  if (code >= 0) return 0;
  imgReportError(ctx, code, path);
  return 1;
}

int imgCheckAnnotationResult(CTX& ctx, int32_t code) { return imgReportAnnotationError(ctx, code, std::string()); }
