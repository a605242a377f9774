// The form's background on a form view's scrolled content: painted under
// the boxes by the view helper (PaintBackground, and with row separators
// a tabular form's lines).
#pragma once

class CFormWindowViewHelper;
class QObject;
class QWidget;

// Installs the painter on the content widget, which owns it; null without
// a content widget.
QObject* frmInstallBackgroundPainter(CFormWindowViewHelper& helper, QWidget* content, bool rowSeparators);
