// The choices browser and the rich-text editor as the textbase document
// owns them. Both dialogs are editing's: the Editing and Validation Choices
// Browsers (templates 2588, 2589; the same dialog run modally in mode 3)
// and the Rich Text Editor (2586). Editing installs their makers here; the
// document makes each on its first use, keeps one of each, and serves one
// window (its owner) at a time, under the rule it keeps for the index
// browser too (textbase_doc_browsers.cpp).
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "platform/framework/types.h"

class CBox;
class CBrowserTarget;
class CFormWindowViewHelper;
class CFvarTNGDoc;

// Modes of the choices browser.
enum : int {
  CHOICES_EDITING = 1,     // template 2588, "Editing Choices Browser"
  CHOICES_VALIDATION = 2,  // template 2589, "Validation Choices Browser"
  CHOICES_MODAL = 3,       // the same dialog, run modally
};

enum : UINT {
  IDD_RICH_TEXT_EDITOR = 2586,
  IDD_EDITING_CHOICES = 2588,
  IDD_VALIDATION_CHOICES = 2589,
};

// The private message the validation browser takes right after it is made.
constexpr UINT WM_FV_CHOICESVALIDATE = 0x53F;

// What the document asks of a modeless dialog it owns.
class CDocModelessDialog {
 public:
  virtual ~CDocModelessDialog() = default;
  // Whether its window exists.
  virtual bool IsOpen() const = 0;
  // Makes its window from a template, without a parent; false when it
  // cannot be made.
  virtual bool Create(UINT templateId) = 0;
  // Its window goes at once.
  virtual void DestroyWindow() = 0;
  // The window it serves.
  virtual CFormWindowViewHelper* GetOwnerView() const = 0;
  virtual void SetOwnerView(CFormWindowViewHelper* owner) = 0;
};

class CChoicesBrowserDialog : public CDocModelessDialog {
 public:
  // The entry of the edit box it offers choices for.
  virtual void SetEntry(CBrowserTarget* entry) = 0;
  // It finds the current entry in its list again.
  virtual void ResetSelection() = 0;
  // Posts itself a message (0x53F after the validation browser is made).
  virtual void PostMessage(UINT message) = 0;
  // Runs the dialog modally (mode 3): its answer.
  virtual int RunModal() = 0;
};

class CRichTextEditorDialog : public CDocModelessDialog {
 public:
  // The box whose rich text it edits.
  virtual void SetTargetBox(CBox* box) = 0;
  // Hands the editor a value and closes it through its own Close command.
  virtual void CloseEditor(int value) = 0;
  // Whether its text was changed since it took the box.
  virtual bool IsModified() const = 0;
};

using CHOICESBROWSERMAKER = std::function<std::unique_ptr<CChoicesBrowserDialog>(CFvarTNGDoc&)>;
using RICHTEXTEDITORMAKER = std::function<std::unique_ptr<CRichTextEditorDialog>(CFvarTNGDoc&)>;
// Installs the makers of the two dialogs (empty: none, the dialogs are not
// offered).
void docSetChoicesBrowserMaker(CHOICESBROWSERMAKER maker);
void docSetRichTextEditorMaker(RICHTEXTEDITORMAKER maker);
std::unique_ptr<CChoicesBrowserDialog> docMakeChoicesBrowser(CFvarTNGDoc& document);
std::unique_ptr<CRichTextEditorDialog> docMakeRichTextEditor(CFvarTNGDoc& document);
