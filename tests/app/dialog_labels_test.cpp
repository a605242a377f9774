// Every dialog template of the program, built as a dialog is: a label's
// mnemonic marks the control after it, or is not shown; never a literal "&".
#include <gtest/gtest.h>

#include <QDialog>
#include <QDirIterator>
#include <QLabel>
#include <QPlainTextEdit>

#include "platform/framework/dialog_template.h"
#include "platform/framework/dlg_items.h"

namespace {

TEST(DialogLabels, AMnemonicMarksTheControlAfterItOrIsNotShown) {
  QDirIterator it(":/dialogs", {"*.ui"}, QDir::Files);
  int templates = 0, marked = 0;
  while (it.hasNext()) {
    const QString path = it.next();
    const UINT id = path.section('/', -1).section('_', 0, 0).toUInt();
    QDialog dialog;
    ASSERT_TRUE(framework::LoadDialogTemplate(id, &dialog)) << path.toStdString();
    ++templates;
    for (const QLabel* label : dialog.findChildren<QLabel*>()) {
      if (!framework::HasMnemonic(label->text())) continue;
      EXPECT_NE(label->buddy(), nullptr) << path.toStdString() << ": " << label->text().toStdString();
      ++marked;
    }
  }
  EXPECT_GT(templates, 50);
  EXPECT_GT(marked, 0);

  // "Please Enter Command &Query" marks the query it stands above.
  QDialog query;
  ASSERT_TRUE(framework::LoadDialogTemplate(136, &query));
  const QLabel* prompt = query.findChild<QLabel*>("prompt");
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(prompt->buddy(), framework::FindControl(&query, 1000));
}

TEST(DialogLabels, ALabelThatMarksNoControlShowsItsTextWithoutTheMark) {
  EXPECT_EQ(framework::WithoutMnemonic("&Name:"), "Name:");
  EXPECT_EQ(framework::WithoutMnemonic("Fish && &Chips"), "Fish & Chips");
  EXPECT_FALSE(framework::HasMnemonic("Fish && Chips"));
  EXPECT_TRUE(framework::HasMnemonic("A&vailable Fields:"));
  // A label given a mnemonic at run time, with nothing after it to mark.
  QDialog dialog;
  auto* label = new QLabel(&dialog);
  label->setProperty(framework::kControlIdProperty, 3001);
  framework::SetControlText(label, "&Saved Sets:");
  EXPECT_EQ(label->text(), "Saved Sets:");
  // With a control after it, the label marks it.
  auto* edit = new QPlainTextEdit(&dialog);
  edit->setProperty(framework::kControlIdProperty, 3002);
  framework::SetControlText(label, "&Fields:");
  EXPECT_EQ(label->buddy(), edit);
  EXPECT_EQ(label->text(), "&Fields:");
}

}  // namespace
