// The checks of a window's fit, for the tests that render dialogs.
#include "tests/support/window_fit_check.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QRadioButton>
#include <QScreen>
#include <QTextDocument>

#include "platform/framework/window_fit.h"

namespace testing_support {

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;

std::string Text(const QString& text) { return text.toStdString(); }

std::string Cut(const QWidget* top) {
  std::string why;
  const int width = top->width();
  if (framework::TitleWidth(top, top->windowTitle()) > width)
    why += " title \"" + Text(top->windowTitle()) + "\" cut at " + std::to_string(width) + " px;";
  for (const QLabel* label : top->findChildren<QLabel*>()) {
    if (!label->isVisibleTo(top) || label->text().isEmpty() || label->wordWrap() || Qt::mightBeRichText(label->text()))
      continue;
    if (label->width() < label->minimumSizeHint().width()) why += " label \"" + Text(label->text()) + "\" cut;";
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
    if (!header->isVisibleTo(top) || !header->model() || header->orientation() != Qt::Horizontal) continue;
    for (int section = 0; section < header->count(); ++section) {
      if (header->isSectionHidden(section)) continue;
      const QString name = header->model()->headerData(section, Qt::Horizontal).toString();
      if (name.isEmpty()) continue;
      if (header->sectionSize(section) < header->fontMetrics().horizontalAdvance(name) + 12)
        why += " column \"" + Text(name) + "\" cut;";
    }
  }
  return why;
}

}  // namespace

std::string WhatDoesNotFit(QWidget* window) {
  std::string why;
  if (window->layout()) window->layout()->activate();
  const QSize minimum = window->minimumSizeHint().expandedTo(window->minimumSize());
  if (minimum.width() > kScreenWidth || minimum.height() > kScreenHeight)
    why += " at least " + std::to_string(minimum.width()) + " x " + std::to_string(minimum.height()) + " px;";
  window->resize(minimum);
  if (window->layout()) window->layout()->activate();
  QApplication::processEvents();
  return why + Cut(window);
}

namespace {

std::string Outside(const QWidget* window, bool largerExcused) {
  QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return " no screen;";
  const QRect available = screen->availableGeometry();
  const QRect frame = framework::FrameOf(window);
  if (available.contains(frame)) return {};
  if (largerExcused && (frame.width() > available.width() || frame.height() > available.height())) return {};
  return " opened at " + std::to_string(frame.x()) + "," + std::to_string(frame.y()) + " (" +
         std::to_string(frame.width()) + " x " + std::to_string(frame.height()) + ") off the screen's " +
         std::to_string(available.width()) + " x " + std::to_string(available.height()) + ";";
}

}  // namespace

std::string WhereOffTheScreen(const QWidget* window) { return Outside(window, true); }

std::string WhereNotWhollyOnTheScreen(const QWidget* window) { return Outside(window, false); }

}  // namespace testing_support
