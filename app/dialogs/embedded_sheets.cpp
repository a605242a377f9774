// Embedded property sheets.
#include "app/dialogs/embedded_sheets.h"

#include <QFontMetrics>
#include <QWidget>

#include "platform/framework/dlg_items.h"
#include "platform/framework/property_sheet.h"

namespace {

// Every page makes its window at the sheet's present size.
void MakeEveryPage(CPropertySheet* sheet) {
  // Activating a page is what makes its window, so each is activated in turn and the page active
  // before is put back at the end.
  const int active = sheet->GetActiveIndex();
  for (int i = 0; i < sheet->GetPageCount(); ++i) sheet->SetActivePage(i);
  sheet->SetActivePage(active);
}

}  // namespace

int fwInitEmbeddedSheet(CWnd* dialog, CPropertySheet* sheet) {
  if (!dialog || !sheet || !sheet->Create(dialog)) return 0;
  sheet->GetWidget()->setFocusPolicy(Qt::TabFocus);
  return 1;
}

void fwFitPropertySheet(CWnd* dialog, CPropertySheet* sheet, const QRect& rect) {
  if (!dialog || !sheet || !sheet->GetWidget()) return;
  // The size is set before the pages are made, since they take the sheet's size at that moment.
  sheet->GetWidget()->setGeometry(rect);
  MakeEveryPage(sheet);
}

bool fwPlaceOverDlgItem(CWnd* dialog, CPropertySheet* sheet, int placeholderId) {
  if (!sheet || !framework::PlaceOverDlgItem(dialog, sheet, placeholderId)) return false;
  MakeEveryPage(sheet);
  return true;
}

void fwGrowToLines(CWnd* page, int controlId, int lines) {
  QWidget* control = page ? framework::FindControl(page->GetWidget(), controlId) : nullptr;
  if (!control) return;
  // Three lines at a spacing of 16 want 48; a control 24 high with 20 inside has a frame of 4 and
  // becomes 52 high. A control already tall enough is never shrunk.
  const int wanted = lines * control->fontMetrics().lineSpacing();
  const int frame = control->height() - control->contentsRect().height();
  if (control->contentsRect().height() >= wanted) return;
  // The minimum keeps a layout from making the control shorter again; the resize takes effect at
  // once, also without a layout.
  control->setMinimumHeight(wanted + frame);
  control->resize(control->width(), wanted + frame);
}
