// Every text the thesaurus pages show, as the pages put them together.
// A message made of pieces joins them with single blanks; a term inserted
// between apostrophes is written inside them (quoted()).

var MSG_BLANK_TERM = "The Term field cannot be left blank.";
var MSG_NO_ACCESS = "Unable to access the thesaurus.";
var MSG_EMPTY = "The thesaurus is empty.";
var MSG_NO_TERMS = "No terms were found matching your search criteria.";
var MSG_NO_TERM = "No term was found matching your search criteria.";
var MSG_MULTIPLE = "Multiple records were found. Refine your search term.";
var MSG_NO_INFO = "No information was found for the term";
var MSG_NO_PROPERTIES_TERM = "You have not entered or selected a term to display information about.";
var MSG_NOT_RETRIEVED = "Unable to retrieve term from thesaurus.";
var MSG_NO_EDIT_TERM = "You have not entered or selected a term to edit.";
var MSG_EDIT_INSTEAD = "is already defined as a term. Would you like to edit this term instead? (Click No to create a new term.)";
var MSG_NO_DELETE_TERM = "You have not entered or selected a term to delete.";
var MSG_DELETE_ASK = "Delete the term";
var MSG_THE_TERM = "The term";
var MSG_NOT_DELETED = "could not be deleted.";
var MSG_INTEGRITY = "A thesaurus integrity error was found. Multiple records exist for the same term.";
var MSG_STATUS_RELATION = "Term relationship error";
var MSG_STATUS_INCOMPLETE = "Term rebuild on this record did not complete--rebuild recommended";
var MSG_STATUS_UNFIXED = "Term rebuild could not fix this record";
var MSG_STATUS_BLANK = "Term status field is blank--rebuild recommended";
var MSG_STATUS_UNKNOWN = "Unknown status code";
var MSG_NO_SCOPE_NOTE = "Non-preferred terms cannot have a Scope Note.";
var MSG_SELF = "You cannot add a term to itself.";
var MSG_ON_LIST = "already exists as an entry on the";
var MSG_ON_LIST_END = "relationship list for this term.";
var MSG_NARROWER_OF = "already exists as a Narrower term for the term";
var MSG_HAS_BROADER = "already has a Broader term";
var MSG_HAS_BROADER_END = "and therefore cannot be added as a Narrower term here.";
var MSG_USED_FOR_OF = "is already a 'Used for' reference for the term";
var MSG_USE_NONPREFERRED = "The Use term you are trying to add already exists as a Non-preferred term in the thesaurus.";
var MSG_CLEAR_SCOPE = "Non-preferred terms cannot have a Scope Note. This field will be cleared. Proceed?";
var MSG_ADD_NONPREFERRED = "You cannot add a Non-preferred term as a Narrower, Broader, or Related term.";
var MSG_SUBTRACT = ["The term you are adding is not the same as the term you subtracted.",
                    "The purpose of Subtract is to allow you to change a term's relationship type,",
                    "not to edit an existing term.", "The term name change"];
var MSG_SUBTRACT_FROM = "from";
var MSG_SUBTRACT_TO = "to";
var MSG_SUBTRACT_END = ["will only be reflected in this record.", "See the online Help for more information."];
var MSG_NEW_NAME = "The new name you are trying to assign";
var MSG_IS_PREFERRED = "is already defined as a Preferred term.";
var MSG_IS_NONPREFERRED = "is already defined as a Non-preferred term.";
var MSG_IS_ENTRY = "already exists as an entry in the thesaurus.";
var MSG_IS_USED_FOR = "is not defined as its own thesaurus record but is being used as a 'Used for' reference for an existing Preferred term.";
var MSG_NOT_MODIFIED = "Unable to modify the thesaurus to process the term";
var MSG_ADD_BEFORE_CLOSE = "Do you want to add the relationship";
var MSG_ADD_BEFORE_CLOSE_END = "before closing this window?";
var MSG_SAVE_ASK = "Do you want to save this term?";
var MSG_NOT_UPDATED = "Unable to update thesaurus term";
var MSG_CLOSE_ASK = "Close window?";
var MSG_NOT_SAVED = "Changes to this term record could not be saved.";
var MSG_DONE = "Done";
var MSG_REBUILD_TERM_DONE = "The rebuild for this term record is complete.";

// eng.js
var MSG_NO_RENAME = "Unable to change term name.";
var MSG_RENAMING = "Upating term records with new term name";
var MSG_NONPREFERRED_ONLY_USE = "A Non-preferred term can only have a 'Use' relationship.";
var MSG_DELETE_NOT_FOUND = "Could not find thesaurus record to delete.";
var MSG_DELETE_FAILED = "Unable to delete the term";
var MSG_BOTH_KINDS = "has both Preferred term and Non-preferred term relationships and cannot be automatically rebuilt.";

// The rebuild page.
var MSG_TOTAL = ["There are ", " total records in the thesaurus."];
var MSG_NEEDING = ["Of those records, ", " appear new, incomplete, or in need of repair."];
var MSG_TAKES_TIME = "Rebuilding a large number of thesaurus records will take a significant amount of time.";
var MSG_REBUILDING = "Rebuilding";
var MSG_REBUILT_ALL = "'Rebuild All' complete.";
var MSG_REBUILT_NEW = "'Rebuild New' complete.";
var MSG_PROCESSED = "records processed";
var MSG_NOT_REPAIRED = "records could not be repaired automatically. See the online Help for more information.";

// Captions of the pages.
var TITLE_BROWSE = "Browse Thesaurus";
var TITLE_MAINTAIN = "Maintain Thesaurus";
var TITLE_EDIT = "Edit term";
var TITLE_INFO = "Thesaurus Entry Properties";
var TITLE_MINI = "Thesaurus: Mini-Browse";
var TITLE_REBUILD = "Rebuild Thesaurus";
var TEXT_ITEMS = "items";
var TEXT_NEW_TERM = "New thesaurus term:";
var TEXT_EDIT_TERM = "Edit thesaurus term:";

// A term as messages insert it: in apostrophes.
function quoted(term) {
  return "'" + term + "'";
}

// Pieces joined by single blanks.
function pieces() {
  return Array.prototype.slice.call(arguments).join(" ");
}
