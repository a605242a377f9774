// Rich text: the instruction of a link field, "HYPERLINK "url"", read and
// written. Field instructions quote with double quotes and escape a quote or
// a backslash inside them with a backslash; "\l "place"" names a place in
// the document ("#place" in the link).
#pragma once

#include <QString>
#include <QStringView>

namespace richtext {

// The link a field instruction makes; empty when the field is no link.
QString hyperlinkOfInstruction(QStringView instruction);

// The instruction of a field that links to `href`.
QString instructionOfHyperlink(const QString& href);

}  // namespace richtext
