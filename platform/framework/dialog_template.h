// Dialog templates: Qt Designer files compiled into the program as Qt
// resources under ":/dialogs", one file per template, named by the
// template's numeric id: "2028_insert_series.ui" is template 2028. Each
// control carries its numeric control id in the dynamic property "ctrlId"
// (an int); dialogs, pages and the control helpers find controls by it.
//
// Templates are read when a window is made from them, so adding one costs a
// file and no code. User-interface thread only.
#pragma once

#include <QString>

#include "platform/framework/types.h"

class QWidget;

namespace framework {

// The dynamic property that holds a control's numeric id.
inline constexpr char kControlIdProperty[] = "ctrlId";

bool HasDialogTemplate(UINT id);

// Builds template `id` into `top`: the template's top-level widget (a
// QDialog or a QWidget in the file) becomes `top`, which takes its caption,
// size and layout, and the controls are made inside it. List widgets are
// made as ListBoxWidget. False when no template has the id or its file
// cannot be read; a warning names the template.
bool LoadDialogTemplate(UINT id, QWidget* top);

// The caption of template `id` (its top-level "windowTitle"), read without
// building it; empty when there is none.
QString DialogTemplateCaption(UINT id);

// Whether a caption has a mnemonic: an "&" before a character other than
// "&" ("&&" stands for "&").
bool HasMnemonic(const QString& text);
// The caption without its mnemonic mark, "&&" as "&": what a label that
// marks no control shows.
QString WithoutMnemonic(const QString& text);
// As a template's static marks the control after it, each label of `root`
// whose text has a mnemonic gets as its buddy the next control after it in
// the template's order that Tab reaches; a label with no such control shows
// its text without the mark. LoadDialogTemplate does this for every
// template; a label that has a buddy already keeps it.
void AttachLabelMnemonics(QWidget* root);

}  // namespace framework
