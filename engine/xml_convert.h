// Engine import: converting an XML file to the tagged format with a style
// sheet (XMLTransCtx), so that the import reads it as tagged text. The
// style sheet is generated for the textbase (mode 1: it turns the XML an
// export writes back into the tagged format), or given by the user (mode 2
// xslFile, mode 3 the generated one saved to xslSavedFile). The result is
// UTF-8 in an engine temporary file whose name replaces IMPDESC::importFile
// (the XML file's name moves to IMPDESC::xmlFile); the private-use
// characters U+E000 to U+E01F that an export writes for control characters
// become those characters again.
//
// The data file's DTD and external entities are never loaded; the network
// is reached only for a file or style sheet named by an http URL and the
// style sheet's includes; a style sheet may not write files.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "engine/errors.h"

class CDBCtx;
struct IMPDESC;

// Phases of a conversion (XMLTransCtx::phase).
enum : int {
  XMLPHASE_INIT = 1,
  XMLPHASE_LOAD_XML = 2,
  XMLPHASE_LOAD_XSL = 3,
  XMLPHASE_TRANSFORM = 4,
  XMLPHASE_WRITE = 5,
  XMLPHASE_DONE = 6,
};

// The conversion's messages.
enum : uint16_t {
  IDS_XML_NO_FACILITY = 17536,
  IDS_XML_INIT_FAILED = 17537,
  IDS_XML_READ_XML = 17538,    // "Error reading XML file '%s' - %s, at line %d."
  IDS_XML_READ_XSL = 17539,    // "Error reading XSL file '%s' - %s, at line %d."
  IDS_XML_READ_XML_NO_LINE = 63850,  // the same where no line is known
  IDS_XML_READ_XSL_NO_LINE = 63851,
  IDS_XML_TRANSFORM = 17540,   // "Error transforming XML file '%s'."
  IDS_XML_GENERAL = 17423,
};

class XMLTransCtx {
 public:
  // Binds the conversion to the textbase (whose fields the generated style
  // sheet names) and the import record.
  STATUS Initialize(CDBCtx& dbctx, IMPDESC& desc);
  // The generated style sheet: mode 1 answers its text; mode 2 also saves
  // it to desc.xslSavedFile (ST_FAIL with the file's error pending when it
  // cannot be written).
  STATUS createDefaultXSL(int mode, std::string* text = nullptr);
  // Runs the phases; ST_OK with desc.importFile the converted file, else
  // ST_FAIL with the error pending in the textbase context (and nothing
  // deleted but the conversion's own temporary file).
  STATUS Convert();
  // Keeps an error: the message of `id` with its arguments.
  void setError(uint16_t id, const std::string& text1 = {}, const std::string& text2 = {}, int number = 0);
  bool HasError() const { return errorSet_.load(); }

  std::atomic<int> phase{0};

 private:
  CDBCtx* dbctx_ = nullptr;
  IMPDESC* desc_ = nullptr;
  std::atomic<bool> errorSet_{false};
};

// The worker of a conversion: XMLTransCtx::Convert; answers 0.
int imxXmlConvertThreadProc(XMLTransCtx* ctx);
