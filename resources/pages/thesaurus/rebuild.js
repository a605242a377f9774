// The rebuild page (rebuild.htm, in the maintenance window): rebuilds all
// records, or those needing repair, counting down in the status bar; the
// terms it cannot repair get status "3".

function rebuildLoad() {
  document.title = TITLE_REBUILD;
  applyColours();
  byId("all").onclick = function () { rebuildRun(QUERY_ALL, MSG_REBUILT_ALL); };
  byId("new").onclick = function () { rebuildRun(QUERY_REPAIR, MSG_REBUILT_NEW); };
  byId("broken").onclick = function () {
    setState("search", "@BROKEN");
    setState("row", "0");
    window.location.href = "mbrowse.htm";
  };
  byId("close").onclick = rebuildClose;
  byId("help").onclick = function () { openHelp("rebuild-help.htm"); };
  var total = countRecords(QUERY_ALL);
  var needing = countRecords(QUERY_REPAIR);
  if (total < 0 || needing < 0) {
    showMessage(MSG_NO_ACCESS);
    return rebuildClose();
  }
  if (total === 0) {
    showMessage(MSG_EMPTY);
    return rebuildClose();
  }
  byId("total").textContent = MSG_TOTAL[0] + total + MSG_TOTAL[1];
  byId("needing").textContent = MSG_NEEDING[0] + needing + MSG_NEEDING[1];
  byId("warning").textContent = MSG_TAKES_TIME;
  byId("new").disabled = needing === 0;
}

function rebuildKey(event) {
  if (event.key === "Enter") rebuildClose();
}

function countdown(left, term) {
  statusText(left + ":" + " " + pieces(MSG_REBUILDING, quoted(term), "..."));
}

function rebuildRun(query, done) {
  var found = findRecords(query);
  if (!found.ok) return showMessage(MSG_NO_ACCESS);
  // The terms first (records without one are passed over), then each
  // rebuilt.
  var terms = [];
  found.records.forEach(function (record, index) {
    if (record[FLD_TERM] === "") return;
    countdown(found.records.length - index, record[FLD_TERM]);
    terms.push(record[FLD_TERM]);
  });
  var failed = [];
  terms.forEach(function (term, index) {
    countdown(terms.length - index, term);
    if (!rebuildTerm(term, false)) failed.push(term);
  });
  failed.sort(function (a, b) { return a.toLowerCase() < b.toLowerCase() ? -1 : a.toLowerCase() > b.toLowerCase() ? 1 : 0; });
  failed = failed.filter(function (term, index) { return index === 0 || !sameIgnoringCase(failed[index - 1], term); });
  failed.forEach(function (term) { setStatus(term, STATUS_RELATION_ERROR); });
  var message = pieces(done, terms.length, MSG_PROCESSED) + ".";
  if (failed.length) message = pieces(message, failed.length, MSG_NOT_REPAIRED);
  showMessage(message);
  statusText(MSG_DONE);
  window.location.reload();
}

function rebuildClose() {
  setState("search", "");
  setState("row", "");
  window.location.href = "mbrowse.htm";
}
