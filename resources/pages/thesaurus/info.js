// The properties dialog (info.htm): one term's relationships and notes;
// Properties follows a related term, Paste answers "P|" and the selected
// term, Close answers nothing. Its size and place are remembered.

var gRelations = [];   // {text, kind, term}

function infoLoad() {
  document.title = TITLE_INFO;
  applyColours();
  window.returnValue = "";
  byId("properties").onclick = infoFollow;
  byId("relationships").ondblclick = infoFollow;
  byId("paste").onclick = infoPaste;
  byId("close").onclick = function () { infoClose(""); };
  byId("help").onclick = function () { openHelp("info-help.htm"); };
  var term = window.dialogArguments ? window.dialogArguments[1] : "";
  var read = readTerm(term);
  if (read.state !== READ_FOUND) {
    showMessage(read.state === READ_ACCESS_ERROR ? MSG_NO_ACCESS
                                                 : read.state === READ_MULTIPLE ? MSG_MULTIPLE : MSG_NO_TERM);
    return infoClose("");
  }
  show(read.record);
}

function show(record) {
  byId("term").textContent = record[FLD_TERM];
  gRelations = relationshipRows(record);
  showRowTexts(byId("relationships"), gRelations.map(function (row) { return row.text; }), INFO_ROWS);
  if (gRelations.length) byId("relationships").selectedIndex = 0;
  // Line breaks shown as blanks.
  byId("scopeNote").value = record[FLD_SCOPE].replace(/\r?\n/g, " ");
  byId("otherNotes").value = record[FLD_OTHER].replace(/\r?\n/g, " ");
}

function selectedTerm() {
  var index = byId("relationships").selectedIndex;
  return index >= 0 && index < gRelations.length ? gRelations[index].term : "";
}

function infoFollow() {
  var term = selectedTerm();
  if (term === "") return;
  var read = readTerm(term);
  if (read.state === READ_ACCESS_ERROR) return showMessage(MSG_NO_ACCESS);
  if (read.state === READ_MULTIPLE) return showMessage(MSG_MULTIPLE);
  if (read.state === READ_NOT_FOUND || !sameIgnoringCase(read.record[FLD_TERM], term))
    return showMessage(pieces(MSG_NO_INFO, quoted(term)) + ".");
  show(read.record);
}

function infoPaste() {
  var term = selectedTerm();
  if (term !== "") infoClose("P|" + term);
}

function infoKey(event) {
  if (event.key === "Escape") infoClose("");
  else if (event.key === "Enter") infoFollow();
}

function infoClose(answer) {
  setState("infoWidth", parseInt(window.dialogWidth, 10) || "");
  setState("infoHeight", parseInt(window.dialogHeight, 10) || "");
  setState("infoLeft", parseInt(window.dialogLeft, 10));
  setState("infoTop", parseInt(window.dialogTop, 10));
  window.returnValue = answer;
  window.close();
}
