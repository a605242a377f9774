// Fixture of the textbase manager's commands: the program with its real
// windows (no textbase open, as the commands want), the test's "books"
// textbase with records, file and modal dialogs answered by the test, and
// small helpers to damage a textbase's file with SQL or bytes.
#pragma once

#include <functional>
#include <string>
#include <vector>

class CDumpTBStatus;
class CReadOnlyTextView;
class CV150UpgradeStatusDlg;
class CWorkStatusDlg;

#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"

namespace maintest {

class MaintenanceTest : public doctest::DocumentTest {
 protected:
  void SetUp() override;

  // Runs an application command as the menu does. A status dialog queued
  // with WaitFor may not come up at all (a worker done before it was
  // needed): the next dialog passes its step over, and a step left at the
  // end is dropped.
  void Run(UINT command);
  // The next file dialog chooses `path`.
  void ChooseFile(const std::string& path);
  // The next status dialog of kind D runs until its worker is done.
  template <class D>
  void WaitFor() {
    dialogs.maybe<D>([](D& status) { PumpUntil([&] { return !status.IsWindowVisible(); }); });
    ++optionalSteps;
  }
  // The next status dialog of kind D: `during` acts in it, else it runs
  // until its worker is done.
  template <class D>
  void During(const std::function<void(D&)>& during) {
    if (during)
      dialogs.then<D>([during](D& status) { during(status); });
    else
      WaitFor<D>();
  }
  // Pumps events until `done` holds (at most twenty seconds).
  static bool PumpUntil(const std::function<bool()>& done);
  // Runs Dump Textbase of `name` into `dump` as the user does; `during`
  // acts in the status dialog (else it runs to the end). Answers the
  // closing message.
  std::string Dump(const std::string& name, const std::string& dump,
                   std::function<void(CDumpTBStatus&)> during = {});
  // Runs Load New Textbase of `dump` into `name` as the user does, with
  // the load's options as they come. Answers the closing message.
  std::string Load(const std::string& name, const std::string& dump);
  // Runs Upgrade Textbase on `name` as the open that asked leaves it;
  // `status` acts in the status dialog (else it runs to the end).
  void Upgrade(const std::string& name, std::function<void(CV150UpgradeStatusDlg&)> status = {});
  // In a run's status dialog: holds the run the moment its first record
  // is in and stops it there.
  static void StopAtFirstRecord(CWorkStatusDlg& status);
  // An upgrade log's texts, the date and time of each line left out.
  static std::vector<std::string> LogTexts(const std::string& path);
  // Writes `count` records of varied values into the textbase `name`.
  void Fill(const std::string& name, int count);
  // SQL on a closed textbase's file, and one number it answers.
  static void Sql(const std::string& path, const std::string& sql);
  static int64_t SqlInt(const std::string& path, const std::string& sql);
  // The read-only text windows of a kind, and how many there are.
  std::vector<CReadOnlyTextView*> TextWindows(UINT kind);
  size_t WindowsOfKind(UINT kind);
  // The text a window of the kind shows (the first one).
  std::string TextOfKind(UINT kind);

  platform::DialogResponder dialogs;
  platform::CommonDialogResponder files;
  size_t optionalSteps = 0;
};

}  // namespace maintest
