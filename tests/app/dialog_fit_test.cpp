// Every dialog template of the program, made as its dialog is: it opens
// with its title bar on the screen, and laid out by Qt at its minimum size
// it fits a 1,024 x 768 screen and shows its title, labels and list
// columns whole. Each offender is named with what is wrong.
#include <gtest/gtest.h>

#include <QDirIterator>

#include "platform/framework/dialog.h"
#include "platform/framework/dialog_responder.h"
#include "tests/support/window_fit_check.h"

namespace {

TEST(DialogFit, EveryTemplateFitsTheScreenOpensOnItAndShowsItsTextsWhole) {
  platform::DialogResponder dialogs;
  std::string offenders;
  int templates = 0;
  QDirIterator it(":/dialogs", {"*.ui"}, QDir::Files);
  while (it.hasNext()) {
    const QString path = it.next();
    const UINT id = path.section('/', -1).section('_', 0, 0).toUInt();
    ++templates;
    std::string why;
    CDialog dialog(id);
    dialogs.then<CDialog>([&](CDialog& shown) {
      why = testing_support::WhereOffTheScreen(shown.GetWidget()) + testing_support::WhatDoesNotFit(shown.GetWidget());
      shown.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    if (!why.empty()) offenders += path.section('/', -1).toStdString() + ":" + why + "\n";
  }
  EXPECT_GT(templates, 200);
  EXPECT_EQ(offenders, "");
}

}  // namespace
