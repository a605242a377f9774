// Test support for written HTML: an output text file in a temporary
// folder, pages parsed back with libxml2's HTML parser (errors collected,
// nodes found by XPath) and checked by tidy.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

class CTX;
struct tagTFILE;

namespace htmltest {

// A text file opened for output in its own temporary folder, written in
// `encoding` (TextFileEncodingOption; UTF-8 by default).
class OutFile {
 public:
  explicit OutFile(CTX& ctx, int encoding = 3);
  ~OutFile();
  OutFile(const OutFile&) = delete;
  OutFile& operator=(const OutFile&) = delete;
  tagTFILE* get() const { return file_; }
  std::string path() const;
  // Closes the file (once) and answers what it holds.
  std::string Text();

 private:
  testing_support::TempDir dir_;
  tagTFILE* file_ = nullptr;
  std::string text_;
};

// A page parsed by libxml2's HTML parser.
class ParsedPage {
 public:
  explicit ParsedPage(const std::string& html);
  ~ParsedPage();
  ParsedPage(const ParsedPage&) = delete;
  ParsedPage& operator=(const ParsedPage&) = delete;

  // What the parser said: one line per error or warning.
  const std::vector<std::string>& Errors() const { return errors_; }
  // The text content of every node the expression finds, in order (the
  // value of an attribute node).
  std::vector<std::string> Texts(const std::string& xpath) const;
  size_t Count(const std::string& xpath) const { return Texts(xpath).size(); }

 private:
  struct Doc;
  std::unique_ptr<Doc> doc_;
  std::vector<std::string> errors_;
};

// tidy -q -e over the page: its exit status and its messages.
struct TidyResult {
  int status = -1;
  std::string messages;
};
TidyResult RunTidy(const std::string& html);

// What every written page must pass: no parser error, and tidy's status
// below 2 without a message about a stray or missing </tr>, </table> or
// </div>. Adds test failures naming what was wrong.
void ExpectSoundPage(const std::string& html);

}  // namespace htmltest
