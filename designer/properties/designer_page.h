// What every page of the box-properties dialogs shares: the surface, the
// dialog and the sheet it was given, one state per property (0 the
// selected boxes differ or nothing is known, 1 loaded, 2 changed by the
// user and sent on Apply), the modified flag, and the private messages to
// its dialog. Controls a template lacks are skipped, so that one page
// class serves every template of its kind.
#pragma once

#include <QString>
#include <cstdint>
#include <map>

#include "platform/framework/property_page.h"

class CBox;
class CDesignUtilViewHelper;
class CPropertySheet;
struct FBOXITEM;

// Content items named by their place in the first selected box.
enum : int {
  DESITEM_ALL = -1,   // every item of every selected box ("<all>")
  DESITEM_NONE = -2,  // no item
};

// Control states.
enum : int {
  DESSTATE_UNKNOWN = 0,
  DESSTATE_LOADED = 1,
  DESSTATE_CHANGED = 2,
};

class CDesPropertyPage : public CPropertyPage {
 public:
  explicit CDesPropertyPage(UINT templateId) : CPropertyPage(templateId) {}

  // Given by the sheet at its initialisation.
  virtual void Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CPropertySheet* sheet);
  // Loads values and states from the selection; shows them.
  virtual void Retarget(bool keepRow) { (void)keepRow; }
  virtual void Refresh() {}
  // Sends the changed properties: 1 when nothing was modified or all was
  // sent, 0 when a value was refused (nothing of this page sent).
  virtual int ApplyChanges() { return 1; }
  // The exchange the dialog's Apply asks of the page the user is on.
  virtual bool ValidatePage() { return !GetWidget() || UpdateData(true); }
  virtual int HelpTopic() const { return 0; }
  bool IsModified() const { return m_modified; }
  int State(int id) const;

 protected:
  bool OnInitDialog() override;
  void OnHelp() override;
  // The user changed a control: its state 2, modified, the dialog told.
  void Changed(int id);
  void SetState(int id, int state) { m_states[id] = state; }
  // The dialog throws changes away: controls are taken without checks.
  bool Discarding();
  bool Has(int id) const;
  // The value of a check box as the page keeps it (0, 1, 2) and toggling
  // it: unchecked or indeterminate become checked, checked unchecked.
  void ShowCheck(int id, int value);
  int Toggle(int id, int value);
  // A combo's row (-1 none) shown without a notification.
  void ShowComboRow(int id, int row);
  int ComboRow(int id) const;
  void Enable(int id, bool enable);
  CBox* FirstBox() const;
  size_t SelectedCount() const;
  uint8_t HorizontalUnit() const;
  uint8_t VerticalUnit() const;
  QString FormatNumber(int32_t value, uint8_t unit) const;

  CDesignUtilViewHelper* m_surface = nullptr;
  CWnd* m_dialog = nullptr;
  CPropertySheet* m_sheet = nullptr;
  std::map<int, int> m_states;
  bool m_modified = false;
  // While code fills the controls their notifications are not the user's.
  int m_filling = 0;
  struct Filling {
    explicit Filling(CDesPropertyPage& p) : page(p) { ++page.m_filling; }
    ~Filling() { --page.m_filling; }
    CDesPropertyPage& page;
  };
};
