/*
 * Captures written output in a temporary file and judges it as HTML with libxml2's parser and the
 * tidy program. A writer fills an OutFile, whose Text closes the file and reads it back. That
 * string goes to a ParsedPage, which gathers the parser's messages during construction and answers
 * XPath queries from the tree it keeps, or to RunTidy, which hands it to a shell command through
 * files. ExpectSoundPage runs both checks and reports through gtest failures.
 */
#include "tests/output/html_check.h"

#include <gtest/gtest.h>
#include <libxml/HTMLparser.h>
#include <libxml/xpath.h>

#include <cstdarg>
#include <cstdio>
#include <sys/wait.h>

#include "engine/ctx.h"
#include "engine/files.h"
#include "engine/textfile.h"

namespace htmltest {

// No byte order mark is asked for, so Text can be compared with exact strings. A failed open is
// recorded as a failure and leaves Text answering an empty string.
OutFile::OutFile(CTX& ctx, int encoding) {
  file_ = tFileOpen(ctx, dir_.file("page.htm"), TFO_CREATE);
  EXPECT_NE(file_, nullptr);
  if (file_) txtfInitOutput(file_, encoding, TXTBOM_NONE);
}

OutFile::~OutFile() {
  if (file_) tclose(file_);
}

std::string OutFile::path() const { return dir_.file("page.htm"); }

std::string OutFile::Text() {
  if (file_) {
    EXPECT_EQ(tclose(file_), ST_OK);
    // The null marks the file as closed: later calls answer the kept text and the destructor does
    // not close it again. Writing must be finished before the first call, as get() is null
    // afterwards.
    file_ = nullptr;
    text_ = testing_support::readFile(path());
  }
  return text_;
}

struct ParsedPage::Doc {
  htmlDocPtr doc = nullptr;
  ~Doc() {
    if (doc) xmlFreeDoc(doc);
  }
};

namespace {

void CollectError(void* context, xmlErrorPtr error) {
  auto* errors = static_cast<std::vector<std::string>*>(context);
  std::string message = error->message ? error->message : "?";
  while (!message.empty() && message.back() == '\n') message.pop_back();
  errors->push_back("line " + std::to_string(error->line) + ": " + message);
}

}  // namespace

ParsedPage::ParsedPage(const std::string& html) : doc_(std::make_unique<Doc>()) {
  // The parser's errors and warnings go to the structured handler while
  // this page is read.
  xmlSetStructuredErrorFunc(&errors_, CollectError);
  htmlParserCtxtPtr parser = htmlNewParserCtxt();
  doc_->doc = htmlCtxtReadMemory(parser, html.data(), static_cast<int>(html.size()), "page.htm", "UTF-8",
                                 HTML_PARSE_NONET);
  htmlFreeParserCtxt(parser);
  xmlSetStructuredErrorFunc(nullptr, nullptr);
  if (!doc_->doc) errors_.push_back("the page could not be parsed");
}

// Defaulted here, where Doc is complete, because unique_ptr needs the full type to delete it.
ParsedPage::~ParsedPage() = default;

std::vector<std::string> ParsedPage::Texts(const std::string& xpath) const {
  std::vector<std::string> out;
  if (!doc_->doc) return out;
  xmlXPathContextPtr context = xmlXPathNewContext(doc_->doc);
  xmlXPathObjectPtr found = xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
  // A malformed expression gives no object and one that yields a number or string has no node set;
  // both answer an empty list.
  if (found && found->nodesetval) {
    for (int i = 0; i < found->nodesetval->nodeNr; ++i) {
      xmlChar* text = xmlNodeGetContent(found->nodesetval->nodeTab[i]);
      out.emplace_back(text ? reinterpret_cast<const char*>(text) : "");
      xmlFree(text);
    }
  }
  xmlXPathFreeObject(found);
  xmlXPathFreeContext(context);
  return out;
}

TidyResult RunTidy(const std::string& html) {
  testing_support::TempDir dir;
  const std::string page = dir.file("page.htm");
  const std::string messages = dir.file("tidy.txt");
  testing_support::writeFile(page, html);
  const std::string command =
      std::string(QUILLON_TIDY) + " -q -e -utf8 -f '" + messages + "' '" + page + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  TidyResult result;
  // A shell that did not exit normally counts as -1. A tidy that cannot be found gives 127, which
  // ExpectSoundPage refuses too.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.messages = testing_support::readFile(messages);
  return result;
}

void ExpectSoundPage(const std::string& html) {
  const ParsedPage parsed(html);
  for (const std::string& error : parsed.Errors()) ADD_FAILURE() << "parser: " << error;
  const TidyResult tidy = RunTidy(html);
  EXPECT_GE(tidy.status, 0);
  EXPECT_LT(tidy.status, 2) << tidy.messages;
  // Status 1 means warnings and passes the check above, so stray and missing tags are looked for
  // by name.
  for (const char* tag : {"</tr>", "</table>", "</div>", "<tr>", "<table>", "<div>"}) {
    // tidy names tags in its messages: "discarding unexpected </tr>",
    // "missing </div>".
    EXPECT_EQ(tidy.messages.find(std::string("unexpected ") + tag), std::string::npos) << tidy.messages;
    EXPECT_EQ(tidy.messages.find(std::string("missing ") + tag), std::string::npos) << tidy.messages;
  }
}

}  // namespace htmltest
