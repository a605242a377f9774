// CUserPrefDisplay: the Display page.
#include "app/prefs/user_pref_display.h"

#include <QComboBox>
#include <QtGlobal>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/application.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/gdi_utils.h"
#include "app/prefs/pref_mappings.h"
#include "app/prefs/user_prefs.h"
#include "platform/text_encoding.h"
#include "platform/framework/control_notify.h"

namespace {

enum : int {
  IDC_EDGE3D = 1031,
  IDC_DELIMITER = 1033,
  IDC_RESULTS_WINDOW = 1067,
  IDC_RESULTS_ALWAYS = 1036,
  IDC_AUTO_URL = 1037,
  IDC_LARGE_BUTTONS = 1038,
  IDC_SORT_FIELDS = 1039,
  IDC_TEXT_FONT = 3374,
  IDC_TEXT_SAMPLE = 3376,
  IDC_LABEL_FONT = 3375,
  IDC_LABEL_SAMPLE = 3377,
  IDC_MORE_DEFAULTS = 3378,
  IDC_UNDO_LEVELS = 3399,
};

constexpr int kResultsWindows = 4;
constexpr int kEditWindowRow = 1;
constexpr int kDisplayWindowRow = 2;
constexpr uint32_t STATE_READ_ONLY_TEXTBASE = 0x1;  // the engine's bit: the user may not change records
// CF_INITTOLOGFONTSTRUCT makes the chooser start from the font passed in, and CF_EFFECTS lets it
// offer a colour. ChooseFont needs both, as it hands over the present font and colour and reads
// both back.
constexpr DWORD kFontFlags = CF_SCREENFONTS | CF_PRINTERFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS;
constexpr int kMaxUndoLevels = 50;

// The holder is a static inside the function, so it is built at first use. An installer that runs
// during static initialisation in another source file therefore still finds it ready.
FormDefaultsDialog& InstalledFormDefaultsDialog() {
  static FormDefaultsDialog dialog;
  return dialog;
}

}  // namespace

void fwSetFormDefaultsDialog(FormDefaultsDialog dialog) { InstalledFormDefaultsDialog() = std::move(dialog); }

BEGIN_MESSAGE_MAP(CUserPrefDisplay, CPropertyPage)
  ON_BN_CLICKED(IDC_TEXT_FONT, &CUserPrefDisplay::OnTextFont)
  ON_BN_CLICKED(IDC_LABEL_FONT, &CUserPrefDisplay::OnLabelFont)
  ON_BN_CLICKED(IDC_MORE_DEFAULTS, &CUserPrefDisplay::OnMoreDefaults)
END_MESSAGE_MAP()

CUserPrefDisplay::CUserPrefDisplay(const CAppContext& ctx) : CPropertyPage(IDD), m_ctx(ctx) { m_nIDHelp = HELP_TOPIC; }

// Copies the settings into the members, which the dialog then edits; Store writes them back. The
// stored results window code is kept beside its row because Store hands both to CodeOfRow.
void CUserPrefDisplay::Load(const USERPREFS& prefs) {
  m_bEdge3D = prefs.Edge3D;
  m_nDelimiter = prefmap::DelimiterRow(prefs.UnicodeSignifier);
  m_storedResultsWindow = prefs.AutoReportOpt;
  m_nResultsWindow = prefmap::RowOfCode(prefs.AutoReportOpt, 0, kResultsWindows);
  m_bAlwaysResultsWindow = prefs.AutoReport;
  m_bAutoURL = prefs.AutoURLDetect;
  m_bLargeButtons = prefs.LargeButtons;
  m_bSortFields = prefs.SortFieldLists;
  m_boxFont = prefs.boxFont;
  m_titleFont = prefs.titleFont;
  m_formDefaults = prefs.formDefaults;
  m_nUndoLevels = prefs.formDefaults.UndoLevels;
  // Each load starts unconfirmed; only an OK in the Form Defaults dialog sets the flag.
  m_bFormDefaultsConfirmed = false;
}

void CUserPrefDisplay::Store(USERPREFS& prefs) const {
  prefs.Edge3D = static_cast<uint8_t>(m_bEdge3D);
  prefs.UnicodeSignifier = prefmap::DelimiterOfRow(m_nDelimiter);
  prefs.AutoReportOpt = static_cast<uint8_t>(prefmap::CodeOfRow(m_nResultsWindow, 0, m_storedResultsWindow));
  prefs.AutoReport = static_cast<uint8_t>(m_bAlwaysResultsWindow);
  prefs.AutoURLDetect = static_cast<uint8_t>(m_bAutoURL);
  prefs.LargeButtons = static_cast<uint8_t>(m_bLargeButtons);
  prefs.SortFieldLists = static_cast<uint8_t>(m_bSortFields);
  prefs.boxFont = m_boxFont;
  prefs.titleFont = m_titleFont;
  prefs.formDefaults = m_formDefaults;
  // Must follow the copy of the whole block, which carries its own UndoLevels. With 4 in the block
  // and 10 typed on the page, the line above writes 4 and this one makes it 10. The cast loses
  // nothing for a value that passed the check against kMaxUndoLevels.
  prefs.formDefaults.UndoLevels = static_cast<int16_t>(m_nUndoLevels);
  prefs.formDefaultsConfirmed = m_bFormDefaultsConfirmed;
}

// Both the row change and the filling of the delimiter list come before the base class call, which
// puts the members into the controls: a row can only be selected once the list holds it. The row
// change is made in the member itself, so Store later maps the changed row.
bool CUserPrefDisplay::OnInitDialog() {
  // A textbase the user may not change opens no edit window after a search.
  if (const CFvarTNGApp* app = fwGetApp();
      app && app->TestCurrentState(STATE_READ_ONLY_TEXTBASE) && m_nResultsWindow == kEditWindowRow)
    m_nResultsWindow = kDisplayWindowRow;
  if (QComboBox* list = fwComboOf(this, IDC_DELIMITER)) {
    list->setFont(m_ctx.titleFont);
    // Each mark is a single Windows-1252 byte, converted to UTF-8 first because fromStdString
    // expects that. The rows are added in the order of kDelimiters, which m_nDelimiter indexes.
    for (uint8_t mark : prefmap::kDelimiters)
      list->addItem(QString::fromStdString(platform::windows1252ToUtf8(std::string(1, static_cast<char>(mark)))));
  }
  CPropertyPage::OnInitDialog();
  UpdateFontSamples();
  return true;
}

void CUserPrefDisplay::DoDataExchange(CDataExchange* pDX) {
  DDX_Check(pDX, IDC_EDGE3D, m_bEdge3D);
  DDX_CBIndex(pDX, IDC_DELIMITER, m_nDelimiter);
  DDX_CBIndex(pDX, IDC_RESULTS_WINDOW, m_nResultsWindow);
  DDX_Check(pDX, IDC_RESULTS_ALWAYS, m_bAlwaysResultsWindow);
  DDX_Check(pDX, IDC_AUTO_URL, m_bAutoURL);
  DDX_Check(pDX, IDC_LARGE_BUTTONS, m_bLargeButtons);
  DDX_Check(pDX, IDC_SORT_FIELDS, m_bSortFields);
  DDX_Text(pDX, IDC_UNDO_LEVELS, m_nUndoLevels);
  // Checks the value read by the line just above, so the two stay together: 0 and 50 pass, 51 does
  // not.
  DDV_MinMaxInt(pDX, m_nUndoLevels, 0, kMaxUndoLevels);
}

void CUserPrefDisplay::UpdateFontSamples() {
  // Built anew on each call. The fonts are references to the members and the colours are copies,
  // so the samples show the values of the moment.
  const struct {
    int id;
    const LogFont& font;
    uint32_t colour;
  } samples[] = {{IDC_TEXT_SAMPLE, m_boxFont, m_formDefaults.RegFontColor},
                 {IDC_LABEL_SAMPLE, m_titleFont, m_formDefaults.BoldFontColor}};
  for (const auto& sample : samples) {
    CWnd* item = GetDlgItem(sample.id);
    if (!item) continue;
    QWidget* widget = item->GetWidget();
    item->SetWindowText(fwFormatFontDesc(sample.font));
    widget->setFont(ToQFont(sample.font));
    // Changes a copy of the widget's own palette, so that only the text colour differs and the
    // other roles stay.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, ToQColor(sample.colour));
    widget->setPalette(palette);
  }
}

// Lets the user change one font with its colour. The chooser works on a copy, and the caller's
// variables are written only when it returns 0, so a cancelled choice leaves both as they were.
bool CUserPrefDisplay::ChooseFont(LogFont& font, uint32_t& colour) {
  CHOOSEFONT choice;
  LogFont chosen = font;
  choice.lpLogFont = &chosen;
  choice.Flags = kFontFlags;
  choice.rgbColors = colour;
  if (fwChooseFont(this, choice) != 0) return false;
  font = chosen;
  colour = choice.rgbColors;
  // The references lead to the page's own members, so both must be assigned before the samples are
  // redrawn from them.
  UpdateFontSamples();
  return true;
}

// The colour lives in the form defaults block, not with the font. Font buttons and Form Defaults
// dialog thus work on the same colour fields.
void CUserPrefDisplay::OnTextFont() { ChooseFont(m_boxFont, m_formDefaults.RegFontColor); }

void CUserPrefDisplay::OnLabelFont() { ChooseFont(m_titleFont, m_formDefaults.BoldFontColor); }

void CUserPrefDisplay::OnMoreDefaults() {
  const FormDefaultsDialog& dialog = InstalledFormDefaultsDialog();
  if (!dialog) {
    // The designer's property sheets install the dialog at start-up; a
    // program made without them has none to offer.
    qWarning("More Defaults: no Form Defaults dialog is installed");
    return;
  }
  // The dialog edits a copy, which is dropped unless it answers true.
  FORMDEFAULTS copy = m_formDefaults;
  if (!dialog(this, copy, m_boxFont)) return;
  m_formDefaults = copy;
  // Set on OK even if nothing was changed. It stays set until the next Load, and Store passes it
  // on with the block.
  m_bFormDefaultsConfirmed = true;
}
