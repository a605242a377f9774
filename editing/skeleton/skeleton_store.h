// Record skeletons as stored objects (kind 4): the object's body is the
// 32-bit address (little-endian) under which the engine keeps the
// skeleton's values in its object file (CFVDatabase::WriteRecSkel). The
// editors keep a skeleton by its object information and that address.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/objinfo.h"

class CDBHeader;
class CFValueList;

// The current skeleton of an editor: its object information and the
// address of its values (0 while they were never written).
struct SKELETONREF {
  TBOBJINFO info;
  uint32_t address = 0;
  void Clear() { *this = SKELETONREF(); }
};

// Reads a stored skeleton: its information and address into `result`; -1
// (the result cleared) when there is no such skeleton.
int edtReadSkeletonInfo(CDBHeader& header, const TBOBJINFO& skeleton, SKELETONREF& result);
// The body of a skeleton object for an address.
std::vector<uint8_t> edtSkeletonBody(uint32_t address);
// Writes the values and stores the object (kind 4) under the reference's
// name in the place its flags name (with `uniqueName`, first made one that
// no skeleton there has); the address is updated. 0; -1 when the values
// could not be written or the object stored (the error pending). Values
// written afresh for an object that could not be stored are freed again,
// so that no orphaned values stay in the object file; values rewritten at
// a stored skeleton's address stay, since that skeleton refers to them.
int edtWriteSkeletonObject(CDBHeader& header, const CFValueList& values, SKELETONREF& skeleton, bool uniqueName = false);
