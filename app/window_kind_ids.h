// The window kinds by name: their document templates' resource ids. Plain
// codes without Qt or the framework, so that the form definition codec and
// the font rules can tell windows apart as well as the document does.
#pragma once

#include <cstdint>

enum WindowKind : uint32_t {
  KIND_ALL_WINDOWS = 128,            // no kind: every window of the document
  KIND_MAIN = 129,                   // the main template; it makes no window of its own
  KIND_DISPLAY = 130,
  KIND_EDIT = 131,
  KIND_REPORT = 132,
  KIND_QUERY_SCREEN = 133,
  KIND_RECORD_SKELETON = 134,
  KIND_COMMAND_QUERY = 135,
  KIND_IMAGES = 136,
  KIND_THUMBNAILS = 137,
  KIND_LOG_FILE = 138,
  KIND_TEXTBASE_INFO = 139,
  KIND_MENU_SCREEN = 140,
  KIND_MENU_DESIGNER = 141,
  KIND_EDIT_SECONDARY = 142,         // edit of a secondary (linked) textbase's record
  KIND_SAVED_QUERIES = 143,
  KIND_IMAGE_ANNOTATION = 144,
  KIND_TEXT_FILE = 145,              // check textbase report file: the text-file document; no view yet
  KIND_FORM_DESIGNER = 147,
  KIND_QUERY_DESIGNER = 148,
  KIND_HTML_APPLICATION = 152,       // an HTML application (the Applications items)
  KIND_PREVIEW = 153,
  KIND_PRINTING = 155,
  KIND_WRITE_TO_FILE = 156,
  KIND_WRITE_TO_HTML = 159,
  KIND_RUNTIME_MENU_SCREEN = 163,    // served by the menu screen's template
  KIND_PRINT_PREVIEW = 164,          // served by the printing template
  KIND_BROWSE_THESAURUS_EDIT = 166,
  KIND_QUERY_THESAURUS = 167,        // browse thesaurus from a query
  KIND_THESAURUS_MAINTENANCE = 168,
  KIND_HTML_169 = 169,               // an HTML window of its own entry
  KIND_WEB_SERVICE = 170,
  KIND_CATALOG_WEB_PAGES = 171,
  KIND_WEB_SERVICE_SETUP = 173,      // served by the web service's template
  KIND_HTML_PREVIEW = 175,
};
