// The box-contents sheet inside the Contents page of the field-box dialog:
// its pages build one content item each (a field, a sort key, a variable,
// a fixed or prompted text, a calculation) and add it to the box, or
// replace the selected item, at once through the Contents page.
#pragma once

#include <QString>
#include <cstdint>

#include "designer/properties/content_handlers.h"
#include "designer/properties/designer_page.h"
#include "platform/framework/property_sheet.h"

// What the pages share: the list they add to, Add (3108) and Replace
// (3077), and typed text not yet added.
class CDesContentsPage : public CDesPropertyPage, public CContItemHandler {
 public:
  explicit CDesContentsPage(UINT templateId) : CDesPropertyPage(templateId) {}
  void SetListHandler(CContListHandler* list) { m_list = list; }
  int CheckPending() override;
  bool OnSetActive() override;

 protected:
  void OnAdd() { Add(false); }
  void OnReplace() { Add(true); }
  // Builds the item and hands it to the list; false when nothing was built.
  virtual bool Build(FBOXITEM& value, std::string& text) = 0;
  bool Add(bool replace);
  void UpdateReplace();
  const FBOXITEM* ItemAt(int item) const;
  // Empties what was typed (a Yes to 16889).
  virtual void DiscardTyped() {}
  void Typing();
  DECLARE_MESSAGE_MAP()

  CContListHandler* m_list = nullptr;
  bool m_typing = false;
  bool m_inCall = false;
};

class CDesBoxFieldsPage : public CDesContentsPage {
 public:
  CDesBoxFieldsPage() : CDesContentsPage(2631) {}
  int SetContentItem(int item) override;
  int HelpTopic() const override;

 protected:
  bool OnInitDialog() override;
  bool Build(FBOXITEM& value, std::string& text) override;
  void DiscardTyped() override;
  void OnAddField();
  void OnText();
  DECLARE_MESSAGE_MAP()
};

class CBoxContentsSortPage : public CDesContentsPage {
 public:
  CBoxContentsSortPage() : CDesContentsPage(2636) {}
  int SetContentItem(int item) override;
  int CheckPending() override { return 1; }
  int HelpTopic() const override { return 2823; }

 protected:
  bool OnInitDialog() override;
  bool Build(FBOXITEM& value, std::string& text) override;
  DECLARE_MESSAGE_MAP()
};

class CBoxContentsVariablesPage : public CDesContentsPage {
 public:
  CBoxContentsVariablesPage() : CDesContentsPage(2637) {}
  int SetContentItem(int item) override;
  int CheckPending() override { return 1; }
  int HelpTopic() const override { return 2834; }

 protected:
  bool OnInitDialog() override;
  bool Build(FBOXITEM& value, std::string& text) override;
  DECLARE_MESSAGE_MAP()
};

class CBoxContentsLitPage : public CDesContentsPage {
 public:
  CBoxContentsLitPage() : CDesContentsPage(2633) {}
  int SetContentItem(int item) override;
  int HelpTopic() const override { return 2826; }

 protected:
  bool OnInitDialog() override;
  bool Build(FBOXITEM& value, std::string& text) override;
  void DiscardTyped() override;
  void OnKind();
  void OnText();
  void OnEnlarge();
  DECLARE_MESSAGE_MAP()

 private:
  void SetLimit();
  bool Prompted() const;
};

class CBoxContentsFuncPage : public CDesContentsPage {
 public:
  CBoxContentsFuncPage() : CDesContentsPage(2632) {}
  int SetContentItem(int item) override;
  int HelpTopic() const override { return 2764; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  bool Build(FBOXITEM& value, std::string& text) override;
  void DiscardTyped() override;
  void OnText();
  void OnEnlarge();
  DECLARE_MESSAGE_MAP()

 private:
  int m_number = 0;  // the calculation number of the last check
};

class CDesBoxContentsSheet : public CPropertySheet, public CContItemHandler {
 public:
  CDesBoxContentsSheet();
  void Attach(CDesignUtilViewHelper* surface, CWnd* dialog, CContListHandler* list);
  // Shows the page of the item's type; 0 (the sheet stays) for a type it
  // has no page for.
  int SetContentItem(int item) override;
  int CheckPending() override;
  CDesPropertyPage* ActiveDesPage() const;
  CDesBoxFieldsPage& Fields() { return m_fields; }

 private:
  CDesignUtilViewHelper* m_surface = nullptr;
  CDesBoxFieldsPage m_fields;
  CBoxContentsSortPage m_sort;
  CBoxContentsVariablesPage m_variables;
  CBoxContentsLitPage m_text;
  CBoxContentsFuncPage m_calculations;
};
