// What a benchmark of windows and forms needs around it: the offscreen
// platform and the string tables found before the application starts, a
// program context (strings loaded, options, a scratch user folder that
// goes when the run ends) installed as the engine's context, and a form of
// one display box with the document its helpers show records of.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "forms/form_document.h"

namespace bench {

// Before the QApplication: the offscreen platform and the built string
// tables, unless the environment names others.
void prepareProgramEnvironment();

class ProgramContext {
 public:
  // The user folder is a new scratch folder named by `what`.
  explicit ProgramContext(const std::string& what);
  ~ProgramContext();
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;

  CAppContext& context() { return context_; }
  // The form defaults, page and box and title fonts a program started
  // without a settings file has (forms made from the defaults, such as the
  // basic report form, take their box sizes and fonts from them).
  void UseStartupDefaults();

 private:
  CAppContext context_;
};

// The document a form's helper works for: one open textbase and its
// current set, and nothing of a window.
class FormDocument : public CFormDocument {
 public:
  CDBCtx* GetDBCtx() override { return db; }
  CTBRSet* GetCurrentSet() override { return set.get(); }
  void RemoveRecordFromSet(int32_t) override {}
  void CloseWindowOfKind(unsigned) override {}
  void SynchronizeWindows(CFormWindowViewHelper*, int32_t, int32_t) override {}
  // The current set becomes these records (`query`: the search that found
  // them, whose hits the boxes show; empty for none).
  void SetRecords(const std::vector<int32_t>& recnos, const std::string& query = "");

  CDBCtx* db = nullptr;
  std::unique_ptr<CTBRSet> set;
};

// Saves a public form `name` of one display box of `field`, `widthPixels`
// wide at 96 pixels an inch, its entries apart by `separator` and the
// form's options `options`; answers the stored form's reference, or
// nothing in `name` when it could not be saved.
TBOBJINFO saveDisplayBoxForm(CDBCtx& db, const std::string& name, uint16_t field, int widthPixels,
                             const std::string& separator = "", uint16_t options = 0);

}  // namespace bench
