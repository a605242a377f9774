// CMiniRichEditCtrl: the rich-text entry control.
#include "app/dialogs/mini_rich_edit_ctrl.h"

#include <QAction>
#include <QFontComboBox>
#include <QMenu>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "app/app_context.h"
#include "app/frames/font_size_box.h"
#include "app/messages.h"
#include "platform/framework/color_dialog.h"
#include "platform/richtext/rtf_reader.h"
#include "platform/richtext/rtf_units.h"
#include "platform/richtext/rtf_writer.h"
#include "platform/spelling/spell_check_dlg.h"
#include "platform/spelling/spelling_service.h"
#include "platform/framework/string_lookup.h"

namespace {

// Builds a formatting toolbar above a text edit and keeps the two in step both ways. A change of
// the cursor or character format runs ShowSelectionFormat, which sets the buttons and lists from
// the text. The font, size and colour controls emit the control's own signals, whose connected
// slots then format the text; the other buttons call their handlers directly. m_showing keeps
// those slots from acting while the toolbar is being set. BuildToolBar must run before the first
// ShowSelectionFormat, which uses the actions unchecked.
constexpr uint16_t IDS_COLOR = 6153;        // "Color"
constexpr uint16_t IDS_DEFAULT = 6154;      // "Default"
constexpr uint16_t IDS_MORE_COLORS = 6155;  // "More Colors..."
constexpr uint16_t IDS_SPELL_CHANGES = 18286;  // "Spell Check made %lu changes."
constexpr int kFontListWidth = 256;
constexpr int kSizeListWidth = 48;
constexpr int kColorWidth = 64;

// The text edit with its formatting rectangle inset.
class InsetTextEdit : public QTextEdit {
 public:
  // setViewportMargins is protected in the scroll area class, so the inset needs a subclass. The
  // bottom gets no margin.
  explicit InsetTextEdit(QWidget* parent) : QTextEdit(parent) { setViewportMargins(8, 4, 8, 0); }
};

// Gives the string resource, or the Latin-1 fallback when it can't be loaded, so a button or menu
// entry is never left without a text.
QString Text(UINT id, const char* fallback) {
  QString text;
  return AfxLoadString(id, text) ? text : QString::fromLatin1(fallback);
}

}  // namespace

CMiniRichEditCtrl::CMiniRichEditCtrl(QWidget* parent, const QFont& defaultFont) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_toolBar = new QToolBar(this);
  // Widgets and actions carry their command id in the "ctrlId" property.
  m_toolBar->setProperty("ctrlId", ID_TOOLBAR);
  m_toolBar->setFixedHeight(kToolbarHeight);
  layout->addWidget(m_toolBar);
  m_edit = new InsetTextEdit(this);
  m_edit->setProperty("ctrlId", ID_EDIT);
  m_edit->setAcceptRichText(true);
  m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  layout->addWidget(m_edit, 1);
  // The default character format is the given font's; tabs stop every
  // 640 twips; the text keeps 8 pixels from the sides and 4 from the top
  // (InsetTextEdit).
  m_edit->document()->setDefaultFont(defaultFont);
  // 640 twips are 32 points; the edit wants the distance in pixels.
  m_edit->setTabStopDistance(richtext::twipsToPixels(kTabStopTwips));
  // The toolbar comes before the connections below, whose handler looks up its actions and lists.
  BuildToolBar();
  // Both signals are needed: moving to a paragraph with the same character format changes only the
  // position, yet its alignment or bullets may differ.
  connect(m_edit, &QTextEdit::currentCharFormatChanged, this, [this] { ShowSelectionFormat(); });
  connect(m_edit, &QTextEdit::cursorPositionChanged, this, [this] { ShowSelectionFormat(); });
  // The control listens to its own signals. Connected here in the constructor, its slots run ahead
  // of those that others connect directly later.
  connect(this, &CMiniRichEditCtrl::fontNameChosen, this, &CMiniRichEditCtrl::SetCurrentFontName);
  connect(this, &CMiniRichEditCtrl::fontSizeChosen, this, &CMiniRichEditCtrl::SetCurrentFontSize);
  connect(this, &CMiniRichEditCtrl::fontColorChosen, this, &CMiniRichEditCtrl::SetCurrentFontColor);
  // Focus given to the control goes to the text.
  setFocusProxy(m_edit);
  ShowSelectionFormat();
}

// Registers the action under its id, which is how Action, Command and ShowSelectionFormat find it.
QAction* CMiniRichEditCtrl::AddAction(int id, const QString& text, bool checkable) {
  QAction* action = m_toolBar->addAction(text);
  action->setCheckable(checkable);
  action->setProperty("ctrlId", id);
  m_actions[id] = action;
  return action;
}

void CMiniRichEditCtrl::BuildToolBar() {
  m_fontNames = new QFontComboBox(m_toolBar);
  m_fontNames->setProperty("ctrlId", ID_FONT_NAME);
  m_fontNames->setFixedWidth(kFontListWidth);
  m_toolBar->addWidget(m_fontNames);
  m_toolBar->addSeparator();
  m_fontSizes = new CSizeComboBox(m_toolBar);
  m_fontSizes->setProperty("ctrlId", ID_FONT_SIZE);
  m_fontSizes->setFixedWidth(kSizeListWidth);
  m_fontSizes->FillSizes();
  m_toolBar->addWidget(m_fontSizes);
  m_toolBar->addSeparator();
  // The colour button: a click gives its colour; its menu the default
  // colour and the colour dialog.
  m_colorButton = new QToolButton(m_toolBar);
  m_colorButton->setProperty("ctrlId", ID_COLOR);
  m_colorButton->setText(Text(IDS_COLOR, "Color"));
  m_colorButton->setFixedWidth(kColorWidth);
  m_colorButton->setPopupMode(QToolButton::MenuButtonPopup);
  // The "color" property holds what a click on the button applies; an invalid QColor stands for
  // the default colour.
  m_colorButton->setProperty("color", QColor());
  auto* menu = new QMenu(m_colorButton);
  menu->addAction(Text(IDS_DEFAULT, "Default"), this, [this] {
    // The stored colour is dropped too, so a later plain click gives the default colour again.
    m_colorButton->setProperty("color", QColor());
    emit fontColorChosen(QColor());
  });
  menu->addAction(Text(IDS_MORE_COLORS, "More Colors..."), this, [this] { OnMoreColors(); });
  m_colorButton->setMenu(menu);
  connect(m_colorButton, &QToolButton::clicked, this,
          [this] { emit fontColorChosen(m_colorButton->property("color").value<QColor>()); });
  m_toolBar->addWidget(m_colorButton);
  m_toolBar->addSeparator();
  for (const auto& [id, text] : {std::pair{ID_BOLD, "B"}, {ID_ITALIC, "I"}, {ID_UNDERLINE, "U"}}) {
    QAction* action = AddAction(id, QString::fromLatin1(text), true);
    // triggered comes from a click or trigger(), not from setChecked, so ShowSelectionFormat can
    // set the buttons without formatting the text. The id is captured by value because each action
    // outlives the loop.
    connect(action, &QAction::triggered, this, [this, id = id](bool checked) { OnCharacter(id, checked); });
  }
  m_toolBar->addSeparator();
  for (const auto& [id, text] :
       {std::pair{ID_ALIGN_LEFT, "Left"}, {ID_ALIGN_CENTER, "Center"}, {ID_ALIGN_RIGHT, "Right"}}) {
    QAction* action = AddAction(id, QString::fromLatin1(text), true);
    connect(action, &QAction::triggered, this, [this, id = id](bool checked) { OnAlign(id, checked); });
  }
  m_toolBar->addSeparator();
  connect(AddAction(ID_INDENT_LESS, QStringLiteral("<<"), false), &QAction::triggered, this,
          [this] { StepIndent(false); });
  connect(AddAction(ID_INDENT_MORE, QStringLiteral(">>"), false), &QAction::triggered, this,
          [this] { StepIndent(true); });
  m_toolBar->addSeparator();
  connect(AddAction(ID_BULLETS, QStringLiteral("*"), true), &QAction::triggered, this,
          [this](bool checked) { OnBullets(checked); });
  connect(AddAction(ID_SPELLING, QStringLiteral("ABC"), false), &QAction::triggered, this, [this] { OnSpelling(); });
  connect(m_fontNames, &QFontComboBox::textActivated, this, [this](const QString& name) { emit fontNameChosen(name); });
  // textActivated follows a choice by the user, not a selection made in code. Text that isn't a
  // whole number above 0 is ignored: "12" emits 12, "abc" or "0" nothing.
  connect(m_fontSizes, &QComboBox::textActivated, this, [this](const QString& size) {
    bool ok = false;
    const int points = size.toInt(&ok);
    if (ok && points > 0) emit fontSizeChosen(points);
  });
}

// Null for an id without an action, such as ID_COLOR or the two lists, which are widgets on the
// toolbar.
QAction* CMiniRichEditCtrl::Action(int id) const {
  const auto found = m_actions.find(id);
  return found == m_actions.end() ? nullptr : found->second;
}

// trigger() flips a checkable action before its handler runs, as a click does. The colour button
// isn't in m_actions and gets its own branch; other ids without an action do nothing.
void CMiniRichEditCtrl::Command(int id) {
  if (QAction* action = Action(id)) action->trigger();
  else if (id == ID_COLOR) m_colorButton->click();
}

QByteArray CMiniRichEditCtrl::GetRtf() const { return richtext::writeRtf(*m_edit->document()); }

void CMiniRichEditCtrl::SetRtf(const QByteArray& rtf) {
  // The old content goes first, since the reader inserts at a cursor.
  m_edit->clear();
  if (rtf.isEmpty()) {
    // clear() empties the text but leaves the document's dynamic properties, so what was kept from
    // an earlier RTF must be dropped separately.
    m_edit->document()->setProperty(richtext::kRtfKeptGroups, QVariant());
    return;
  }
  QTextCursor cursor(m_edit->document());
  richtext::readRtf(rtf, cursor);
  // Reading goes through a separate cursor; the edit's own is put at the start so that the text
  // shows from its beginning.
  m_edit->moveCursor(QTextCursor::Start);
}

bool CMiniRichEditCtrl::GetModify() const { return m_edit->document()->isModified(); }

void CMiniRichEditCtrl::SetModify(bool modified) { m_edit->document()->setModified(modified); }

// Sets the toolbar from the current character format and the cursor's paragraph. While m_showing
// is set, the font, size and colour slots return at once.
void CMiniRichEditCtrl::ShowSelectionFormat() {
  m_showing = true;
  const QTextCharFormat format = m_edit->currentCharFormat();
  const QTextCursor cursor = m_edit->textCursor();
  const QTextBlockFormat block = cursor.blockFormat();
  const QFont font = format.font();
  // Any weight from Bold upwards counts as bold, so heavier faces show the button pressed as well.
  Action(ID_BOLD)->setChecked(font.weight() >= QFont::Bold);
  Action(ID_ITALIC)->setChecked(font.italic());
  Action(ID_UNDERLINE)->setChecked(font.underline());
  const Qt::Alignment align = block.alignment() & Qt::AlignHorizontal_Mask;
  Action(ID_ALIGN_CENTER)->setChecked((align & Qt::AlignHCenter) != 0);
  Action(ID_ALIGN_RIGHT)->setChecked((align & Qt::AlignRight) != 0);
  // Left is whatever is neither centred nor right, so a paragraph without an explicit alignment,
  // or a justified one, shows as left.
  Action(ID_ALIGN_LEFT)->setChecked(!(align & (Qt::AlignHCenter | Qt::AlignRight)));
  Action(ID_BULLETS)->setChecked(cursor.currentList() != nullptr);
  const QStringList families = font.families();
  // Only the first family of the format is shown; without one the list keeps its last entry.
  if (!families.isEmpty()) m_fontNames->setCurrentFont(QFont(families.front()));
  // A font sized in pixels reports a point size of -1 and leaves the size list alone.
  if (font.pointSize() > 0) m_fontSizes->SelectSize(font.pointSize());
  // Text without a colour of its own leaves the button's last colour in place.
  if (format.hasProperty(QTextFormat::ForegroundBrush))
    m_colorButton->setProperty("color", format.foreground().color());
  m_showing = false;
}

// Applies only the properties set in `format`, to the selection or to what is typed next, and
// leaves the others as they are. Focus returns to the text so that typing can go on.
void CMiniRichEditCtrl::Merge(const QTextCharFormat& format) {
  m_edit->mergeCurrentCharFormat(format);
  m_edit->setFocus();
}

// `checked` is the button's state after the click. The format holds this one property, so a
// selection of mixed fonts or sizes keeps them.
void CMiniRichEditCtrl::OnCharacter(int id, bool checked) {
  QTextCharFormat format;
  if (id == ID_BOLD) format.setFontWeight(checked ? QFont::Bold : QFont::Normal);
  else if (id == ID_ITALIC) format.setFontItalic(checked);
  else format.setFontUnderline(checked);
  Merge(format);
}

void CMiniRichEditCtrl::OnAlign(int id, bool checked) {
  // A button that was checked already changes nothing (the click unchecked it).
  if (!checked) {
    Action(id)->setChecked(true);
    m_edit->setFocus();
    return;
  }
  const Qt::Alignment align = id == ID_ALIGN_CENTER ? Qt::AlignHCenter
                              : id == ID_ALIGN_RIGHT ? Qt::AlignRight
                                                     : Qt::AlignLeft;
  m_edit->setAlignment(align);
  // The three buttons form no exclusive group; this unchecks the one that was set before.
  ShowSelectionFormat();
  m_edit->setFocus();
}

// Uses the left margin alone, not the first line's text indent. With several paragraphs selected,
// it is that of the paragraph holding the cursor.
int CMiniRichEditCtrl::StartIndentTwips() const {
  const QTextBlockFormat block = m_edit->textCursor().blockFormat();
  return richtext::pixelsToTwips(block.leftMargin());
}

// Moves to the next stop strictly beyond or before the start, so an indent between stops lands on
// one. From 700 twips, more gives 1280 and less gives 640; from 640, less finds no smaller stop
// and gives 0.
void CMiniRichEditCtrl::StepIndent(bool more) {
  const int start = StartIndentTwips();
  // -1 means no stop was found: at 20480 twips or beyond, a step to more changes nothing.
  int target = -1;
  if (more) {
    // The smallest stop beyond the start; none beyond the last.
    for (int i = 1; i <= kTabStops && target < 0; ++i)
      if (i * kTabStopTwips > start) target = i * kTabStopTwips;
  } else {
    // The greatest stop before it, else 0.
    target = 0;
    for (int i = kTabStops; i >= 1; --i)
      if (i * kTabStopTwips < start) {
        target = i * kTabStopTwips;
        break;
      }
  }
  // Selected paragraphs all get this same target. Merging keeps their alignment and other formats,
  // while a first-line indent is reset to 0.
  if (target >= 0 && target != start) {
    QTextCursor cursor = m_edit->textCursor();
    QTextBlockFormat block;
    block.setLeftMargin(richtext::twipsToPixels(target));
    block.setTextIndent(0);
    cursor.mergeBlockFormat(block);
  }
  m_edit->setFocus();
}

void CMiniRichEditCtrl::OnBullets(bool checked) {
  QTextCursor cursor = m_edit->textCursor();
  if (checked) {
    if (!cursor.currentList()) {
      // One list is made for all selected paragraphs; a cursor already in a list is left alone.
      QTextListFormat list;
      list.setStyle(QTextListFormat::ListDisc);
      cursor.createList(list);
    }
  } else if (QTextList* list = cursor.currentList()) {
    // Without a selection both ends are the cursor, so just its paragraph leaves the list.
    const QTextBlock first = cursor.document()->findBlock(cursor.selectionStart());
    const QTextBlock last = cursor.document()->findBlock(cursor.selectionEnd());
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
      list->remove(block);
      // Read after the removal: a format taken before it would still name the list and put the
      // paragraph back in. The removal leaves the list's indent on the paragraph, hence the 0.
      QTextBlockFormat plain = block.blockFormat();
      plain.setIndent(0);
      QTextCursor(block).setBlockFormat(plain);
      if (block == last) break;
    }
  }
  m_edit->setFocus();
}

void CMiniRichEditCtrl::OnMoreColors() {
  // The dialog starts at the selection's colour (black when it is mixed).
  const QTextCharFormat format = m_edit->currentCharFormat();
  const QColor current = format.hasProperty(QTextFormat::ForegroundBrush) ? format.foreground().color() : Qt::black;
  CColorDialog dialog(RGB(current.red(), current.green(), current.blue()), CC_RGBINIT | CC_FULLOPEN);
  // Cancel leaves both the button's colour and the text as they were.
  if (dialog.DoModal() != IDOK) return;
  const COLORREF chosen = dialog.GetColor();
  const QColor color(GetRValue(chosen), GetGValue(chosen), GetBValue(chosen));
  // Kept on the button so that a plain click can apply the same colour again.
  m_colorButton->setProperty("color", color);
  emit fontColorChosen(color);
}

void CMiniRichEditCtrl::OnSpelling() {
  // The selection, or the whole text; then the changes made, and the
  // session's ignored words forgotten.
  int changes = 0;
  spelling::spCheckSpelling(m_edit, m_edit->textCursor().hasSelection(), changes, nullptr);
  if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, IDS_SPELL_CHANGES, static_cast<long>(changes));
  spelling::CSpellingService::Instance().ResetIgnoreList();
  m_edit->setFocus();
}

void CMiniRichEditCtrl::SetCurrentFontName(const QString& name) {
  if (m_showing || name.isEmpty()) return;
  QTextCharFormat format;
  format.setFontFamilies(QStringList{name});
  Merge(format);
}

void CMiniRichEditCtrl::SetCurrentFontSize(int points) {
  if (m_showing || points <= 0) return;
  QTextCharFormat format;
  format.setFontPointSize(points);
  Merge(format);
}

void CMiniRichEditCtrl::SetCurrentFontColor(const QColor& color) {
  if (m_showing) return;
  if (!color.isValid()) {
    // The default colour: the format says none, the text takes the palette's.
    QTextCursor cursor = m_edit->textCursor();
    QTextCharFormat format = cursor.charFormat();
    format.clearForeground();
    if (cursor.hasSelection())
      cursor.setCharFormat(format);
    else
      m_edit->setCurrentCharFormat(format);
    m_edit->setFocus();
    return;
  }
  QTextCharFormat format;
  format.setForeground(color);
  Merge(format);
}
