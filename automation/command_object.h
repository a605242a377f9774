// The command object of scripts, pages and other programs
// (CCommandObject, "Fvar.CommandObject"): the menu commands by name, each
// handed to the main window as the user's choice of it would be, and the
// commands with arguments (import and export runs from descriptors,
// mail from a send-mail descriptor, form and screen selection, the
// web-service windows).
//
// A plain method is "sent" (the command has run when the call returns) or
// "posted" (it runs once the caller is back in the event loop): every
// command that closes a window, the textbase or the program is posted, so
// that it never destroys the caller under its own call.
//
// The object holds the application lock while it lives. Its owner is the
// window whose script or page made it (none when made by name); the owner
// is reached through a closer and a folder getter that the owner's host
// gives, never through a plain pointer.
#pragma once

#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "app/consent_gate.h"

// How a plain method hands its command over.
enum class ECommandDelivery : uint8_t {
  Send,             // at once: the command has run when the call returns
  Post,             // queued: it runs after the caller returns
  SendOnQueryScreen // sent from a query-screen window (kind 133), else posted
};

struct COMMANDMETHOD {
  const char* name;
  uint16_t id;
  ECommandDelivery delivery;
};

// The plain methods: name, command id, delivery.
#define AUT_COMMAND_METHODS(X)                                \
  X(batchDelete, 32855, Send)                                 \
  X(batchModify, 32854, Send)                                 \
  X(browseChoices, 32790, Send)                               \
  X(browseFiles, 33252, Send)                                 \
  X(cascadeWindows, 57650, Send)                              \
  X(closeTextbase, 57602, Post)                               \
  X(closeWindow, 32841, Post)                                 \
  X(commandQuery, 32818, Send)                                \
  X(copy, 57634, Send)                                        \
  X(copyRecord, 32787, Send)                                  \
  X(copyReport, 32788, Send)                                  \
  X(copySpecial1, 32918, Send)                                \
  X(copySpecial2, 32963, Send)                                \
  X(cut, 57635, Send)                                         \
  X(deleteRecord, 32804, Post)                                \
  X(changePrimaryPassword, 32776, Post)                       \
  X(changeSecondaryPassword, 32777, Post)                     \
  X(displayRecord, 32811, Post)                               \
  X(displayReport, 32809, Post)                               \
  X(duplicateRecord, 32803, Send)                             \
  X(editRecord, 32800, Post)                                  \
  X(editSecondaryRecord, 32801, Send)                         \
  X(executeQuery, 32821, Send)                                \
  X(exit, 57665, Post)                                        \
  X(exportData, 32783, Send)                                  \
  X(find, 32792, Send)                                        \
  X(findAll, 32822, Send)                                     \
  X(firstRecord, 59652, Send)                                 \
  X(fitWindowToForm, 32989, Post)                             \
  X(tileHorizontal, 57651, Send)                              \
  X(importData, 32781, Send)                                  \
  X(importDocument, 32782, Send)                              \
  X(insertDate, 32796, Send)                                  \
  X(insertTime, 32797, Send)                                  \
  X(insertEntryMark, 32995, Send)                             \
  X(insertSeries, 32798, Send)                                \
  X(lastRecord, 59653, Send)                                  \
  X(loadSet, 32826, Send)                                     \
  X(newEntry, 32793, Send)                                    \
  X(newQuery, 32820, SendOnQueryScreen)                       \
  X(newRecord, 32799, Send)                                   \
  X(nextHit, 32813, Send)                                     \
  X(nextRecord, 59654, Send)                                  \
  X(openTextbase, 57601, Send)                                \
  X(paste, 57637, Send)                                       \
  X(pasteEntry, 32786, Send)                                  \
  X(prevHit, 32814, Send)                                     \
  X(prevRecord, 59655, Send)                                  \
  X(print, 57607, Send)                                       \
  X(printPreview, 57609, Send)                                \
  X(redo, 57644, Send)                                        \
  X(refreshWindow, 32857, Send)                               \
  X(replace, 32791, Send)                                     \
  X(saveRecord, 32802, Send)                                  \
  X(saveSet, 32827, Send)                                     \
  X(saveSetAs, 32828, Send)                                   \
  X(selectEntry, 32795, Send)                                 \
  X(selectWindowForm, 32919, Send)                            \
  X(selectPrintForm, 32920, Send)                             \
  X(sendMail, 57612, Send)                                    \
  X(showImages, 32812, Send)                                  \
  X(sortReport, 32810, Send)                                  \
  X(spellCheck, 32977, Send)                                  \
  X(richTextEditor, 32785, Send)                              \
  X(undo, 57643, Send)                                        \
  X(tileVertical, 57652, Send)                                \
  X(writeReportToFile, 32784, Send)                           \
  X(deleteEntry, 32794, Send)                                 \
  X(omitRecord, 32825, Post)                                  \
  X(browseThesaurus, 33067, Send)                             \
  X(maintainThesaurus, 33068, Send)                           \
  X(setupThesaurus, 33069, Send)                              \
  X(selectForms, 32815, Send)                                 \
  X(refreshSets, 32829, Post)                                 \
  X(savedQueries, 32819, Send)                                \
  X(selectMenuScreen, 32847, Send)                            \
  X(selectQueryScreen, 32823, Send)                           \
  X(trellicNETPlaceOrder, 33072, Post)                        \
  X(trellicNETConfigure, 33076, Post)                         \
  X(trellicNETCatalogWeb, 33083, Post)

// The table the methods are made from.
std::span<const COMMANDMETHOD> autCommandMethods();

class CCommandObject : public QObject {
  Q_OBJECT

 public:
  // The owner's side: its window kind (0 none), how to close its window
  // (none: closeWindow posts Window > Close to the main window like the
  // other commands), the folder of the menu-screen file a run-time
  // menu-screen window shows, and who asks the consent gate when a call
  // reads or writes a file, sends mail or opens a page (none: nobody,
  // refused).
  struct Owner {
    unsigned kind = 0;
    std::function<void()> closeWindow;
    std::function<std::string()> menuFolder;
    std::function<CConsentAsker()> asker;
  };
  // Made by name, by another program of the user's: no window, and the
  // program asks.
  CCommandObject();
  explicit CCommandObject(Owner owner, QObject* parent = nullptr);
  // A page's command: closeWindow closes the page's own window.
  CCommandObject(std::function<void()> closeWindow, std::function<CConsentAsker()> asker, QObject* parent = nullptr);
  ~CCommandObject() override;

  unsigned WindowKind() const { return m_owner.kind; }

#define AUT_COMMAND_METHOD(name, id, how) \
  Q_INVOKABLE void name() { Deliver(id, ECommandDelivery::how); }
  AUT_COMMAND_METHODS(AUT_COMMAND_METHOD)
#undef AUT_COMMAND_METHOD

  // Runs the import the descriptor describes, to the end, without dialogs;
  // its counts are the outcome.
  Q_INVOKABLE void importDataEx(QObject* descriptor);
  Q_INVOKABLE void exportDataEx(QObject* descriptor);
  // New descriptors with their defaults for the current textbase; the
  // caller's.
  Q_INVOKABLE QObject* newImportDescriptor();
  Q_INVOKABLE QObject* newExportDescriptor();
  Q_INVOKABLE QObject* newSendMailDescriptor();
  // The named forms of the display, edit, report and printing windows
  // ("" leaves one as it is); false when a name names no form (the others
  // are still applied).
  Q_INVOKABLE bool selectFormsEx(const QString& display, const QString& edit, const QString& report,
                                 const QString& print);
  Q_INVOKABLE bool selectQueryScreenEx(const QString& name);
  // The menu-screen file (a name with a slash or backslash is a path)
  // becomes the current menu screen, which is then shown.
  Q_INVOKABLE bool selectMenuScreenEx(const QString& name);
  // Sends the current set as mail as the descriptor says, to the end.
  Q_INVOKABLE void sendMailEx(QObject* descriptor);
  // The web-service windows with the parameter.
  Q_INVOKABLE void trellicNETCatalogWebEx(const QString& parameter);
  Q_INVOKABLE void trellicNETConfigureEx(const QString& parameter);
  Q_INVOKABLE void trellicNETGetDataEx(const QString& parameter);
  Q_INVOKABLE void trellicNETPlaceOrderEx(const QString& parameter);

 private:
  void Deliver(uint16_t id, ECommandDelivery delivery);
  void OpenWebService(int code, const char* action, const char* title, const QString& parameter);
  CConsentAsker Asker() const { return m_owner.asker ? m_owner.asker() : CConsentAsker(); }

  Owner m_owner;
};
