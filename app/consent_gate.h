// The consent gate: the one place that decides whether content that came
// with a textbase (its form scripts, its local pages) may start a program,
// open a file, open another textbase or open a page outside its folder.
// Every caller says who asks; an asker with no name, or a textbase asker
// without a textbase, is refused, never let through. The user's answers are
// kept per textbase, one per kind of act (for pages, one per textbase and
// origin), in the user's settings file, where Tools > Options lists them
// and takes them back.
#pragma once

#include <QString>
#include <QUrl>
#include <functional>
#include <string>
#include <vector>

// Who asks the gate.
struct CConsentAsker {
  enum class Kind {
    Nobody,    // nothing known of the asker: refused
    Program,   // the program's own pages, another program of the user: let through
    Textbase,  // a textbase's form script or local page: asked, per textbase
  };
  Kind kind = Kind::Nobody;
  std::string textbase;  // Textbase: the textbase's path, folder and name ("/data/books")
  QString page;          // Textbase: the local page that asks; empty for a form script
  // What stops while the user answers a question or dialog that the asker
  // opened (the gate's own questions among them): a form script's time
  // limit. Called with true as the wait begins, false as it ends.
  std::function<void(bool asking)> whileAsking;

  static CConsentAsker Program() { return {Kind::Program, {}, {}, {}}; }
  // A textbase's form script; `folder` and `name` as the textbase's header has them.
  static CConsentAsker Script(const std::string& folder, const std::string& name);

  // Runs `wait` (a message box, a dialog: whatever waits on the user) with
  // the asker's clock stopped, and answers what it answers.
  template <class F>
  decltype(auto) WhileUserAnswers(F&& wait) const {
    struct Hold {
      const std::function<void(bool)>& stop;
      explicit Hold(const std::function<void(bool)>& s) : stop(s) { if (stop) stop(true); }
      ~Hold() { if (stop) stop(false); }
    } hold(whileAsking);
    return wait();
  }
};

// What the asker wants to do. The values are stored nowhere; each has a
// section of the settings file for its kept answers.
enum class ConsentAct {
  StartProgram,  // start a program or open a file with the desktop's handler
  OpenTextbase,  // open a textbase other than its own
  OpenPage,      // open a page or address that is not a local file of its own textbase
  UseFile,       // read or write a file outside its textbase's folder (import, export)
  SendMail,      // send records as e-mail
};

class CConsentGate {
 public:
  // Whether `asker` may do `act` to `what` (the program and its arguments,
  // the other textbase's path, the page's address). A textbase's kept
  // answer stands; without one the user is asked, naming the textbase (and
  // the page that asks) and what it wants, and the answer is kept. An
  // answer for a page holds for the origin of its address (scheme, host and
  // port; a local file for that file alone); an address of no such origin
  // (data:, about:) is asked for every time.
  static bool Allow(const CConsentAsker& asker, ConsentAct act, const std::string& what);

  // Who a hosted page at `url` is: the program's own pages (qrc:) the
  // program; a local file in the folder (or below) of the textbase
  // `folder`/`name` that textbase, the page named; anything else nobody
  // (such a page gets no object model at all).
  static CConsentAsker PageAsker(const QUrl& url, const std::string& folder, const std::string& name);
  // Whether `path` (a local file) lies in `folder` or below it.
  static bool InFolder(const std::string& path, const std::string& folder);

  // The acts whose target may be the asker's own: a page that `page`
  // resolves to (`resolved`, a path or an address) in the folder of the
  // asker's textbase is opened without a question, any other is asked
  // for as OpenPage; a file there is read or written without one, any
  // other asked for as UseFile.
  static bool AllowPage(const CConsentAsker& asker, const std::string& page, const std::string& resolved);
  static bool AllowFile(const CConsentAsker& asker, const std::string& path);

  // The answers kept in the user's settings file.
  struct Kept {
    ConsentAct act;
    std::string textbase;  // its path
    bool allowed;
    std::string origin;    // OpenPage: the origin it holds for ("http://host:port"); empty for other acts
  };
  static std::vector<Kept> KeptAnswers();
  // Takes a kept answer back: the textbase is asked again next time.
  static bool Forget(ConsentAct act, const std::string& textbase, const std::string& origin = std::string());
  // The origin a page's kept answer holds for: "scheme://host[:port]" in
  // lower case, without the scheme's default port; a local file's address
  // ("file:///folder/page.htm"); empty for an address of neither kind.
  static std::string OriginOf(const std::string& address);
};
