# Precompiled headers: the standard library and Qt Widgets headers that most
# of the program's and the tests' files include, parsed once per target
# instead of once per file (about a third of a test file's compile time).
set(QUILLON_PCH_STD
  <algorithm> <atomic> <cstdint> <cstring> <filesystem> <fstream> <functional> <map>
  <memory> <mutex> <optional> <set> <sstream> <string> <thread> <unordered_map> <vector>)
set(QUILLON_PCH_QT
  <QAction> <QApplication> <QComboBox> <QDialog> <QDir> <QEvent> <QFile> <QFont> <QFontMetrics>
  <QImage> <QKeyEvent> <QLabel> <QLineEdit> <QList> <QListWidget> <QMainWindow> <QMdiArea>
  <QMdiSubWindow> <QMenu> <QObject> <QPainter> <QPixmap> <QPlainTextEdit> <QPushButton>
  <QRegularExpression> <QScrollBar> <QString> <QStringList> <QTextCursor> <QTextDocument>
  <QTimer> <QWidget>)

# quillon_precompile_qt(<target>): the target's files get the standard and
# Qt headers precompiled.
function(quillon_precompile_qt target)
  target_precompile_headers(${target} PRIVATE ${QUILLON_PCH_STD} ${QUILLON_PCH_QT})
endfunction()
