// CTrlWebOptions: reading the web publishing options.
#include "app/web_options.h"

#include "app/app_context.h"
#include "app/profile_values.h"
#include "engine/strings.h"

namespace {

// Fills the web publishing options from a settings file in a single pass. One option comes from
// the section the caller names, the rest from the fixed one, and a key without a value takes the
// default written at its call. The order of the reads matters: the default for
// DisableBoxOnFocusEvents and the fallback for the alternate entry character use options read
// before them.
constexpr char kWebSection[] = "ARVWeb";
constexpr size_t kMaxText = 999;
constexpr uint16_t IDS_BROWSE_CHOICES = 2140;  // "Browse Choices"
constexpr char kMiddleDot[] = "\u00B7";        // the alternate entry character

}  // namespace

CTrlWebOptions::CTrlWebOptions(CAppContext* owner) : owner(owner) {}

void CTrlWebOptions::Read(const std::string& file, const std::string& section) {
  const fwprofile::Reader in(file);
  auto number = [&](const char* key, int def) { return in.Int(kWebSection, key, def); };
  auto text = [&](const char* key, const char* def) { return in.Text(kWebSection, key, def, kMaxText); };

  ExportQBEtoHTMLOption = in.Int(section, "ExportQBEtoHTMLOption", 0);
  creditMode = 0;
  if (number("WebLinkTRL", 0)) creditMode = 1;
  // Tested last so that it wins: with both keys set, creditMode ends as 2, not 1.
  if (number("WebHideTRL", 0)) creditMode = 2;
  HideJavaScriptErrors = static_cast<uint8_t>(number("HideJavaScriptErrors", 0));
  boxAutoFormat = 1;
  BoxHighlighting = static_cast<uint8_t>(number("BoxHighlighting", 1));
  DisableBoxOnFocusEvents =
      static_cast<uint8_t>(number("DisableBoxOnFocusEvents", ExportQBEtoHTMLOption == 1 ? 1 : 0));
  FCTOpt = static_cast<uint8_t>(number("FCTOpt", 1));
  AutoIncludeValidationLinks = static_cast<uint8_t>(number("AutoIncludeValidationLinks", 1));
  LinkColorOverride = static_cast<uint8_t>(number("LinkColorOverride", 0));
  MaxOnScreenLines = static_cast<uint8_t>(number("MaxOnScreenLines", 20));
  BoxEntrySeparatorKey = text("BoxEntrySeparatorKey", "|");
  // Just an empty text selects the separator; "0" still gives the middle dot.
  alternateEntryChar = text("UseAlternateEntryChar", "1").empty() ? BoxEntrySeparatorKey : kMiddleDot;
  const std::string root = text("VirtualRoot", "");
  // Both slashes are added here, so "web" becomes "/web/".
  VirtualRoot = root.empty() ? "/arv-lvd/" : "/" + root + "/";
  editPage = "LVX_Edit.aspx";
  BrowseChoicesText.clear();
  if (owner) wuLoadString(*owner, BrowseChoicesText, IDS_BROWSE_CHOICES);
  if (std::string choices = text("BrowseChoicesText", ""); !choices.empty()) BrowseChoicesText = choices;
  // An empty setting leaves the field as it was, so a second Read keeps the earlier WebDocType,
  // unlike BrowseChoicesText, which is cleared first.
  if (std::string docType = text("WebDocType", ""); !docType.empty()) WebDocType = docType;
  if (std::string validation = text("WebEditValidation", ""); !validation.empty()) WebEditValidation = validation;
  XMLFieldLengthSafetyMax = number("XMLFieldLengthSafetyMax", 131072);
}
