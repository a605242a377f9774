// Form boxes: the edit box's spelling: the dialog check of its text or
// selection, and misspelt words underlined as the user types.
#include <QTextDocument>

#include "engine/header.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "platform/spelling/spell_check_dlg.h"
#include "platform/spelling/spelling_highlighter.h"
#include "platform/spelling/spelling_service.h"

namespace {

// The settings group the spelling service keeps its user dictionaries in.
constexpr char kSpellingGroup[] = "Software\\Trellic\\Wintertree\\SSCE";

}  // namespace

int CEditBox::SpellCheck(int& changes) {
  // Set before the early return, so the caller reads 0 when there was nothing to check.
  changes = 0;
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists() || !contents->Widget()) return 0;
  const bool selection = HasSelection() != 0;
  const int result = spelling::spCheckSpelling(contents->Widget(), selection, changes, nullptr);
  // The text is committed only when the check changed something; a check without corrections does
  // not mark the box as modified.
  if (changes > 0) {
    contents->SetModified(true);
    CommitEdit(1);
  }
  return result > 0 ? 1 : 0;
}

void CEditBox::CheckAsYouType(bool on) {
  CBoxContents* contents = Contents();
  const FBOXITEM* item = GetEditField();
  CDBHeader* header = const_cast<CDBHeader*>(Header());
  if (!contents || !contents->Exists() || !item || !header) return;
  if (!header->SCSettingsRead()) header->ReadSCSettings();
  spelling::CSpellingService::Instance().SetSettingsGroup(kSpellingGroup);
  const std::vector<uint8_t>& settings = header->spelling;
  const bool asYouType = settings.size() > SC_AS_YOU_TYPE && settings[SC_AS_YOU_TYPE] != 0;
  // Field numbers start at 1 and the settings at 0, so field 3 reads settings[2]. A field beyond
  // the end of the settings is not excluded.
  const bool excluded = item->field >= 1 && item->field <= settings.size() && (settings[item->field - 1] & SC_SKIP);
  // Passing true is only a request: the header's settings, the field and the box can each still
  // refuse it.
  const bool wanted = on && asYouType && !excluded && !IsReadOnly() && !HasForcedValue() &&
                      spelling::CSpellingService::Instance().Available();
  // A highlighter is made only when none is there and removed only when one is, so repeated calls
  // with the same outcome change nothing.
  if (wanted && !m_highlighter) {
    m_highlighter = new spelling::CSpellingHighlighter(&contents->Document());
  } else if (!wanted && m_highlighter) {
    delete m_highlighter.data();
  }
}
