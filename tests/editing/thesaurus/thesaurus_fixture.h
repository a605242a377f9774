// Fixture of the thesaurus tests: the program with its real windows, the
// shipped template in the program's "thes" folder, and a thesaurus "terms"
// made from it with a few records:
//
//   Fruit   NT Pear
//   Pear    BT Fruit, RT Quince, UF Pome
//   Quince  RT Pear
//   Pome    Use Pear
//   Granny's Pick (no relationship)
//
// (every status "0"), beside the document's catalogue "books", whose Title
// field may be bound to it.
#pragma once

#include <QString>
#include <QVariant>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/dbctx.h"
#include "tests/textbase/document_fixture.h"

class CThesaurusView;

namespace thestest {

// The thesaurus windows' pages, driven as a test drives them: the event
// loop runs until the condition holds (at most a minute); a script's value
// in the window's page; whether the window shows `page` with its script
// (the function `loaded`) ready.
bool Until(const std::function<bool()>& condition);
QVariant Js(CThesaurusView* view, const QString& script);
bool Shows(CThesaurusView* view, const QString& page, const QString& loaded);

// A term record as stored: field name -> value (entries joined by 0x1F).
using Record = std::map<std::string, std::string>;

class ThesaurusTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;

  // The template's text, as the program ships it.
  static std::string TemplateText();
  // Makes a thesaurus textbase from the template with records of
  // (term, {field, value}) pairs, status "0".
  void MakeThesaurus(const std::string& name, const std::vector<Record>& records);
  // The records whose Term is `term` (ignoring case), read by the engine.
  std::vector<Record> Read(const std::string& term, const std::string& name = "terms");
  // The one record of a term; an empty record when there is not exactly one.
  Record One(const std::string& term, const std::string& name = "terms");
  // Binds a field of the catalogue to a thesaurus (by name, in the test
  // folder unless `folder` is given).
  void Bind(const std::string& field, const std::string& thesaurus, const std::string& folder = "");
  // Entries joined as stored.
  static std::string Entries(const std::vector<std::string>& entries);

  std::string Folder() const { return tb.folder(); }
};

}  // namespace thestest
