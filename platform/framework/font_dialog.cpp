// CFontDialog: Qt's font chooser, with a colour list under it for
// CF_EFFECTS (the sixteen colours of the original font dialog).
#include "platform/framework/font_dialog.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

#include "platform/framework/message_box.h"

namespace {

// Builds a font dialog by embedding Qt's chooser in a QDialog, with a colour list below it when
// CF_EFFECTS is set. Values come in through m_lf and m_cf, and ShowDialog writes them back after
// OK and leaves them alone on Cancel. AfterChoice then derives the point size from the height in
// m_lf, so it must run after the font has been stored.
struct NamedColor {
  const char* name;
  COLORREF color;
};

// A COLORREF holds red in its lowest byte and blue in its third, the reverse of the usual RGB
// notation: 0x0000FF is red and 0xFF0000 is blue.
constexpr NamedColor kFontColors[] = {
    {"Black", 0x000000},  {"Maroon", 0x000080}, {"Green", 0x008000},  {"Olive", 0x008080},
    {"Navy", 0x800000},   {"Purple", 0x800080}, {"Teal", 0x808000},   {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF},    {"Lime", 0x00FF00},   {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000},   {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00},  {"White", 0xFFFFFF},
};

QComboBox* MakeColorList(QWidget* parent, COLORREF current) {
  auto* list = new QComboBox(parent);
  for (const NamedColor& entry : kFontColors) {
    QPixmap swatch(16, 16);
    swatch.fill(ToQColor(entry.color));
    list->addItem(QIcon(swatch), QString::fromLatin1(entry.name), static_cast<uint>(entry.color));
  }
  // Items carry their colour as a uint, and the search uses the same type. The mask drops the top
  // byte, which is no part of the colour, so 0x020000FF still finds Red.
  const int row = list->findData(static_cast<uint>(current & 0xFFFFFF));
  if (row >= 0) {
    list->setCurrentIndex(row);
  } else {
    // A colour that is none of the sixteen is offered as it is.
    QPixmap swatch(16, 16);
    swatch.fill(ToQColor(current));
    list->addItem(QIcon(swatch), ToQColor(current).name(), static_cast<uint>(current));
    list->setCurrentIndex(list->count() - 1);
  }
  return list;
}

}  // namespace

CFontDialog::CFontDialog(const LogFont* plfInitial, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  m_cf.Flags = dwFlags;
  if (plfInitial) {
    m_lf = *plfInitial;
    // Without this flag ShowDialog would not show the given font in the chooser.
    m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
  }
}

INT_PTR CFontDialog::ShowDialog(QWidget* owner) {
  QDialog dialog(owner);
  dialog.setWindowTitle(QFontDialog::tr("Select Font"));
  auto* layout = new QVBoxLayout(&dialog);
  auto* chooser = new QFontDialog(&dialog);
  // A QFontDialog is a window of its own by default; Qt::Widget makes it an ordinary child that
  // the layout can place.
  chooser->setWindowFlags(Qt::Widget);
  // setOptions replaces the whole set, so it comes before the setOption calls that add to it. The
  // chooser's own buttons are left out because the button box below closes the outer dialog.
  chooser->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
  if (m_cf.Flags & CF_FIXEDPITCHONLY) chooser->setOption(QFontDialog::MonospacedFonts);
  if (m_cf.Flags & CF_SCALABLEONLY) chooser->setOption(QFontDialog::ScalableFonts);
  if (m_cf.Flags & CF_INITTOLOGFONTSTRUCT) chooser->setCurrentFont(ToQFont(m_lf));
  layout->addWidget(chooser);
  QComboBox* colors = nullptr;
  if (m_cf.Flags & CF_EFFECTS) {
    auto* form = new QFormLayout;
    colors = MakeColorList(&dialog, m_cf.rgbColors);
    form->addRow(QFontDialog::tr("Color:"), colors);
    layout->addLayout(form);
  }
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  if (dialog.exec() != QDialog::Accepted) return IDCANCEL;
  m_lf = FromQFont(chooser->currentFont(), 0, m_lf);
  // colors is null without CF_EFFECTS, and rgbColors then keeps the caller's value.
  if (colors) m_cf.rgbColors = colors->currentData().toUInt();
  return IDOK;
}

INT_PTR CFontDialog::AfterChoice(INT_PTR result) {
  // An inch is 72 points, hence 720 tenths. The sign of lfHeight is dropped: at 96 pixels per
  // inch, -16 gives 120, which is 12 points.
  m_cf.iPointSize = static_cast<int>(std::lround(std::abs(m_lf.lfHeight) * 720.0 / ScreenPixelsPerInch()));
  return result;
}
