// The term page (edit.htm, in the maintenance window): a new term or an
// existing one, its relationships added and taken away (pending until
// Save), its notes, Save, Rebuild, and the questions before leaving.

var gMode = "new";        // "new" or "edit"
var gTerm = "";           // the term as stored (new mode: the term passed, until saved)
var gPassed = "";         // the term the maintenance page passed
var gSavedOnce = false;
var gRelations = [];      // {term, kind, stored}
var gAdditions = [];      // {term, kind}
var gRemovals = [];       // {term, kind}
var gUnsaved = false;
var gSubtracted = null;   // {term, kind} of the last Subtract, until the next action
var gScopeKept = "";      // the Scope Note while Use locks it

var KIND_IDS = {BT: "kindBT", RT: "kindRT", NT: "kindNT", UF: "kindUF", Use: "kindUse"};
var KIND_ORDER = [FLD_BT, FLD_RT, FLD_NT, FLD_UF, FLD_USE];

function checkedKind() {
  for (var i = 0; i < KIND_ORDER.length; ++i)
    if (byId(KIND_IDS[KIND_ORDER[i]]).checked) return KIND_ORDER[i];
  return null;
}

function kindName(kind) { return REL_NAMES[kind]; }

function markUnsaved() {
  gUnsaved = true;
  byId("save").disabled = false;
}

function editLoad() {
  document.title = TITLE_EDIT;
  applyColours();
  gMode = getState("mode") === "edit" ? "edit" : "new";
  gPassed = getState("term");
  byId("add").onclick = function () { editAdd(); };
  byId("remove").onclick = function () { editRemove(false); };
  byId("subtract").onclick = function () { editRemove(true); };
  byId("properties").onclick = editProperties;
  byId("relationships").ondblclick = editProperties;
  byId("browse").onclick = editBrowse;
  byId("save").onclick = function () { editSave(); };
  byId("new").onclick = function () { editLeave(function () { reopen("new", ""); }); };
  byId("close").onclick = function () { editLeave(backToMaintenance); };
  byId("rebuild").onclick = editRebuild;
  byId("help").onclick = function () { openHelp(gMode === "new" ? "new-help.htm" : "edit-help.htm"); };
  byId("newTerm").oninput = function () { byId("add").disabled = trimText(byId("newTerm").value) === ""; };
  ["name", "otherNotes", "scopeNote"].forEach(function (id) {
    byId(id).oninput = markUnsaved;
    byId(id).oncut = markUnsaved;
  });
  byId("scopeNote").onkeydown = function (event) {
    if (checkedKind() === FLD_USE) {
      event.preventDefault();
      showMessage(MSG_NO_SCOPE_NOTE);
    }
  };
  KIND_ORDER.forEach(function (kind) { byId(KIND_IDS[kind]).onclick = function () { kindChosen(kind); }; });
  if (gMode === "edit") {
    if (!loadTerm(gPassed)) return;
  } else {
    byId("heading").textContent = TEXT_NEW_TERM;
    byId("name").value = gPassed;
    gTerm = gPassed;
    gUnsaved = gPassed !== "";
  }
  byId("save").disabled = !gUnsaved;
  byId("add").disabled = true;
  updateKinds();
  byId("name").focus();
}

// Shows a stored term: false (and back to the maintenance page) when it
// cannot be read.
function loadTerm(term) {
  var read = readTerm(term);
  if (read.state === READ_MULTIPLE) {
    showMessage(MSG_INTEGRITY);
    backToMaintenance();
    return false;
  }
  if (read.state !== READ_FOUND) {
    showMessage(MSG_NO_ACCESS);
    backToMaintenance();
    return false;
  }
  var record = read.record;
  gMode = "edit";
  gTerm = record[FLD_TERM];
  byId("heading").textContent = TEXT_EDIT_TERM;
  byId("name").value = gTerm;
  byId("scopeNote").value = record[FLD_SCOPE];
  byId("otherNotes").value = record[FLD_OTHER];
  gRelations = [];
  REL_KINDS.forEach(function (kind) {
    entriesOf(record[kind]).forEach(function (entry) { gRelations.push({term: entry, kind: kind, stored: true}); });
  });
  gAdditions = [];
  gRemovals = [];
  gUnsaved = false;
  showRelations();
  showStatus(entriesOf(record[FLD_STATUS])[0] || "");
  return true;
}

function showStatus(status) {
  var text = "";
  if (status === STATUS_RELATION_ERROR) text = MSG_STATUS_RELATION + ".";
  else if (status === STATUS_IN_PROGRESS) text = MSG_STATUS_INCOMPLETE + ".";
  else if (status === STATUS_UPDATE_ERROR) text = MSG_STATUS_UNFIXED + ".";
  else if (status === "") text = MSG_STATUS_BLANK + ".";
  else if (status !== STATUS_COMPLETE) text = MSG_STATUS_UNKNOWN + ": " + status + ".";
  byId("statusLine").textContent = text;
  byId("rebuild").style.display = text ? "" : "none";
}

// The relationships sorted without regard to case, in the list.
function showRelations() {
  gRelations.sort(function (a, b) {
    var x = a.term.toLowerCase(), y = b.term.toLowerCase();
    return x < y ? -1 : x > y ? 1 : 0;
  });
  showRowTexts(byId("relationships"), gRelations.map(function (relation) {
    return padded(kindName(relation.kind) + ":", 5) + relation.term;
  }), RELATION_ROWS);
  updateKinds();
}

function hasKind(kind) { return gRelations.some(function (r) { return r.kind === kind; }); }

// Which kinds may be added now, and the one checked.
function updateKinds() {
  var enabled = {BT: true, RT: true, NT: true, UF: true, Use: true};
  if (hasKind(FLD_BT)) enabled.BT = enabled.Use = false;
  if (hasKind(FLD_NT) || hasKind(FLD_RT) || hasKind(FLD_UF)) enabled.Use = false;
  var useOnly = hasKind(FLD_USE);
  if (useOnly) enabled.NT = enabled.BT = enabled.RT = enabled.UF = false;
  KIND_ORDER.forEach(function (kind) { byId(KIND_IDS[kind]).disabled = !enabled[kind]; });
  var checked = checkedKind();
  if (!checked || !enabled[checked]) {
    var preferred = getState("defaultKind");
    var choice = enabled[preferred] ? preferred : enabled.RT ? FLD_RT : null;
    for (var i = 0; !choice && i < KIND_ORDER.length; ++i) if (enabled[KIND_ORDER[i]]) choice = KIND_ORDER[i];
    if (choice) byId(KIND_IDS[choice]).checked = true;
    else KIND_ORDER.forEach(function (kind) { byId(KIND_IDS[kind]).checked = false; });
    kindChosen(checkedKind());
  }
  if (useOnly) byId("add").disabled = true;
}

function kindChosen(kind) {
  var scope = byId("scopeNote");
  if (kind === FLD_USE) {
    if (scope.value !== "") gScopeKept = scope.value;
    scope.value = "";
    scope.readOnly = true;
  } else if (scope.readOnly) {
    scope.readOnly = false;
    if (scope.value === "" && gScopeKept !== "") scope.value = gScopeKept;
    gScopeKept = "";
  }
}

function kindDoubleClick(kind) {
  if (byId(KIND_IDS[kind]).disabled) return;
  setState("defaultKind", kind);
  byId(KIND_IDS[kind]).checked = true;
  kindChosen(kind);
  editAdd();
}

function editKey(event) {
  if (event.key === "Escape") editLeave(backToMaintenance);
  else if (event.key === "Enter" && event.target === byId("newTerm")) editAdd();
}

function onListMessage(term, kind) {
  return pieces(quoted(term), MSG_ON_LIST, kindName(kind), MSG_ON_LIST_END);
}

function relationOf(term) {
  for (var i = 0; i < gRelations.length; ++i) if (sameIgnoringCase(gRelations[i].term, term)) return gRelations[i];
  return null;
}

// The other record that names `term` in a field (by the query), or "".
function otherHolder(query, name) {
  var found = findRecords(query);
  for (var i = 0; found.ok && i < found.records.length; ++i)
    if (!sameIgnoringCase(found.records[i][FLD_TERM], name)) return found.records[i][FLD_TERM];
  return "";
}

// Add: the checks in their order; true when the relationship joined.
function editAdd() {
  var name = trimText(byId("name").value);
  var text = trimText(byId("newTerm").value);
  var kind = checkedKind();
  if (name === "") return showMessage(MSG_BLANK_TERM), false;
  if (text === "" || !kind) return false;
  if (sameIgnoringCase(text, name)) return showMessage(MSG_SELF), false;
  var own = relationOf(name);
  if (own) return showMessage(onListMessage(own.term, own.kind)), false;
  var listed = relationOf(text);
  if (listed) return showMessage(onListMessage(listed.term, listed.kind)), false;
  if (kind === FLD_NT) {
    var broader = otherHolder(queryNarrowerOf(text), name);
    if (broader) return showMessage(pieces(quoted(text), MSG_NARROWER_OF, quoted(broader)) + "."), false;
  }
  var read = readTerm(text);
  if (read.state === READ_ACCESS_ERROR) return showMessage(MSG_NO_ACCESS), false;
  var record = read.state === READ_FOUND ? read.record : null;
  if (kind === FLD_NT && record && entriesOf(record[FLD_BT]).length && !hasEntry(record[FLD_BT], name))
    return showMessage(pieces(MSG_THE_TERM, quoted(text), MSG_HAS_BROADER,
                              quoted(entriesOf(record[FLD_BT]).join(", ")), MSG_HAS_BROADER_END)), false;
  if (kind === FLD_UF) {
    var user = otherHolder(queryUsedForOf(text), name);
    if (user) return showMessage(pieces(quoted(text), MSG_USED_FOR_OF, quoted(user)) + "."), false;
  }
  if (kind === FLD_USE) {
    if (record && read.kind === TERM_NONPREFERRED) return showMessage(MSG_USE_NONPREFERRED), false;
    var scope = byId("scopeNote");
    if (scope.value !== "" || gScopeKept !== "") {
      if (!askYesNo(MSG_CLEAR_SCOPE)) return false;
      scope.value = "";
      gScopeKept = "";
    }
    scope.readOnly = true;
  }
  if ((kind === FLD_BT || kind === FLD_NT || kind === FLD_RT) && record && read.kind === TERM_NONPREFERRED)
    return showMessage(MSG_ADD_NONPREFERRED), false;
  var term = record ? record[FLD_TERM] : text;
  var removed = -1;
  for (var i = 0; i < gRemovals.length; ++i)
    if (gRemovals[i].kind === kind && sameIgnoringCase(gRemovals[i].term, term)) removed = i;
  if (removed >= 0) gRemovals.splice(removed, 1);
  else gAdditions.push({term: term, kind: kind});
  gRelations.push({term: term, kind: kind, stored: removed >= 0});
  if (gSubtracted && !sameIgnoringCase(gSubtracted.term, term) && readTerm(gSubtracted.term).state === READ_FOUND) {
    showMessage(MSG_SUBTRACT.join(" ") + " (" + pieces(MSG_SUBTRACT_FROM, quoted(gSubtracted.term), MSG_SUBTRACT_TO,
                                                       quoted(term)) + ") " + MSG_SUBTRACT_END.join(" "));
  }
  gSubtracted = null;
  byId("newTerm").value = "";
  byId("add").disabled = true;
  markUnsaved();
  showRelations();
  return true;
}

// Remove (or Subtract, which puts the term back into the text box).
function editRemove(subtract) {
  var list = byId("relationships");
  if (list.selectedIndex < 0) {
    if (gRelations.length) list.selectedIndex = 0;
    return;
  }
  var relation = gRelations[list.selectedIndex];
  gRelations.splice(list.selectedIndex, 1);
  var added = -1;
  for (var i = 0; i < gAdditions.length; ++i)
    if (gAdditions[i].kind === relation.kind && sameIgnoringCase(gAdditions[i].term, relation.term)) added = i;
  if (added >= 0) gAdditions.splice(added, 1);
  else if (relation.stored) gRemovals.push({term: relation.term, kind: relation.kind});
  gSubtracted = null;
  if (subtract) {
    byId("newTerm").value = relation.term;
    byId("add").disabled = false;
    gSubtracted = {term: relation.term, kind: relation.kind};
  }
  markUnsaved();
  showRelations();
  if (subtract && !byId(KIND_IDS[relation.kind]).disabled) {
    byId(KIND_IDS[relation.kind]).checked = true;
    kindChosen(relation.kind);
  }
}

function editProperties() {
  var list = byId("relationships");
  if (list.selectedIndex < 0) return;
  var term = gRelations[list.selectedIndex].term;
  var read = readTerm(term);
  if (read.state === READ_ACCESS_ERROR) return showMessage(MSG_NO_ACCESS);
  if (read.state === READ_NOT_FOUND) return showMessage(MSG_NOT_RETRIEVED);
  if (read.state === READ_MULTIPLE) return showMessage(MSG_MULTIPLE);
  if (read.record[FLD_TERM] !== term) return showMessage(pieces(MSG_NO_INFO, quoted(term)) + ".");
  openProperties(term, function (answer) {
    var pasted = pastedTerm(answer);
    if (pasted !== null) {
      byId("newTerm").value = pasted;
      byId("add").disabled = false;
    }
  });
}

function editBrowse() {
  openDialog("mini.htm", trimText(byId("newTerm").value), 350, 400, function (answer) {
    if (answer) {
      byId("newTerm").value = answer;
      byId("add").disabled = false;
    }
  });
}

// The name may be saved: it is no other term's name and no other term's
// used-for entry. False after the reason was said.
function nameIsFree(name) {
  var renamed = gMode === "edit" && name !== gTerm;
  var fresh = gMode === "new" && !gSavedOnce && name !== gPassed;
  if (!renamed && !fresh) return true;
  var opening = renamed ? pieces(MSG_NEW_NAME, quoted(name)) : pieces(MSG_THE_TERM, quoted(name));
  var read = readTerm(name);
  if (read.state === READ_ACCESS_ERROR) return showMessage(MSG_NO_ACCESS), false;
  if (read.state === READ_FOUND && !(renamed && read.record[FLD_TERM] === gTerm)) {
    var ending = read.kind === TERM_PREFERRED ? MSG_IS_PREFERRED : read.kind === TERM_NONPREFERRED
                                                                     ? MSG_IS_NONPREFERRED : MSG_IS_ENTRY;
    return showMessage(pieces(opening, ending)), false;
  }
  if (otherHolder(queryUsedForOf(name), gTerm)) return showMessage(pieces(opening, MSG_IS_USED_FOR)), false;
  return true;
}

// Saves the term; true when saved (failures said). `failure` is the
// message of a failed write.
function saveTerm(failure) {
  var name = trimText(byId("name").value);
  if (name === "") return showMessage(MSG_BLANK_TERM), false;
  if (!nameIsFree(name)) return false;
  var stored = gMode === "new" ? name : gTerm;
  var notes = {scope: byId("scopeNote").value, other: byId("otherNotes").value};
  var saved = checkedKind() === FLD_USE ? saveNonPreferredTerm(stored, name, notes, gAdditions, gRemovals)
                                        : savePreferredTerm(stored, name, notes, gAdditions, gRemovals);
  if (!saved) return showMessage(failure(name)), false;
  // The maintenance page's search follows a renamed term.
  if (gMode === "edit" && name !== gTerm && sameIgnoringCase(getState("search"), gTerm)) setState("search", name);
  if (gMode === "new") setState("savedNew", name);
  gSavedOnce = true;
  loadTerm(name);
  byId("save").disabled = true;
  return true;
}

function editSave() {
  return saveTerm(function (name) { return pieces(MSG_NOT_MODIFIED, quoted(name)) + "."; });
}

function pageIsEmpty() {
  return ["name", "newTerm", "scopeNote", "otherNotes"].every(function (id) { return byId(id).value === ""; }) &&
         gRelations.length === 0;
}

// Before leaving: the relationship typed and the unsaved term; `leave`
// runs when they are settled (or Close window? is answered Yes).
function editLeave(leave) {
  var ok = true;
  if (!pageIsEmpty() || !byId("save").disabled) {
    var text = trimText(byId("newTerm").value);
    var kind = checkedKind();
    if (text !== "" && kind) {
      var relation = pieces(trimText(byId("name").value), kindName(kind), text);
      if (askYesNo(pieces(MSG_ADD_BEFORE_CLOSE, quoted(relation)) + "  " + MSG_ADD_BEFORE_CLOSE_END))
        ok = editAdd();
    }
    if (ok && gUnsaved) {
      var name = trimText(byId("name").value);
      if (name === "" || !nameIsFree(name)) ok = false;
      else if (askYesNo(MSG_SAVE_ASK))
        ok = saveTerm(function (n) { return pieces(MSG_NOT_UPDATED, quoted(n)) + "."; });
    }
  }
  if (!ok && !askYesNo(MSG_CLOSE_ASK)) return;
  leave();
}

function reopen(mode, term) {
  setState("mode", mode);
  setState("term", term);
  window.location.reload();
}

function backToMaintenance() {
  var saved = getState("savedNew");
  if (saved) {
    setState("search", saved);
    setState("row", "0");
    setState("savedNew", "");
  }
  window.location.href = "mbrowse.htm";
}

function editRebuild() {
  if (!saveTerm(function () { return MSG_NOT_SAVED; })) return;
  var name = trimText(byId("name").value);
  var rebuilt = rebuildTerm(name, true);
  statusText(MSG_DONE);
  if (!rebuilt) return;
  showMessage(MSG_REBUILD_TERM_DONE);
  reopen("edit", name);
}
