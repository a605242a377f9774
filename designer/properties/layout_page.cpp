// The Position page: where the selected boxes stand, how they are anchored,
// their widths, heights and line limits.
#include <QAbstractItemView>
#include <QButtonGroup>
#include <QComboBox>
#include <QEvent>
#include <QRadioButton>
#include <QSpinBox>
#include <QVariant>
#include <functional>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/messages.h"
#include "designer/properties/box_validators.h"
#include "designer/properties/shared_pages.h"
#include "forms/box.h"
#include "forms/form_definition.h"
#include "forms/form_units.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/unit_format.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"

namespace {

// OnAnchoring and OnImageFit are mapped over ranges of these ids, so 3510 to 3512 must hold just
// the three anchoring buttons, and 1139 and 1140 just the two image buttons. The anchor combo box
// at 3513 stays outside its range and has a handler of its own.
enum : int {
  IDC_SPIN = 1050,
  IDC_FLOATING = 3510,
  IDC_TO_BOX = 3511,
  IDC_TO_FORM = 3512,
  IDC_ANCHOR_BOX = 3513,
  IDC_FIT = 1130,
  IDC_BEST_FIT = 1139,
  IDC_RESIZE_TO_IMAGE = 1140,
  IDC_WIDTH_LABEL = 3294,
  IDC_HEIGHT_LABEL = 3298,
};

enum : uint16_t {
  IDS_NO_ANCHOR_BOX = 16817,
  IDS_NEGATIVE_OFFSET = 16807,
  IDS_MIN_ABOVE_MAX = 16840,
  IDS_LEFT_AND_WIDTH = 16837,
  IDS_X_AND_WIDTH = 16887,
  IDS_WIDTH_BELOW_INDENT = 16826,
  IDS_UNLIMITED = 20705,
};

constexpr int32_t kMostFormWidth = 2400;  // 24 inches, in hundredths of an inch

constexpr int kLengths[] = {IDC_DES_X, IDC_DES_Y, IDC_DES_LEFT, IDC_DES_TOP, IDC_DES_WIDTH, IDC_DES_HEIGHT};

// Checks the button whose place in ids equals index; -1 leaves them all unchecked, which is how a
// mixed selection is shown. The place counts on even when a dialog lacks one of the controls, so
// the others keep their meaning.
void ShowRadios(CWnd* page, std::initializer_list<int> ids, int index) {
  int i = 0;
  for (int id : ids) {
    CWnd* control = page->GetDlgItem(id);
    auto* radio = control ? qobject_cast<QRadioButton*>(control->GetWidget()) : nullptr;
    if (radio) {
      QButtonGroup* group = radio->group();
      const bool exclusive = group && group->exclusive();
      // Qt refuses to uncheck the checked button of an exclusive group, so the group is opened for
      // the moment and then given back its former setting.
      if (group) group->setExclusive(false);
      const QSignalBlocker block(radio);
      radio->setChecked(i == index);
      if (group) group->setExclusive(exclusive);
    }
    ++i;
  }
}

// Tells the page when the list of a combo box opens: a combo box reports
// a chosen row, never the opening of its list.
class ListOpenWatch : public QObject {
 public:
  ListOpenWatch(QObject* parent, std::function<void()> opened) : QObject(parent), m_opened(std::move(opened)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    // The event is only watched, and returning false lets the pop-up open as usual.
    if (event->type() == QEvent::Show) m_opened();
    return false;
  }

 private:
  std::function<void()> m_opened;
};

// ApplyChanges asks this to decide whether anchors are rebuilt; no box at all counts as no.
bool TabularRecordBox(const CDesignUtilViewHelper& surface, const CBox* box) {
  return box && surface.m_layoutKind == LAYOUT_TABULAR && box->m_area == BOXA_RECORD;
}

}  // namespace

BEGIN_MESSAGE_MAP(CDesBoxLayoutPage, CDesPropertyPage)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_DES_X, IDC_DES_LEFT, &CDesBoxLayoutPage::OnEdit)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_DES_MIN_LINES, IDC_DES_MIN_LINES, &CDesBoxLayoutPage::OnEdit)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_DES_WIDTH, IDC_DES_WIDTH, &CDesBoxLayoutPage::OnEdit)
  ON_CONTROL_RANGE(EN_CHANGE, IDC_DES_HEIGHT, IDC_DES_HEIGHT, &CDesBoxLayoutPage::OnEdit)
  ON_EN_CHANGE(IDC_SPIN, &CDesBoxLayoutPage::OnSpin)
  ON_CBN_SELCHANGE(IDC_DES_MAX_LINES, &CDesBoxLayoutPage::OnMaxLines)
  ON_CBN_EDITCHANGE(IDC_DES_MAX_LINES, &CDesBoxLayoutPage::OnMaxLines)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_FLOATING, IDC_TO_FORM, &CDesBoxLayoutPage::OnAnchoring)
  ON_CBN_SELCHANGE(IDC_ANCHOR_BOX, &CDesBoxLayoutPage::OnAnchorBox)
  ON_BN_CLICKED(IDC_FIT, &CDesBoxLayoutPage::OnFit)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_BEST_FIT, IDC_RESIZE_TO_IMAGE, &CDesBoxLayoutPage::OnImageFit)
END_MESSAGE_MAP()

bool CDesBoxLayoutPage::OnInitDialog() {
  CDesPropertyPage::OnInitDialog();
  // The range matches the 8-bit line counts and the bound SyncSpin uses.
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) spin->setRange(0, 255);
  if (QComboBox* combo = fwComboOf(this, IDC_ANCHOR_BOX)) {
    QWidget* list = combo->view()->parentWidget();  // the list's pop-up
    // The combo box owns the watch, so nothing else has to delete it.
    list->installEventFilter(new ListOpenWatch(combo, [this] { OnAnchorListOpened(); }));
  }
  fwSetUnitLabels(this, HorizontalUnit(), {3182, 3184, 3186});
  fwSetUnitLabels(this, VerticalUnit(), {3183, 3185, 3187});
  return true;
}

int CDesBoxLayoutPage::HelpTopic() const {
  return desPositionHelpTopic(m_kind, GetTemplateId(), m_surface ? m_surface->WindowKind() : 0);
}

// Loads the page from the first selected box, then lets Refresh show it. A property that is not
// uniform over the selection gets state 0 and is shown blank, though its member still holds the
// first box's value. With nothing selected the surface is not asked and every state is 0.
void CDesBoxLayoutPage::Retarget(bool) {
  const size_t count = SelectedCount();
  auto uniform = [&](int id) { return count ? m_surface->IsPropertyUniform(id) : 0; };
  for (int id : std::initializer_list<int>{IDC_DES_X, IDC_DES_Y, IDC_DES_LEFT, IDC_DES_TOP, IDC_DES_MIN_LINES, IDC_DES_MAX_LINES, IDC_DES_WIDTH,
                 IDC_DES_HEIGHT, IDC_FIT, IDC_BEST_FIT})
    SetState(id, uniform(id));
  // One state stands for the whole anchoring group. The handlers for the radio buttons and the
  // anchor list all mark IDC_FLOATING, and ApplyChanges looks only there.
  SetState(IDC_FLOATING, uniform(IDC_FLOATING) || uniform(IDC_TO_BOX) ? 1 : 0);
  m_anchorBox = nullptr;
  if (CBox* box = FirstBox()) {
    const bool toBox = box->m_anchorMode == ANCHOR_BOXES;
    if (toBox) {
      // A box anchored to boxes gets its X from where it was laid out: a rectangle starting at
      // pixel 150 in an area starting at 30 gives 120 pixels, then converted to units. Its m_left
      // still goes to the separate left field.
      int16_t x = static_cast<int16_t>(box->m_boxRect.left - m_surface->GetAreaOriginX(box->m_area));
      m_surface->ShortPixelsToUnitsX(x);
      m_x = x;
    } else {
      m_x = box->m_left;
    }
    // Y is taken from the layout in one more case than X: a floating box that has anchors. Such a
    // box keeps its m_left as X.
    if (toBox || (box->m_anchorMode == ANCHOR_FLOAT && !box->Anchors().empty())) {
      int16_t y = static_cast<int16_t>(box->m_boxRect.top - m_surface->GetAreaOriginY(box->m_area));
      m_surface->ShortPixelsToUnitsY(y, box);
      m_y = y;
    } else {
      m_y = box->m_top;
    }
    m_left = box->m_left;
    m_top = box->m_top;
    m_minLines = box->m_minLines;
    m_maxLines = box->m_maxLines;
    m_width = box->m_width;
    m_height = box->m_height;
    // A height that is not fixed is shown blank, and ApplyChanges sends none unless the user types
    // one.
    if (!box->m_fixedHeight) SetState(IDC_DES_HEIGHT, 0);
    m_anchoring = box->m_anchorMode;
    if (toBox && !box->Anchors().empty()) m_anchorBox = box->Anchors().front();
    m_fit = (box->m_flags & BOXF_SIZE2C) ? 1 : 0;
    m_imageFit = box->TestPictureFlags(0x1000) ? 1 : 0;
  }
  // These values mean no single answer: no radio button is checked, the check box gets its third
  // value, and ApplyChanges sends none of them.
  if (!State(IDC_FLOATING)) m_anchoring = -1;
  if (!State(IDC_FIT)) m_fit = 2;
  if (!State(IDC_BEST_FIT)) m_imageFit = -1;
  m_modified = false;
  if (GetWidget()) Refresh();
}

// Writes the members into the controls, so text not yet taken over by UpdateData is replaced. The
// change handlers return while m_filling is set, which keeps this filling from counting as the
// user's edit.
void CDesBoxLayoutPage::Refresh() {
  if (!GetWidget()) return;
  Filling filling(*this);
  const uint8_t h = HorizontalUnit();
  const uint8_t v = VerticalUnit();
  const struct {
    int id;
    int32_t value;
    uint8_t unit;
  } lengths[] = {{IDC_DES_X, m_x, h},     {IDC_DES_Y, m_y, v},         {IDC_DES_LEFT, m_left, h},
                 {IDC_DES_TOP, m_top, v}, {IDC_DES_WIDTH, m_width, h}, {IDC_DES_HEIGHT, m_height, v}};
  for (const auto& l : lengths)
    if (Has(l.id)) SetDlgItemText(l.id, State(l.id) ? FormatNumber(l.value, l.unit) : QString());
  if (Has(IDC_DES_MIN_LINES)) SetDlgItemText(IDC_DES_MIN_LINES, State(IDC_DES_MIN_LINES) ? QString::number(m_minLines) : QString());
  SyncSpin();
  if (QComboBox* max = fwComboOf(this, IDC_DES_MAX_LINES)) {
    const QSignalBlocker block(max);
    // The row is cleared first because the text is set freely: a count of 0 is shown as the word
    // for unlimited, and a mixed selection as nothing.
    max->setCurrentIndex(-1);
    max->setEditText(!State(IDC_DES_MAX_LINES) ? QString() : m_maxLines ? QString::number(m_maxLines)
                                                                         : desString(IDS_UNLIMITED));
  }
  if (Has(IDC_FIT)) {
    ShowCheck(IDC_FIT, m_fit);
    fwEnableDlgItems(this, m_fit == 0, {IDC_WIDTH_LABEL, IDC_DES_WIDTH, 3186});
  }
  if (Has(IDC_BEST_FIT)) {
    // This comes after the fit check box on purpose: where a dialog has both, the image choice has
    // the last word on whether the width can be edited.
    ShowRadios(this, {IDC_BEST_FIT, IDC_RESIZE_TO_IMAGE}, m_imageFit);
    fwEnableDlgItems(this, m_imageFit == 0, {IDC_WIDTH_LABEL, IDC_DES_WIDTH, 3186, IDC_HEIGHT_LABEL, IDC_DES_HEIGHT, 3187});
  }
  if (Has(IDC_FLOATING)) {
    // The buttons are listed in the order of the m_anchoring values, 0 floating, 1 form, 2 box,
    // which is not the order of their ids.
    ShowRadios(this, {IDC_FLOATING, IDC_TO_FORM, IDC_TO_BOX}, m_anchoring == 0 ? 0 : m_anchoring == 1 ? 1 : m_anchoring == 2 ? 2 : -1);
    QComboBox* combo = fwComboOf(this, IDC_ANCHOR_BOX);
    if (combo) {
      const QSignalBlocker block(combo);
      combo->clear();
    }
    Enable(IDC_ANCHOR_BOX, false);
    // A box can be chosen as anchor only for a single selected box. The list is filled even while
    // another mode is on, with no row chosen, so that opening it can switch the mode. Without
    // candidates both the button and the list are disabled.
    if (SelectedCount() < 2) {
      Enable(IDC_TO_BOX, true);
      if (m_anchoring >= 0 && combo && FirstBox()) {
        const QSignalBlocker block(combo);
        m_surface->FillAnchorBoxCombo(*combo, FirstBox(), m_anchorBox);
        if (m_anchoring != 2) combo->setCurrentIndex(-1);
        fwEnableDlgItems(this, combo->count() > 0, {IDC_TO_BOX, IDC_ANCHOR_BOX});
      }
    } else {
      Enable(IDC_TO_BOX, false);
    }
  }
}

void CDesBoxLayoutPage::OnEdit(UINT id) {
  if (m_filling) return;
  Changed(static_cast<int>(id));
  if (id == IDC_DES_MIN_LINES) SyncSpin();
}

// The arrows count on from what the edit shows, typed or loaded.
void CDesBoxLayoutPage::SyncSpin() {
  auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN);
  if (!spin) return;
  bool number = false;
  const uint value = GetDlgItemText(IDC_DES_MIN_LINES).trimmed().toUInt(&number);
  const QSignalBlocker block(spin);
  // Text that is no number or is above 255 puts the arrows at 0 and leaves the edit alone: "12"
  // gives 12, "300" gives 0. Signals are blocked, or OnSpin would write that 0 over what the user
  // is typing.
  spin->setValue(number && value <= 255 ? static_cast<int>(value) : 0);
}

void CDesBoxLayoutPage::OnSpin() {
  if (m_filling) return;
  // Marks nothing as changed itself; it counts on the edit's change notification to reach OnEdit.
  if (auto* spin = GetDlgItemWidget<QSpinBox>(IDC_SPIN)) SetDlgItemText(IDC_DES_MIN_LINES, QString::number(spin->value()));
}

// Opening the list already selects box anchoring, before a row is picked. m_anchorBox can still be
// null then, which DoDataExchange refuses.
void CDesBoxLayoutPage::OnAnchorListOpened() {
  if (m_filling || m_anchoring == 2) return;
  m_anchoring = 2;
  ShowRadios(this, {IDC_FLOATING, IDC_TO_FORM, IDC_TO_BOX}, 2);
  Changed(IDC_FLOATING);
}

void CDesBoxLayoutPage::OnMaxLines() {
  if (!m_filling) Changed(IDC_DES_MAX_LINES);
}

void CDesBoxLayoutPage::OnAnchoring(UINT id) {
  if (m_filling) return;
  m_anchoring = id == IDC_FLOATING ? 0 : id == IDC_TO_FORM ? 1 : 2;
  Changed(IDC_FLOATING);
  if (id == IDC_TO_BOX) {
    Enable(IDC_ANCHOR_BOX, true);
    fwFocusDlgItem(this, IDC_ANCHOR_BOX);
  }
}

void CDesBoxLayoutPage::OnAnchorBox() {
  if (m_filling) return;
  QComboBox* combo = fwComboOf(this, IDC_ANCHOR_BOX);
  if (!combo || combo->currentIndex() < 0) return;
  // Each row carries its box's address as a number, so the rows hold good only while those boxes
  // exist.
  m_anchorBox = reinterpret_cast<CBox*>(combo->currentData().value<quintptr>());
  if (m_anchoring != 2) {
    m_anchoring = 2;
    ShowRadios(this, {IDC_FLOATING, IDC_TO_FORM, IDC_TO_BOX}, 2);
  }
  if (m_anchorBox) m_anchorBox->EnsureVisible();
  Changed(IDC_FLOATING);
}

void CDesBoxLayoutPage::OnFit() {
  if (m_filling) return;
  m_fit = Toggle(IDC_FIT, m_fit);
  Changed(IDC_FIT);
  Refresh();
}

void CDesBoxLayoutPage::OnImageFit(UINT id) {
  if (m_filling) return;
  m_imageFit = id == IDC_RESIZE_TO_IMAGE ? 1 : 0;
  Changed(IDC_BEST_FIT);
  // Typed sizes are read into the members first, because Refresh rewrites the fields from them.
  UpdateData(true);
  Refresh();
}

// Reports the message, names the control at fault and fails the exchange. The callers go straight
// on after it without a return, so they count on pDX->Fail() not coming back. Without an engine
// context the message is left out but the exchange still fails.
void CDesBoxLayoutPage::Fail(CDataExchange* pDX, int id, uint16_t message, const std::string& arg) {
  if (g_engineCtx) {
    if (arg.empty()) fwReportMessage(*g_engineCtx, FWMB_ERROR, message);
    else fwReportMessage(*g_engineCtx, FWMB_ERROR, message, arg);
  }
  pDX->PrepareCtrl(id);
  pDX->Fail();
}

// Reads one length, but only if the user changed it; loaded values are not parsed again, so
// showing a rounded number does not alter the box. Text emptied by the user sets the state to
// unknown, and ApplyChanges then sends nothing for it. The member is written only once the text
// has passed.
bool CDesBoxLayoutPage::CheckLength(CDataExchange* pDX, int id, int32_t& value, uint8_t unit, bool negatives) {
  if (!Has(id) || State(id) != DESSTATE_CHANGED) return true;
  const QString text = GetDlgItemText(id).trimmed();
  if (text.isEmpty()) {
    SetState(id, DESSTATE_UNKNOWN);
    return true;
  }
  DESLINEMETRICS lines;
  if (m_surface) {
    lines.pixelsPerInch = m_surface->PixelsPerInchY();
    lines.lineHeight = desDefaultLineHeight(*m_surface);
  }
  int32_t typed = 0;
  if (!desValidateUnitValue(this, id, text, typed, unit, negatives, lines)) {
    pDX->PrepareCtrl(id);
    pDX->Fail();
  }
  value = typed;
  return true;
}

// Works in the saving direction only, as Refresh does the loading. Single fields are read first,
// since the rules further down compare the members with each other.
void CDesBoxLayoutPage::DoDataExchange(CDataExchange* pDX) {
  if (!pDX->m_bSaveAndValidate || Discarding()) return;
  const uint8_t h = HorizontalUnit();
  const uint8_t v = VerticalUnit();
  CheckLength(pDX, IDC_DES_X, m_x, h, false);
  CheckLength(pDX, IDC_DES_Y, m_y, v, false);
  CheckLength(pDX, IDC_DES_LEFT, m_left, h, false);
  // Only the top offset may be typed negative; whether it may stay so depends on the anchoring,
  // tested below.
  CheckLength(pDX, IDC_DES_TOP, m_top, v, true);
  CheckLength(pDX, IDC_DES_WIDTH, m_width, h, false);
  if (Has(IDC_DES_WIDTH) && State(IDC_DES_WIDTH) == DESSTATE_CHANGED) {
    const CBox* box = FirstBox();
    // An indent counts by its size, whichever way it points: with -20 a width of 20 is refused and
    // 21 passes.
    const int32_t indent = box ? std::abs(static_cast<int16_t>(box->m_indent)) : 0;
    if (box && m_width <= indent)
      Fail(pDX, IDC_DES_WIDTH, IDS_WIDTH_BELOW_INDENT, g_engineCtx ? desFormatUnitValue(*g_engineCtx, indent, h) : "");
  }
  CheckLength(pDX, IDC_DES_HEIGHT, m_height, v, false);
  for (int id : std::initializer_list<int>{IDC_DES_MAX_LINES, IDC_DES_MIN_LINES}) {
    if (!Has(id) || State(id) != DESSTATE_CHANGED) continue;
    const QString text = GetDlgItemText(id).trimmed();
    if (text.isEmpty()) {
      SetState(id, DESSTATE_UNKNOWN);
      continue;
    }
    uint8_t& lines = id == IDC_DES_MAX_LINES ? m_maxLines : m_minLines;
    if (!desValidateLineCount(this, id, text, lines)) {
      pDX->PrepareCtrl(id);
      pDX->Fail();
    }
  }
  if (State(IDC_FLOATING) == DESSTATE_CHANGED && m_anchoring == 2 && !m_anchorBox)
    Fail(pDX, IDC_ANCHOR_BOX, IDS_NO_ANCHOR_BOX);
  // This looks at a loaded offset too, not only a typed one: a box with a top of -10 that is
  // switched from box anchoring to the form is refused until the offset is changed.
  if (Has(IDC_DES_TOP) && State(IDC_DES_TOP) && m_top < 0 && m_anchoring != 2) Fail(pDX, IDC_DES_TOP, IDS_NEGATIVE_OFFSET);
  // A maximum of 0 is unlimited and passes with any minimum; 3 with a minimum of 5 is refused.
  if (Has(IDC_DES_MIN_LINES) && Has(IDC_DES_MAX_LINES) && State(IDC_DES_MIN_LINES) && State(IDC_DES_MAX_LINES) &&
      m_maxLines != 0 && m_maxLines < m_minLines)
    Fail(pDX, IDC_DES_MAX_LINES, IDS_MIN_ABOVE_MAX);
  int32_t most = kMostFormWidth;
  // The limit is brought into the page's unit before comparing. In hundredths of an inch, left
  // 1000 and width 1400 just fit, while width 1401 is refused.
  frmConvertUnits(most, UNIT_INCH_100, h);
  const std::string mostText = g_engineCtx ? desFormatUnitValue(*g_engineCtx, most, h) : "";
  const bool width = Has(IDC_DES_WIDTH) && State(IDC_DES_WIDTH);
  if (width && Has(IDC_DES_LEFT) && State(IDC_DES_LEFT) && m_left + m_width > most)
    Fail(pDX, IDC_DES_WIDTH, IDS_LEFT_AND_WIDTH, mostText);
  if (width && Has(IDC_DES_X) && State(IDC_DES_X) && m_x + m_width > most)
    Fail(pDX, IDC_DES_WIDTH, IDS_X_AND_WIDTH, mostText);
}

// Returns 1 when all is applied or nothing was changed, and 0 when a field was refused, in which
// case nothing has been sent to the surface.
int CDesBoxLayoutPage::ApplyChanges() {
  if (!m_modified) return 1;
  if (GetWidget() && !UpdateData(true)) return 0;
  CDesignUtilViewHelper& s = *m_surface;
  auto send = [&s](int id, int32_t value) {
    PROPVALUE v;
    v.value = value;
    s.SetProperty(id, v);
  };
  auto changed = [this](int id) { return State(id) == DESSTATE_CHANGED; };
  CBox* first = FirstBox();
  bool geometry = false;
  bool toBox = false;
  bool floating = false;
  if (changed(IDC_FLOATING) && m_anchoring >= 0) {
    // Anchoring goes first, so that the positions and sizes below reach boxes that already have
    // their new mode.
    s.SetAnchoring(static_cast<uint8_t>(m_anchoring), m_anchoring == 2 ? m_anchorBox : nullptr);
    geometry = true;
    toBox = m_anchoring == 2;
    floating = m_anchoring == 0;
  }
  if (changed(IDC_DES_X) || changed(IDC_DES_Y))
    s.SetPosition(changed(IDC_DES_X) ? 2 : 0, m_x, changed(IDC_DES_Y) ? 2 : 0, m_y);
  // For boxes anchored to the form, left and top go out together as a position. Both states are
  // then set back to loaded, or the two lines below would send them a second time.
  if (m_anchoring == 1 && (changed(IDC_DES_LEFT) || changed(IDC_DES_TOP))) {
    s.SetPosition(changed(IDC_DES_LEFT) ? 2 : 0, m_left, changed(IDC_DES_TOP) ? 2 : 0, m_top);
    SetState(IDC_DES_LEFT, DESSTATE_LOADED);
    SetState(IDC_DES_TOP, DESSTATE_LOADED);
  }
  if (changed(IDC_DES_LEFT)) send(IDC_DES_LEFT, m_left), geometry = true;
  // A box that has just been set floating is not sent a typed top offset.
  if (changed(IDC_DES_TOP) && !floating) send(IDC_DES_TOP, m_top), geometry = true;
  if (changed(IDC_DES_MAX_LINES)) send(IDC_DES_MAX_LINES, m_maxLines);
  if (changed(IDC_DES_MIN_LINES)) send(IDC_DES_MIN_LINES, m_minLines), geometry = true;
  if (changed(IDC_DES_WIDTH)) send(IDC_DES_WIDTH, m_width), geometry = true;
  if (changed(IDC_DES_HEIGHT)) send(IDC_DES_HEIGHT, m_height), geometry = true;
  if (changed(IDC_FIT) && (m_fit == 0 || m_fit == 1)) send(IDC_FIT, m_fit), geometry = true;
  if (changed(IDC_BEST_FIT) && m_imageFit >= 0) send(IDC_BEST_FIT, m_imageFit == 1 ? 1 : 0), geometry = true;
  if (geometry) {
    if (!TabularRecordBox(s, first)) {
      // The new anchor box keeps its place where boxes overlap; the box
      // that floats into it moves below.
      if (toBox && m_anchorBox) {
        // The flag is only lent for the first pass and must be cleared before the second one,
        // which settles the rest.
        m_anchorBox->m_state |= BOXS_PLACED;
        s.RebuildAnchors();
        m_anchorBox->m_state &= ~BOXS_PLACED;
      }
      s.RebuildAnchors();
    }
    s.RecalcExtent();
  }
  // Only changed states are set back; unknown ones stay, so mixed fields remain blank. A second
  // Apply without new edits then does nothing.
  for (auto& [id, state] : m_states)
    if (state == DESSTATE_CHANGED) state = DESSTATE_LOADED;
  m_modified = false;
  return 1;
}
