// The maintenance page (window of kind 168): searches the thesaurus (also
// for the special words @BROKEN, @ORPHAN and @UNINDEXED) and starts New,
// Edit, Delete, Properties and Rebuild. Its last search text and selected
// row are remembered until Close.

var gRows = [];            // the rows shown: {term, use}
var gTypedLast = false;    // the user's last input was in the text box

function selectedIndex() { return byId("terms").selectedIndex; }

function selectedRow() {
  var index = selectedIndex();
  return index >= 0 && index < gRows.length ? gRows[index] : null;
}

function maintainLoad() {
  document.title = TITLE_MAINTAIN;
  applyColours();
  var active = gApp.activeTextbase;
  byId("rebuild").style.display = active && active.isThesaurus ? "" : "none";
  byId("searchButton").onclick = function () { maintainSearch(byId("searchText").value); };
  byId("new").onclick = maintainNew;
  byId("edit").onclick = maintainEdit;
  byId("delete").onclick = maintainDelete;
  byId("properties").onclick = maintainProperties;
  byId("rebuild").onclick = function () { window.location.href = "rebuild.htm"; };
  byId("close").onclick = maintainClose;
  byId("help").onclick = function () { openHelp("mbrowse-help.htm"); };
  byId("searchText").oninput = function () { gTypedLast = true; };
  byId("terms").onchange = function () {
    gTypedLast = false;
    var row = selectedRow();
    statusText(row ? termRow(row.term, row.use) : "");
  };
  byId("terms").ondblclick = maintainProperties;
  // The last search again, on the row it had.
  var remembered = getState("search");
  if (remembered !== "") {
    byId("searchText").value = remembered;
    if (maintainSearch(remembered, true)) {
      var row = parseInt(getState("row"), 10) || 0;
      byId("terms").selectedIndex = Math.max(0, Math.min(row, gRows.length - 1));
    }
  }
  gTypedLast = false;
  byId("searchText").focus();
}

function maintainKey(event) {
  if (event.key === "Escape") maintainClose();
  else if (event.key === "Enter" && event.target === byId("searchText")) maintainSearch(byId("searchText").value);
}

// Searches and lists; true when something was found.
function maintainSearch(text, quiet) {
  text = trimText(text);
  if (text === "") {
    showMessage(MSG_BLANK_TERM);
    return false;
  }
  var rows = findTermRows(specialQuery(text) || queryContains(text));
  if (rows === null) {
    showMessage(MSG_NO_ACCESS);
    return false;
  }
  gRows = rows;
  showTermRows(byId("terms"), gRows, MAINTAIN_ROWS);
  byId("count").textContent = rows.length ? rows.length + "\u00A0" + TEXT_ITEMS : "";
  if (!rows.length) {
    if (!quiet) showMessage(thesaurusTotal() === 0 ? MSG_EMPTY : MSG_NO_TERMS);
    return false;
  }
  byId("terms").selectedIndex = 0;
  gTypedLast = false;
  setState("search", text);
  return true;
}

// The term a button acts on: the typed text when the user typed last,
// else the selected row's own term. {term, typed}
function actingTerm() {
  var typed = trimText(byId("searchText").value);
  if (gTypedLast && typed !== "") return {term: typed, typed: true};
  var row = selectedRow();
  return {term: row ? row.term : "", typed: false};
}

// Reads the term a button acts on; the stored record, or null after the
// reason was said. `differentSpelling` is said when the stored spelling
// differs without regard to case.
function checkedTerm(acting, differentSpelling) {
  var read = readTerm(acting.term);
  if (read.state === READ_ACCESS_ERROR) return showMessage(MSG_NO_ACCESS), null;
  if (read.state === READ_MULTIPLE) return showMessage(MSG_MULTIPLE), null;
  if (read.state === READ_NOT_FOUND) {
    if (!acting.typed) showMessage(MSG_NOT_RETRIEVED);
    else showMessage(read.total === 0 ? MSG_EMPTY : MSG_NO_TERM);
    return null;
  }
  if (!sameIgnoringCase(read.record[FLD_TERM], acting.term)) return showMessage(differentSpelling(acting.term)), null;
  return read.record;
}

function noInformation(term) { return pieces(MSG_NO_INFO, quoted(term)) + "."; }

function maintainProperties() {
  var acting = actingTerm();
  if (acting.term === "") return showMessage(MSG_NO_PROPERTIES_TERM);
  var record = checkedTerm(acting, noInformation);
  if (!record) return;
  openProperties(record[FLD_TERM], function (answer) {
    var pasted = pastedTerm(answer);
    if (pasted !== null) {
      byId("searchText").value = pasted;
      gTypedLast = true;
    }
  });
}

function rememberPlace() {
  setState("search", trimText(byId("searchText").value) || getState("search"));
  setState("row", String(Math.max(0, selectedIndex())));
}

// Opens the term page: "edit" on a term, or "new" with a term or none.
function openTermPage(mode, term) {
  setState("mode", mode);
  setState("term", term);
  window.location.href = "edit.htm";
}

function maintainEdit() {
  var acting = actingTerm();
  if (acting.term === "") return showMessage(MSG_NO_EDIT_TERM);
  var record = checkedTerm(acting, function () { return MSG_NO_TERM; });
  if (!record) return;
  byId("searchText").value = acting.typed ? record[FLD_TERM] : byId("searchText").value;
  rememberPlace();
  openTermPage("edit", record[FLD_TERM]);
}

function maintainNew() {
  var typed = trimText(byId("searchText").value).replace(/\*/g, "");
  if (typed === "@BROKEN" || typed === "@ORPHAN" || typed === "") {
    rememberPlace();
    return openTermPage("new", "");
  }
  var read = readTerm(typed);
  if (read.state === READ_ACCESS_ERROR) return showMessage(MSG_NO_ACCESS);
  if (read.state === READ_MULTIPLE) return openTermPage("new", "");
  if (read.state === READ_FOUND) {
    if (askYesNo(pieces(quoted(typed), MSG_EDIT_INSTEAD))) return openTermPage("edit", read.record[FLD_TERM]);
    return openTermPage("new", "");
  }
  openTermPage("new", typed);
}

function maintainDelete() {
  var acting = actingTerm();
  if (acting.term === "") return showMessage(MSG_NO_DELETE_TERM);
  var record = checkedTerm(acting, noInformation);
  if (!record) return;
  var term = record[FLD_TERM];
  if (!askYesNo(pieces(MSG_DELETE_ASK, quoted(term)) + "?")) return;
  if (!deleteTerm(term)) return showMessage(pieces(MSG_THE_TERM, quoted(term), MSG_NOT_DELETED));
  // Its row goes; rows that used it show their term alone.
  var index = -1;
  for (var i = 0; i < gRows.length; ++i) {
    if (sameIgnoringCase(gRows[i].term, term)) index = i;
    else if (sameIgnoringCase(entriesOf(gRows[i].use)[0] || "", term)) gRows[i].use = "";
  }
  if (index >= 0) gRows.splice(index, 1);
  showTermRows(byId("terms"), gRows, MAINTAIN_ROWS);
  byId("count").textContent = gRows.length ? gRows.length + "\u00A0" + TEXT_ITEMS : "";
  if (gRows.length) byId("terms").selectedIndex = Math.min(Math.max(index, 0), gRows.length - 1);
  gTypedLast = false;
}

function maintainClose() {
  setState("search", "");
  setState("row", "");
  statusText("");
  gExternal.Command.closeWindow();
}
