// Fuzz target: the definition text reader on arbitrary bytes, as an
// exported form or query screen file would give it. It must never read past
// its buffers (ASan watches) and must end; anchors it keeps name earlier
// boxes of their list; and what it read, written as text and read again,
// must write the same text once more: the writer and the reader agree on
// everything the reader can make of any input. With DEFTEXT_FUZZ_SHOW set
// to a file name, a disagreement writes both texts there.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "forms/definition_text.h"

namespace {

// The lines of a text as the engine's text layer gives them: CR LF, LF or
// CR ends a line, and a line longer than one read goes on in the next.
DEFTEXTLINES LinesOf(const std::string& text, size_t& at) {
  return [&text, &at](std::string& out) {
    out.clear();
    if (at >= text.size()) return -1;
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    if (end - at > kDefinitionTextRead) {
      out = text.substr(at, kDefinitionTextRead);
      at += kDefinitionTextRead;
      return 1;
    }
    out = text.substr(at, end - at);
    at = end;
    if (at < text.size()) at += text.compare(at, 2, "\r\n") == 0 ? 2 : 1;
    return 0;
  };
}

std::vector<DEFTEXTDEF> ReadAll(const std::string& text, bool queryScreen) {
  std::vector<DEFTEXTDEF> stored;
  DEFTEXTREADOPTS opts;
  opts.queryScreen = queryScreen;
  opts.textbaseHasPassword = true;
  opts.defaultFonts = {LOGFONT(), LOGFONT()};
  // Two fields of the textbase and one of a linked textbase.
  opts.resolve = [](std::string_view ref, uint16_t& field, uint16_t& link) {
    field = ref == "Title" ? 1 : ref == "Year" ? 3 : ref == "Name@Publisher" ? 2 : 0;
    link = ref == "Name@Publisher" ? 6 : 0;
    return field != 0;
  };
  opts.unrecognised = [](const std::string&) { return true; };
  opts.store = [&stored](DEFTEXTDEF& d) { stored.push_back(d); };
  size_t at = 0;
  CDefinitionTextReader(opts).Run(LinesOf(text, at));
  return stored;
}

std::string WriteAll(const std::vector<DEFTEXTDEF>& defs, bool queryScreen) {
  DEFTEXTWRITEOPTS opts;
  opts.definitionKind = queryScreen ? 2 : 1;
  opts.textbaseName = "forms";
  opts.fieldRef = [](uint16_t field, uint16_t link) -> std::string {
    if (link == 6 && field == 2) return "Name@Publisher";
    return field == 1 ? "Title" : field == 3 ? "Year" : "#" + std::to_string(field);
  };
  std::string text;
  for (const DEFTEXTDEF& d : defs) text += desWriteDefinitionText(d, opts) + "\r\n";
  return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const bool queryScreen = size % 2 == 1;
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::vector<DEFTEXTDEF> first = ReadAll(input, queryScreen);
  for (const DEFTEXTDEF& d : first)
    for (const auto* list : {&d.def.recordBoxes, &d.def.marginBoxes})
      for (size_t i = 0; i < list->size(); ++i)
        for (uint16_t anchor : (*list)[i].anchors)
          if (anchor >= i) __builtin_trap();
  const std::string once = WriteAll(first, queryScreen);
  const std::string twice = WriteAll(ReadAll(once, queryScreen), queryScreen);
  if (once != twice) {
    if (const char* dump = getenv("DEFTEXT_FUZZ_SHOW")) {
      if (FILE* f = fopen(dump, "wb")) {
        fwrite(once.data(), 1, once.size(), f);
        fputs("\n@@@@TWICE@@@@\n", f);
        fwrite(twice.data(), 1, twice.size(), f);
        fclose(f);
      }
    }
    __builtin_trap();
  }
  return 0;
}
