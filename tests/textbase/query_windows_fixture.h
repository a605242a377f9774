// Test support for the query windows: the document's fixture on a books
// textbase whose three records have a title and an author (both word
// indexed), the query screen, command query and saved queries opened as
// the Search menu opens them, and the hands of a user on their boxes.
#pragma once

#include <string>
#include <vector>

#include "tests/textbase/document_fixture.h"

class CBox;
class CCmdQueryView;
class CQBEView;
class CQueryBox;
class CSavedQueryView;

namespace querytest {

class QueryWindowsTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;

  // Opens the textbase (null on failure, with a test failure).
  CFvarTNGDoc* OpenBooks();
  // The window of the kind the document shows; null when it is not open.
  CQBEView* QueryScreenView();
  CCmdQueryView* CommandQueryView();
  CSavedQueryView* SavedQueriesView();
  // The query boxes of the query screen in tab order.
  std::vector<CQueryBox*> QueryBoxes();
  // The query box searching the field (by the label its basic box shows).
  CQueryBox* BoxOf(const std::string& label);
  // Types into a box's text as a user does (after a click into it).
  static void Type(CQueryBox* box, const QString& text);
  static void Key(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
  static QString Text(const CBox* box);
  // The records of the current set.
  std::vector<int32_t> Found();
  // Saves the current set of a query under the name (as Save Set does).
  void SaveSet(const std::string& name, const std::string& query);
  // The status bar's connector slot.
  QString ConnectorStatus();
  // Whether a command is offered, as a menu item asks through the main
  // frame's route.
  bool Offered(UINT id);

  CFvarTNGDoc* doc = nullptr;
};

}  // namespace querytest
