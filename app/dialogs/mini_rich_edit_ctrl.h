// CMiniRichEditCtrl: a rich-text entry control: a formatting toolbar (the
// font, its size and colour, bold, italic, underline, the three
// alignments, indent steps, bullets and a spelling check) above a
// QTextEdit. Its content goes in and out as RTF through the program's RTF
// reader and writer (platform/richtext). The Rich Text Editor holds one;
// other dialogs may too.
//
// Indents step between 32 tab stops every 640 twips (640 to 20480); the
// text starts 8 pixels in from the sides and 4 from the top.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QFont>
#include <QTextCharFormat>
#include <QWidget>
#include <map>

class QAction;
class QFontComboBox;
class QTextEdit;
class QToolBar;
class QToolButton;
class CSizeComboBox;

class CMiniRichEditCtrl : public QWidget {
  Q_OBJECT
 public:
  // Toolbar items and their command ids.
  enum : int {
    ID_TOOLBAR = 6141,
    ID_EDIT = 6142,
    ID_COLOR = 6121,
    ID_BOLD = 6122,
    ID_ITALIC = 6123,
    ID_UNDERLINE = 6124,
    ID_ALIGN_LEFT = 6125,
    ID_ALIGN_CENTER = 6126,
    ID_ALIGN_RIGHT = 6127,
    ID_INDENT_MORE = 6128,
    ID_INDENT_LESS = 6129,
    ID_BULLETS = 6130,
    ID_FONT_NAME = 6131,
    ID_FONT_SIZE = 6132,
    ID_SPELLING = 6133,
  };
  static constexpr int kToolbarHeight = 28;
  static constexpr int kTabStops = 32;
  static constexpr int kTabStopTwips = 640;

  // The control in `parent`, its text in the default font.
  CMiniRichEditCtrl(QWidget* parent, const QFont& defaultFont);

  // The content as RTF; an empty text clears it.
  QByteArray GetRtf() const;
  void SetRtf(const QByteArray& rtf);
  bool GetModify() const;
  void SetModify(bool modified);

  // Runs a toolbar command as a click on its button does.
  void Command(int id);
  QAction* Action(int id) const;
  QTextEdit* Edit() const { return m_edit; }
  QToolBar* ToolBar() const { return m_toolBar; }
  QFontComboBox* FontNames() const { return m_fontNames; }
  CSizeComboBox* FontSizes() const { return m_fontSizes; }
  QToolButton* ColorButton() const { return m_colorButton; }

  // The paragraph's start indent in twips.
  int StartIndentTwips() const;

 signals:
  // What the toolbar's font list, size list and colour button say.
  void fontNameChosen(const QString& name);
  void fontSizeChosen(int points);
  void fontColorChosen(const QColor& color);  // invalid: the default colour

 public slots:
  void SetCurrentFontName(const QString& name);
  void SetCurrentFontSize(int points);
  void SetCurrentFontColor(const QColor& color);

 private:
  void BuildToolBar();
  QAction* AddAction(int id, const QString& text, bool checkable);
  // The selection's formats on the toolbar.
  void ShowSelectionFormat();
  void OnCharacter(int id, bool checked);
  void OnAlign(int id, bool checked);
  void StepIndent(bool more);
  void OnBullets(bool checked);
  void OnMoreColors();
  void OnSpelling();
  void Merge(const QTextCharFormat& format);

  QTextEdit* m_edit = nullptr;
  QToolBar* m_toolBar = nullptr;
  QFontComboBox* m_fontNames = nullptr;
  CSizeComboBox* m_fontSizes = nullptr;
  QToolButton* m_colorButton = nullptr;
  std::map<int, QAction*> m_actions;
  bool m_showing = false;  // the toolbar is being set from the selection
};
