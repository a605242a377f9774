// Fixture of the definition text's tests on real textbases: the program
// started with a textbase of six fields (Publisher a link field to a
// second textbase), and the steps every test takes: store a definition as
// a designer saves it, export elements to a text file, import a file, read
// a stored element back as a definition, and compare two definitions.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "engine/objinfo.h"
#include "forms/form_definition.h"
#include "tests/textbase/document_fixture.h"

namespace deftext_test {

// The forms textbase: Title, Author, Year, Notes, Review (rich text),
// Publisher (link to "publishers": Code, Name).
extern const char* const kFormsDefinition;
extern const char* const kPublishersDefinition;

TBOBJINFO Element(const std::string& name, uint16_t flags);
std::vector<LOGFONT> SampleFonts();
void SetHtmlBytes(HTMLOPTIONS& html, std::initializer_list<std::pair<size_t, uint8_t>> bytes);
// The web element choices: display, report and edit forms by name, and the
// web list flags.
void SetWebForms(WEBPUBSETTINGS& ws, const std::string& display, const std::string& report, const std::string& edit,
                 uint8_t listFlags);
BOXDEF Box(uint16_t kind, uint16_t type, uint16_t area);
FBOXITEM Field(uint16_t field, uint16_t linkField = 0);
FBOXITEM Text(const std::string& text);
FBOXITEM Variable(uint8_t kind);
// The bytes of a file, as they are.
std::string ReadFileText(const std::string& path);

class DefinitionTextTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;

  CDBCtx& Db() { return *doc->GetDBCtx(); }
  CDBHeader& Header() { return *Db().engPrimaryDBh(); }
  // A definition stored as the designers store one (its tab order numbered).
  int Store(uint8_t kind, const FORMDEF& def, TBOBJINFO info);
  // The elements written to a new text file as the object manager writes
  // them; the number written.
  int Export(uint8_t kind, const std::vector<TBOBJINFO>& elements, const std::string& path);
  // The file imported on a helper made for it; the number stored.
  int Import(uint8_t kind, const std::string& path, uint16_t storage, uint16_t& found);
  // A stored element read back (its TBOBJINFO into `stored` when given).
  FORMDEF Load(uint8_t kind, const TBOBJINFO& info, TBOBJINFO* stored);
  // A new file holding the bytes; its path.
  std::string WriteText(const std::string& bytes);
  // The texts of the message boxes shown after the first `from`.
  std::vector<std::string> Since(size_t from) const {
    const std::vector<std::string> all = Boxes();
    return std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end());
  }

  CFvarTNGDoc* doc = nullptr;
  int files_ = 0;
};

// Every part of two definitions that the text carries, compared piece by
// piece so that a failure names what differs.
void ExpectSameDefinition(const FORMDEF& a, const FORMDEF& b);

}  // namespace deftext_test
