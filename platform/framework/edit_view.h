// CEditView: a view that is one plain-text edit control (a QPlainTextEdit)
// filling its frame: its text, selection and read-only state, and its own
// printing. File > Print (57607) asks the print dialog and prints the text
// as a document named after GetPrintJobName; File > Print Preview (57609)
// shows the pages the same printing would make.
#pragma once

#include <QString>

#include "platform/framework/view.h"

class QPlainTextEdit;
class QPrinter;

class CEditView : public CView {
 public:
  enum : UINT { ID_FILE_PRINT = 57607, ID_FILE_PRINT_PREVIEW = 57609 };

  // The edit control; null before the window is made and after it went.
  QPlainTextEdit* GetEditCtrl() const;

  QString GetText() const;
  // Replaces the whole text; the caret goes to the start.
  void SetText(const QString& text);
  int GetTextLength() const;
  // Selects characters start..end (end -1: to the end of the text) and,
  // unless noScroll, scrolls the caret into view.
  void SetSel(int start, int end, bool noScroll = false);
  void GetSel(int& start, int& end) const;
  void SetReadOnly(bool readOnly = true);
  bool IsReadOnly() const;

  // Draws the text on `printer` as one print job named `jobName`: the
  // edit's font, its lines wrapped to the page.
  void PrintText(QPrinter* printer, const QString& jobName) const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  // The name of the print job (the printer's queue and the PDF's title):
  // the document's title by default.
  virtual QString GetPrintJobName() const;

  void OnFilePrint();
  void OnFilePrintPreview();
  DECLARE_MESSAGE_MAP()
};
