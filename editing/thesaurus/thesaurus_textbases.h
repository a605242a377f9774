// The thesaurus textbases that fields are bound to: telling a thesaurus's
// structure from another's, choosing an existing thesaurus textbase
// (edtSelectThesaurusTextbase) and making a new one from the template the
// program ships (edtCreateThesaurusTextbase). Set Up Thesaurus uses both,
// and the administration's structure dialogs will.
#pragma once

#include <array>
#include <string>

class CDBHeader;
class CTX;
class CWnd;

// The fields of a thesaurus textbase, in the order the pages name them.
inline constexpr std::array<const char*, 10> kThesaurusFieldNames = {
    "ID", "Term", "ScopeNote", "OtherNotes", "Status", "Use", "BT", "NT", "RT", "UF"};

// The template of new thesaurus textbases: "ThesBase.cbb" in the folder
// "thes" under the program's folder.
std::string edtThesaurusTemplatePath(const CTX& ctx);

// Whether a structure is a thesaurus textbase's: the thesaurus option and
// every field of kThesaurusFieldNames. 0 when it is; otherwise it reports
// 16574 (the first field missing) or 16668 (the option missing) with
// `name`, stop icon, and answers -1.
int edtCheckThesaurusHeader(CTX& ctx, const CDBHeader& header, const std::string& name);

// Asks for an existing thesaurus textbase (file dialog 12328) and checks
// its structure: 0 with its folder (with its trailing separator) and name,
// -1 when cancelled or refused (said).
int edtSelectThesaurusTextbase(CWnd* parent, CTX& ctx, std::string& folder, std::string& name);

// Asks for the file of a new thesaurus textbase (a name already taken is
// said, 16550, and asked again) and makes it from the template: 0 with its
// folder and name after 17056; -1 when cancelled, when the template is
// missing (16575) or the engine failed (its error), leaving no file behind.
int edtCreateThesaurusTextbase(CWnd* parent, CTX& ctx, std::string& folder, std::string& name);
