// Engine import: the XML conversion on libxml2 and libxslt.
#include "engine/xml_convert.h"

#include <libxml/parser.h>
#include <libxml/xmlreader.h>
#include <libxml/xmlerror.h>
#include <libxslt/security.h>
#include <libxslt/transform.h>
#include <libxslt/xslt.h>
#include <libxslt/xsltInternals.h>
#include <libxslt/xsltutils.h>

#include <cctype>
#include <memory>
#include <mutex>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/import.h"
#include "engine/strings.h"
#include "engine/tagged_text.h"
#include "engine/textfile.h"

namespace {

// The namespace of the export's XML elements.
constexpr char kRecordsNamespace[] = "urn:quillon:records";

// libxml2 and libxslt are set up once; their messages are kept per thread
// (a conversion reads them back as the reason of its error), never printed.
thread_local std::string t_xsltMessages;
void CollectXsltMessage(void*, const char* format, ...) {
  char buf[512];
  va_list args;
  va_start(args, format);
  vsnprintf(buf, sizeof buf, format, args);
  va_end(args);
  t_xsltMessages += buf;
}
void Quiet(void*, const char*, ...) {}
void SetUpOnce() {
  static std::once_flag once;
  std::call_once(once, [] {
    xmlInitParser();
    xsltInit();
  });
  xmlSetGenericErrorFunc(nullptr, Quiet);
  xsltSetGenericErrorFunc(nullptr, CollectXsltMessage);
}

std::string XmlEscape(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// The parser's message without its line end. A line the parser names
// inside it is where an element began ("... in tag b line 2"); it is said
// so, apart from the line of the error that the message adds after it.
std::string Trimmed(const char* message) {
  std::string s = message ? message : "";
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ')) s.pop_back();
  std::string out;
  for (size_t at = 0;;) {
    const size_t found = s.find(" line ", at);
    const bool number = found != std::string::npos && found + 6 < s.size() &&
                        std::isdigit(static_cast<unsigned char>(s[found + 6]));
    if (!number) {
      out.append(s, at, std::string::npos);
      return out;
    }
    out.append(s, at, found - at);
    out += " begun on line ";
    at = found + 6;
  }
}

bool IsUrl(const std::string& name) { return name.rfind("http://", 0) == 0 || name.rfind("https://", 0) == 0; }

// U+E000 plus a control character's code back to the character.
void PrivateUseToControl(std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    if (b(i) == 0xEE && i + 2 < text.size() && b(i + 1) == 0x80 && b(i + 2) >= 0x80 && b(i + 2) < 0xA0) {
      out += static_cast<char>(b(i + 2) - 0x80);
      i += 2;
    } else {
      out += text[i];
    }
  }
  text.swap(out);
}

struct DocFree {
  void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};
struct ParserFree {
  void operator()(xmlParserCtxt* c) const { xmlFreeParserCtxt(c); }
};
struct StyleFree {
  void operator()(xsltStylesheet* s) const { xsltFreeStylesheet(s); }
};
struct TransformFree {
  void operator()(xsltTransformContext* t) const { xsltFreeTransformContext(t); }
};
struct PrefsFree {
  void operator()(xsltSecurityPrefs* p) const { xsltFreeSecurityPrefs(p); }
};

// Parses a file or a text; on failure the parser's reason and line.
std::unique_ptr<xmlDoc, DocFree> Parse(const std::string& file, const std::string* text, int options,
                                       std::string& reason, int& line) {
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
  if (!parser) return nullptr;
  xmlDoc* doc = text ? xmlCtxtReadMemory(parser.get(), text->data(), static_cast<int>(text->size()), "generated.xsl",
                                         nullptr, options)
                     : xmlCtxtReadFile(parser.get(), file.c_str(), nullptr, options);
  if (!doc) {
    const xmlError* err = xmlCtxtGetLastError(parser.get());
    reason = err ? Trimmed(err->message) : std::string("cannot be read");
    line = err ? err->line : 0;
  }
  return std::unique_ptr<xmlDoc, DocFree>(doc);
}

}  // namespace

STATUS XMLTransCtx::Initialize(CDBCtx& dbctx, IMPDESC& desc) {
  dbctx_ = &dbctx;
  desc_ = &desc;
  errorSet_ = false;
  phase = XMLPHASE_INIT;
  return ST_OK;
}

void XMLTransCtx::setError(uint16_t id, const std::string& text1, const std::string& text2, int number) {
  if (errorSet_.load()) return;  // the first error is the cause
  std::string message;
  // A reason without a line of its own is not given "line 0".
  if (number <= 0 && id == IDS_XML_READ_XML)
    wuLoadString(*dbctx_->Ctx(), message, IDS_XML_READ_XML_NO_LINE, text1, text2);
  else if (number <= 0 && id == IDS_XML_READ_XSL)
    wuLoadString(*dbctx_->Ctx(), message, IDS_XML_READ_XSL_NO_LINE, text1, text2);
  else
    wuLoadString(*dbctx_->Ctx(), message, id, text1, text2, number);
  dbctx_->ErrorDesc().SetError(id);
  dbctx_->ErrorDesc().SetErrStg(message);
  errorSet_ = true;
}

STATUS XMLTransCtx::createDefaultXSL(int mode, std::string* text) {
  CDBHeader& header = *dbctx_->engPrimaryDBh();
  std::string xsl =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<xsl:stylesheet version=\"1.0\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" xmlns:trl=\"" +
      std::string(kRecordsNamespace) +
      "\">\n"
      "<xsl:output method=\"text\" encoding=\"UTF-8\"/>\n"
      "<xsl:template match=\"/\"><xsl:apply-templates select=\"//trl:Record\"/></xsl:template>\n"
      "<xsl:template match=\"trl:Record\">\n"
      "  <xsl:for-each select=\"*[string-length(.) &gt; 0]\">\n"
      "    <xsl:choose>\n";
  // One branch per field: its XML name gives its name as the tagged format writes it.
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF* f = header.Field(fno);
    if (!f || f->Gone()) continue;
    std::string head = tagFormatField(f->name, "v");
    head.resize(head.size() - 3);  // "v\r\n"
    xsl += "      <xsl:when test=\"local-name()='" + XmlEscape(header.getFldNameXML(fno)) + "'\"><xsl:text>" +
           XmlEscape(head) + "</xsl:text></xsl:when>\n";
  }
  xsl +=
      "      <xsl:otherwise><xsl:value-of select=\"local-name()\"/><xsl:text>=</xsl:text></xsl:otherwise>\n"
      "    </xsl:choose>\n"
      "    <xsl:call-template name=\"lines\"><xsl:with-param name=\"t\" select=\"string(.)\"/></xsl:call-template>\n"
      "    <xsl:text>&#13;&#10;</xsl:text>\n"
      "  </xsl:for-each>\n"
      "  <xsl:text>$&#13;&#10;</xsl:text>\n"
      "</xsl:template>\n"
      // A line break inside an entry continues on a "+=" line.
      "<xsl:template name=\"lines\"><xsl:param name=\"t\"/>\n"
      "  <xsl:choose>\n"
      "    <xsl:when test=\"contains($t, '&#10;')\">\n"
      "      <xsl:call-template name=\"line\"><xsl:with-param name=\"t\" select=\"substring-before($t, "
      "'&#10;')\"/></xsl:call-template>\n"
      "      <xsl:text>&#13;&#10;+=</xsl:text>\n"
      "      <xsl:call-template name=\"lines\"><xsl:with-param name=\"t\" select=\"substring-after($t, "
      "'&#10;')\"/></xsl:call-template>\n"
      "    </xsl:when>\n"
      "    <xsl:otherwise><xsl:call-template name=\"line\"><xsl:with-param name=\"t\" "
      "select=\"$t\"/></xsl:call-template></xsl:otherwise>\n"
      "  </xsl:choose>\n"
      "</xsl:template>\n"
      // A line that begins with '$', '+' or '\' is written with a '\' before it.
      "<xsl:template name=\"line\"><xsl:param name=\"t\"/>\n"
      "  <xsl:if test=\"starts-with($t, '$') or starts-with($t, '+') or starts-with($t, '\\')\">"
      "<xsl:text>\\</xsl:text></xsl:if><xsl:value-of select=\"$t\"/>\n"
      "</xsl:template>\n"
      "</xsl:stylesheet>\n";
  if (text) *text = xsl;
  if (mode == 2) {
    CTX& ctx = *dbctx_->Ctx();
    tagTFILE* out = tFileOpen(ctx, desc_->xslSavedFile, TFO_REPLACE);
    if (!out) return ST_FAIL;
    if (txtfWriteBuffer(out, xsl) != ST_OK) {
      tdiscard(out);
      return ST_FAIL;
    }
    if (tclose(out) != ST_OK) return ST_FAIL;
  }
  return ST_OK;
}

namespace {

// The first error a streaming parse met: its reason and line.
struct ReaderError {
  std::string reason;
  int line = 0;
};
void KeepReaderError(void* data, xmlErrorPtr error) {
  auto* kept = static_cast<ReaderError*>(data);
  if (!error || !kept->reason.empty() || error->level < XML_ERR_ERROR) return;
  kept->reason = Trimmed(error->message);
  kept->line = error->line;
}

struct ReaderFree {
  void operator()(xmlTextReader* r) const { xmlFreeTextReader(r); }
};

// A transform that may neither write files nor reach out to write.
struct Transform {
  std::unique_ptr<xsltSecurityPrefs, PrefsFree> prefs{xsltNewSecurityPrefs()};
  Transform() {
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_WRITE_FILE, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_CREATE_DIRECTORY, xsltSecurityForbid);
    xsltSetSecurityPrefs(prefs.get(), XSLT_SECPREF_WRITE_NETWORK, xsltSecurityForbid);
  }
  // The text the style sheet makes of `doc`: 1 done, 0 the transform
  // failed, -1 the transform could not be set up.
  int Run(xsltStylesheet* style, xmlDoc* doc, std::string& text) const {
    std::unique_ptr<xsltTransformContext, TransformFree> transform(xsltNewTransformContext(style, doc));
    if (!transform || xsltSetCtxtSecurityPrefs(prefs.get(), transform.get()) != 0) return -1;
    std::unique_ptr<xmlDoc, DocFree> result(
        xsltApplyStylesheetUser(style, doc, nullptr, nullptr, nullptr, transform.get()));
    xmlChar* bytes = nullptr;
    int length = 0;
    const bool ok = result && transform->state == XSLT_STATE_OK &&
                    xsltSaveResultToString(&bytes, &length, result.get(), style) == 0;
    if (ok && bytes) text.assign(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    if (bytes) xmlFree(bytes);
    return ok ? 1 : 0;
  }
};

// The reason and line of the first error in a file, as a parse of the
// whole document gives them, without building the document: the record
// reader meets errors at other points of its reading.
bool DiagnoseXml(const std::string& file, int options, std::string& reason, int& line) {
  std::unique_ptr<xmlParserCtxt, ParserFree> parser(xmlNewParserCtxt());
  if (!parser || !parser->sax) return false;
  xmlSAXHandler checksOnly{};
  checksOnly.initialized = XML_SAX2_MAGIC;
  *parser->sax = checksOnly;
  if (xmlDoc* doc = xmlCtxtReadFile(parser.get(), file.c_str(), nullptr, options)) xmlFreeDoc(doc);
  const xmlError* err = xmlCtxtGetLastError(parser.get());
  if (!err || err->level < XML_ERR_ERROR) return false;
  reason = Trimmed(err->message);
  line = err->line;
  return true;
}

bool IsRecordElement(xmlTextReader* reader) {
  if (xmlTextReaderNodeType(reader) != XML_READER_TYPE_ELEMENT) return false;
  const xmlChar* name = xmlTextReaderConstLocalName(reader);
  const xmlChar* ns = xmlTextReaderConstNamespaceUri(reader);
  return name && ns && xmlStrEqual(name, BAD_CAST "Record") && xmlStrEqual(ns, BAD_CAST kRecordsNamespace);
}

}  // namespace

STATUS XMLTransCtx::Convert() {
  CTX& ctx = *dbctx_->Ctx();
  IMPDESC& d = *desc_;
  phase = XMLPHASE_INIT;
  SetUpOnce();
  t_xsltMessages.clear();
  if (d.xmlFile.empty()) d.xmlFile = d.importFile;
  const std::string xmlName = d.xmlFile;
  // The generated style sheet turns each record alone: the file is read a
  // record at a time, so that memory stays bounded. A style sheet of the
  // user's may look at the whole document, which is then read whole.
  const bool byRecord = d.xslMode == 1;

  phase = XMLPHASE_LOAD_XML;
  // No DTD, no entity substitution; the network only for a URL.
  const int dataOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING | (IsUrl(xmlName) ? 0 : XML_PARSE_NONET);
  std::string reason;
  int line = 0;
  std::unique_ptr<xmlDoc, DocFree> data;
  std::unique_ptr<xmlTextReader, ReaderFree> reader;
  ReaderError readerError;
  if (byRecord) {
    reader.reset(xmlReaderForFile(xmlName.c_str(), nullptr, dataOptions));
    if (!reader) {
      setError(IDS_XML_READ_XML, xmlName, "cannot be read", 0);
      return ST_FAIL;
    }
    xmlTextReaderSetStructuredErrorHandler(reader.get(), KeepReaderError, &readerError);
  } else {
    data = Parse(xmlName, nullptr, dataOptions, reason, line);
    if (!data) {
      setError(IDS_XML_READ_XML, xmlName, reason, line);
      return ST_FAIL;
    }
  }

  phase = XMLPHASE_LOAD_XSL;
  std::string xslName;
  std::string generated;
  std::unique_ptr<xmlDoc, DocFree> xslDoc;
  const int xslOptions = XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
  if (d.xslMode == 1) {
    createDefaultXSL(1, &generated);
    xslDoc = Parse({}, &generated, xslOptions, reason, line);
  } else {
    xslName = d.xslMode == 3 ? d.xslSavedFile : d.xslFile;
    xslDoc = Parse(xslName, nullptr, xslOptions, reason, line);
  }
  if (!xslDoc) {
    setError(IDS_XML_READ_XSL, xslName, reason, line);
    return ST_FAIL;
  }
  std::unique_ptr<xsltStylesheet, StyleFree> style(xsltParseStylesheetDoc(xslDoc.get()));
  if (!style) {
    setError(IDS_XML_READ_XSL, xslName, Trimmed(t_xsltMessages.c_str()), 0);
    return ST_FAIL;
  }
  xslDoc.release();  // the style sheet owns it now

  phase = XMLPHASE_TRANSFORM;
  tagTFILE* out = tTempFileOpen(ctx, FK_TEMP_DUMP, TEMPF_READ_BACK);
  if (!out) {
    dbctx_->ErrorDesc() = ctx.errorDesc;
    ctx.errorDesc.Clear();
    errorSet_ = true;
    return ST_FAIL;
  }
  const std::string path = out->path;
  txtfInitOutput(out, TextFileEncodingOption::eUTF8, TXTBOM_NONE);
  const Transform transform;
  bool wrote = true;
  size_t written = 0;
  const auto write = [&](std::string& text) {
    PrivateUseToControl(text);
    written += text.size();
    if (wrote && !text.empty()) wrote = txtfWriteBuffer(out, text) == ST_OK;
  };
  // Ends a failed conversion: its own temporary file goes, nothing else.
  const auto fail = [&](uint16_t id, const std::string& text2, int number) {
    tclose(out);
    ctx.errorDesc.Clear();
    tdelete(ctx, path);
    ctx.errorDesc.Clear();
    if (id == IDS_XML_READ_XML)
      setError(id, xmlName, text2, number);
    else
      setError(id, id == IDS_XML_TRANSFORM ? xmlName : std::string());
    return ST_FAIL;
  };
  std::string text;
  if (byRecord) {
    int more = xmlTextReaderRead(reader.get());
    while (more == 1) {
      if (!IsRecordElement(reader.get())) {
        more = xmlTextReaderRead(reader.get());
        continue;
      }
      xmlNode* node = xmlTextReaderExpand(reader.get());
      if (!node) break;  // the record is not well-formed: the error is kept
      std::unique_ptr<xmlDoc, DocFree> one(xmlNewDoc(BAD_CAST "1.0"));
      xmlNode* copy = one ? xmlDocCopyNode(node, one.get(), 1) : nullptr;
      if (!copy) return fail(IDS_XML_INIT_FAILED, {}, 0);
      xmlDocSetRootElement(one.get(), copy);
      const int done = transform.Run(style.get(), one.get(), text);
      if (done < 0) return fail(IDS_XML_INIT_FAILED, {}, 0);
      if (done == 0) return fail(IDS_XML_TRANSFORM, {}, 0);
      write(text);
      more = xmlTextReaderNext(reader.get());
    }
    if (more != 0 || !readerError.reason.empty()) {
      reader.reset();
      if (!DiagnoseXml(xmlName, dataOptions, reason, line)) {
        reason = readerError.reason.empty() ? std::string("cannot be read") : readerError.reason;
        line = readerError.line;
      }
      return fail(IDS_XML_READ_XML, reason, line);
    }
  } else {
    const int done = transform.Run(style.get(), data.get(), text);
    if (done < 0) return fail(IDS_XML_INIT_FAILED, {}, 0);
    if (done == 0) return fail(IDS_XML_TRANSFORM, {}, 0);
    write(text);
  }
  // A transform that yields nothing has failed ("empty return").
  if (written == 0) return fail(IDS_XML_TRANSFORM, {}, 0);

  phase = XMLPHASE_WRITE;
  if (tclose(out) != ST_OK || !wrote) {
    // The file's own error says what failed.
    dbctx_->ErrorDesc() = ctx.errorDesc;
    ctx.errorDesc.Clear();
    if (!dbctx_->ErrorDesc().Pending()) dbctx_->ErrorDesc().SetError(IDS_XML_GENERAL);
    errorSet_ = true;
    tdelete(ctx, path);
    return ST_FAIL;
  }
  d.importFile = path;
  phase = XMLPHASE_DONE;
  return ST_OK;
}

int imxXmlConvertThreadProc(XMLTransCtx* ctx) {
  ctx->Convert();
  return 0;
}
