// Form boxes: CPlainTextBox, a box that shows its label and its value as
// plain text at its place on the form. It stands for the display box and
// the kinds built on it while those have no contents control of their own:
// it takes the values of its field items from the record and its text
// items as they are, breaks its lines to its width, and is as tall as its
// lines of text. Everything else (formats, search hits, links,
// calculations, prompts) is content assembly's and is not shown.
#pragma once

#include <QString>
#include <QStringList>

#include "forms/boxes/display_box.h"

class QPainter;

class CPlainTextBox : public CDisplayBox {
 public:
  // Margin boxes show only in print windows, report bands only in report
  // output; record-area boxes always.
  int IsSuppressed(bool fill) override;
  // 0 when there is nothing to show and the box has no minimum lines.
  int LoadContent(bool fill) override;
  // The description of the box's first item.
  int LoadBlankContent() override;

  int CreateWindows() override;
  void DestroyWindows() override;
  // The anchoring rules of the display box: the stored position in pixels,
  // then below the lowest anchor box (mode 0), as it is (mode 1), or right
  // of the first anchor box (mode 2; -1 without one).
  int PositionByAnchor() override;
  int MoveToViewCoords() override;
  // Label and contents rectangles for the text's lines (at least the
  // minimum, at most the maximum lines): 3 when the box changed size, 4
  // when not, 2 without a helper.
  int FitHeightToText() override;
  void SetHidden(bool hidden) override;
  void Refresh() override;
  int GetTextLength() const override;
  int HasText() const override { return GetTextLength() > 0 ? 1 : 0; }

  // The text shown: the value with every entry on a line of its own.
  QString Text() const;
  // The text broken into the lines it takes in the box's width.
  QStringList Lines() const;
  // Paints the label and the text, at the box's own origin.
  void Paint(QPainter& painter);

 protected:
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  int LineHeightOf(uint16_t font) const;
  // The lines last made, and the text, width and font they were made for.
  struct Wrapped {
    bool valid = false;
    QString text;
    int width = 0;
    uint16_t font = 0;
    QStringList lines;
  };
  mutable Wrapped wrapped_;
};
