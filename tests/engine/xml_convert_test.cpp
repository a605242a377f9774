// XML conversion before an import: the generated style sheet turns the
// export's XML into tagged text that imports as the records; the saved
// style sheet does the same under xsltproc; errors name the file, the
// parser's reason and line; no external entity is expanded; a style sheet
// may include another over http.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/header.h"
#include "engine/import.h"
#include "engine/records.h"
#include "engine/xml_convert.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
void WriteText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// What an export of Title, Author, Year and Notes writes.
const char kExported[] =
    "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
    "<trl:Results productTitle=\"x\" productVersion=\"16.00\" xmlns:trl=\"urn:quillon:records\">\r\n"
    "<trl:Recordset setCount=\"2\">\r\n"
    "<trl:Record setEntry=\"0\">\r\n"
    "<trl:Title>Tom &amp; Jerry &lt;&quot;1&quot;&gt;</trl:Title>\r\n"
    "<trl:Author>M\xC3\xBCller</trl:Author>\r\n<trl:Author>$ Dollar</trl:Author>\r\n"
    "<trl:Year>1940</trl:Year>\r\n"
    "<trl:Notes>first\r\n+second</trl:Notes>\r\n"
    "</trl:Record>\r\n"
    "<trl:Record setEntry=\"1\">\r\n"
    "<trl:Title>\xE6\x97\xA5\xE6\x9C\xAC</trl:Title>\r\n<trl:Author />\r\n<trl:Year />\r\n"
    "<trl:Notes>bell\xEE\x80\x87here</trl:Notes>\r\n"
    "</trl:Record>\r\n"
    "</trl:Recordset>\r\n</trl:Results>\r\n";

class XmlConversion : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    ASSERT_EQ(tb.Open(db), ST_OK);
    d.Init(db, 0, 1);
    d.format = IMPFMT_XML;
  }
  void TearDown() override { RemoveConverted(); }
  std::string Path(const std::string& name) { return tb.folder() + name; }
  // A conversion leaves its tagged text in a temporary file of its own for
  // the import that follows, which removes it; here the test is that import.
  void RemoveConverted() {
    if (!d.xmlFile.empty() && d.importFile != d.xmlFile) std::filesystem::remove(d.importFile);
  }
  STATUS Convert(const std::string& xml) {
    RemoveConverted();
    d.importFile = xml;
    d.xmlFile.clear();
    XMLTransCtx conv;
    conv.Initialize(db, d);
    return conv.Convert();
  }
  std::string Error() {
    std::string text = TextbaseFixture::ErrorText(tb.ctx(), &db);
    db.ErrorDesc().Clear();
    return text;
  }

  TextbaseFixture tb;
  CDBCtx db;
  IMPDESC d;
};

TEST_F(XmlConversion, TheExportsXmlImportsAsItsRecords) {
  WriteText(Path("books.xml"), kExported);
  ASSERT_EQ(Convert(Path("books.xml")), ST_OK) << Error();
  EXPECT_EQ(d.xmlFile, Path("books.xml"));
  CImportCtx import;
  ASSERT_EQ(import.Initialize(db, d, 1), ST_OK);
  ASSERT_EQ(import.InitializeImport(), 0);
  imxRunImport(import, d, 0);
  EXPECT_EQ(d.added.load(), 2u);
  EXPECT_EQ(d.rejected.load(), 0u);
  EXPECT_EQ(TextbaseFixture::Value(db, 1, "Title"), "Tom & Jerry <\"1\">");
  EXPECT_EQ(TextbaseFixture::Value(db, 1, "Author"), "M\xC3\xBCller\x1F$ Dollar");
  EXPECT_EQ(TextbaseFixture::Value(db, 1, "Notes"), "first\r\n+second");
  EXPECT_EQ(TextbaseFixture::Value(db, 2, "Notes"), "bell\x07here");
  EXPECT_EQ(TextbaseFixture::Value(db, 2, "Author"), "");
}

TEST_F(XmlConversion, TheSavedStyleSheetGivesTheSameTextUnderXsltproc) {
  std::string plain = kExported;
  plain.replace(plain.find("bell\xEE\x80\x87here"), 9, "bell here");
  WriteText(Path("books.xml"), plain);
  d.xslSavedFile = Path("default.xsl");
  XMLTransCtx conv;
  conv.Initialize(db, d);
  ASSERT_EQ(conv.createDefaultXSL(2), ST_OK);
  d.xslMode = 3;
  ASSERT_EQ(Convert(Path("books.xml")), ST_OK) << Error();
  const std::string cmd = "xsltproc -o " + Path("out.txt") + " " + Path("default.xsl") + " " + Path("books.xml");
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(ReadText(d.importFile), ReadText(Path("out.txt")));
  EXPECT_NE(ReadText(d.importFile).find("Author=\\$ Dollar\r\n"), std::string::npos);
}

TEST_F(XmlConversion, ErrorsNameTheFileTheReasonAndTheLine) {
  WriteText(Path("bad.xml"), "<a>\n<b>\n");
  WriteText(Path("good.xml"), kExported);
  WriteText(Path("bad.xsl"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">\n<oops>\n");
  WriteText(Path("empty.xsl"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\">"
            "<xsl:output method=\"text\"/><xsl:template match=\"/\"/></xsl:stylesheet>");
  WriteText(Path("mine.x00"), "the user's own file");
  struct Case {
    const char* xml;
    const char* xsl;  // null: generated
    std::string message;
  };
  const Case cases[] = {
      {"bad.xml", nullptr, "Error reading XML file '" + Path("bad.xml") + "' - Premature end of data in tag b begun on line 2, at line 3."},
      {"good.xml", "bad.xsl", "Error reading XSL file '" + Path("bad.xsl") + "' - "},
      {"good.xml", "empty.xsl", "Error transforming XML file '" + Path("good.xml") + "'."},
  };
  for (const Case& c : cases) {
    d.xslMode = c.xsl ? 2 : 1;
    d.xslFile = c.xsl ? Path(c.xsl) : std::string();
    EXPECT_EQ(Convert(Path(c.xml)), ST_FAIL) << c.xml;
    EXPECT_EQ(Error().substr(0, c.message.size()), c.message) << c.xml;
    EXPECT_EQ(d.importFile, Path(c.xml)) << "no converted file to import";
  }
  EXPECT_EQ(ReadText(Path("mine.x00")), "the user's own file");
  // A file that is not there has no line to name.
  d.xslMode = 1;
  d.xslFile.clear();
  EXPECT_EQ(Convert(Path("missing.xml")), ST_FAIL);
  const std::string missing = Error();
  EXPECT_EQ(missing.rfind("Error reading XML file '" + Path("missing.xml") + "' - ", 0), 0u) << missing;
  EXPECT_EQ(missing.find("line"), std::string::npos) << missing;
}

TEST_F(XmlConversion, AnExternalEntityIsNotExpanded) {
  WriteText(Path("secret.txt"), "SECRET");
  WriteText(Path("xxe.xml"),
            "<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://" + Path("secret.txt") +
                "\">]>\n<trl:Results xmlns:trl=\"urn:quillon:records\"><trl:Recordset><trl:Record>"
                "<trl:Title>a&x;b</trl:Title></trl:Record></trl:Recordset></trl:Results>\n");
  ASSERT_EQ(Convert(Path("xxe.xml")), ST_OK) << Error();
  const std::string text = ReadText(d.importFile);
  EXPECT_EQ(text.find("SECRET"), std::string::npos) << text;
  EXPECT_NE(text.find("Title=a"), std::string::npos) << text;
}

TEST_F(XmlConversion, AStyleSheetIncludesAnotherOverHttp) {
  const std::string served = Path("www");
  std::filesystem::create_directory(served);
  WriteText(served + "/inc.xsl",
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
            "xmlns:trl=\"urn:quillon:records\"><xsl:template match=\"trl:Title\">"
            "<xsl:text>Title=</xsl:text><xsl:value-of select=\".\"/><xsl:text>&#13;&#10;$&#13;&#10;</xsl:text>"
            "</xsl:template></xsl:stylesheet>");
  const int port = 20000 + static_cast<int>(::getpid() % 20000);
  const pid_t server = ::fork();
  if (server == 0) {
    ::execlp("python3", "python3", "-m", "http.server", std::to_string(port).c_str(), "--bind", "127.0.0.1",
             "--directory", served.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  WriteText(Path("main.xsl"),
            "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
            "xmlns:trl=\"urn:quillon:records\"><xsl:include href=\"http://127.0.0.1:" + std::to_string(port) +
                "/inc.xsl\"/><xsl:output method=\"text\" encoding=\"UTF-8\"/>"
                "<xsl:template match=\"/\"><xsl:apply-templates select=\"//trl:Title\"/></xsl:template>"
                "</xsl:stylesheet>");
  WriteText(Path("books.xml"), kExported);
  d.xslMode = 2;
  d.xslFile = Path("main.xsl");
  STATUS st = ST_FAIL;
  for (int i = 0; i < 600 && st != ST_OK; ++i) {  // until the server listens (slow on a loaded machine)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    st = Convert(Path("books.xml"));
    if (st != ST_OK) Error();
  }
  ::kill(server, SIGTERM);
  ::waitpid(server, nullptr, 0);
  ASSERT_EQ(st, ST_OK);
  EXPECT_EQ(ReadText(d.importFile), "Title=Tom & Jerry <\"1\">\r\n$\r\nTitle=\xE6\x97\xA5\xE6\x9C\xAC\r\n$\r\n");
}

}  // namespace
