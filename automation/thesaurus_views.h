// The thesaurus windows: hosted pages whose scripts work on a thesaurus
// through the object model (automation/). The browse window of an edit box
// (kind 166) and of a query box (167) show browse.htm and paste into the
// box they were opened on; the maintenance window (168) shows mbrowse.htm
// and the pages that replace it, on the thesaurus of its THESMAINT, whose
// lock it holds until it closes.
//
// On their first update the windows take menu 153 and status mode 1 and
// hide their toolbar. window.external answers thesaurusTBName and
// thesaurusTBPath with the maintained thesaurus in window 168 and with
// empty texts in the browse windows (their pages take the target box's).
#pragma once

#include <QPointer>
#include <QString>
#include <memory>

#include "editing/thesaurus/thesaurus_maint.h"
#include "forms/target_box_window.h"
#include "output/html_preview_view.h"

class CBridgePage;
class CExternalObject;
struct CPageAskers;

class CThesaurusView : public CHTMLAppView, public CTargetBoxWindow {
 public:
  ~CThesaurusView() override;

  void OnInitialUpdate() override;
  // CTargetBoxWindow: the box the page pastes into; setting one shows the
  // page on it.
  CBox* TargetBox() const override;
  void SetTargetBox(CBox* box) override;

  // The window's page comes with its target box (or its maintenance): the
  // document and the entry are only remembered.
  void OpenApplication(CFvarTNGDoc& document, HTMLAPPENTRY& entry, const APPWINDOWPARAM& source) override;

  CExternalObject& External() { return *m_external; }
  CBridgePage* Page() const;
  // The page's address: "qrc:/pages/thesaurus/<name>".
  static QString PageAddress(const char* name);

 protected:
  CThesaurusView(UINT kind, const char* page);
  QWebEnginePage* CreatePage(QWebEngineView* browser) override;
  void ShowPage();

 private:
  std::shared_ptr<CPageAskers> m_askers;  // who the window's pages are to the consent gate
  std::unique_ptr<CExternalObject> m_external;
  QPointer<CBridgePage> m_page;      // the browser's page (the browser owns it)
  const char* m_pageName;
  CBox* m_target = nullptr;
  QPointer<QWidget> m_targetWidget;  // the target's window: gone, the box is gone
};

class CEditThesaurusView : public CThesaurusView {
 public:
  CEditThesaurusView();
};

class CQueryThesaurusView : public CThesaurusView {
 public:
  CQueryThesaurusView();
};

class CMaintainThesaurusView : public CThesaurusView, public CThesaurusMaintenanceWindow {
 public:
  CMaintainThesaurusView();
  ~CMaintainThesaurusView() override;

  using CThesaurusView::OpenApplication;
  // Takes the maintenance (and its lock) and shows the maintenance page,
  // titled by the thesaurus's file name, or for a bound field's thesaurus
  // "%s (%s)" with its file name and the field's name.
  void OpenApplication(std::unique_ptr<THESMAINT> maintenance) override;
  const THESMAINT* Maintenance() const { return m_maintenance.get(); }

 private:
  std::unique_ptr<THESMAINT> m_maintenance;
};
