// Every dialog template of the program, made as its dialog is and laid out
// by Qt at its minimum size: it fits a 1,024 x 768 screen, opens with its
// title bar on the screen, and shows its title, labels and list columns
// whole. Each offender is named with what is wrong.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QDirIterator>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QTableWidget>
#include <QTextDocument>
#include <QTreeWidget>

#include "platform/framework/dialog.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/dialog_template.h"
#include "platform/framework/window_fit.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

std::string Text(const QString& text) { return text.toStdString(); }

// What of `top`, at its present size, is cut; empty when nothing is.
std::string Cut(QWidget* top) {
  std::string why;
  const int width = top->width();
  if (framework::TitleWidth(top, top->windowTitle()) > width)
    why += " title \"" + Text(top->windowTitle()) + "\" cut at " + std::to_string(width) + " px;";
  for (const QLabel* label : top->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(top) || label->text().isEmpty() || label->wordWrap() ||
        Qt::mightBeRichText(label->text()))
      continue;
    if (label->width() < label->minimumSizeHint().width())
      why += " label \"" + Text(label->text()) + "\" cut;";
  }
  for (const QAbstractButton* button : top->findChildren<QAbstractButton*>()) {
    if (!button->isVisibleTo(top) || button->text().isEmpty()) continue;
    if (!qobject_cast<const QCheckBox*>(button) && !qobject_cast<const QRadioButton*>(button)) continue;
    if (button->width() < button->minimumSizeHint().width()) why += " choice \"" + Text(button->text()) + "\" cut;";
  }
  for (const QGroupBox* group : top->findChildren<QGroupBox*>()) {
    if (!group->isVisibleTo(top) || group->title().isEmpty()) continue;
    if (group->width() < group->fontMetrics().horizontalAdvance(group->title()) + 16)
      why += " group \"" + Text(group->title()) + "\" cut;";
  }
  for (const QHeaderView* header : top->findChildren<QHeaderView*>()) {
    if (!header->isVisibleTo(top) || !header->model()) continue;
    for (int section = 0; section < header->count(); ++section) {
      if (header->isSectionHidden(section)) continue;
      const QString name = header->model()->headerData(section, header->orientation()).toString();
      if (name.isEmpty()) continue;
      if (header->sectionSize(section) < header->fontMetrics().horizontalAdvance(name) + 12)
        why += " column \"" + Text(name) + "\" cut;";
    }
  }
  return why;
}

TEST(DialogFit, EveryTemplateFitsTheScreenOpensOnItAndShowsItsTextsWhole) {
  QScreen* screen = QGuiApplication::primaryScreen();
  ASSERT_NE(screen, nullptr);
  const QRect available = screen->availableGeometry();
  platform::DialogResponder dialogs;
  std::vector<std::string> offenders;
  int templates = 0;
  QDirIterator it(":/dialogs", {"*.ui"}, QDir::Files);
  while (it.hasNext()) {
    const QString path = it.next();
    const UINT id = path.section('/', -1).section('_', 0, 0).toUInt();
    const std::string name = Text(path.section('/', -1));
    ++templates;
    std::string why;
    CDialog dialog(id);
    dialogs.then<CDialog>([&](CDialog& shown) {
      QWidget* top = shown.GetWidget();
      // Where it opened: its title bar on the screen's available area.
      const QRect frame = framework::FrameOf(top);
      if (!available.contains(frame) && frame.width() <= available.width() && frame.height() <= available.height())
        why += " opened at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " off the screen;";
      // At its minimum size.
      if (top->layout()) top->layout()->activate();
      const QSize minimum = top->minimumSizeHint().expandedTo(top->minimumSize());
      if (minimum.width() > kScreenWidth || minimum.height() > kScreenHeight)
        why += " at least " + std::to_string(minimum.width()) + " x " + std::to_string(minimum.height()) + ";";
      top->resize(minimum);
      if (top->layout()) top->layout()->activate();
      QApplication::processEvents();
      why += Cut(top);
      shown.EndDialog(IDCANCEL);
    });
    dialog.DoModal();
    if (!why.empty()) offenders.push_back(name + ":" + why);
  }
  EXPECT_GT(templates, 200);
  std::string all;
  for (const std::string& offender : offenders) all += offender + "\n";
  EXPECT_TRUE(offenders.empty()) << offenders.size() << " dialogs do not fit or cut their texts:\n" << all;
}

}  // namespace
