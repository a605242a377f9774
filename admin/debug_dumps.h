// The debug dumps for support staff (Dump Textbase File(s), 32859) and the
// Undocumented SQL Function (33214): text files describing a textbase's
// structure, lists, records and stored elements, the character tables, the
// string table and the user's groups, written into the output folder
// ("Debugging"/"Output_Path" of the settings file, else the temporary
// folder). The engine writes its own parts (lists, records, sets, the
// description of its file); the headings and field lines are ours.
#pragma once

#include <cstdint>
#include <string>

#include "platform/framework/dialog.h"

class CDBCtx;
class CDBHeader;
class CFvarTNGApp;
class CFvarTNGDoc;
class CTX;
struct tagTFILE;

// The choices (the radio buttons' control ids, in the dialog's order).
enum : int {
  DUMP_TEXTBASE_FILE = 3861,
  DUMP_USER_FILE = 3867,
  DUMP_DEFINITION = 3856,
  DUMP_MENU_FILE = 3894,
  DUMP_SERVER_INFO = 1229,
  DUMP_VALIDATION_LISTS = 1228,
  DUMP_SUBSTITUTION_LISTS = 3865,
  DUMP_INTL = 3864,
  DUMP_MESSAGES = 3891,
  DUMP_INPUT_CHARACTERS = 3873,
  DUMP_GROUPS = 3900,
  DUMP_FILES = 3851,
  DUMP_FILES_WITH_DATA = 3859,
  DUMP_ALL_INDEXES = 3854,
  DUMP_SINGLE_INDEX = 3890,
  DUMP_ALL_INDEXES_UNSTRIPPED = 3855,
  DUMP_SINGLE_INDEX_UNSTRIPPED = 3892,
  DUMP_ANNOTATIONS = 3898,
  DUMP_SINGLE_RECORD = 3870,
  DUMP_CELL_FILE = 3871,
  DUMP_OBJECTS = 3872,
};
// The control id of the dialog's radio `index`; 0 past the last.
int admDebugDumpChoice(int index);

// "Debug Dumps" (2824): the choice and the output folder (1226, changed
// with 1227); OK writes the folder back only when it was changed.
class CAskDebugDump : public CDialog {
 public:
  static constexpr UINT IDD = 2824;
  enum : int { IDC_FOLDER = 1226, IDC_SPECIFY_FOLDER = 1227 };
  explicit CAskDebugDump(CWnd* parent = nullptr);

  std::string m_folder;
  int m_folderChanged = 0;
  int m_choice = -1;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSpecifyFolder();
  DECLARE_MESSAGE_MAP()
};

// "Dump Single Record" (2831): a record number from 1 to the highest
// (18281 otherwise) and whether to dump it in the tagged format.
class CAskOneRecord : public CDialog {
 public:
  static constexpr UINT IDD = 2831;
  enum : int { IDC_RECORD = 3870, IDC_TAGGED = 1221 };
  CAskOneRecord(int32_t highest, CWnd* parent = nullptr);

  int32_t m_recno = 0;
  int m_tagged = 0;
  int32_t m_highest = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};

// The output folder of the dumps (with a trailing separator).
std::string admDebugDumpFolder(CTX& ctx);

// The command (CFvarTNGApp::DumpTextbaseFiles).
void admDumpTextbaseFiles(CFvarTNGApp& app);
// A choice that needs a textbase, on an opened document; 1 when a dump
// file was written and reported.
int admDumpTextbase(CFvarTNGDoc& document, int choice, const std::string& folder);
// The choices that need none; 1 when the choice was one of them.
int admDumpNoTextbaseChoice(CTX& ctx, int choice, const std::string& folder);
// "SQL Server Info"; 1 when the choice was it.
int admDumpSqlServerFile(CTX& ctx, int choice, const std::string& folder);

// The writers.
void admDumpFieldList(tagTFILE* file, CDBHeader& header, uint16_t fno, int kind, int options);
void admDumpSingleRecord(tagTFILE* file, CDBCtx& dbctx, int32_t recno, bool tagged);
void admDumpStructure(tagTFILE* file, CTX& ctx, CDBHeader* header, bool withLists);
void admDumpObjectFile(tagTFILE* file, CFvarTNGDoc& document, int objectFile);
void admDumpCellFileHeader(tagTFILE* file, CDBHeader& header, const std::string& label, const std::string& prefix);
void admDumpTextbaseMenu(tagTFILE* file, const std::string& folder, const std::string& name,
                         const std::string& extension);
void admDumpMessageTable(tagTFILE* file, CTX& ctx);
void admDumpGroupMemberships(tagTFILE* file);
// The printable form of a character: four characters as a C literal shows
// it ("'\0'", "'\a'" .. "'\r'"), " '-'" for 26, else " 'c'" (UTF-8).
std::string admCharDisplay(char32_t c);
void admDumpIntlInfo(tagTFILE* file, CTX& ctx);
void admDumpCollationTable(tagTFILE* file, CTX& ctx);
// Asks an input file and a text file and writes the distinct characters of
// the one into the other; 1 when written.
int admDumpInputFileCharacters(CTX& ctx);

// CFvarTNGDoc::RunUndocumentedSQLFunction (33214).
void admRunUndocumentedSQLFunction(CFvarTNGDoc& document);
