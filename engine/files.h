// Engine files: the file handle, file names by kind, and file utilities.
//
// Every file the engine writes or reads for the program goes through a
// tagTFILE: reports, dumps, logs, exports, menu-screen files, temporary
// files. Failures leave an error pending in the context the file was opened
// with (a system error naming the file, see engine/errors.h); a handle whose
// write failed keeps failing and says so (tnospace, tclose), so no loss is
// silent. Writes are buffered; tnospace, tflush, tseek, tread, tlength and
// tclose write the buffer out first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/errors.h"

class CTX;
namespace engine {
struct TFileState;
}

// File kinds: what tcatfname adds to a base name (extensions in the table
// of engine/README.md).
enum : int {
  FK_TEXTBASE = 1,          // .cba: the textbase (a SQLite database)
  FK_USER_FILE = 2,         // .cbu: the user's own elements of a textbase
  FK_TEXTBASE_WAL = 3,      // .cba-wal: the textbase's write-ahead log
  FK_TEXTBASE_JOURNAL = 4,  // .cba-journal: the textbase's rollback journal
  FK_INI = 11,              // .ini
  FK_ICON = 13,             // .bmp: icon bitmap of a menu line
  FK_TEXTBASE_LOG = 14,     // .log: the textbase log
  FK_CREATING = 15,         // .cbn: marks a textbase being created
  FK_MENU_SCREEN = 19,      // .cbm: menu-screen file
  FK_DEFINITION = 22,       // .cbb: structure definition file
  FK_SETTINGS = 26,         // .tbs: the textbase's settings file (INI format)
  FK_THES_LOCK = 27,        // .thl: thesaurus maintenance lock
  FK_STORE = 28,            // .idi: a textbase's script store
  FK_TEXTBASE_SHM = 29,     // .cba-shm: the textbase's shared memory (never copied)
  FK_RESTART = 31,          // .cbr: a structure change not finished yet
  FK_OLD_TEXTBASE = 35,     // .tba
  FK_OLD_USER_FILE = 36,    // .tbu
  FK_OLD_DEFINITION = 39,   // .tbb
  FK_OLD_MENU_SCREEN = 40,  // .tbm
  FK_TEMP_DUMP = 122,       // .dmp: temporary dump
  FK_TEMP_LIST = 123,       // .lst: temporary list
  FK_TEMP_HTML = 125,       // .htm: temporary page (the designers' HTML preview)
  FK_AS_GIVEN = 128,        // the name as given, nothing added
};

// tFileOpen modes.
enum : int {
  TFO_APPEND = 1,   // raw output: create when missing, write at the end (debug dumps)
  TFO_UPDATE = 2,   // open an existing file for reading and writing
  TFO_CREATE = 3,   // create or empty a file for writing
  TFO_READ = 4,     // open an existing file for reading
  TFO_REPLACE = 5,  // write a whole new file aside and put it in place at tclose (below)
};
// TFO_REPLACE writes a file whole over any older one without ever leaving a
// cut file under its name: the bytes go to a new hidden file beside it
// (".<name>.tmp<pid>-<n>"), which tclose flushes to disk and renames over
// `path` once every write has succeeded, then flushes the folder. A failed
// write or close, or tdiscard, removes the new file and leaves the older one
// as it was. A symbolic link has its target replaced; a file that exists
// keeps its permissions, and one without any write permission is refused;
// a name that is not a regular file (a device, a pipe) is written in place.
// A writer killed midway leaves the older file and may leave the hidden one.

// tTempFileOpen flags.
enum : uint32_t {
  TEMPF_READ_BACK = 0x100,           // the caller reads the file back (temporary files always allow it)
  TEMPF_DELETE_ON_CLOSE = 0x4000000, // a scratch file: tclose removes it
};

// The engine's file handle. The program reads its name and may mark a print
// job's heading test with kind 5; everything else is the engine's.
struct tagTFILE {
  std::string path;   // full name as opened
  int kind = 0;       // file kind when opened by kind, else 0
  CTX* ctx = nullptr; // context of the encoding options
  ERRORDESC* errors = nullptr;  // where the file's failures are left pending
  std::unique_ptr<engine::TFileState> state;

  tagTFILE();
  ~tagTFILE();
};

// Opening and closing. A null result leaves the error pending in `ctx`.
tagTFILE* tFileOpen(CTX& ctx, const std::string& path, int mode);
tagTFILE* tTBFileOpen(CTX& ctx, std::string_view folder, std::string_view name, int kind, int mode);
// A new temporary file in `folder` (the temporary folder when empty), named
// with the kind's extension; read back its name from the handle's path.
tagTFILE* tTempFileOpen(CTX& ctx, std::string_view folder, int kind, uint32_t flags);
tagTFILE* tTempFileOpen(CTX& ctx, int kind, uint32_t flags);
// Debug output: `name` in the temporary folder (tOpenDebugFile) or in
// `folder` (tOpenDebugFileEx); mode 1 keeps what earlier runs wrote, 0 starts
// anew. Null when the file cannot be made, with no error left pending: a
// missing debug file is skipped silently.
tagTFILE* tOpenDebugFile(CTX& ctx, std::string_view name, int mode);
tagTFILE* tOpenDebugFileEx(CTX& ctx, std::string_view name, std::string_view folder, int mode);
// Takes an exclusive lock on the open file for as long as the handle stays
// open: an advisory lock of the open file description (flock), so a second
// handle on the file conflicts whether it is this process's or another's,
// and a crashed holder's lock goes with its process. ST_FAIL while another
// handle holds it, with ERRT_LOCK and SYSCODE_SHARING (32) pending.
STATUS tLockExclusive(tagTFILE* file);
// Writes out, closes and frees the handle (null is allowed). ST_FAIL when
// anything written through the handle failed to reach the file (a file
// written aside then stays aside and is removed).
STATUS tclose(tagTFILE* file);
// Closes and frees the handle without keeping what it wrote where that can
// be undone: a file written aside (TFO_REPLACE) is removed and the older
// file stays; any other file is closed as it is.
void tdiscard(tagTFILE* file);
// The handle writes its file aside (TFO_REPLACE on a regular file): a
// failure leaves the older file, so there is never a cut one to remove.
bool tWritesAside(const tagTFILE* file);
// Replaces the file `path` whole with `bytes`, as TFO_REPLACE writes it but
// with no context: 0, or the system's error number with `path` untouched.
// The folder must exist; a name that is not a regular file is refused.
// `maxMode` bounds the new file's permissions (those of the old file, or
// 0666 less the umask) and is applied before any byte is written, so a file
// holding a secret (0600) is never readable by others, not even for a
// moment.
int tReplaceFileWhole(const std::string& path, std::string_view bytes, unsigned maxMode = 07777);
// Tests only: called with the hidden file's path once it is written and
// flushed, just before the rename (every file written aside); answering
// false abandons the write as if it had failed there. An empty function
// removes the hook.
void tSetReplaceHookForTesting(std::function<bool(const std::string& tempPath)> hook);

// Raw access.
STATUS twrite(tagTFILE* file, const void* data, size_t size);
int64_t tread(tagTFILE* file, void* data, size_t size);  // bytes read, -1 on error
STATUS tseek(tagTFILE* file, int64_t offset, int whence);
int64_t tlength(tagTFILE* file);                          // -1 on error
STATUS ttruncate(tagTFILE* file, int64_t length);
STATUS tflush(tagTFILE* file);
// Writes out the buffer and answers true when any write through the handle
// failed (a full disk or a place that cannot be written); the error is
// pending in the file's context.
bool tnospace(tagTFILE* file);

// The 16-byte tag at the head of an engine file of a kind: a magic word, the
// kind and the kind's format version (2 for menu-screen files).
STATUS tWriteVerificationTag(tagTFILE* file, int kind);
// Reads the tag at the current position; ST_FAIL with ERRT_INVALID pending
// when it is not a tag of that kind.
STATUS tReadVerificationTag(tagTFILE* file, int kind, uint16_t& version);
uint16_t tVerificationVersion(int kind);

// File names.
// Full name of the file of `kind` for a base name in a folder: the folder
// (unless the base name is absolute), the base name, and the kind's
// extension unless the name already ends with it. ST_FAIL for an unknown
// kind.
STATUS tcatfname(std::string_view base, std::string_view folder, int kind, std::string& out);
// Splits a path into its folder (with its trailing '/', empty when none)
// and its name.
void tGetPath(std::string_view path, std::string& folder, std::string& name);
// Removes the kind's extension from the end of `name` (ignoring case).
void tRemoveExt(std::string& name, int kind);
// Two folders, or two files of a kind, are the same place on disk.
bool tFilePathsEqual(std::string_view folderA, std::string_view folderB);
bool tFileSpecsEqual(std::string_view nameA, std::string_view folderA, std::string_view nameB,
                     std::string_view folderB, int kind);
// Display form of a file of a kind.
std::string uFormatFileName(std::string_view name, std::string_view folder, int kind);
// Absolute, normalised form of a path (symbolic links resolved where they exist).
std::string uMakeLongPathName(std::string_view path);
// The temporary folder ($TMPDIR, else /tmp), with its trailing '/'.
std::string uGetTempPath();

// File utilities. Failures of the STATUS calls leave the error in `ctx`.
bool texist(std::string_view path);
// taccess modes.
enum : int {
  TACC_FOLDER = 1,     // `name` is a folder that exists (folder and kind unused)
  TACC_WRITE = 2,      // the file of the kind can be written
  TACC_READ = 4,       // the file of the kind can be read
  TACC_EXISTS = 5,     // the file of the kind exists
};
// ST_OK when the test passes, ST_FAIL otherwise (no error left pending).
STATUS taccess(int mode, std::string_view name, std::string_view folder, int kind);
STATUS tdelete(CTX& ctx, const std::string& path);
// Copies a file; `replace` 1 overwrites an existing target, 0 refuses.
STATUS tcopy3(CTX& ctx, const std::string& from, const std::string& to, int replace);
STATUS tRenameFile(CTX& ctx, const std::string& from, const std::string& to);
// A file made whole before anyone sees it: written aside, under `path`
// with ".copying" added in the same folder, then put in place by
// tFinishAside. A copy killed midway leaves only the aside, which the next
// copy to that name replaces.
std::string tCopyAsidePath(std::string_view path);
// Renames the aside of `path` to `path`, which must not exist (an existing
// file is refused, not replaced), and flushes the folder. The error goes
// to `err`.
STATUS tFinishAside(ERRORDESC& err, const std::string& path);
// Makes a folder and any missing parents; an existing folder is success.
STATUS tMakeDir(CTX& ctx, const std::string& path);
bool tDirWriteable(std::string_view folder);
