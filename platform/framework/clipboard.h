// The one clipboard service of the program, over QClipboard: plain text,
// RTF, HTML and private formats known by name (the box clipboard's
// "_Trellic FLVR DesFObject"), alone or several at once.
//
// A private format travels as bytes under an application MIME type made
// from its name (see privateMimeType), so only programs that know the name
// read it. RTF is written as "text/rtf"; on reading, "application/rtf" (what
// some word processors put there) is taken too.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace platform {

// What to put on the clipboard in one go; unset formats are left out.
struct ClipboardContent {
  std::optional<QString> text;
  std::optional<QByteArray> rtf;  // RTF is 7-bit text; kept as the bytes written
  std::optional<QString> html;
  std::vector<std::pair<QString, QByteArray>> privateFormats;  // name, bytes
};

namespace clipboard {

// The MIME type that stands for a private format name:
// "application/x-quillon-" and the name percent-encoded.
QString privateMimeType(const QString& name);

// Replaces the clipboard's contents with every format of `content`.
void set(const ClipboardContent& content);
void setText(const QString& text);
void clear();

bool hasText();
bool hasRtf();
bool hasHtml();
bool hasPrivate(const QString& name);

// A format's contents; empty when it is not there.
QString text();
QByteArray rtf();
QString html();
QByteArray privateData(const QString& name);

}  // namespace clipboard
}  // namespace platform
