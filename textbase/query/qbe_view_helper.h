// CQBEViewHelper: the view helper of the three query windows: the query
// screen (kind 133), the command query (135) and the saved queries window
// (143). On the query screen it stands on the layout surface, so that query
// boxes can be added and deleted at run time with the designers' machinery;
// it builds the query text from the boxes (query_text.h), loads a query
// back into them (query_load.h) and runs it through the document. The
// command query replaces the text operations with its edit text.
#pragma once

#include <optional>
#include <string>

#include "forms/surface/design_util_view_helper.h"
#include "textbase/query/query_document.h"

class CQueryBox;

// Modes of LoadQuery.
enum : int {
  LOADQUERY_OTHER_WINDOW = 1,  // the other query window's query (else the current query)
  LOADQUERY_GIVEN = 2,         // the text given (else the current query)
  LOADQUERY_GIVEN_ONLY = 3,    // the text given, nothing else
};

class CQBEViewHelper : public CDesignUtilViewHelper, public CQueryWindow {
 public:
  explicit CQBEViewHelper(uint32_t windowKind);
  ~CQBEViewHelper() override;

  // --- The query ---------------------------------------------------------------

  // The query text of the window; empty when no box holds text.
  std::optional<std::string> BuildQueryText() override;
  // Whether a box holds text that would make a clause (what Execute Query
  // needs to be offered).
  virtual bool HoldsQuery() const;
  // Empties the query: no title suffix, the focus on the first box, the
  // form's "onFormClear".
  virtual void NewQuery();
  // Every live box shown again and fitted to its text.
  virtual void ShowAllBoxes();
  // Clears the boxes and places the query in them: 0, or -1 for an empty
  // text or one that does not parse.
  virtual int LoadQueryIntoBoxes(const std::string& text);
  // Loads a query by mode (LOADQUERY_*): the result of LoadQueryIntoBoxes,
  // 0 when there is nothing to load, -1 without a window or for an unknown
  // mode.
  int LoadQuery(int mode, std::optional<std::string> text = std::nullopt);
  bool FireQueryExecute() override;
  void FireQueryExecuted() override;
  // Runs the window's query through the document (the index browser and the
  // query thesaurus window close first); 1 when it ran.
  int ExecuteQuery() override;

  // --- Boxes at run time -----------------------------------------------------------

  // The current box when it is a query box (sets boxes included).
  CQueryBox* CurrentQueryBox() const;
  // Search > Add Query Box: a query box after the current one, its fields
  // chosen in "Specify Fields to Search" (Cancel takes it away again). 0, or
  // -1 when it could not be added or was cancelled.
  int AddQueryBox();
  // Search > Delete Box: the current box goes; with `shift` the boxes below
  // move up into its room. -1 without a current box.
  int DeleteQueryBox(bool shift);

  // --- What the query windows replace ----------------------------------------------

  int CanBoxBecomeCurrent(CBox* box, int how) override { return 1; }
  void BuildTabOrder() override;
  void PublishBrowseTarget(CBox* box) override;
  int ReloadNamedObject(const std::string& name) override;
  void ReloadQuery() override;
  int GetObjectKind() const override;
  int IsInteractive() const override { return 1; }
  void OnActivate(bool activating) override;
  int CheckRecordBeforeLeave() override;
  int PrepareRunTimeValues() override;
  void OnFormClosed() override;
  int CreateDefaultBoxes(int options) override;
  void PrepareNewBox(CBox& box, bool keep) override;
  std::unique_ptr<CBox> CreateBox(uint16_t kind) override;
  uint16_t QueryBoxLeave(CBox* box) override;
  // Some box has a field the user may read or a sets item; otherwise the
  // user is told (16851) and the basic query screen takes the form's place.
  int CheckFormUsable() override;

  bool IsRunTime() const { return m_runTime; }

 protected:
  // The document's other query window, by kind; null when it is not open.
  CQBEViewHelper* OtherQueryWindow(uint32_t kind) const;

 private:
  class Boxes;
  // Closes the index browser of this window and the query thesaurus window.
  void CloseBrowsers();

  bool m_runTime = false;                 // prepared as a run-time query screen
  std::optional<std::string> m_keptQuery; // the query kept over a reload
};

// What a query window's view answers: its helper.
class CQueryWindowView {
 public:
  virtual ~CQueryWindowView() = default;
  virtual CQBEViewHelper& QueryHelper() = 0;
};
