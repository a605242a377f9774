// Text, list and stored-state functions of the thesaurus pages: entries of
// multi-entry values, normalising, queries, list rows, the page state kept
// per user, colours, messages and dialogs.

// --- text and entries ---------------------------------------------------------

function trimText(text) {
  return String(text === null || text === undefined ? "" : text).replace(/^\s+|\s+$/g, "");
}

function sameIgnoringCase(a, b) {
  return String(a).toLowerCase() === String(b).toLowerCase();
}

// The entries of a stored value (none for an empty value).
function entriesOf(value) {
  value = value === null || value === undefined ? "" : String(value);
  return value === "" ? [] : value.split(gSep);
}

// Split, each entry trimmed, empty ones dropped, sorted and made unique
// without regard to case; joined again.
function normalise(value) {
  var entries = entriesOf(value).map(trimText).filter(function (entry) { return entry !== ""; });
  // Of entries equal but for case the first one written stays.
  var order = entries.map(function (entry, index) { return {key: entry.toLowerCase(), entry: entry, index: index}; });
  order.sort(function (a, b) { return a.key < b.key ? -1 : a.key > b.key ? 1 : a.index - b.index; });
  entries = order.map(function (item) { return item.entry; });
  var kept = [];
  for (var i = 0; i < entries.length; ++i)
    if (!kept.length || !sameIgnoringCase(kept[kept.length - 1], entries[i])) kept.push(entries[i]);
  return kept.join(gSep);
}

// The value with `entry` added (normalised).
function withEntry(value, entry) {
  return normalise(value === "" ? entry : value + gSep + entry);
}

// The value without the first entry equal to `entry` ignoring case.
function withoutEntry(value, entry) {
  var entries = entriesOf(value);
  for (var i = 0; i < entries.length; ++i) {
    if (sameIgnoringCase(trimText(entries[i]), trimText(entry))) {
      entries.splice(i, 1);
      break;
    }
  }
  return entries.join(gSep);
}

function hasEntry(value, entry) {
  return entriesOf(value).some(function (e) { return sameIgnoringCase(trimText(e), trimText(entry)); });
}

// --- queries ------------------------------------------------------------------

// A user's text as it goes into a query: in double quotes, where nothing
// is an operator, with its double quotes, asterisks and backslashes
// escaped. (Apostrophes stay: the term index files them as part of the
// term, so a term with one is found only with it.)
function queryText(text) {
  return '"' + String(text).replace(/[\\"*]/g, function (c) { return "\\" + c; }) + '"';
}

function queryExact(term) { return "find (Term =" + queryText(term) + ")"; }
function queryContains(text) { return "find (Term CT " + queryText(text) + ")"; }
function queryNarrowerOf(term) { return "find (NT=" + queryText(term) + ")"; }
function queryUsedForOf(term) { return "find (UF=" + queryText(term) + ")"; }
var QUERY_ALL = "find (ID =*)";
var QUERY_REPAIR = "findall not (Status =0)";
var QUERY_ORPHANS = "find (Term =*) not (NT =*) not (BT =*) not (RT =*) not (Use =*) not (UF =*)";
var QUERY_NO_TERM = "findall not (Term =*)";

// The special search words of the maintenance page, without regard to
// case; null for any other text.
function specialQuery(text) {
  switch (trimText(text).toUpperCase()) {
    case "@BROKEN": return QUERY_REPAIR;
    case "@ORPHAN": return QUERY_ORPHANS;
    case "@UNINDEXED": return QUERY_NO_TERM;
    default: return null;
  }
}

// --- rows ---------------------------------------------------------------------

// A term in a term list: a non-preferred term as the term, USE and its
// preferred term.
function termRow(term, use) {
  var preferred = entriesOf(use)[0];
  if (!preferred) return term;
  return term + "  " + REL_NAMES.Use.toUpperCase() + "  " + preferred;
}

// The term a row offers for pasting: a non-preferred term's preferred term.
function rowTermToUse(row) {
  var marker = "  " + REL_NAMES.Use.toUpperCase() + "  ";
  var at = row.indexOf(marker);
  return at < 0 ? row : row.substring(at + marker.length);
}

// The row's own term.
function rowOwnTerm(row) {
  var marker = "  " + REL_NAMES.Use.toUpperCase() + "  ";
  var at = row.indexOf(marker);
  return at < 0 ? row : row.substring(0, at);
}

function padded(text, width) {
  while (text.length < width) text += " ";
  return text;
}

// The relationship rows of a record: kind by kind in the order BT, NT, RT,
// Use, UF, the first entry of a kind after its name and a colon padded to
// five characters, the others after five blanks. Each row is
// {text, kind, term}.
function relationshipRows(record) {
  var rows = [];
  REL_KINDS.forEach(function (kind) {
    entriesOf(record[kind]).forEach(function (term, index) {
      var prefix = index === 0 ? padded(REL_NAMES[kind] + ":", 5) : "     ";
      rows.push({text: prefix + term, kind: kind, term: term});
    });
  });
  return rows;
}

// --- the page state ------------------------------------------------------------

var STORE_NAME = "oXMLStore";

// An item's name in the store: "z", the thesaurus name with blanks and
// punctuation as "_", and the item.
function stateKey(item) {
  return "z" + String(thesaurusName()).replace(/[^A-Za-z0-9]/g, "_") + item;
}

function getState(item) {
  oXMLStore.load(STORE_NAME);
  var value = oXMLStore.getAttribute(stateKey(item));
  return value === null ? "" : String(value).split("__//))").join(";");
}

function setState(item, value) {
  oXMLStore.load(STORE_NAME);
  if (value === null || value === undefined || value === "") oXMLStore.removeAttribute(stateKey(item));
  else oXMLStore.setAttribute(stateKey(item), String(value).split(";").join("__//))"));
  oXMLStore.save(STORE_NAME);
}

// --- the page -------------------------------------------------------------------

function byId(id) { return document.getElementById(id); }

// Rows into a list as the page shows them (their blanks kept).
function showRowTexts(list, texts, size) {
  list.options.length = 0;
  texts.forEach(function (text) {
    var option = document.createElement("option");
    option.text = text.replace(/ /g, "\u00A0");
    list.add(option);
  });
  list.size = size;
}

function showTermRows(list, rows, size) {
  showRowTexts(list, rows.map(function (row) { return termRow(row.term, row.use); }), size);
}

// The thesaurus the page works on: the maintenance window's, else the
// target box's.
function thesaurusName() {
  var name = gExternal.thesaurusTBName;
  if (name) return name;
  var box = gExternal.Form ? gExternal.Form.targetBox : null;
  return box ? box.thesaurusTBName : "";
}

function thesaurusPath() {
  if (gExternal.thesaurusTBName) return gExternal.thesaurusTBPath;
  var box = gExternal.Form ? gExternal.Form.targetBox : null;
  return box ? box.thesaurusTBPath : "";
}

// The application's colour 0xBBGGRR as "#RRGGBB".
function colourOf(bgr) {
  bgr = Number(bgr) & 0xFFFFFF;
  var hex = function (n) { return ("0" + n.toString(16).toUpperCase()).slice(-2); };
  return "#" + hex(bgr & 0xFF) + hex((bgr >> 8) & 0xFF) + hex((bgr >> 16) & 0xFF);
}

// A message, and a Yes/No question (true for Yes); the window is painted
// again afterwards.
function showMessage(text) {
  gApp.message(text);
  refreshWindow();
}

function askYesNo(text) {
  var yes = gApp.messageYesNo(text);
  refreshWindow();
  return yes;
}

function refreshWindow() {
  if (gExternal.Window) gExternal.Window.refresh();
}

function statusText(text) {
  gApp.statusMessage(text);
}

// A modal dialog with its own page: its left edge at 0.8 and its top at 0.2
// of the screen space it leaves free; the answer goes to `done`.
function openDialog(page, term, width, height, done, left, top) {
  var freeX = Math.max(0, (screen.availWidth || 0) - width);
  var freeY = Math.max(0, (screen.availHeight || 0) - height);
  if (left === undefined || left === null || left === "") left = Math.round(0.8 * freeX);
  if (top === undefined || top === null || top === "") top = Math.round(0.2 * freeY);
  var features = "dialogLeft:" + left + "px;dialogTop:" + top + "px;dialogWidth:" + width + "px;dialogHeight:" +
                 height + "px;resizable:yes;center:no;status:no;help:no";
  window.showModalDialog(page, [gExternal, term], features, function (answer) {
    refreshWindow();
    if (done) done(answer === undefined || answer === null ? "" : String(answer));
  });
}

function openHelp(page) {
  openDialog(page, "", 400, 400, null);
}

// The properties dialog on a term, at its remembered size and place.
function openProperties(term, done) {
  var width = parseInt(getState("infoWidth"), 10) || 340;
  var height = parseInt(getState("infoHeight"), 10) || 310;
  openDialog("info.htm", term, width, height, done, getState("infoLeft"), getState("infoTop"));
}

// An answer of the properties dialog: "P|" and a term when Paste was
// chosen; the term, or null.
function pastedTerm(answer) {
  return answer && answer.indexOf("P|") === 0 ? answer.substring(2) : null;
}

// The page's colours.
function applyColours() {
  document.body.style.backgroundColor = colourOf(gApp.defaultBackgroundColor);
  document.body.style.color = TEXT_COLOUR;
  var boxes = document.querySelectorAll("input[type=text], select, textarea");
  for (var i = 0; i < boxes.length; ++i) {
    boxes[i].style.backgroundColor = BOX_COLOUR;
    boxes[i].style.color = TEXT_COLOUR;
  }
}
