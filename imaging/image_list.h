// The image list: one entry per image page of a record's Image fields (its
// own and those reached through its Link fields), each with the file it
// lies in and the annotation file the textbase's image-annotation table
// names for it. The image windows and image printing page through it. The
// list lives in memory for the window that holds it; it is never kept.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "imaging/image_services.h"

class CDBCtx;
class CDBHeader;

struct IMAGELISTENTRY {
  uint16_t field = 0;      // the Image field, numbered from 1, in its textbase
  uint16_t linkField = 0;  // the Link field of the current textbase that reaches it; 0 its own
  int32_t page = 0;        // page of the file, from 0
  int32_t pageCount = 1;   // pages of the file
  bool driveGiven = false;
  bool directoryGiven = false;
  std::string imagePath;
  std::string annotationPath;  // empty: none
};

struct IMAGELIST {
  bool open = false;  // the list holds a place for entries (the window's list file)
  std::vector<IMAGELISTENTRY> entries;
  int32_t current = 0;    // index of the current entry
  IMAGELISTENTRY entry;   // a copy of the current entry
  std::string note;       // what the list left out (a series past kImgMaxSeries); empty for nothing
  int32_t Count() const { return static_cast<int32_t>(entries.size()); }
};

// A (field, link field) pair chosen for printing.
using IMAGEFIELDPAIR = std::pair<uint16_t, uint16_t>;

// Empties the list, keeping it open.
void imgResetImageList(IMAGELIST& list);
// Entry `index` into `entry`; false outside the list.
bool imgReadListEntry(const IMAGELIST& list, int32_t index, IMAGELISTENTRY& entry);
// Copies the source list into the target when the windows' kinds differ
// (the current index is the caller's): the count taken over, else 0.
int32_t imgCopyImageList(IMAGELIST& target, uint32_t targetKind, const IMAGELIST& source, uint32_t sourceKind);
// Whether the pair is one of those chosen.
bool imgIsFieldSelected(const std::vector<IMAGEFIELDPAIR>& pairs, uint16_t field, uint16_t linkField);

// One entry of an Image field: an entry per page of its file, or of each
// of the numbered files it counts (scan001.tif 3), at most kImgMaxSeries
// entries, the list's note telling a series cut there; the files are
// counted for their pages off this thread (imgGetPageCounts). The count
// added.
int32_t imgAddEntryImages(CDBCtx& dbctx, IMAGELIST& list, std::string_view entryText, CDBHeader* owner, uint16_t field,
                          uint16_t linkField, std::string_view subfolder);
// The entries of an Image field of record `recno` (through the link field
// when it is not 0) that the user may see. The count added.
int32_t imgAddFieldImages(CDBCtx& dbctx, IMAGELIST& list, int32_t recno, CDBHeader* owner, uint16_t field,
                          uint16_t linkField);
// The Image fields of the textbases the record's Link fields reach.
int32_t imgAddLinkedFieldImages(CDBCtx& dbctx, IMAGELIST& list, int32_t recno);
// Every Image field of the record, its own and then the linked ones.
int32_t imgLoadRecordImages(CDBCtx& dbctx, IMAGELIST& list, int32_t recno);
// The fields of the primary textbase that may take part: live, not hidden.
bool imgIsUsableField(const CDBHeader& header, uint16_t field);
