// Text print jobs: a small text (an About box's details, a list, a
// structure) printed line by line, to the printer or, when the user chose
// to print to a file, to a text file. The caller writes its lines to the
// job's output with the engine's text-file functions (txtfPutS,
// txtfWriteLine) between fwBeginTextPrint and fwEndTextPrint.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class CPrintDialog;
class CTextPrinter;
class CTX;
class CWnd;
struct tagTFILE;

// Output modes.
enum : uint8_t { TEXTPRINT_PRINTER = 1, TEXTPRINT_FILE = 2 };

struct TEXTPRINTJOB {
  TEXTPRINTJOB();
  ~TEXTPRINTJOB();

  uint8_t mode = 0;                          // TEXTPRINT_PRINTER or TEXTPRINT_FILE
  CPrintDialog* printDialog = nullptr;       // whose settings the job uses
  std::unique_ptr<CPrintDialog> ownDialog;   // set when the job made the print dialog itself
  std::string outputFileName;                // file mode: the chosen file
  tagTFILE* output = nullptr;                // where the caller writes its lines
  CTX* ctx = nullptr;                        // engine calls and messages
  CWnd* owner = nullptr;                     // owns the dialogs
  std::unique_ptr<CTextPrinter> printer;     // printer mode: the device and its spooled lines
};

// Starts a job: with no print dialog given, asks the user in one of its
// own (all pages, one copy); with printing to a file chosen, prints to it
// when it is named as a PDF file, else asks for the text file (family
// 12299, Save As). Null when the user cancelled (nothing
// said) or the output cannot be opened (the error reported).
std::unique_ptr<TEXTPRINTJOB> fwBeginTextPrint(CTX& ctx, CWnd* owner, CPrintDialog* dialog);
// Ends a job: prints the lines or closes the file, and says so ("Information
// printing completed." or "Successfully created file %s."); a printer or a
// file that failed is reported instead. The caller then drops the job.
void fwEndTextPrint(TEXTPRINTJOB& job);
