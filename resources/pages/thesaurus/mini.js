// The mini-browse dialog (mini.htm, from the term page's Browse): finds a
// term for a relationship and answers it (a non-preferred term's
// preferred term), or nothing.

var gRows = [];

function miniLoad() {
  document.title = TITLE_MINI;
  applyColours();
  window.returnValue = "";
  byId("searchButton").onclick = miniSearch;
  byId("paste").onclick = miniPaste;
  byId("terms").ondblclick = miniPaste;
  byId("properties").onclick = miniProperties;
  byId("close").onclick = function () { miniClose(""); };
  byId("help").onclick = function () { openHelp("mini-help.htm"); };
  byId("searchText").value = window.dialogArguments ? window.dialogArguments[1] : "";
  byId("searchText").focus();
}

function miniKey(event) {
  if (event.key === "Escape") miniClose("");
  else if (event.key === "Enter" && event.target === byId("searchText")) miniSearch();
}

function miniSearch() {
  var text = trimText(byId("searchText").value);
  if (text === "") return showMessage(MSG_BLANK_TERM);
  var rows = findTermRows(queryContains(text));
  if (rows === null) return showMessage(MSG_NO_ACCESS);
  gRows = rows;
  showTermRows(byId("terms"), gRows, MINI_ROWS);
  if (rows.length) {
    byId("terms").selectedIndex = 0;
    return;
  }
  if (thesaurusTotal() === 0) {
    showMessage(MSG_EMPTY);
    return miniClose("");
  }
  showMessage(MSG_NO_TERMS);
}

function selectedRow() {
  var index = byId("terms").selectedIndex;
  return index >= 0 && index < gRows.length ? gRows[index] : null;
}

function miniPaste() {
  if (trimText(byId("searchText").value) === "") return showMessage(MSG_BLANK_TERM);
  var row = selectedRow();
  if (row) miniClose(rowTermToUse(termRow(row.term, row.use)));
}

function miniProperties() {
  var row = selectedRow();
  if (!row) return;
  if (!termSpelledAs(row.term, false)) return showMessage(pieces(MSG_NO_INFO, quoted(row.term)) + ".");
  openProperties(row.term, function (answer) {
    var pasted = pastedTerm(answer);
    if (pasted !== null) miniClose(pasted);
  });
}

function miniClose(answer) {
  window.returnValue = answer;
  window.close();
}
