// Maintain Thesaurus: which thesaurus the current textbase's maintenance
// works on (the textbase itself when it is a thesaurus, else a bound
// field's), "Select Thesaurus to Maintain" when there is more than one,
// the checks and the maintenance lock (THESMAINT::Open), and the command
// that opens the maintenance window (kind 168) with them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/header.h"
#include "platform/framework/dialog.h"

class CFvarTNGDoc;
class CTX;
struct tagTFILE;

// Fields whose thesaurus binding counts: not hidden, read-only or deleted.
inline constexpr uint16_t kThesaurusFieldSkip = FF_HIDDEN | FF_READ_ONLY | FF_DELETED | FF_DELETED_DATA;  // 0x183

// The field's thesaurus with its folder made whole (the textbase's own
// folder when the binding names none); none for a field that does not
// count or has no binding.
std::optional<CFldThes> edtFieldThesaurus(const CDBHeader& header, uint16_t fno);

// The thesauri of a textbase's bound fields: the first bound field, and
// how many bindings name another thesaurus than the first's (1 when every
// bound field shares one thesaurus, 0 when none is bound).
struct THESDISCOVERY {
  uint16_t firstField = 0;
  int count = 0;
};
THESDISCOVERY edtFindThesauri(const CDBHeader& header);

// One maintenance of a thesaurus: made by the command, owned by the
// maintenance window once it is open; going, it gives the lock back.
class THESMAINT {
 public:
  explicit THESMAINT(CDBHeader& header);
  virtual ~THESMAINT();
  THESMAINT(const THESMAINT&) = delete;
  THESMAINT& operator=(const THESMAINT&) = delete;

  // Takes the current textbase itself (a thesaurus), or a bound field's.
  void TakeOwnTextbase();
  bool TakeField(uint16_t fno);
  bool IsOwnThesaurus() const { return m_field == 0; }

  // Checks that the thesaurus may be maintained and takes the lock: 1 when
  // maintenance may start, 0 after the refusal was said (stop icon): 16553
  // gone, 1198 read-only, 16574 no thesaurus, 16651 and 16652 a silent
  // password without write or full access, 16415 someone else maintains
  // it, or the engine's error.
  int Open(CTX& ctx);
  bool HoldsLock() const { return m_lockFile != nullptr; }

  CDBHeader& Header() const { return *m_header; }
  uint16_t Field() const { return m_field; }
  // The thesaurus textbase: its folder (with its trailing separator) and
  // file name.
  const std::string& ThesaurusFolder() const { return m_binding.folder; }
  const std::string& ThesaurusName() const { return m_binding.name; }

 private:
  CDBHeader* m_header;
  uint16_t m_field = 0;
  CFldThes m_binding;
  tagTFILE* m_lockFile = nullptr;  // the open .thl file while the lock is held
};

// "Select Thesaurus to Maintain" (2729): the fields with a thesaurus, each
// as its name, a tab and the thesaurus's file name; the chosen field.
// The maintenance window (168) as this folder sees it: it takes the
// maintenance and shows its page. The window itself is a hosted page of
// the automation's floor (automation/thesaurus_views.h).
class CThesaurusMaintenanceWindow {
 public:
  virtual ~CThesaurusMaintenanceWindow() = default;
  virtual void OpenApplication(std::unique_ptr<THESMAINT> maintenance) = 0;
};

class CMaintainThesaurusDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2729;
  CMaintainThesaurusDlg(CDBHeader& header, CTX& ctx, CWnd* parent = nullptr);

  uint16_t ChosenField() const { return m_field; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnSelChange();
  DECLARE_MESSAGE_MAP()

 private:
  CDBHeader& m_header;
  CTX& m_ctx;
  int m_row = 0;
  uint16_t m_field = 0;
};

// Field list rows of the thesaurus dialogs: field numbers in the order of
// the SortFieldLists preference (alphabetical when it is on).
std::vector<uint16_t> edtSortedFieldRows(const CTX& ctx, const CDBHeader& header, std::vector<uint16_t> fields);
// The Thesaurus box of the thesaurus dialogs: the file name alone for a
// thesaurus in the textbase's own folder, else its path shortened to the
// box; the context's none-text for a field without one.
void edtShowThesaurusBox(CWnd* dialog, int id, const CTX& ctx, const CDBHeader& header,
                         const CFldThes* binding);

// Maintain Thesaurus (33068) for the document: activates its maintenance
// window, or finds the thesaurus, checks and locks it and opens the window
// with it. 1 when a maintenance window is open afterwards.
int edtMaintainThesaurus(CFvarTNGDoc& document);
