// Test support for the designs' web pages.
#include "tests/designer/design_html_fixture.h"

#include <QListWidget>

#include "app/app_context.h"
#include "app/web_options.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "platform/framework/file_dialog.h"
#include "tests/output/html_check.h"
#include "tests/support/temp_dir.h"

namespace designertest {

namespace {
constexpr UINT ID_DESIGN_QUERY_SCREEN = 32824;
constexpr int IDC_CHOICES = 3029;
}  // namespace

void DesignHtmlTest::SetUp() {
  DesignerTest::SetUp();
  seenBoxes = Boxes().size();
}

void DesignHtmlTest::TearDown() {
  if (doc && Alive(doc))
    if (CQBEDesignView* view = QView()) view->DesignHelper().m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  DesignerTest::TearDown();
}

CTrlWebOptions& DesignHtmlTest::Web() { return *app.Context().webOptions; }

CQBEDesignView* DesignHtmlTest::QView() const {
  return doc ? dynamic_cast<CQBEDesignView*>(doc->FindViewOfKind(KIND_QUERY_DESIGNER)) : nullptr;
}

CQBEDesignView* DesignHtmlTest::DesignQueryScreen(int row) {
  dialogs.then<CAskLoadObject>([row](CAskLoadObject& d) {
    platform::Choose(d, IDC_CHOICES, row);
    platform::Press(d, IDOK);
  });
  doc->ActivateView(KIND_DISPLAY);
  Press(ID_DESIGN_QUERY_SCREEN);
  Pump();
  return QView();
}

CFormDesignView* DesignHtmlTest::DesignStored(const std::string& name, uint16_t uses, const FORMDEF& def) {
  TBOBJINFO info;
  info.name = name;
  info.flags = static_cast<uint16_t>(OBJF_PUBLIC | uses);
  EXPECT_EQ(tbfSaveObject(Header(), OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  return Design([name](CAskLoadObject& d) { ChooseSaved(d, QString::fromStdString(name)); });
}

std::string DesignHtmlTest::AnswerFile(const std::string& name) {
  const std::string path = tb.dir().file(name);
  files.answer<CFileDialog>([path](CFileDialog& d) {
    d.SetChosenFiles({QString::fromStdString(path)});
    return IDOK;
  });
  return path;
}

std::string DesignHtmlTest::Read(const std::string& path) { return testing_support::readFile(path); }

std::vector<std::string> DesignHtmlTest::NewBoxes() {
  const std::vector<std::string> all = Boxes();
  std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seenBoxes, all.size())), all.end());
  seenBoxes = all.size();
  return fresh;
}

FORMDEF FieldsForm(const std::vector<uint16_t>& fields, const std::vector<std::pair<std::string, uint16_t>>& texts) {
  FORMDEF def;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  int16_t top = 10;
  for (uint16_t field : fields) {
    BOXDEF& box = def.recordBoxes.emplace_back();
    box.m_type = BOXT_FIELD;
    box.m_area = BOXA_RECORD;
    box.m_anchorMode = ANCHOR_FORM;
    box.m_left = 20;
    box.m_top = top;
    box.m_width = 300;
    box.m_items.emplace_back().field = field;
    top = static_cast<int16_t>(top + 40);
  }
  for (const auto& [text, webFlags] : texts) {
    BOXDEF& box = def.recordBoxes.emplace_back();
    box.m_kind = BOXK_LITERAL;
    box.m_type = BOXT_LITERAL;
    box.m_area = BOXA_RECORD;
    box.m_anchorMode = ANCHOR_FORM;
    box.m_left = 20;
    box.m_top = top;
    box.m_width = 300;
    FBOXITEM& item = box.m_items.emplace_back();
    item.type = ITEM_TEXT;
    item.text = text;
    item.webFlags = webFlags;
    top = static_cast<int16_t>(top + 40);
  }
  return def;
}

std::vector<std::string> HiddenIds(const std::string& html) {
  return htmltest::ParsedPage(html).Texts("//input[@type='hidden']/@id");
}

std::string HiddenValue(const std::string& html, const std::string& id) {
  const std::vector<std::string> values =
      htmltest::ParsedPage(html).Texts("//input[@type='hidden'][@id='" + id + "']/@value");
  return values.empty() ? std::string() : values.front();
}

void ExpectSoundPageBut(const std::string& html, const std::string& allowed) {
  if (allowed.empty()) {
    htmltest::ExpectSoundPage(html);
    return;
  }
  const htmltest::ParsedPage parsed(html);
  const QString attribute = QString::fromStdString(allowed);
  for (const std::string& error : parsed.Errors())
    if (!QString::fromStdString(error).contains(attribute, Qt::CaseInsensitive)) ADD_FAILURE() << "parser: " << error;
  const htmltest::TidyResult tidy = htmltest::RunTidy(html);
  EXPECT_GE(tidy.status, 0);
  // tidy keeps the first of a repeated attribute and warns (status 1).
  EXPECT_LT(tidy.status, 2) << tidy.messages;
  for (const char* tag : {"</tr>", "</table>", "</div>", "</form>", "<div>"}) {
    EXPECT_EQ(tidy.messages.find(std::string("unexpected ") + tag), std::string::npos) << tidy.messages;
    EXPECT_EQ(tidy.messages.find(std::string("missing ") + tag), std::string::npos) << tidy.messages;
  }
}

}  // namespace designertest
