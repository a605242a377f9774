// The skeleton text: writing a stored skeleton as text, reading skeletons
// from a file, deleting one.
#include "editing/skeleton/skeleton_text.h"

#include <string_view>

#include "app/app_context.h"
#include "app/dialogs/save_object_dlg.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "engine/values.h"
#include "platform/framework/message_box.h"

namespace {

constexpr uint16_t IDS_SKELETON_NAME = 17954;    // "Record Skeleton Name: '%s'"
constexpr uint16_t IDS_CREATED = 17955;          // "  Created: %s %s\r\n"
constexpr uint16_t IDS_DESCRIPTION = 17956;      // "  Description: %s\r\n"
constexpr uint16_t IDS_PUBLIC = 17596;           // " (public)"
constexpr uint16_t IDS_PRIVATE = 17957;          // " (private)"
constexpr uint16_t IDS_TEXTBASE = 20893;         // "  Textbase: %s\r\n"
constexpr uint16_t IDS_UNRECOGNIZED = 16599;     // "Unable to recognize '%s', ignoring..."
constexpr uint16_t IDS_RESERVED_NAME = 16640;    // "The Basic names are reserved and cannot be used."
constexpr uint32_t kOkCancelError = 0x11;        // error icon with OK and Cancel

// The keys must stay in lower case: SameKey lowers only the text from the file before comparing,
// so "SKNAME" matches but a key with a capital here never would.
constexpr std::string_view kName = "skname";
constexpr std::string_view kTextbase = "textbase";
constexpr std::string_view kDescription = "skdesc";

// Fields a skeleton never shows: hidden and deleted.
constexpr uint16_t kLeftOut = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;

// Falls back to the program's context when the database has none. The answer can still be null,
// and both Text functions then give an empty string.
CTX* CtxOf(CDBHeader& header) {
  CDBCtx* dbctx = header.DBCtx();
  return dbctx && dbctx->Ctx() ? dbctx->Ctx() : g_engineCtx;
}

std::string Text(CTX* ctx, uint16_t id) {
  std::string text;
  if (ctx) wuLoadString(*ctx, text, id);
  return text;
}

template <class... A>
std::string Text(CTX* ctx, uint16_t id, const A&... args) {
  std::string text;
  if (ctx) wuLoadString(*ctx, text, id, args...);
  return text;
}

// The engine back to reading records, what it read of the skeleton gone.
class SkeletonReading {
 public:
  // Switches the database from reading records to reading the skeleton at this address. The switch
  // belongs to the shared database, not to this object, so nothing should read ordinary records
  // through it meanwhile.
  SkeletonReading(CDBHeader& header, const CObjFile& file, uint32_t address) : database_(header.Database()) {
    ok_ = database_.InitReadSkel(file, address) == ST_OK;
  }
  // Runs even when InitReadSkel failed, so the database is back on records however the caller
  // leaves.
  ~SkeletonReading() {
    database_.InitReadRecord();
    database_.ClearReadBuffers();
  }
  SkeletonReading(const SkeletonReading&) = delete;
  SkeletonReading& operator=(const SkeletonReading&) = delete;
  bool ok() const { return ok_; }

 private:
  CFVDatabase& database_;
  bool ok_ = false;
};

bool SameKey(std::string_view text, std::string_view key) { return intlLowerCase(text) == key; }

}  // namespace

// Goes through the fields by number, starting at 1, and writes those that have data. Where the
// values come from depends on the read mode the caller has set: edtWriteSkeletonText holds a
// SkeletonReading around the call and passes record number 0.
STATUS edtWriteSkeletonRecord(CDBHeader& header, int32_t recno, tagTFILE* file) {
  CDBCtx* dbctx = header.DBCtx();
  if (!dbctx) return ST_FAIL;
  TPLCTX tagged;
  if (tagged.Initialize(&header.Database(), file) != ST_OK) return ST_FAIL;
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& field = *header.Field(fno);
    if (field.flags & kLeftOut) continue;
    CFldVal value;
    value.Initialize(*dbctx);
    if (value.InitField(recno, fno, nullptr) != ST_OK) {
      // A field that cannot be read is left out and the rest still written; its error is cleared
      // so that it is not told later for something else.
      dbctx->ErrorDesc().Clear();
      continue;
    }
    if (value.len == 0) continue;
    tagged.putFieldName(field.name);
    // A long value arrives in pieces: this puts the first, the loop below the others, and only
    // then is the line flushed, so that all pieces stay under one field name.
    tagged.putField(std::string_view(value.data, value.len));
    while (value.continued && value.MoreField() == 0) tagged.putField(std::string_view(value.data, value.len));
    tagged.flushLine();
  }
  return tagged.putRecordEnd();
}

// Looks up the skeleton before writing, so an unknown one leaves the file untouched. The header
// lines come next, and the values are read only after them; a failure at that point returns -1
// with the header already in the file.
int edtWriteSkeletonText(CDBHeader& header, const TBOBJINFO& skeleton, tagTFILE* file, bool forPrint) {
  SKELETONREF stored;
  if (edtReadSkeletonInfo(header, skeleton, stored) != 0) return -1;
  CTX* ctx = CtxOf(header);
  const TBOBJINFO& info = stored.info;
  if (forPrint) {
    txtfPutS(Text(ctx, IDS_SKELETON_NAME, info.name) + Text(ctx, (info.flags & OBJF_PUBLIC) ? IDS_PUBLIC : IDS_PRIVATE) +
                 "\r\n",
             file);
    txtfPutS(Text(ctx, IDS_TEXTBASE, header.name), file);
    txtfPutS(Text(ctx, IDS_DESCRIPTION, info.description), file);
    if (!info.createdDate.empty()) txtfPutS(Text(ctx, IDS_CREATED, info.createdDate, info.createdTime), file);
  } else {
    txtfPutS(std::string(kName) + "=" + info.name + "\r\n", file);
    txtfPutS(std::string(kTextbase) + "=" + header.name + "\r\n", file);
    txtfPutS(std::string(kDescription) + "=" + info.description + "\r\n", file);
  }
  // The stored flags choose the object file, as they do in edtWriteSkeletonObject; the address
  // means something only within that file.
  const SkeletonReading reading(header, header.Database().GetObjFile(info.flags), stored.address);
  if (!reading.ok()) return -1;
  const uint8_t options = header.options;
  // Raised only while the values are written. The header is shared, so its former options are put
  // back straight afterwards.
  header.options |= TBOPT_SKELETON_OUTPUT;
  edtWriteSkeletonRecord(header, 0, file);
  header.options = options;
  return 0;
}

// Uses up the reference it is given: once past the name check it is cleared, whether or not the
// skeleton was stored. The caller must not expect to find the final name or address in it.
int edtStoreSkeleton(uint16_t flags, SKELETONREF& skeleton, CDBHeader& header, CFValueList& values) {
  if (skeleton.info.name.empty()) return -1;
  skeleton.info.flags |= flags;
  // Zero makes edtWriteSkeletonObject write new values, and free them again if the object is
  // refused.
  skeleton.address = 0;
  const int result = edtWriteSkeletonObject(header, values, skeleton, true);
  values.ClearModified();
  if (result != 0) {
    if (CDBCtx* dbctx = header.DBCtx())
      fwCheckDbError(dbctx, 0, nullptr, 1);
    else if (g_engineCtx)
      fwCheckCtxError(*g_engineCtx);
  }
  skeleton.Clear();
  return result;
}

namespace {

// Reads one file's skeletons, one at a time: the header lines, then the
// record up to its "$".
class CSkeletonFileReader {
 public:
  CSkeletonFileReader(CDBCtx& dbctx, CDBHeader& header, uint16_t flags, tagTFILE* file)
      : dbctx_(dbctx), header_(header), flags_(flags), file_(file), ctx_(CtxOf(header)) {}

  // Collects header lines into one reference until the description line, which starts the record.
  // The name must therefore come before the description; the textbase line may be missing.
  int Read(int& seen, int& problems) {
    std::string line;
    SKELETONREF skeleton;
    while (txtfReadS(line, 0, file_) >= 0) {
      if (line.empty() || line == "$") continue;
      // Splits at the first equals sign only: "skdesc=a=b" gives the key "skdesc" and the value
      // "a=b". A line without one gets an empty key and ends up as unrecognized.
      const size_t equals = line.find('=');
      const std::string key = equals == std::string::npos ? std::string() : line.substr(0, equals);
      const std::string value = equals == std::string::npos ? std::string() : line.substr(equals + 1);
      if (SameKey(key, kName)) {
        std::string name = value;
        uKillBlanks(name);
        skeleton.info.name = TBOBJINFO::FitName(name);
        ++seen;
        if (ctx_ && fwIsReservedObjectName(*ctx_, skeleton.info.name)) {
          fwReportMessage(*ctx_, FWMB_ERROR, IDS_RESERVED_NAME);
          // The empty name makes edtStoreSkeleton refuse the skeleton later. Reading goes on,
          // because its record must still be consumed or its lines would be taken for header
          // lines.
          skeleton.info.name.clear();
        }
      } else if (SameKey(key, kTextbase)) {
        // The textbase it came from: the skeleton goes into this one.
      } else if (SameKey(key, kDescription)) {
        skeleton.info.description = TBOBJINFO::FitName(value, TBOBJINFO::kDescriptionChars);
        if (ReadRecord(skeleton, problems) == 0) ++stored_;
        // Cleared here too, since edtStoreSkeleton returns early for an empty name and would leave
        // the description behind.
        skeleton.Clear();
      } else if (!ctx_ || fwReportMessage(*ctx_, kOkCancelError, IDS_UNRECOGNIZED, line) == IDCANCEL) {
        break;
      }
    }
    return stored_;
  }

 private:
  // The record after the header, up to its "$": its values stored under
  // the skeleton. 0 when stored.
  int ReadRecord(SKELETONREF& skeleton, int& problems) {
    // Once "$" is met, no further line is handed out even if the reader asks again; otherwise it
    // would eat the header of the next skeleton.
    bool ended = false;
    CTaggedRecordReader reader([&](std::string& line) {
      if (ended || txtfReadS(line, 0, file_) < 0) return false;
      if (line == "$") {
        ended = true;
        return false;
      }
      return true;
    });
    TAGGEDRECORD record;
    reader.ReadRecord(record);
    bool problem = !reader.Problems().empty();
    CFValueList values;
    values.Initialize(dbctx_);
    values.setUsage(VLU_SKELETON);
    values.BindTextbase(&header_);
    for (const TAGGEDFIELD& field : record.fields) {
      const uint16_t fno = header_.FldNameToFldNo(field.name);
      if (!fno) {
        // A field this textbase does not have costs only its own value. The others are still
        // stored, and the skeleton counts once as a problem however many such fields it has.
        problem = true;
        continue;
      }
      values.AddValue(fno)->setData(field.value);
    }
    if (problem) {
      ++problems;
      // The problem is already counted; the pending error would otherwise mix with what storing
      // reports.
      dbctx_.ErrorDesc().Clear();
    }
    return edtStoreSkeleton(flags_, skeleton, header_, values);
  }

  CDBCtx& dbctx_;
  CDBHeader& header_;
  uint16_t flags_;
  tagTFILE* file_;
  CTX* ctx_;
  int stored_ = 0;
};

}  // namespace

// Imports into the primary textbase of the context. Without a textbase, a context or a readable
// file the answer is 0, the same as for a file in which nothing could be stored.
int edtImportSkeletons(CDBCtx& dbctx, const std::string& path, uint16_t flags, int& seen, int& problems) {
  // Set before the early returns, so the caller can read both counts in any case.
  seen = 0;
  problems = 0;
  CDBHeader* header = dbctx.engPrimaryDBh();
  CTX* ctx = dbctx.Ctx() ? dbctx.Ctx() : g_engineCtx;
  if (!header || !ctx) return 0;
  tagTFILE* file = tFileOpen(*ctx, path, TFO_READ);
  if (!file) {
    fwCheckDbError(&dbctx, 0, nullptr, 1);
    return 0;
  }
  txtfInitInput(file);
  CSkeletonFileReader reader(dbctx, *header, flags, file);
  const int stored = reader.Read(seen, problems);
  tclose(file);
  return stored;
}

int edtDeleteSkeleton(CDBHeader& header, const TBOBJINFO& skeleton) {
  SKELETONREF stored;
  if (edtReadSkeletonInfo(header, skeleton, stored) != 0) return -1;
  // The object first: a refused delete leaves the skeleton whole.
  const STATUS deleted = tbfDeleteObject(header, OBJ_SKELETON, stored.info);
  // An address of 0 means that no values were written, so there is no chain to free. Otherwise the
  // result is that of freeing the chain, and a failure there comes after the object is gone.
  if (deleted != ST_OK || !stored.address) return deleted;
  return cfFreeCellChain(header.Database().GetObjFile(stored.info.flags), stored.address);
}
