// CDesInitTabularFormDlg: Choose Initial Tabular Form Fields (template
// 2797), which a new tabular form starts from. Available Fields (3050)
// lists the selectable fields not chosen yet, those of the textbases the
// Link fields reach after the textbase's own; Initial Fields (3580) the
// chosen ones in column order. ">" (3121) and a double click choose, "<"
// (3123) and a double click give back, "<<" (3168) gives back all, Up
// (3178) and Down (3179) reorder. OK makes one column per chosen field in
// the designer's tabular form. A row's item data is the field number | the
// link field's number x 65536.
#pragma once

#include <QString>
#include <cstdint>
#include <map>
#include <vector>

#include "platform/framework/dialog.h"

class CBox;
class CDesignUtilViewHelper;

class CDesInitTabularFormDlg : public CDialog {
 public:
  static constexpr uint16_t kTemplate = 2797;
  static constexpr uint16_t kHelpTopic = 2128;

  explicit CDesInitTabularFormDlg(CWnd* parent = nullptr);
  // The designer whose (new, empty) tabular form takes the columns.
  void SetView(CDesignUtilViewHelper* helper);
  // The chosen fields in order (field | link field x 65536).
  const std::vector<uint32_t>& Chosen() const { return m_chosen; }
  // After OK: the columns made, in order.
  const std::vector<CBox*>& Columns() const { return m_columns; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnAdd();
  void OnRemove();
  void OnRemoveAll();
  void OnMove(UINT id);
  void OnChosenChanged();
  void OnAvailableChanged();
  DECLARE_MESSAGE_MAP()

 private:
  // Refills the available list, keeping its selection (lowered to the last
  // row when beyond it).
  void FillAvailable();
  // Refills the chosen list with row `select` selected (-1 none).
  void FillChosen(int select);
  void UpdateButtons();
  void MakeColumns();

  CDesignUtilViewHelper* m_helper = nullptr;
  std::vector<uint32_t> m_chosen;
  std::vector<CBox*> m_columns;
  std::map<uint32_t, QString> m_names;  // every field's line, by item data
  int m_availableSel = 0;
};

// Runs the chooser on the designer's new tabular form: the number of
// columns made (0 when none was chosen), or -1 when cancelled.
int desChooseInitialTabularFields(CDesignUtilViewHelper& helper);
