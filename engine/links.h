// Engine links: the secondary textbases a textbase reaches through its Link
// fields (type 9). A Link field's entries are keys: each names the record
// of the secondary textbase whose associated field (LinkInfoEx::field) has
// an entry that files as it, the linked record. A field of the secondary
// textbase reached through link field L is written "Field@L" in queries
// and forms.
//
// A secondary textbase is opened on first use as a context of its own,
// kept with the primary's context and closed with it: silently with its
// silent password, or through the access callback the primary was opened
// with (always when the engine option secondaryPasswordPrompt asks for it,
// or when it has no silent password). A password refused is not asked
// again until dbSetLinkBadPsWd or dbSetLinkAccess. The linked textbases
// are numbered from 1 in the order their link fields come; link fields to
// one textbase share its number.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/errors.h"

class CDBCtx;
class CDBHeader;
class CFValueList;

// The secondary textbase of link field `linkField` of the context's
// (primary) textbase, opened when it is not yet; null with the error
// pending in the context when the field is no link field or the textbase
// cannot be opened (missing, damaged, its password refused).
CDBHeader* lnkGetLinkedTB(CDBCtx& dbctx, uint16_t linkField);

// The linked textbases by number: how many, the number of a link field's,
// and the header of one when it is open (null otherwise; nothing opens it).
uint16_t lnkGetLinkCount(CDBCtx& dbctx);
uint16_t lnkGetLinkNumber(CDBCtx& dbctx, uint16_t linkField);
CDBHeader* lnkGetOpenLinkedTB(CDBCtx& dbctx, uint16_t link);
// The context of linked textbase `link` when it is open (its own session,
// through which work on its own files runs: the upgrade of its user file);
// null otherwise.
CDBCtx* lnkGetOpenLinkedCtx(CDBCtx& dbctx, uint16_t link);

// Applies the linked textbases' access again after the primary's changed:
// each open one's access level (its password) is applied anew, and links
// whose password was refused are tried again at their next use.
void dbSetLinkAccess(CDBCtx& dbctx);
// Marks the password of linked textbase `link` good (0: the program has
// set a new access level in its header, which is applied now) or refused
// (nonzero).
void dbSetLinkBadPsWd(CDBCtx& dbctx, uint16_t link, int bad);

// The display name of a field: its own name when `linkField` is 0, else
// the linked textbase's field name, "@" and the link field's name
// ("City@Publisher"). The XML form makes each name an XML name (a
// character an XML name cannot hold becomes "_", one that may not start
// it gets "_" in front) and joins them with "." ("City.Publisher"). False
// with the error pending when a field or the linked textbase is not there.
bool lnkGetLinkFieldName(CDBCtx& dbctx, uint16_t field, uint16_t linkField, std::string& out);
bool lnkGetLinkFieldNameXML(CDBCtx& dbctx, uint16_t field, uint16_t linkField, std::string& out);

// 0 when the user may not see the field: hidden for the password (in its
// own textbase), the link field hidden or its linked information hidden,
// the linked textbase not reachable (nothing is left pending), a field
// that is not there; 1 otherwise.
int lnkTestFieldAccess(CDBCtx& dbctx, uint16_t field, uint16_t linkField);

// The linked records of record `recno` (its link entries, in order, each
// that finds a secondary record; the list's value of the link field
// before the stored one): how many there are. 0 with the error pending
// when the secondary textbase cannot be reached.
int32_t lnkGetLinkEntryCnt(CDBCtx& dbctx, int32_t recno, uint16_t linkField, const CFValueList* pending = nullptr);

// The link key of a record: the first entry of its stored link field
// ("" when it has none or there is no such record).
std::string lnkGetLinkKey(CDBCtx& dbctx, int32_t recno, uint16_t linkField);

// The secondary record a key finds through link field `linkField`: the
// first whose associated field has an entry filed as the key; 0 when none
// (or the secondary textbase is not reachable: the error is pending).
int32_t lnkGetLinkedRecnoByKey(CDBCtx& dbctx, uint16_t linkField, std::string_view key);
