// The image list: one entry per image page of a record's Image fields (its
// own and those reached through its Link fields), each with the file it
// lies in and the annotation file the textbase's image-annotation table
// names for it. The image windows and image printing page through it. The
// list lives in memory for the window that holds it; it is never kept.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// A list is made in three steps, so that a window need not wait on its
// files: the entries of the Image fields are read from the record (on the
// textbase's thread), their files are found, their series named and their
// pages counted (on any thread: the files may lie on a mount that hangs),
// and the list's entries are written with their annotation files (on the
// textbase's thread again).

// An entry of an Image field as the record holds it, in plain values.
struct IMAGELISTITEM {
  IMAGEENTRY entry;
  uint16_t field = 0;  // as IMAGELISTENTRY's
  uint16_t linkField = 0;
};
using IMAGELISTITEMS = std::vector<IMAGELISTITEM>;

// What became of an item's files: the first as found, the names of its
// series (the first's own included) and each file's page count.
struct IMAGELISTFILES {
  bool named = false;  // the entry names a file
  IMAGEPATHREC rec;
  std::vector<std::string> names;
  std::vector<int32_t> pages;
};

// Adds the item of one entry of an Image field of `owner`; false (nothing
// added) for an entry that names no file.
bool imgAddEntryItem(IMAGELISTITEMS& items, std::string_view entryText, const CDBHeader* owner, uint16_t field,
                     uint16_t linkField, std::string_view subfolder);
// The items of an Image field of record `recno` (through the link field
// when it is not 0) that the user may see. The count added.
int32_t imgAddFieldItems(CDBCtx& dbctx, IMAGELISTITEMS& items, int32_t recno, const CDBHeader* owner, uint16_t field,
                         uint16_t linkField);
// The Image fields of the textbases the record's Link fields reach.
int32_t imgAddLinkedFieldItems(CDBCtx& dbctx, IMAGELISTITEMS& items, int32_t recno);
// Every Image field of the record, its own and then the linked ones.
int32_t imgReadRecordItems(CDBCtx& dbctx, IMAGELISTITEMS& items, int32_t recno);

// Finds the items' files, on any thread: a series is cut at kImgMaxSeries
// files, and the files are counted for their pages (`multiplePages`, the
// MultiplePageImage preference) on threads of their own, at most the
// load's clock limit.
std::vector<IMAGELISTFILES> imgFindListFiles(const IMAGELISTITEMS& items, bool multiplePages);
// The same away from this thread: `done` is called later on this thread's
// event loop (counted meanwhile in imgPendingRequests), unless `wanted`
// has expired by then.
void imgRequestListFiles(std::weak_ptr<const void> wanted, IMAGELISTITEMS items,
                         std::function<void(const IMAGELISTITEMS&, const std::vector<IMAGELISTFILES>&)> done);
// Writes the entries of the items' files into the list: one per page, at
// most kImgMaxSeries an item, the list's note telling a series cut there;
// an annotation file the image-annotation table names for a page goes with
// it. With `firsts`, the index of each item's first entry (the count of
// the list for an item that added none). The count added.
int32_t imgWriteListFiles(CDBCtx& dbctx, IMAGELIST& list, const IMAGELISTITEMS& items,
                          const std::vector<IMAGELISTFILES>& files, std::vector<int32_t>* firsts = nullptr);

// The three steps at once, for a caller that may wait (printing): one
// entry of an Image field, and every Image field of a record. The count
// added.
int32_t imgAddEntryImages(CDBCtx& dbctx, IMAGELIST& list, std::string_view entryText, CDBHeader* owner, uint16_t field,
                          uint16_t linkField, std::string_view subfolder);
int32_t imgLoadRecordImages(CDBCtx& dbctx, IMAGELIST& list, int32_t recno);
// The fields of the primary textbase that may take part: live, not hidden.
bool imgIsUsableField(const CDBHeader& header, uint16_t field);
