// The consent gate's table: who asks (a form script's textbase, a page of
// a textbase, the program, an asker with no name, a textbase asker with no
// textbase) against every act. The program passes without a question, a
// textbase is asked once and its answer kept, and the nameless are refused
// for every act without a question, however the user would answer. Then
// the origins a page's kept answer holds for.
#include <gtest/gtest.h>

#include <QUrl>
#include <string>

#include "app/consent_gate.h"
#include "platform/framework/message_box.h"
#include "tests/app/app_environment.h"

namespace {

using testing_support::AppEnvironment;
using testing_support::StartedContext;

class ConsentGate : public ::testing::Test {
 protected:
  AppEnvironment env;
  StartedContext started{env};
};

const struct {
  ConsentAct act;
  const char* what;
} kGateActs[] = {
    {ConsentAct::StartProgram, "/bin/ls -l"},
    {ConsentAct::OpenTextbase, "/srv/other/secret"},
    {ConsentAct::OpenPage, "http://127.0.0.1:9/page?title=Dune"},
    {ConsentAct::UseFile, "/tmp/elsewhere/out.txt"},
    {ConsentAct::SendMail, "reader@example.org"},
};

TEST_F(ConsentGate, EachAskerAgainstEachAct) {
  const std::string folder = env.file("textbases");
  CConsentAsker page =
      CConsentGate::PageAsker(QUrl::fromLocalFile(QString::fromStdString(folder + "/maps.htm")), folder, "maps");
  CConsentAsker emptyPath;
  emptyPath.kind = CConsentAsker::Kind::Textbase;
  enum class Gate { Passes, AsksOnce, Refuses };
  const struct {
    const char* name;
    CConsentAsker asker;
    Gate gate;
    const char* question;  // what the question names
  } askers[] = {
      {"a form script", CConsentAsker::Script(folder, "books"), Gate::AsksOnce, "'books'"},
      {"a page", page, Gate::AsksOnce, "maps.htm"},
      {"the program", CConsentAsker::Program(), Gate::Passes, ""},
      {"no name", CConsentAsker(), Gate::Refuses, ""},
      {"an empty path", emptyPath, Gate::Refuses, ""},
      {"a folder without a textbase", CConsentAsker::Script(folder, ""), Gate::Refuses, ""},
  };
  ASSERT_EQ(page.kind, CConsentAsker::Kind::Textbase);
  for (const auto& a : askers) {
    for (const auto& act : kGateActs) {
      const std::string at = std::string(a.name) + " / " + act.what;
      // The user would say Yes: only the gate's own rule can refuse.
      {
        platform::MessageBoxResponder boxes;
        boxes.answer(IDYES);
        EXPECT_EQ(CConsentGate::Allow(a.asker, act.act, act.what), a.gate != Gate::Refuses) << at;
        EXPECT_EQ(boxes.boxes().size(), a.gate == Gate::AsksOnce ? 1u : 0u) << at;
        if (!boxes.boxes().empty()) {
          const std::string question = boxes.boxes()[0].text.toStdString();
          EXPECT_NE(question.find(a.question), std::string::npos) << at << ": " << question;
          EXPECT_NE(question.find(act.act == ConsentAct::OpenPage ? "127.0.0.1:9" : act.what), std::string::npos)
              << at << ": " << question;
        }
      }
      // Asked again, the kept answer stands; the refused stay refused.
      platform::MessageBoxResponder again;
      again.answer(IDYES);
      EXPECT_EQ(CConsentGate::Allow(a.asker, act.act, act.what), a.gate != Gate::Refuses) << at;
      EXPECT_TRUE(again.boxes().empty()) << at;
    }
    // The acts that pass for the asker's own files and pages: a nameless
    // asker has none.
    if (a.gate == Gate::Refuses) {
      platform::MessageBoxResponder boxes;
      boxes.answer(IDYES).answer(IDYES);
      EXPECT_FALSE(CConsentGate::AllowFile(a.asker, folder + "/books.txt")) << a.name;
      EXPECT_FALSE(CConsentGate::AllowPage(a.asker, "orders.htm", folder + "/orders.htm")) << a.name;
      EXPECT_TRUE(boxes.boxes().empty()) << a.name;
    }
  }
  // Only the textbases asked were kept: one answer per act each.
  size_t kept = 0;
  for (const CConsentGate::Kept& answer : CConsentGate::KeptAnswers()) {
    EXPECT_TRUE(answer.allowed);
    EXPECT_TRUE(answer.textbase == folder + "/books" || answer.textbase == folder + "/maps") << answer.textbase;
    EXPECT_EQ(answer.origin, answer.act == ConsentAct::OpenPage ? "http://127.0.0.1:9" : "") << answer.textbase;
    ++kept;
  }
  EXPECT_EQ(kept, 2 * std::size(kGateActs));
}

TEST_F(ConsentGate, APagesAnswerHoldsForItsOriginAlone) {
  const struct {
    const char* address;
    const char* origin;
  } origins[] = {
      {"http://127.0.0.1:18081/harmless", "http://127.0.0.1:18081"},
      {"HTTP://Example.ORG:80/a?b", "http://example.org"},
      {"https://example.org:8443/", "https://example.org:8443"},
      {"http://127.0.0.1:18081@evil.example/", "http://evil.example"},
      {"/data/my page.htm", "file:///data/my%20page.htm"},
      {"file:///data/../data/page.htm", "file:///data/page.htm"},
      {"page.htm", ""},  // no folder: not one file
      {"data:text/html,<p>hi</p>", ""},
      {"about:blank", ""},
  };
  for (const auto& o : origins) EXPECT_EQ(CConsentGate::OriginOf(o.address), o.origin) << o.address;

  const CConsentAsker books = CConsentAsker::Script(env.file("textbases"), "books");
  platform::MessageBoxResponder boxes;
  boxes.answer(IDYES);
  EXPECT_TRUE(CConsentGate::Allow(books, ConsentAct::OpenPage, "http://127.0.0.1:18081/harmless"));
  // The same origin passes; another host, port or scheme is asked for.
  EXPECT_TRUE(CConsentGate::Allow(books, ConsentAct::OpenPage, "http://127.0.0.1:18081/other?x=1"));
  EXPECT_EQ(boxes.boxes().size(), 1u);
  for (const char* other : {"http://localhost:18081/leak", "http://127.0.0.1:18082/leak", "https://127.0.0.1:18081/"}) {
    boxes.answer(IDNO);
    EXPECT_FALSE(CConsentGate::Allow(books, ConsentAct::OpenPage, other)) << other;
  }
  EXPECT_EQ(boxes.boxes().size(), 4u);
  // An address of no origin is asked for each time and kept for none.
  boxes.answer(IDYES).answer(IDYES);
  EXPECT_TRUE(CConsentGate::Allow(books, ConsentAct::OpenPage, "data:text/html,<p>hi</p>"));
  EXPECT_TRUE(CConsentGate::Allow(books, ConsentAct::OpenPage, "data:text/html,<p>hi</p>"));
  EXPECT_EQ(boxes.boxes().size(), 6u);
  EXPECT_EQ(CConsentGate::KeptAnswers().size(), 4u);

  // Taken back by its origin, that answer alone goes.
  EXPECT_TRUE(CConsentGate::Forget(ConsentAct::OpenPage, books.textbase, "http://127.0.0.1:18081"));
  EXPECT_EQ(CConsentGate::KeptAnswers().size(), 3u);
  boxes.answer(IDNO);
  EXPECT_FALSE(CConsentGate::Allow(books, ConsentAct::OpenPage, "http://127.0.0.1:18081/harmless"));
  EXPECT_FALSE(CConsentGate::Allow(books, ConsentAct::OpenPage, "http://127.0.0.1:18082/leak"));
  EXPECT_EQ(boxes.boxes().size(), 7u);
}

}  // namespace
