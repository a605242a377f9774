// The skeleton text: a record skeleton written as text, to print it or to
// export it (".xpk"), and read back from such a file. Exported, a skeleton
// is three header lines ("skname=", "textbase=", "skdesc=") and its values
// in the tagged record format (engine/tagged_text.h) ending with "$"; a
// file may hold several skeletons one after the other. Printed, the header
// lines say the same in words (strings 17954 to 17956, 20893).
//
// The object manager calls these for its export, import, print and delete
// of skeletons; the record skeleton editor prints with them.
#pragma once

#include <cstdint>
#include <string>

#include "editing/skeleton/skeleton_store.h"
#include "engine/errors.h"

class CDBCtx;
class CDBHeader;
class CFValueList;
struct tagTFILE;

// The fields of the record the engine reads for `recno` (a skeleton's
// values while the read type is the skeleton's) as tagged lines, each
// field with data on its lines (a name with a blank in double quotes),
// then "$". Hidden and deleted fields are left out.
STATUS edtWriteSkeletonRecord(CDBHeader& header, int32_t recno, tagTFILE* file);
// A stored skeleton as text, with the header lines of printing or of the
// export. 0; -1 when there is no such skeleton.
int edtWriteSkeletonText(CDBHeader& header, const TBOBJINFO& skeleton, tagTFILE* file, bool forPrint);
// Stores one imported skeleton: its values (bound to the header) written,
// then the object under a name no skeleton of its place has yet. `flags`
// (public or private) are added to the skeleton's. -1 for a skeleton
// without a name; otherwise 0 or the engine's failure (told), in which
// case nothing of it stays stored.
int edtStoreSkeleton(uint16_t flags, SKELETONREF& skeleton, CDBHeader& header, CFValueList& values);
// Reads the skeletons of a skeleton text file into the textbase (`flags`
// public or private): answers how many were stored; `seen` counts the
// names met and `problems` the skeletons whose values had lines that could
// not be read. Lines that are not understood are told one by one (16599,
// OK or Cancel; Cancel ends the import); a reserved Basic name (16640)
// stores nothing of its skeleton.
int edtImportSkeletons(CDBCtx& dbctx, const std::string& path, uint16_t flags, int& seen, int& problems);
// Frees a skeleton's values and deletes it: the engine's status; -1 when
// there is no such skeleton.
int edtDeleteSkeleton(CDBHeader& header, const TBOBJINFO& skeleton);
