// Clipboard formats as MIME data on the application's clipboard.
#include "platform/framework/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace platform::clipboard {

namespace {

// Puts several formats on the application clipboard as one QMimeData object and reads them back
// one by one. Each reader fetches the current MIME data anew and treats a null pointer as an empty
// clipboard.
constexpr char kRtf[] = "text/rtf";
constexpr char kRtfAlternative[] = "application/rtf";

const QMimeData* data() { return QGuiApplication::clipboard()->mimeData(); }

}  // namespace

// Percent-encoding leaves only ASCII, so the Latin-1 conversion loses nothing: "My Box" ends in
// "My%20Box". Writing and reading must both use this function to match.
QString privateMimeType(const QString& name) {
  return "application/x-quillon-" + QString::fromLatin1(QUrl::toPercentEncoding(name));
}

void set(const ClipboardContent& content) {
  auto* mime = new QMimeData;
  if (content.text) mime->setText(*content.text);
  if (content.rtf) mime->setData(kRtf, *content.rtf);
  if (content.html) mime->setHtml(*content.html);
  for (const auto& [name, bytes] : content.privateFormats) mime->setData(privateMimeType(name), bytes);
  QGuiApplication::clipboard()->setMimeData(mime);  // the clipboard owns it
}

// Goes through set, so RTF, HTML and private formats already on the clipboard are replaced too.
void setText(const QString& text) {
  ClipboardContent content;
  content.text = text;
  set(content);
}

void clear() { QGuiApplication::clipboard()->clear(); }

bool hasText() { return data() && data()->hasText(); }

bool hasRtf() { return data() && (data()->hasFormat(kRtf) || data()->hasFormat(kRtfAlternative)); }

bool hasHtml() { return data() && data()->hasHtml(); }

bool hasPrivate(const QString& name) { return data() && data()->hasFormat(privateMimeType(name)); }

QString text() { return data() ? data()->text() : QString(); }

QByteArray rtf() {
  if (!data()) return {};
  // "text/rtf" wins when both types are present; with neither, the result is empty.
  return data()->hasFormat(kRtf) ? data()->data(kRtf) : data()->data(kRtfAlternative);
}

QString html() { return data() ? data()->html() : QString(); }

QByteArray privateData(const QString& name) {
  return data() ? data()->data(privateMimeType(name)) : QByteArray();
}

}  // namespace platform::clipboard
