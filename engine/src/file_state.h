// Engine files (internal): the state behind a tagTFILE.
#pragma once

#include <cstdint>
#include <string>

namespace engine {

struct TFileState {
  int fd = -1;                 // operating-system descriptor
  int mode = 0;                // the tFileOpen mode
  bool deleteOnClose = false;  // a scratch temporary file
  std::string asideTarget;     // TFO_REPLACE: the name the file written aside goes to at tclose
  std::string asidePath;       // TFO_REPLACE: the hidden file being written
  bool writeFailed = false;    // some write through the handle did not reach the file
  std::string out;             // bytes written but not yet handed to the system

  // Text output: the encoding (TextFileEncodingOption) once txtfInitOutput ran; 0 = UTF-8 as is.
  uint8_t outEncoding = 0;

  // Text input.
  bool inputReady = false;     // txtfInitInput ran
  uint8_t inEncoding = 0;      // the encoding being read
  bool utf16BigEndian = false; // a UTF-16 file whose mark said big-endian
  bool rawEof = false;         // the descriptor has no more bytes
  bool readFailed = false;     // a read failed (the error is pending)
  std::string raw;             // bytes read but not yet decoded (a partial sequence)
  std::string text;            // decoded UTF-8 not yet handed out
  size_t textPos = 0;          // start of what is left in `text`
};

// A scratch file its writer holds: opened with `flags` (and `mode` when
// the open makes it) and locked exclusively for as long as the descriptor
// stays open. The lock goes with the writer's process, so a scratch file
// that can be claimed is one whose writer has gone. The descriptor, or -1:
// `held` true when another open of the file holds it, else errno set.
int claimScratchFile(const std::string& path, int flags, unsigned mode, bool& held);

}  // namespace engine
