// The designs' web exports: a query screen as a search page, an edit form
// as an entry page, a menu screen as a menu page, for the web publishing
// product's pages (the page scripts, the hidden fields its programs read),
// and the HTML preview of the form and query-screen designers. The query
// screen's and the edit form's writers are members of their designers'
// helpers (CQBEDesignViewHelper::ExportQueryScreenToHtml,
// CFormDesignViewHelper::ExportEditFormToHtml); the menu screen's needs
// only the menu screen's helper, so it works on a run-time menu screen as
// on the menu-screen designer.
#pragma once

#include <cstdint>

class CDesignViewHelper;
class CSearchMenuDesignViewHelper;

// Menu-page modes: boxes written flowing with style classes, or
// positioned.
enum : int {
  MENUHTML_FLOWING = 0,
  MENUHTML_POSITIONED = 1,
};

// Export Menu Screen to HTML: 16862 asked first when no box runs a saved
// query (No ends), then the file asked (family 12297), written and
// reported by 17201. 0 written; -1 declined, cancelled or failed (the
// engine's error reported, and a file left half written deleted).
int desExportMenuScreenToHtml(CSearchMenuDesignViewHelper& helper, int mode);

// Whether a menu screen would start a search from the web: some textbase
// or menu-screen box with contents, not deleted and not locked, has a
// target and runs a saved query.
bool desMenuScreenRunsSearch(const CSearchMenuDesignViewHelper& helper);

// HTML Preview (32960) of a form or query-screen designer: the preview
// window brought up when it is open; otherwise the changes asked about,
// the design written into a temporary page (an edit form and a query
// screen by their exports, any other form by the HTML report writer) and
// shown in the preview window, which deletes the page when it closes. A
// page that could not be written is deleted. 0 shown; -1 otherwise.
int desHtmlPreview(CDesignViewHelper& helper);
