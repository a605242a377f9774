// The browse page (windows of kinds 166 and 167): searches the thesaurus
// and pastes the chosen term into the box the window was opened on, in an
// edit box (edit mode) or a query box (query mode). It remembers nothing
// between openings.

var gRows = [];            // the rows shown: {term, use}
var gTypedLast = false;    // the user's last input was in the text box
var gEditMode = true;

function selectedRow() {
  var index = byId("terms").selectedIndex;
  return index >= 0 && index < gRows.length ? gRows[index] : null;
}

function updateButtons() {
  var selected = selectedRow() !== null;
  byId("properties").disabled = !selected;
  byId("paste").disabled = !selected;
  byId("replace").disabled = !selected || !gEditMode;
}

function browseLoad() {
  document.title = TITLE_BROWSE;
  applyColours();
  gEditMode = gExternal.Window.type === "EditBrowseThesaurus";
  byId("searchButton").onclick = browseSearch;
  byId("properties").onclick = browseProperties;
  byId("paste").onclick = function () { browsePaste(false); };
  byId("replace").onclick = function () { browsePaste(true); };
  byId("close").onclick = browseClose;
  byId("help").onclick = function () { openHelp("browse-help.htm"); };
  byId("searchText").oninput = function () { gTypedLast = true; };
  byId("terms").onchange = function () {
    gTypedLast = false;
    var row = selectedRow();
    statusText(row ? termRow(row.term, row.use) : "");
    updateButtons();
  };
  byId("terms").ondblclick = function () { browsePaste(false); };
  updateButtons();
  byId("searchText").focus();
}

function browseKey(event) {
  if (event.key === "Escape") browseClose();
  else if (event.key === "Enter" && event.target === byId("searchText")) browseSearch();
}

function browseSearch() {
  var text = trimText(byId("searchText").value);
  if (text === "") {
    showMessage(MSG_BLANK_TERM);
    return;
  }
  var rows = findTermRows(queryContains(text));
  if (rows === null) {
    showMessage(MSG_NO_ACCESS);
    return;
  }
  gRows = rows;
  showTermRows(byId("terms"), gRows, BROWSE_ROWS);
  byId("count").textContent = rows.length ? rows.length + "\u00A0" + TEXT_ITEMS : "";
  if (!rows.length) {
    showMessage(thesaurusTotal() === 0 ? MSG_EMPTY : MSG_NO_TERMS);
  } else {
    byId("terms").selectedIndex = 0;
    gTypedLast = false;
  }
  updateButtons();
}

// Paste (or Replace) the row's term to use into the target box.
function browsePaste(replace) {
  var row = selectedRow();
  var box = gExternal.Form ? gExternal.Form.targetBox : null;
  if (!row || !box) return;
  var term = rowTermToUse(termRow(row.term, row.use));
  if (replace) box.termEditReplace(term);
  else if (gEditMode) box.termEditPaste(term);
  else box.termQueryPaste(term);
}

function browseProperties() {
  var term = "";
  if (gTypedLast && trimText(byId("searchText").value) !== "") {
    term = trimText(byId("searchText").value);
    var read = readTerm(term);
    if (read.state === READ_ACCESS_ERROR) return showMessage(MSG_NO_ACCESS);
    if (read.state === READ_NOT_FOUND) return showMessage(MSG_NO_TERM);
    if (read.state === READ_MULTIPLE) return showMessage(MSG_MULTIPLE);
    if (read.record[FLD_TERM] !== term) return showMessage(pieces(MSG_NO_INFO, quoted(term)) + ".");
  } else if (selectedRow()) {
    term = selectedRow().term;
  }
  if (term === "") return showMessage(MSG_NO_PROPERTIES_TERM);
  openProperties(term, function (answer) {
    var pasted = pastedTerm(answer);
    if (pasted !== null) {
      byId("searchText").value = pasted;
      gTypedLast = true;
    }
  });
}

function browseClose() {
  statusText("");
  gExternal.Command.closeWindow();
}
