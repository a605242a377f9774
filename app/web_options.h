// CTrlWebOptions: the web publishing options, read from section [ARVWeb]
// of the settings file at start and never written. Members are named by
// their INI keys; the comment gives the default.
#pragma once

#include <cstdint>
#include <string>

class CAppContext;

class CTrlWebOptions {
 public:
  explicit CTrlWebOptions(CAppContext* owner);
  virtual ~CTrlWebOptions() = default;
  CTrlWebOptions(const CTrlWebOptions&) = default;
  CTrlWebOptions& operator=(const CTrlWebOptions&) = default;

  // ExportQBEtoHTMLOption from `section`, every other key from [ARVWeb].
  void Read(const std::string& file, const std::string& section);

  int32_t ExportQBEtoHTMLOption = 0;  // (main section) 0: script form of published query screens, 0 to 2
  int16_t creditMode = 0;             // WebLinkTRL/WebHideTRL, 0: 0 credit with logo, 1 plain line, 2 none
  uint8_t HideJavaScriptErrors = 0;   // 0
  uint8_t boxAutoFormat = 1;          // no key: always 1
  uint8_t BoxHighlighting = 1;        // 1
  uint8_t DisableBoxOnFocusEvents = 0;// 1 when ExportQBEtoHTMLOption is 1, else 0
  uint8_t FCTOpt = 1;                 // 1
  uint8_t AutoIncludeValidationLinks = 1;  // 1: validation-list links included
  uint8_t LinkColorOverride = 0;      // 0
  uint8_t MaxOnScreenLines = 20;      // 20
  std::string BoxEntrySeparatorKey = "|";  // "|": separator of entries in web boxes
  std::string alternateEntryChar;     // UseAlternateEntryChar "1": U+00B7; "" gives the separator
  std::string VirtualRoot = "/arv-lvd/";   // "/" + value + "/"; empty gives "/arv-lvd/"
  std::string editPage = "LVX_Edit.aspx";  // no key
  std::string BrowseChoicesText;      // string 2140 "Browse Choices"
  std::string WebDocType;             // ""
  std::string WebEditValidation = "none";  // "none"
  int32_t XMLFieldLengthSafetyMax = 131072;
  CAppContext* owner;
};
