// Services of textbase administration that the textbase document calls:
// the Change Indexing Mode dialog and the validation summary of a field.
// Administration installs them when it is part of the program; until then
// the dialog answers Cancel and no summary is known.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDBCtx;
class CDBHeader;

// What the Change Indexing Mode dialog edits: the update mode (UPD_SHARED,
// UPD_EXCLUSIVE or UPD_DEFERRED) and whether it becomes the textbase's
// default.
struct INDEXMODECHOICE {
  uint8_t mode = 0;
  bool makeDefault = false;
};

// Runs the dialog over the choice: IDOK with the choice changed, IDCANCEL.
using DOCINDEXMODEPROMPT = std::function<int(CDBCtx& dbctx, CDBHeader& header, INDEXMODECHOICE& choice)>;
void docSetIndexModePrompt(DOCINDEXMODEPROMPT prompt);
bool docHasIndexModePrompt();
int docPromptIndexMode(CDBCtx& dbctx, CDBHeader& header, INDEXMODECHOICE& choice);

// The validation summary of a field ("Validation: unique required ...");
// false when the field has no validation.
using DOCVALIDATIONDESCRIBER = std::function<bool(const CDBHeader& header, uint16_t field, std::string& text)>;
void docSetValidationDescriber(DOCVALIDATIONDESCRIBER describer);
bool docHasValidationDescriber();
bool docDescribeFieldValidation(const CDBHeader& header, uint16_t field, std::string& text);
