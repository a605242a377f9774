// Rich text: link field instructions.
#include "platform/richtext/rtf_field.h"

#include <QStringList>

namespace richtext {

namespace {

// Translates between link addresses and field instructions. Reading splits the instruction into
// arguments, then picks out the address and the place; writing produces a single quoted address,
// with any "#place" left inside it. `quoted` survives the splitting so that a quoted argument that
// looks like a switch is still taken as text.
struct Argument {
  QString text;
  bool quoted = false;
};

// The blank-separated arguments of an instruction, quotes taken off.
QList<Argument> splitInstruction(QStringView instruction) {
  QList<Argument> arguments;
  qsizetype i = 0;
  while (i < instruction.size()) {
    if (instruction[i].isSpace()) {
      ++i;
      continue;
    }
    Argument argument;
    if (instruction[i] == u'"') {
      argument.quoted = true;
      ++i;
      while (i < instruction.size() && instruction[i] != u'"') {
        if (instruction[i] == u'\\' && i + 1 < instruction.size() &&
            (instruction[i + 1] == u'\\' || instruction[i + 1] == u'"'))
          ++i;
        argument.text += instruction[i++];
      }
      ++i;  // the closing quote
    } else {
      while (i < instruction.size() && !instruction[i].isSpace()) argument.text += instruction[i++];
    }
    arguments.append(argument);
  }
  return arguments;
}

}  // namespace

QString hyperlinkOfInstruction(QStringView instruction) {
  const QList<Argument> arguments = splitInstruction(instruction);
  if (arguments.isEmpty() || arguments[0].text.compare(u"HYPERLINK", Qt::CaseInsensitive) != 0) return {};
  QString url;
  QString place;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    const Argument& a = arguments[i];
    const bool isSwitch = !a.quoted && a.text.size() == 2 && a.text[0] == u'\\';
    if (!isSwitch) {
      if (url.isEmpty()) url = a.text;
      continue;
    }
    const QChar name = a.text[1].toLower();
    // These switches consume the next argument, which would otherwise be taken for the address.
    // HYPERLINK "a.htm" \l "top" gives "a.htm#top".
    if (name == u'l' && i + 1 < arguments.size()) place = arguments[++i].text;
    else if ((name == u'o' || name == u't') && i + 1 < arguments.size()) ++i;  // tip and target frame
  }
  return place.isEmpty() ? url : url + u'#' + place;
}

QString instructionOfHyperlink(const QString& href) {
  QString quoted = href;
  // Backslashes are doubled first; the other order would double those just added before the
  // quotes.
  quoted.replace(QStringLiteral("\\"), QStringLiteral("\\\\")).replace(QStringLiteral("\""), QStringLiteral("\\\""));
  return QStringLiteral("HYPERLINK \"") + quoted + u'"';
}

}  // namespace richtext
