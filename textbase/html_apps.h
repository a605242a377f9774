// The textbase's HTML applications (CHTMLAppList): the Applications menu
// items read from the textbase's own INI file (section "FLVR_Apps") and the
// fixed HTML windows (the HTML application window, the thesaurus pages, the
// web-service pages, the HTML preview), each with whether it allows several
// windows, its address and the windows it has open. The document keeps one
// list; the windows themselves are scripting's (CHTMLAppView).
#pragma once

#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/framework/types.h"

class CView;

// One entry of the list.
struct HTMLAPPENTRY {
  uint8_t index = 0;            // the entry's own place: the loaded items' and the fixed pages' entries; else 0
  std::string name;             // the Applications item's name (at most 40 characters); empty for the fixed entries
  std::string address;          // file path or page
  UINT kind = 0;                // the window kind its windows are made as
  bool several = false;         // a new window on every use
  std::vector<CView*> windows;  // its open windows, oldest first
};

class CHTMLAppList {
 public:
  static constexpr size_t kEntries = 18;
  // Entries 0 to 8: the Applications items; from 9 the fixed windows.
  static constexpr size_t kUserEntries = 9;
  // The longest Applications item name kept, in characters.
  static constexpr size_t kNameChars = 40;

  CHTMLAppList();

  // Reads the Applications items of the textbase's INI file: the count
  // key "AppCnt" (at most 18 keys read), then "appName%d" and
  // "appFSpec%d"; an item needs both, at most nine are kept, and each
  // allows several windows. A name is cut to 40 characters. Their windows
  // are forgotten.
  void Load(std::string_view folder, std::string_view name);
  // The Applications items loaded, as the menu shows them.
  size_t UserCount() const { return m_userCount; }
  QStringList Names() const;

  HTMLAPPENTRY& Entry(size_t index) { return m_entries[index]; }
  const HTMLAPPENTRY& Entry(size_t index) const { return m_entries[index]; }

  // Forgets a window (it closed); true when it was registered.
  bool Unregister(const CView* view);
  // Forgets every window that is not among `live`.
  void KeepOnly(const std::vector<CView*>& live);

 private:
  std::array<HTMLAPPENTRY, kEntries> m_entries;
  size_t m_userCount = 0;
};

// The entry of a window kind (152 -> 9, 166 -> 10, 167 -> 11, 168 -> 12,
// 169 -> 13, 170 -> 14, 171 -> 15, 173 -> 16, 175 -> 17) or of an
// Applications command (ID_APPLICATION_FIRST + n -> n); -1 for anything else.
int docAppEntryOfKind(UINT kindOrCommand);
// The template an entry's windows are made from: kinds 166 to 168, 170,
// 171, 173 and 175 have their own (so that the document finds and closes
// the thesaurus browse windows by their kinds); every other uses the HTML
// application's (152).
UINT docAppTemplateOfKind(UINT kind);

// A script menu function (scripting's CFunctionDescriptorObject) as the
// document reads it.
class CFunctionDescriptor {
 public:
  virtual ~CFunctionDescriptor() = default;
  // 2 an HTML application window, 3 a web-service window, 4 a catalog web
  // pages window; anything else opens none.
  virtual uint16_t FunctionCode() const = 0;
  virtual bool IsDisabled() const = 0;
  // The title of the window it opens, and the page (the function's action).
  virtual std::string WindowTitle() const { return {}; }
  virtual std::string Action() const { return {}; }
};
// The function of a script menu command (33139 to 33158), which scripting
// finds in the user store's menu array (CFvarTNGApp::FindMenuFunction);
// null when there is none.
using MENUFUNCTIONFINDER = std::function<CFunctionDescriptor*(UINT command)>;
void docSetMenuFunctionFinder(MENUFUNCTIONFINDER finder);
CFunctionDescriptor* docFindMenuFunction(UINT command);
// What choosing a script menu command does with its function in the
// document: scripting installs it, so that the function's page passes the
// consent gate before its window opens, as a script's own call does.
// Without one the command opens nothing.
class CFvarTNGDoc;
using MENUFUNCTIONRUNNER = std::function<void(CFvarTNGDoc& document, CFunctionDescriptor& function)>;
void docSetMenuFunctionRunner(MENUFUNCTIONRUNNER runner);
void docRunMenuFunction(CFvarTNGDoc& document, CFunctionDescriptor& function);
