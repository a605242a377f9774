// CUserPrefTextEncoding: the Text Encoding page.
#include "app/prefs/user_pref_text_encoding.h"

#include "app/prefs/pref_mappings.h"
#include "app/prefs/user_prefs.h"

namespace {

// The first button of each radio group. DDX_Radio finds the rest of the group from it, so the
// buttons of a group must stay together and in order in the template.
enum : int { IDC_INPUT_FIRST = 1341, IDC_OUTPUT_FIRST = 1346 };

}  // namespace

CUserPrefTextEncoding::CUserPrefTextEncoding() : CPropertyPage(IDD) { m_nIDHelp = HELP_TOPIC; }

void CUserPrefTextEncoding::Load(const USERPREFS& prefs) {
  // The members hold a button's place in its group, not an encoding. EncodingButton and
  // EncodingOfButton must stay each other's inverse, or OK would change a setting nobody touched.
  m_nInput = prefmap::EncodingButton(prefs.inputEncoding);
  m_nOutput = prefmap::EncodingButton(prefs.outputEncoding);
}

void CUserPrefTextEncoding::Store(USERPREFS& prefs) const {
  prefs.inputEncoding = prefmap::EncodingOfButton(m_nInput);
  prefs.outputEncoding = prefmap::EncodingOfButton(m_nOutput);
}

void CUserPrefTextEncoding::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, IDC_INPUT_FIRST, m_nInput);
  DDX_Radio(pDX, IDC_OUTPUT_FIRST, m_nOutput);
}
