// Reading and writing the thesaurus textbase through the recordsets of the
// object model, with the rules that keep every relationship reciprocal:
// A BT B with B NT A, A RT B with B RT A, A UF B with B Use A. Every write
// of a record sets its Status to "0"; a save or rebuild marks its term "1"
// while it changes other records, so a save that stops half-way is found
// for a rebuild. Failures say why through the application's messages
// where the rules name one, and answer false.

var gRecordset = null;

// The page's recordset on the thesaurus, closed; null when the thesaurus
// cannot be opened.
function thesaurusRecordset() {
  if (!gRecordset) gRecordset = gApp.newRecordset(thesaurusName(), thesaurusPath(), "");
  if (gRecordset && gRecordset.isOpen) gRecordset.Close();
  return gRecordset;
}

// The records a query finds, each as an object of its fields' values:
// {ok, records}; ok false after an error of the object model.
function findRecords(query) {
  var result = {ok: false, records: []};
  var rs = thesaurusRecordset();
  if (!rs) return result;
  rs.Open(query);
  if (rs.Errors.Count > 0) return result;
  rs.MoveFirst();
  while (!rs.EOF) {
    var record = {};
    ALL_FIELDS.forEach(function (field) {
      var value = rs.Fields(field).Value;
      record[field] = value === null || value === undefined ? "" : String(value);
    });
    result.records.push(record);
    rs.MoveNext();
  }
  rs.Close();
  result.ok = rs.Errors.Count === 0;
  return result;
}

// How many records a query finds; -1 after an error.
function countRecords(query) {
  var rs = thesaurusRecordset();
  if (!rs) return -1;
  rs.Open(query);
  if (rs.Errors.Count > 0) return -1;
  var count = rs.RecordCount;
  rs.Close();
  return count;
}

// The thesaurus's record count; -1 when it cannot be opened.
function thesaurusTotal() {
  var rs = thesaurusRecordset();
  if (!rs) return -1;
  rs.Open("");
  if (rs.Errors.Count > 0) return -1;
  var total = rs.textbase.recordCount;
  rs.Close();
  return total;
}

// The terms a query finds, sorted by term: [{term, use}]; null after an
// error.
function findTermRows(query) {
  var rs = thesaurusRecordset();
  if (!rs) return null;
  rs.Open(query);
  if (rs.Errors.Count > 0) return null;
  var sort = rs.newSortDescriptor();
  sort.sortFieldName(0, FLD_TERM);
  rs.Sort(sort);
  if (rs.Errors.Count > 0) return null;
  var rows = [];
  rs.MoveFirst();
  while (!rs.EOF) {
    rows.push({term: String(rs.Fields(FLD_TERM).Value || ""), use: String(rs.Fields(FLD_USE).Value || "")});
    rs.MoveNext();
  }
  rs.Close();
  return rows;
}

// The kind of a term's record.
function termKind(record) {
  var preferred = PREFERRED_KINDS.some(function (kind) { return entriesOf(record[kind]).length > 0; });
  var nonPreferred = entriesOf(record[FLD_USE]).length > 0;
  return preferred && nonPreferred ? TERM_BOTH : preferred ? TERM_PREFERRED : nonPreferred ? TERM_NONPREFERRED
                                                                                        : TERM_NEITHER;
}

// Reads a term by its exact term: {state, record, kind, total}, state one
// of READ_ACCESS_ERROR, READ_NOT_FOUND, READ_FOUND, READ_MULTIPLE; total,
// the thesaurus's record count, is counted only when the term is not found
// (the messages need it then).
function readTerm(term) {
  var found = findRecords(queryExact(term));
  var read = {state: READ_ACCESS_ERROR, record: null, kind: TERM_NEITHER, total: -1};
  if (!found.ok) return read;
  if (found.records.length === 0) {
    read.state = READ_NOT_FOUND;
    read.total = thesaurusTotal();
  } else if (found.records.length > 1) {
    read.state = READ_MULTIPLE;
  } else {
    read.state = READ_FOUND;
    read.record = found.records[0];
    read.kind = termKind(read.record);
  }
  return read;
}

// Whether the one record found for a term has exactly that term (or, with
// `ignoreCase`, the same term without regard to case).
function termSpelledAs(term, ignoreCase) {
  var read = readTerm(term);
  if (read.state !== READ_FOUND) return false;
  return ignoreCase ? sameIgnoringCase(read.record[FLD_TERM], term) : read.record[FLD_TERM] === term;
}

// Writes fields of the one record of a term (its Status "0" unless given).
function updateTerm(term, values) {
  var rs = thesaurusRecordset();
  if (!rs) return false;
  rs.Open(queryExact(term));
  if (rs.Errors.Count > 0 || rs.RecordCount !== 1) {
    if (rs.isOpen) rs.Close();
    return false;
  }
  rs.MoveFirst();
  if (values[FLD_STATUS] === undefined) values[FLD_STATUS] = STATUS_COMPLETE;
  for (var field in values) {
    rs.Fields(field).Value = values[field];
    if (rs.Errors.Count > 0) return closeFailing(rs);
  }
  rs.Update();
  if (rs.Errors.Count > 0) return closeFailing(rs);
  rs.Close();
  return true;
}

function closeFailing(rs) {
  if (rs.isOpen) rs.Close();
  return false;
}

// A new record: its term, the five relationships, the two notes, Status "0".
function createTerm(record) {
  var rs = thesaurusRecordset();
  if (!rs) return false;
  rs.Open("");
  if (rs.Errors.Count > 0) return false;
  rs.AddNew();
  if (rs.Errors.Count > 0) return closeFailing(rs);
  var fields = [FLD_TERM, FLD_USE, FLD_BT, FLD_NT, FLD_RT, FLD_UF, FLD_SCOPE, FLD_OTHER];
  for (var i = 0; i < fields.length; ++i) {
    rs.Fields(fields[i]).Value = record[fields[i]] || "";
    if (rs.Errors.Count > 0) return closeFailing(rs);
  }
  rs.Fields(FLD_STATUS).Value = STATUS_COMPLETE;
  rs.Update();
  if (rs.Errors.Count > 0) return closeFailing(rs);
  rs.Close();
  return true;
}

function setStatus(term, status) {
  var values = {};
  values[FLD_STATUS] = status;
  return updateTerm(term, values);
}

// Adds an entry to a field of a term: fails when the term has no record.
function addEntry(term, field, entry) {
  var read = readTerm(term);
  if (read.state !== READ_FOUND) return false;
  var value = withEntry(read.record[field], entry);
  if (value === read.record[field]) return true;
  var values = {};
  values[field] = value;
  return updateTerm(term, values);
}

// Adds an entry, making the term's record with it when there is none.
function addOrCreate(term, field, entry) {
  var read = readTerm(term);
  if (read.state === READ_ACCESS_ERROR || read.state === READ_MULTIPLE) return false;
  if (read.state === READ_NOT_FOUND) {
    var record = {};
    record[FLD_TERM] = term;
    record[field] = entry;
    return createTerm(record);
  }
  return addEntry(term, field, entry);
}

// Removes an entry's first occurrence; a term without a record is fine.
function removeEntry(term, field, entry) {
  var read = readTerm(term);
  if (read.state === READ_NOT_FOUND) return true;
  if (read.state !== READ_FOUND) return false;
  var value = withoutEntry(read.record[field], entry);
  if (value === read.record[field]) return true;
  var values = {};
  values[field] = value;
  return updateTerm(term, values);
}

// Replaces an entry by another; a term without a record is fine.
function replaceEntry(term, field, oldEntry, newEntry) {
  var read = readTerm(term);
  if (read.state === READ_NOT_FOUND) return true;
  if (read.state !== READ_FOUND) return false;
  var values = {};
  values[field] = withEntry(withoutEntry(read.record[field], oldEntry), newEntry);
  return updateTerm(term, values);
}

// Renames a term's record: it must hold exactly the old term.
function renameTerm(oldTerm, newTerm) {
  var read = readTerm(oldTerm);
  if (read.state !== READ_FOUND || read.record[FLD_TERM] !== oldTerm) {
    showMessage(MSG_NO_RENAME);
    return false;
  }
  var values = {};
  values[FLD_TERM] = newTerm;
  values[FLD_STATUS] = read.record[FLD_STATUS];
  return updateTerm(oldTerm, values);
}

// After a rename, every related record names the term by its new name.
function renameInRelatedRecords(record, oldTerm, newTerm) {
  statusText(MSG_RENAMING + ": " + pieces(quoted(oldTerm), "to", quoted(newTerm), "..."));
  var ok = true;
  REL_KINDS.forEach(function (kind) {
    entriesOf(record[kind]).forEach(function (related) {
      if (ok) ok = replaceEntry(related, RECIPROCAL[kind], oldTerm, newTerm);
    });
  });
  statusText("");
  return ok;
}

// The record of a term about to be saved: renamed first when its name
// changed; null after the failure was said.
function recordToSave(term, name) {
  if (name !== term && !renameTerm(term, name)) return null;
  var read = readTerm(name);
  if (read.state === READ_ACCESS_ERROR) {
    showMessage(MSG_NO_ACCESS);
    return null;
  }
  if (read.state === READ_MULTIPLE) {
    showMessage(MSG_MULTIPLE);
    return null;
  }
  return read;
}

function emptyRecord(name) {
  var record = {};
  ALL_FIELDS.forEach(function (field) { record[field] = ""; });
  record[FLD_TERM] = name;
  return record;
}

// Saves a preferred term (or one with no relationship): `term` as it was
// stored (new terms: the name), `name` as edited, the notes, and the
// relationships added and removed on the page ([{term, kind}]).
function savePreferredTerm(term, name, notes, additions, removals) {
  var read = recordToSave(term, name);
  if (!read) return false;
  var existed = read.state === READ_FOUND;
  var record = existed ? read.record : emptyRecord(name);
  if (existed) {
    if (!setStatus(name, STATUS_IN_PROGRESS)) return false;
    if (name !== term && !renameInRelatedRecords(record, term, name)) return false;
  }
  record[FLD_SCOPE] = notes.scope;
  record[FLD_OTHER] = notes.other;
  for (var i = 0; i < additions.length; ++i) {
    var added = additions[i];
    record[added.kind] = withEntry(record[added.kind], added.term);
    if (added.kind === FLD_UF) {
      var target = readTerm(added.term);
      if (target.state === READ_ACCESS_ERROR || target.state === READ_MULTIPLE) return false;
      if (target.state === READ_FOUND) {
        if (target.kind !== TERM_NEITHER) return false;
        if (!addEntry(added.term, FLD_USE, name)) return false;
      } else if (!addOrCreate(added.term, FLD_USE, name)) {
        return false;
      }
    } else if (!addOrCreate(added.term, RECIPROCAL[added.kind], name)) {
      return false;
    }
  }
  if (existed) {
    for (var j = 0; j < removals.length; ++j) {
      var removed = removals[j];
      record[removed.kind] = withoutEntry(record[removed.kind], removed.term);
      if (!removeEntry(removed.term, RECIPROCAL[removed.kind], name)) return false;
    }
  }
  REL_KINDS.forEach(function (kind) { record[kind] = normalise(record[kind]); });
  if (!existed) return createTerm(record);
  var values = {};
  [FLD_TERM, FLD_SCOPE, FLD_OTHER, FLD_USE, FLD_BT, FLD_NT, FLD_RT, FLD_UF].forEach(function (field) {
    values[field] = record[field];
  });
  return updateTerm(name, values);
}

// Saves a non-preferred term: one Use relationship and nothing else, Other
// Notes and no Scope Note.
function saveNonPreferredTerm(term, name, notes, additions, removals) {
  var read = recordToSave(term, name);
  if (!read) return false;
  var existed = read.state === READ_FOUND;
  var record = existed ? read.record : emptyRecord(name);
  var left = {};
  REL_KINDS.forEach(function (kind) { left[kind] = record[kind]; });
  removals.forEach(function (removed) { left[removed.kind] = withoutEntry(left[removed.kind], removed.term); });
  var useAdded = additions.length === 1 && additions[0].kind === FLD_USE ? additions[0] : null;
  var refused = additions.length > 1 || (additions.length === 1 && !useAdded) ||
                PREFERRED_KINDS.some(function (kind) { return entriesOf(left[kind]).length > 0; }) ||
                (useAdded && entriesOf(left[FLD_USE]).length > 0);
  if (refused) {
    showMessage(MSG_NONPREFERRED_ONLY_USE);
    return false;
  }
  if (existed) {
    if (!setStatus(name, STATUS_IN_PROGRESS)) return false;
    if (name !== term && !renameInRelatedRecords(record, term, name)) return false;
    for (var i = 0; i < removals.length; ++i)
      if (!removeEntry(removals[i].term, RECIPROCAL[removals[i].kind], name)) return false;
  }
  var use = normalise(left[FLD_USE]);
  if (useAdded) {
    use = useAdded.term;
    if (!addOrCreate(useAdded.term, FLD_UF, name)) return false;
  }
  var values = {};
  values[FLD_TERM] = name;
  values[FLD_USE] = use;
  values[FLD_OTHER] = notes.other;
  values[FLD_SCOPE] = "";
  PREFERRED_KINDS.forEach(function (kind) { values[kind] = ""; });
  if (!existed) {
    values[FLD_STATUS] = STATUS_IN_PROGRESS;
    if (!createTerm(values)) return false;
  } else {
    values[FLD_STATUS] = STATUS_IN_PROGRESS;
    if (!updateTerm(name, values)) return false;
  }
  return setStatus(name, STATUS_COMPLETE);
}

// Deletes a term: it leaves every related record, which stays (an orphan
// when nothing else relates to it).
function deleteTerm(term) {
  setStatus(term, STATUS_IN_PROGRESS);
  var read = readTerm(term);
  if (read.state === READ_ACCESS_ERROR) {
    showMessage(MSG_NO_ACCESS);
    return false;
  }
  if (read.state === READ_NOT_FOUND) {
    showMessage(MSG_DELETE_NOT_FOUND);
    return false;
  }
  if (read.state === READ_MULTIPLE) {
    showMessage(MSG_MULTIPLE);
    return false;
  }
  var record = read.record;
  var kinds = read.kind === TERM_NONPREFERRED ? [FLD_USE] : PREFERRED_KINDS;
  for (var k = 0; k < kinds.length; ++k) {
    var related = entriesOf(record[kinds[k]]);
    for (var i = 0; i < related.length; ++i)
      if (!removeEntry(related[i], RECIPROCAL[kinds[k]], term)) return false;
  }
  var rs = thesaurusRecordset();
  var deleted = false;
  if (rs) {
    rs.Open(queryExact(term));
    if (rs.Errors.Count === 0 && rs.RecordCount === 1) {
      rs.MoveFirst();
      rs.Delete();
      deleted = rs.Errors.Count === 0;
    }
    if (rs.isOpen) rs.Close();
  }
  if (!deleted) showMessage(MSG_DELETE_FAILED + " " + quoted(term) + ".");
  return deleted;
}

// Rebuilds a term's record from its relationships, making every related
// record name it back. `interactive` says the failures.
function rebuildTerm(term, interactive) {
  var read = readTerm(term);
  if (read.state === READ_ACCESS_ERROR || read.state === READ_MULTIPLE) {
    if (interactive) showMessage(read.state === READ_ACCESS_ERROR ? MSG_NO_ACCESS : MSG_MULTIPLE);
    return false;
  }
  if (read.state === READ_NOT_FOUND) return createTerm(emptyRecord(term));
  var record = read.record;
  REL_KINDS.forEach(function (kind) { record[kind] = normalise(record[kind]); });
  var kind = termKind(record);
  if (kind === TERM_BOTH) {
    setStatus(term, STATUS_RELATION_ERROR);
    if (interactive) showMessage(pieces(MSG_THE_TERM, quoted(term), MSG_BOTH_KINDS));
    return false;
  }
  if (kind === TERM_NEITHER) return setStatus(term, STATUS_COMPLETE);
  if (!setStatus(term, STATUS_IN_PROGRESS)) return false;
  var values = {};
  if (kind === TERM_NONPREFERRED) {
    var preferred = entriesOf(record[FLD_USE])[0];
    if (!addOrCreate(preferred, FLD_UF, term)) return false;
    values[FLD_USE] = preferred;
    values[FLD_OTHER] = record[FLD_OTHER];
    PREFERRED_KINDS.forEach(function (k) { values[k] = ""; });
    return updateTerm(term, values);
  }
  for (var k = 0; k < PREFERRED_KINDS.length; ++k) {
    var field = PREFERRED_KINDS[k];
    var related = entriesOf(record[field]);
    for (var i = 0; i < related.length; ++i)
      if (!addOrCreate(related[i], RECIPROCAL[field], term)) return false;
  }
  PREFERRED_KINDS.forEach(function (k) { values[k] = record[k]; });
  values[FLD_USE] = "";
  values[FLD_SCOPE] = record[FLD_SCOPE];
  values[FLD_OTHER] = record[FLD_OTHER];
  return updateTerm(term, values);
}
