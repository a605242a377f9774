// The thesaurus pages' shared values: the fixed field names of a thesaurus
// textbase, the relationship kinds and their display names, the status
// values, the kinds of term, and the object-model handles of the page.

var FLD_ID = "ID";
var FLD_TERM = "Term";
var FLD_SCOPE = "ScopeNote";
var FLD_OTHER = "OtherNotes";
var FLD_STATUS = "Status";
var FLD_USE = "Use";
var FLD_BT = "BT";
var FLD_NT = "NT";
var FLD_RT = "RT";
var FLD_UF = "UF";
var ALL_FIELDS = [FLD_ID, FLD_TERM, FLD_SCOPE, FLD_OTHER, FLD_STATUS, FLD_USE, FLD_BT, FLD_NT, FLD_RT, FLD_UF];

// Relationship kinds in the order lists show them, the preferred term's
// kinds, and the reciprocal of each: A BT B with B NT A, A RT B with B RT
// A, A UF B with B Use A.
var REL_KINDS = [FLD_BT, FLD_NT, FLD_RT, FLD_USE, FLD_UF];
var PREFERRED_KINDS = [FLD_NT, FLD_BT, FLD_RT, FLD_UF];
var RECIPROCAL = {BT: FLD_NT, NT: FLD_BT, RT: FLD_RT, UF: FLD_USE, Use: FLD_UF};

// The names the relationships are shown by (a translation may change them).
var REL_NAMES = {Use: "Use", BT: "BT", NT: "NT", RT: "RT", UF: "UF"};

// Status values: updates complete, in progress, an update error a rebuild
// could not fix, a relationship error. Empty: a rebuild is recommended.
var STATUS_COMPLETE = "0";
var STATUS_IN_PROGRESS = "1";
var STATUS_UPDATE_ERROR = "2";
var STATUS_RELATION_ERROR = "3";

// Kinds of term.
var TERM_NEITHER = 0;
var TERM_PREFERRED = 1;
var TERM_NONPREFERRED = 2;
var TERM_BOTH = 3;

// Outcomes of reading a term.
var READ_ACCESS_ERROR = -1;
var READ_NOT_FOUND = 0;
var READ_FOUND = 1;
var READ_MULTIPLE = 2;

// Colours: black text, white boxes and lists.
var TEXT_COLOUR = "#000000";
var BOX_COLOUR = "#FFFFFF";

// Rows of the lists.
var BROWSE_ROWS = 8;
var MAINTAIN_ROWS = 12;
var MINI_ROWS = 10;
var RELATION_ROWS = 8;
var INFO_ROWS = 4;

// The object model: window.external, or for a dialog the opener's (its
// first argument).
var gExternal = (window.dialogArguments && window.dialogArguments[0]) || window.external;
var gApp = gExternal.Application;
var gSep = gApp.entrySeparator;
