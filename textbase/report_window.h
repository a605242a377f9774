// CReportWindow: what the textbase document asks of the report window
// (kind 132): to format the current set again, to stop formatting, and to
// move its current record. The report window's view helper implements it;
// the document finds it on the helper of the window of kind 132.
#pragma once

class CReportWindow {
 public:
  virtual ~CReportWindow() = default;

  // Stops formatting without asking, discards what was formatted and
  // formats the current set again from the top (`openDesigner`: Design
  // Form follows when it ends). 0, or -1 when it could not start (the
  // window is then closed).
  virtual int RestartFormatting(bool openDesigner) = 0;
  // Stops a running formatting (with `ask`, only after Yes to 17260); an
  // empty report closes unless `keepWindow`. 1 stopped or nothing to stop,
  // 0 declined.
  virtual int StopFormatting(bool ask, bool keepWindow) = 0;
  // Makes another formatted record current (MOVE_PREVIOUS, MOVE_NEXT,
  // MOVE_FIRST, MOVE_LAST), going on at the other end with `wrap`. 0 when
  // moved or told why not, -1 when there is nothing to go to.
  virtual int GoToRecord(int move, bool wrap) = 0;
};
