// The three export formats: the delimited layout byte for byte, and every
// format read back by what reads it for real: the engine's tagged reader,
// Python's csv module, and xmllint against the format's DTD.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "engine/header.h"
#include "platform/richtext/rtf_html.h"
#include "engine/tagged_text.h"
#include "tests/exchange/export_fixture.h"
#include "tests/support/temp_dir.h"

namespace exporttest {
namespace {

using ExportFormats = ExportTest;

// The stored value of every field of a record as the given conversion
// writes it (entries joined by `entry`).
std::string Joined(const std::string& value, const std::string& entry) {
  // Byte 0x1F separates the entries of a stored value: Ann, 0x1F, Bob with "|" gives Ann|Bob.
  std::string out;
  for (char c : value) {
    if (c == '\x1F')
      out += entry;
    else
      out += c;
  }
  return out;
}

// A parse error fails the test without stopping it; the document is then null and its array empty,
// so the size checks of the callers stop there.
QJsonDocument Json(const std::string& text) {
  QJsonParseError error;
  QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
  EXPECT_EQ(error.error, QJsonParseError::NoError) << text;
  return doc;
}

// The third name holds a comma so that the name row has to quote it.
const char* const kThreeFields = R"([textbase]
format=1
[field 1]
name=A
type=1
index=0x1b
[field 2]
name=B
type=1
index=0x1b
[field 3]
name=Code, Part
type=1
index=0x1b
)";

// The cases share one textbase, and every pass adds a record and exports them all again. That is
// why only the tail of the file is compared with the case's line.
TEST_F(ExportFormats, DelimitedLayoutIsExact) {
  UseTextbase("three", kThreeFields);
  struct Case {
    testing_support::FieldValues values;
    const char* expected;
  };
  // In order: a field without a value leaves nothing between the separators, not even quotes; a
  // quote inside a value is doubled; entries are joined by a bar; and a lone LF inside a value
  // comes out as CR LF, as the existing CR LF does.
  const Case cases[] = {
      {{{"B", "x"}}, ",\"x\",\r\n"},
      {{{"A", "say \"hi\""}}, "\"say \"\"hi\"\"\",,\r\n"},
      {{{"A", "a\x1F" "b"}, {"Code, Part", "c"}}, "\"a|b\",,\"c\"\r\n"},
      {{{"C", ""}, {"B", "one\r\ntwo\nthree"}}, ",\"one\r\ntwo\r\nthree\",\r\n"},
  };
  for (const Case& c : cases) {
    testing_support::FieldValues values;
    for (const auto& value : c.values)
      if (value.first != "C") values.push_back(value);
    const int32_t recno = tb.Write(db, values);
    ASSERT_GT(recno, 0);
    const std::string out = Export(EXPFMT_DELIMITED);
    // Every record so far is in the file; the last line is this case's.
    ASSERT_GE(out.size(), std::string(c.expected).size());
    EXPECT_EQ(out.substr(out.size() - std::string(c.expected).size()), c.expected) << c.expected;
  }
  // The name row quotes a name that holds the field separator.
  const std::string named = Export(EXPFMT_DELIMITED, [](EXPDESC& run) { run.options.storeFieldNames = 1; });
  // The name row takes 18 bytes with its CR LF; the other two are the start of the first record,
  // whose A is empty: a comma and the opening quote of B.
  EXPECT_EQ(WithoutBom(named).substr(0, 20), "A,B,\"Code, Part\"\r\n,\"");
  // The quote is matched ignoring case; other tokens are the options'.
  const std::string custom = Export(EXPFMT_DELIMITED, [](EXPDESC& run) {
    ieFindImpExpCommaDLToken(run.options.tokens, IETOK_QUOTE_OPEN)->Set("q");
    ieFindImpExpCommaDLToken(run.options.tokens, IETOK_QUOTE_CLOSE)->Set("q");
    ieFindImpExpCommaDLToken(run.options.tokens, IETOK_FIELD_SEP)->Set("\t");
    ieFindImpExpCommaDLToken(run.options.tokens, IETOK_RECORD_SEP)->Set("\n");
  });
  // This is the first record again, with A and the third field empty: tab, qxq, tab, LF.
  EXPECT_EQ(WithoutBom(custom).substr(0, 6), "\tqxq\t\n");
  // With q as the quote, the double quotes in the value are plain characters and are no longer
  // doubled.
  EXPECT_NE(custom.find("qsay \"hi\"q"), std::string::npos);
}

// The reader's records are matched with `records` by position, so the file must hold them in
// record order. The count after the loop catches a file that ends early, which the loop alone
// would accept.
TEST_F(ExportFormats, TaggedFileReadsBackEveryStoredValue) {
  const std::string out = WithoutBom(Export(EXPFMT_TAGGED));
  CTaggedRecordReader reader(tagLinesOf(out));
  TAGGEDRECORD record;
  size_t n = 0;
  while (reader.ReadRecord(record)) {
    ASSERT_LT(n, records.size());
    std::map<std::string, std::string> read;
    for (const TAGGEDFIELD& field : record.fields) read[field.name] = field.value;
    for (const std::string& name : kCatalogFields) {
      // A field the file leaves out counts as empty, so this passes only if its stored value is
      // empty too.
      const std::string stored = Stored(records[n], name);
      EXPECT_EQ(read.count(name) ? read[name] : std::string(), stored) << name << " of record " << n;
    }
    ++n;
  }
  EXPECT_EQ(n, records.size());
  EXPECT_TRUE(reader.Problems().empty());
  EXPECT_NE(out.find("\"Two Words\"="), std::string::npos) << "a name with a blank is quoted";
}

TEST_F(ExportFormats, DelimitedFileReadsBackThroughPythonCsv) {
  Export(EXPFMT_DELIMITED, [](EXPDESC& run) { run.options.storeFieldNames = 1; });
  const std::string script = tb.folder() + "read.py";
  // Opening with newline='' leaves the CR LF inside quoted values to the csv module, where Python
  // would otherwise turn it into LF, and utf-8-sig drops a byte-order mark. json.dumps escapes
  // non-ASCII characters, so the output does not depend on the locale.
  testing_support::writeFile(script,
                             "import csv, json, sys\n"
                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                             "    print(json.dumps(list(csv.reader(f))))\n");
  int status = -1;
  const QJsonArray rows =
      Json(RunTool(std::string(QUILLON_PYTHON3) + " " + script + " " + OutPath(), &status)).array();
  ASSERT_EQ(status, 0);
  // The extra row is the name row; record r is therefore found at row r + 1 below.
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(records.size() + 1));
  const QJsonArray names = rows[0].toArray();
  ASSERT_EQ(names.size(), static_cast<qsizetype>(kCatalogFields.size()));
  for (size_t f = 0; f < kCatalogFields.size(); ++f)
    EXPECT_EQ(names[f].toString().toStdString(), kCatalogFields[f]);
  for (size_t r = 0; r < records.size(); ++r) {
    const QJsonArray row = rows[r + 1].toArray();
    ASSERT_EQ(row.size(), static_cast<qsizetype>(kCatalogFields.size())) << r;
    for (size_t f = 0; f < kCatalogFields.size(); ++f)
      EXPECT_EQ(row[f].toString().toStdString(), Joined(Stored(records[r], kCatalogFields[f]), "|"))
          << kCatalogFields[f] << " of record " << r;
  }
}

TEST_F(ExportFormats, XmlFileIsValidAndHoldsEveryEntry) {
  Export(EXPFMT_XML);
  // The DTD of the format with this textbase's elements.
  CDBHeader& header = *db.engPrimaryDBh();
  std::string content;
  std::string elements;
  // Element names come from the field names, so this part of the DTD can only be written once the
  // textbase is known. Each name is added with its own leading bar, to follow directly on #PCDATA
  // in the content model.
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const std::string name = "trl:" + header.getFldNameXML(fno);
    content += " | " + name;
    elements += "<!ELEMENT " + name + " (#PCDATA)>\n";
    // Only rich text fields declare the attribute, so validation fails if the export marks any
    // other field with it.
    if (header.Field(fno)->type == FT_RICH_TEXT) elements += "<!ATTLIST " + name + " isRichText (true) #IMPLIED>\n";
  }
  const std::string dtd = tb.folder() + "records.dtd";
  // A model that mixes text and elements can only be a repeated choice in a DTD, which says
  // nothing of the order or number of the elements. The script below checks those.
  testing_support::writeFile(dtd, testing_support::readFile(std::string(QUILLON_SOURCE_DIR) + "/tests/exchange/records.dtd") +
                                      "<!ELEMENT trl:Record (#PCDATA" + content + ")*>\n" + elements);
  int status = -1;
  // xmllint reports on stderr; joining it to stdout puts the messages in `lint`, which is shown
  // when the check fails.
  const std::string lint = RunTool(std::string(QUILLON_XMLLINT) + " --noout --dtdvalid " + dtd + " " + OutPath() + " 2>&1", &status);
  EXPECT_EQ(status, 0) << lint;

  // Each entry is an element of its own, in the order of the record.
  const std::string script = tb.folder() + "read.py";
  // `fields` gathers the texts of each tag, and `order` notes a tag only when it differs from the
  // one before. Two Authors elements in a row give one name in `order`; if another field stood
  // between them, Authors would appear twice and the size check would fail. An empty element has
  // None as its text, hence the "or ''".
  testing_support::writeFile(script,
                             "import json, sys, xml.etree.ElementTree as ET\n"
                             "ns = '{urn:quillon:records}'\n"
                             "root = ET.parse(sys.argv[1]).getroot()\n"
                             "out = []\n"
                             "for rec in root.iter(ns + 'Record'):\n"
                             "    fields = {}\n"
                             "    order = []\n"
                             "    for el in rec:\n"
                             "        tag = el.tag[len(ns):]\n"
                             "        fields.setdefault(tag, []).append(el.text or '')\n"
                             "        if not order or order[-1] != tag: order.append(tag)\n"
                             "    out.append([rec.get('setEntry'), fields, order])\n"
                             "print(json.dumps(out))\n");
  const QJsonArray parsed = Json(RunTool(std::string(QUILLON_PYTHON3) + " " + script + " " + OutPath())).array();
  ASSERT_EQ(parsed.size(), static_cast<qsizetype>(records.size()));
  for (size_t r = 0; r < records.size(); ++r) {
    // The setEntry attribute counts records from 0.
    EXPECT_EQ(parsed[r].toArray()[0].toString().toStdString(), std::to_string(r));
    const QJsonObject fields = parsed[r].toArray()[1].toObject();
    // Every field once, in run order, its entries together.
    const QJsonArray order = parsed[r].toArray()[2].toArray();
    // Fields without a value need an element too: the third record stores only Title and Year, yet
    // must list every field of the catalog.
    ASSERT_EQ(order.size(), header.FieldCount());
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno)
      EXPECT_EQ(order[fno - 1].toString().toStdString(), header.getFldNameXML(fno));
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
      std::string expected;
      for (unsigned char c : Stored(records[r], header.Field(fno)->name)) {
        // Below 0x20, XML 1.0 allows only tab, CR and LF. The others are expected shifted into the
        // private use area, so the bell 0x07 becomes U+E007. 0x1F is left alone because it
        // separates entries and is put back between the elements read.
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != 0x1F)
          expected += QString(QChar(0xE000 + c)).toStdString();
        else
          expected += static_cast<char>(c);
      }
      std::string read;
      const QJsonArray entries = fields[QString::fromStdString(header.getFldNameXML(fno))].toArray();
      for (qsizetype i = 0; i < entries.size(); ++i) read += (i ? "\x1F" : "") + entries[i].toString().toStdString();
      // XML parsers read CR LF as LF.
      std::string normal;
      // Only a CR directly before an LF is dropped: the catalog's "line one", CR LF, "line two" is
      // compared with a single LF between the lines.
      for (size_t i = 0; i < expected.size(); ++i)
        if (!(expected[i] == '\r' && i + 1 < expected.size() && expected[i + 1] == '\n')) normal += expected[i];
      EXPECT_EQ(read, normal) << header.Field(fno)->name << " of record " << r;
    }
  }
}

TEST_F(ExportFormats, RichTextGoesAsHtmlWhenAsked) {
  // The expected text comes from the same conversion of the stored value. The check for "bold"
  // makes sure it has real content, so that two empty strings cannot count as a match.
  const std::string html = richtext::RTFToHTML(Stored(records[0], "Abstract"), 1, -1);
  ASSERT_NE(html.find("bold"), std::string::npos);
  const std::string tagged = WithoutBom(Export(EXPFMT_TAGGED, [](EXPDESC& run) { run.options.richTextHtml = 1; }));
  CTaggedRecordReader reader(tagLinesOf(tagged));
  TAGGEDRECORD record;
  // Only the first record is read, as it is the one with an Abstract.
  ASSERT_TRUE(reader.ReadRecord(record));
  std::string read;
  for (const TAGGEDFIELD& field : record.fields)
    if (field.name == "Abstract") read = field.value;
  EXPECT_EQ(read, html);
  // XML marks the field's element; the HTML is escaped inside it.
  const std::string xml = Export(EXPFMT_XML, [](EXPDESC& run) { run.options.richTextHtml = 1; });
  EXPECT_NE(xml.find("<trl:Abstract isRichText=\"true\">&lt;"), std::string::npos) << xml;
  // Without the option the RTF itself is written, and the element is still marked: the attribute
  // tells that the field is rich text, not which form it has.
  EXPECT_NE(Export(EXPFMT_XML).find("<trl:Abstract isRichText=\"true\">{\\rtf1"), std::string::npos);
}

}  // namespace
}  // namespace exporttest
