// String loading, formatting, the message-output switch, and the scans
// over long texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <set>
#include <sstream>

#include "engine/files.h"
#include "engine/format.h"
#include "engine/src/string_table.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "tests/support/temp_dir.h"

namespace {

struct FormatCase {
  const char* format;
  std::string expected;
  std::vector<FmtArg> args;
};

TEST(Format, FillsSequencesFromTypedArguments) {
  const std::vector<FormatCase> cases = {
      {"%s and %s", "one and two", {"one", std::string("two")}},
      {"%d|%5d|%-5d|%05d", "-7|   42|42   |-0042", {-7, 42, 42, -42}},
      {"%u %x %X %#x %o", "4294967295 ff FF 0x1f 17", {-1, 255, 255, 31, 15}},
      {"%hu %hx", "65535 ffff", {-1, -1}},
      {"%ld %lu %I64d %lld", "1 2 3 4", {1L, 2UL, int64_t{3}, 4LL}},
      {"%.2f %e %g", "3.14 1.500000e+00 0.25", {3.14159, 1.5, 0.25}},
      {"%c%c", "A\xE2\x80\xA2", {'A', 0x2022}},
      {"%.3s|%-6s|%6s", "\xC3\xA9t\xC3\xA9|\xC3\xA9t\xC3\xA9   |  abcd", {"\xC3\xA9t\xC3\xA9s", "\xC3\xA9t\xC3\xA9", "abcd"}},
      {"%*d|%-*s|", "   7|ab  |", {4, 7, 4, "ab"}},
      {"100%% sure", "100% sure", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(uFormatArgs(c.format, c.args), c.expected) << c.format;
}

// A text whose sequences do not match its arguments must show something
// sensible and never read a wrong type or past the list.
TEST(Format, MismatchedArgumentsNeverCrash) {
  const std::vector<FormatCase> cases = {
      {"%s", "42", {42}},
      {"%d", "abc", {"abc"}},
      {"%s %s %s", "a  ", {"a"}},
      {"%d %s %x", "  ", {}},
      {"%s", "x", {"x", "surplus", 3}},
      {"%n%s", "", {"x"}},
      {"%s", "", {static_cast<const char*>(nullptr)}},
      {"%f", "2.000000", {2}},
      {"%d", "2", {2.9}},
      {"%q%", "%q%", {}},
      {"%5", "%5", {1}},
      {"%99999999999s|", std::string(4096, ' ') + "|", {""}},
  };
  for (const auto& c : cases) EXPECT_EQ(uFormatArgs(c.format, c.args), c.expected) << c.format;
}

class StringTable : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* env = std::getenv("QUILLON_STRINGS")) saved = env;
    std::filesystem::create_directories(dir.file("strings/en"));
    testing_support::writeFile(dir.file("strings/en/a.txt"),
                               "# comment\n"
                               "10\t%p has finished searching the form.\n"
                               "11\tLine one\\r\\nTab\\there \\\\ \\q\r\n"
                               "12\tRecord %d of %s (%%p stays)\n"
                               "\n"
                               "bad line\n");
    testing_support::writeFile(dir.file("strings/en/b.txt"),
                               "12\tduplicate\n13\tonly %s\n14\t%ld records changed, %s other problems.\n"
                               "15\tThe file %s is missing: %ld records not loaded.\n"
                               "16\t%*d files copied to %s; 1 pages left.\n");
    setenv("QUILLON_STRINGS", dir.file("strings").c_str(), 1);
    ASSERT_EQ(ctx.LoadLangDLL(), ST_OK);
    appSetAppInfo("Quil%lon");
  }
  void TearDown() override {
    appSetAppInfo("Quillon");
    setenv("QUILLON_STRINGS", saved.c_str(), 1);
  }

  testing_support::TempDir dir;
  CTX ctx;
  std::string saved;
};

TEST_F(StringTable, LoadsEntriesWithEscapesAndProgramName) {
  std::string out;
  EXPECT_EQ(wuLoadString(ctx, out, 10), ST_OK);
  EXPECT_EQ(out, "Quil%lon has finished searching the form.");  // a '%' in the name stays as it is
  wuLoadString(ctx, out, 11);
  EXPECT_EQ(out, "Line one\r\nTab\there \\ \\q");
  wuLoadString(ctx, out, 12, 3, "9");
  EXPECT_EQ(out, "Record 3 of 9 (%p stays)");  // the first file's entry wins
  wuLoadString(ctx, out, 13);
  EXPECT_EQ(out, "only ");  // a missing argument
  EXPECT_EQ(wuLoadString(ctx, out, 999), ST_FAIL);
  EXPECT_EQ(out, "");

  // The unformatted text keeps its sequences for the caller.
  EXPECT_EQ(wuLoadStringFormat(ctx.LangResources(), 12, out), ST_OK);
  EXPECT_EQ(out, "Record %d of %s (%%p stays)");
  EXPECT_EQ(wuLoadStringFormat(nullptr, 12, out), ST_FAIL);

  // The bad line and the repeated id are reported, not silently lost.
  EXPECT_EQ(ctx.LangResources()->Problems().size(), 2u);
}

TEST_F(StringTable, ACountOfOneAgreesWithItsNoun) {
  struct Case {
    FmtArg count;
    FmtArg other;
    const char* expected;
  };
  const Case cases[] = {
      {1, "1", "1 record changed, 1 other problem."},
      {2, "0", "2 records changed, 0 other problems."},
      {11, "21", "11 records changed, 21 other problems."},
      {0, "-1", "0 records changed, -1 other problems."},
      {1, "2.1", "1 record changed, 2.1 other problems."},
  };
  std::string out;
  for (const Case& c : cases) {
    wuLoadString(ctx, out, 14, c.count, c.other);
    EXPECT_EQ(out, c.expected);
  }
  // The text keeps its plural for the caller that formats it.
  EXPECT_EQ(wuLoadStringFormat(ctx.LangResources(), 14, out), ST_OK);
  EXPECT_EQ(out, "%ld records changed, %s other problems.");
}

// Counts agree in the template before the arguments go in: what the
// arguments hold (a file's name, a folder) comes out as it was given.
class MessageCounts : public StringTable {};

TEST_F(MessageCounts, TheArgumentsComeOutUnchanged) {
  const struct {
    uint16_t id;
    std::vector<FmtArg> args;
    const char* expected;
  } cases[] = {
      {15, {"vol 1 records.dmp", 1}, "The file vol 1 records.dmp is missing: 1 record not loaded."},
      {15, {"vol 1 records.dmp", 3}, "The file vol 1 records.dmp is missing: 3 records not loaded."},
      {15, {"1 records", "1"}, "The file 1 records is missing: 1 record not loaded."},
      {14, {1, "1 problems"}, "1 record changed, 1 problems other problems."},
      // A width taken from the arguments is no count; the literal 1 of the
      // template agrees as well.
      {16, {4, 1, "/data/1 files/"}, "   1 file copied to /data/1 files/; 1 page left."},
      {16, {1, 2, "/data/"}, "2 files copied to /data/; 1 page left."},
  };
  std::string out;
  for (const auto& c : cases) {
    wuLoadStringArgs(ctx, out, c.id, c.args);
    EXPECT_EQ(out, c.expected) << c.id;
  }
}

TEST_F(StringTable, MissingLanguageFailsWithErrorPending) {
  CTX other;
  other.langResources = "xx";
  EXPECT_EQ(other.LoadLangDLL(), ST_FAIL);
  EXPECT_EQ(other.errorDesc.errType, ERRT_OPEN);
  EXPECT_EQ(other.LangResources(), nullptr);
}

// Every string file of the program loads cleanly and no id is used twice
// (each subsystem keeps its own file, so a clash shows up only here).
TEST(ProgramStrings, LoadWithoutProblems) {
  // Where a context loads them from: $QUILLON_STRINGS, else "strings" in the
  // program's folder (none here: the working folder, as the other tests).
  const char* env = std::getenv("QUILLON_STRINGS");
  const std::filesystem::path root =
      env && *env ? std::filesystem::path(env) : std::filesystem::path(CTX().programDir) / "strings";
  ASSERT_TRUE(std::filesystem::is_directory(root)) << root;
  for (const auto& lang : std::filesystem::directory_iterator(root)) {
    std::string problem;
    auto table = CLangResources::Load(lang.path().string(), problem);
    ASSERT_TRUE(table) << problem;
    EXPECT_TRUE(table->Problems().empty()) << table->Problems().front();
  }
}

// Counts in the program's own texts: every text is formatted with each of
// its counts 1, and what comes out is looked at as a reader would: a "1"
// before a plural noun, or a plural verb in the words after it, is named.
class CountWording : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(ctx.LoadLangDLL(), ST_OK); }

  // The arguments a text's sequences take: `count` for every integer.
  static std::vector<FmtArg> ArgsFor(const std::string& format, int count) {
    std::vector<FmtArg> args;
    for (size_t i = format.find('%'); i != std::string::npos; i = format.find('%', i + 1)) {
      size_t j = i + 1;
      if (j < format.size() && format[j] == '%') {
        i = j;
        continue;
      }
      while (j < format.size() && std::string_view("-+ #0123456789.*lhILqjzt").find(format[j]) != std::string_view::npos) {
        if (format[j] == '*') args.emplace_back(4);
        ++j;
      }
      if (j >= format.size()) break;
      switch (format[j]) {
        case 'd': case 'i': case 'u': args.emplace_back(count); break;
        case 'x': case 'X': case 'o': case 'c': args.emplace_back(65); break;
        case 's': args.emplace_back("x"); break;
        case 'f': case 'e': case 'g': case 'E': case 'G': case 'F': args.emplace_back(0.5); break;
        default: break;
      }
      i = j;
    }
    return args;
  }

  // What reads wrong after a "1" in a formatted text, or empty.
  static std::string Disagreement(const std::string& text) {
    static const std::set<std::string> notPlural = {"is", "was", "has", "its", "this", "us", "as", "his", "thus", "yes"};
    static const std::set<std::string> pluralVerbs = {"have", "are", "were", "they", "them", "their", "these",
                                                      "those", "contain", "remain", "need", "exist", "do"};
    static const std::set<std::string> stops = {"of", "in", "out", "to", "by", "from", "and", "or", "with",
                                                "on", "for", "at", "per", "than", "not", "no"};
    static const std::regex one(R"((^|[^0-9.,\-])1 )");
    for (auto m = std::sregex_iterator(text.begin(), text.end(), one); m != std::sregex_iterator(); ++m) {
      const size_t after = static_cast<size_t>(m->position() + m->length());
      // The clause the count heads: up to a stop mark or the next number.
      const size_t end = text.find_first_of(".;:(\r\n0123456789", after);
      const std::string clause = text.substr(after, end == std::string::npos ? std::string::npos : end - after);
      std::istringstream words(clause);
      std::string word;
      for (int n = 0; n < 3 && words >> word; ++n) {
        while (!word.empty() && !std::isalpha(static_cast<unsigned char>(word.back()))) word.pop_back();
        if (stops.count(word)) break;
        if (word.size() > 2 && word.back() == 's' && word[word.size() - 2] != 's' && !notPlural.count(word))
          return "\"1 ... " + word + "\"";
      }
      std::istringstream rest(clause);
      while (rest >> word) {
        while (!word.empty() && !std::isalpha(static_cast<unsigned char>(word.back()))) word.pop_back();
        if (pluralVerbs.count(word)) return "\"1 ... " + word + "\"";
      }
    }
    return {};
  }

  CTX ctx;
};

TEST_F(CountWording, EveryTextWithACountOfOneAgreesWithIt) {
  // Read as they should: two counts share the verb; "names" is the verb;
  // the count is the fixed maximum of fields (500), never one.
  const std::set<uint16_t> agreeing = {62825, 62826, 16715};
  std::vector<std::string> wrong;
  size_t counted = 0;
  for (uint32_t id = 0; id <= 0xFFFF; ++id) {
    std::string format;
    if (wuLoadStringFormat(ctx.LangResources(), static_cast<uint16_t>(id), format) != ST_OK) continue;
    const std::vector<FmtArg> args = ArgsFor(format, 1);
    if (args.empty() || agreeing.count(static_cast<uint16_t>(id))) continue;
    std::string text;
    ASSERT_EQ(wuLoadStringArgs(ctx, text, static_cast<uint16_t>(id), args), ST_OK);
    ++counted;
    if (const std::string why = Disagreement(text); !why.empty())
      wrong.push_back(std::to_string(id) + " " + why + ": " + text);
  }
  EXPECT_GT(counted, 100u) << "the program's tables were read";
  std::string names;
  for (const std::string& w : wrong) names += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << wrong.size() << " texts disagree with a count of one:" << names;
}

TEST_F(CountWording, TheCorrectedTextsReadRightForOneAndForMore) {
  struct Case {
    uint16_t id;
    std::vector<FmtArg> args;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {17252, {1}, "1 record in the set has pending updates.\n"},
      {17252, {3}, "3 records in the set have pending updates.\n"},
      {16979, {1, 1}, "Deleted 1 form out of a total of 1 request."},
      {16977, {1, 1}, "Imported 1 form out of 1 attempt."},
      {16977, {1, 2}, "Imported 1 form out of 2 attempts."},
      {16980, {1, 1}, "Imported 1 query screen out of 1 attempt."},
      {59738, {1}, " Upgraded 1 Record Skeleton entry"},
      {18122, {1}, "1 record could not be read and was left out."},
      {18122, {2}, "2 records could not be read and were left out."},
      {17205, {1, 1}, "Export complete.\n\n1 record exported.\n1 not exported because it was deleted using Deferred indexing."},
      {17205, {2, 11}, "Export complete.\n\n2 records exported.\n11 not exported because they were deleted using Deferred indexing."},
      {16777, {"list.txt", 1}, "Completed processing list input file list.txt; 1 error was found."},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_EQ(wuLoadStringArgs(ctx, out, c.id, c.args), ST_OK) << c.id;
    EXPECT_EQ(out, c.expected) << c.id;
  }
  // A singular form takes the same arguments as its plural.
  for (const auto& [plural, singular] : std::vector<std::pair<uint16_t, uint16_t>>{
           {17252, 62490}, {18122, 62491}, {16777, 62492}, {17205, 62493}, {17237, 62494}}) {
    std::string a, b;
    ASSERT_EQ(wuLoadStringFormat(ctx.LangResources(), plural, a), ST_OK);
    ASSERT_EQ(wuLoadStringFormat(ctx.LangResources(), singular, b), ST_OK) << singular;
    const std::regex sequence("%[-+ #0-9.*]*[lhILqjzt]*[a-zA-Z]");
    auto sequences = [&](const std::string& t) {
      std::vector<std::string> out;
      for (auto m = std::sregex_iterator(t.begin(), t.end(), sequence); m != std::sregex_iterator(); ++m) out.push_back(m->str());
      return out;
    };
    EXPECT_EQ(sequences(a), sequences(b)) << plural << " and " << singular;
  }
}

TEST(MessageOutput, EveryModeRoutesWhereItShould) {
  struct Case {
    uint8_t mode;
    bool noSpace;
    uint8_t route;
  };
  const Case cases[] = {
      {MSGOUT_BOX, false, MSGROUTE_BOX},
      {MSGOUT_LOG, false, MSGROUTE_LOG},
      {MSGOUT_LOG_AND_BOX, false, MSGROUTE_LOG | MSGROUTE_BOX},
      {MSGOUT_FILE, false, MSGROUTE_FILE_BLOCK},
      {MSGOUT_SILENT, false, MSGROUTE_LOG},
      {MSGOUT_LOG_AND_FILE, false, MSGROUTE_LOG | MSGROUTE_FILE_LINE},
      {0, false, MSGROUTE_LOG},
      {77, false, MSGROUTE_LOG},
      {MSGOUT_FILE, true, MSGROUTE_BOX},  // a full disk forces a box
      {MSGOUT_SILENT, true, MSGROUTE_BOX},
  };
  for (const Case& c : cases) EXPECT_EQ(wuMsgRoute(c.mode, c.noSpace), c.route) << int(c.mode);
}

TEST(MessageOutput, SetMsgOutHandsBackThePreviousSetting) {
  CTX ctx;
  tagTFILE* file = reinterpret_cast<tagTFILE*>(&ctx);  // only compared, never used
  uint8_t prevMode = 0;
  tagTFILE* prevFile = file;
  wuSetMsgOut(ctx, MSGOUT_FILE, file, &prevMode, &prevFile);
  EXPECT_EQ(prevMode, MSGOUT_BOX);
  EXPECT_EQ(prevFile, nullptr);
  wuSetMsgOut(ctx, prevMode, prevFile, &prevMode, &prevFile);
  EXPECT_EQ(prevMode, MSGOUT_FILE);
  EXPECT_EQ(prevFile, file);
  EXPECT_EQ(ctx.msgOutMode, MSGOUT_BOX);
  EXPECT_EQ(ctx.msgFile, nullptr);
}

// Without a callback the engine writes the file parts itself; with one,
// every message goes to the callback and nowhere else.
TEST(MessageOutput, EngineMessagesReachTheFileOrTheCallback) {
  testing_support::TempDir dir;
  CTX ctx;
  ctx.appTitle = "Quillon";
  const std::string path = dir.file("messages.txt");
  tagTFILE* file = tFileOpen(ctx, path, TFO_CREATE);
  ASSERT_NE(file, nullptr);
  wuSetMsgOut(ctx, MSGOUT_FILE, file);
  wuOutputMessage(ctx, 0, 1, "first");
  wuSetMsgOut(ctx, MSGOUT_LOG_AND_FILE, file);
  wuOutputMessage(ctx, 0, 2, "second");
  wuSetMsgOut(ctx, MSGOUT_SILENT, file);
  wuOutputMessage(ctx, 0, 3, "dropped");

  std::vector<std::string> seen;
  engInitCtx(ctx, nullptr,
             [&](CTX&, uint32_t flags, const std::string& text, const std::string& title, uint16_t id) {
               seen.push_back(title + "/" + text + "/" + std::to_string(flags) + "/" + std::to_string(id));
               return 6;
             },
             nullptr);
  wuSetMsgOut(ctx, MSGOUT_FILE, file);
  EXPECT_EQ(wuOutputMessage(ctx, 48, 4, "to callback"), 6);
  ASSERT_EQ(tclose(file), ST_OK);

  EXPECT_EQ(testing_support::readFile(path), "\r\nQuillon\r\nfirst\r\nsecond\r\n");
  EXPECT_EQ(seen, std::vector<std::string>{"Quillon/to callback/48/4"});
}

TEST(TextScans, AnswerWhatAByteByByteLookAnswers) {
  // Texts of every length up to 200 (blocks of 64 bytes and what is left
  // after them), of letters with control characters and bytes beyond ASCII
  // here and there: the control characters found, whether the text is
  // plain ASCII, and the byte offset of each character count.
  std::mt19937 random(1234);
  const std::string pieces[] = {"a", "b", " ", "\x1F", "\x1B", "\r\n", "\xC3\xA9", "\xF0\x9D\x84\x9E", "\x7F"};
  for (size_t length = 0; length <= 200; ++length) {
    for (int round = 0; round < 4; ++round) {
      std::string text;
      while (text.size() < length) {
        const size_t pick = random() % 40;  // mostly letters
        text += pick < std::size(pieces) ? pieces[pick] : std::string(1, static_cast<char>('a' + pick % 26));
      }
      std::vector<size_t> expected, found;
      bool ascii = true;
      for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20) expected.push_back(i);
        ascii = ascii && c < 0x80;
      }
      EXPECT_EQ(uFindBytesBelow(text, 0x20, found), ascii) << length;
      EXPECT_EQ(found, expected) << length;
      size_t chars = 0;
      for (size_t at = 0; at < text.size(); ++chars) {
        EXPECT_EQ(uCharOffset(text, chars), at) << length << " " << chars;
        uNextChar(text, at);
      }
      EXPECT_EQ(uCharOffset(text, chars + 3), text.size());
    }
  }
}

TEST(TextScans, TheUtf8CheckAnswersWhatACharacterByCharacterLookAnswers) {
  // Texts of every length up to 200 of letters with characters beyond
  // ASCII, and now and then a sequence that is not UTF-8 (a stray
  // continuation byte, a lead byte cut short, an overlong form of two or
  // three bytes, a surrogate, a code point past U+10FFFF, a byte no
  // sequence starts with), at every offset within the 8- and 32-byte
  // blocks the check passes over: valid exactly when no character decodes
  // to U+FFFD but one written as EF BF BD.
  std::mt19937 random(4321);
  const std::string good[] = {"\xC3\xA9", "\xC2\xA0", "\xE2\x80\x94", "\xF0\x9D\x84\x9E", "\xEF\xBF\xBD", "\x1F", " "};
  const std::string bad[] = {"\x80",         "\xC3",         "\xE2\x80",         "\xC0\xAF", "\xE0\x80\xAF",
                             "\xE0\x9F\xBF", "\xED\xA0\x80", "\xED\xBF\xBF", "\xF4\x90\x80\x80", "\xFF"};
  size_t invalid = 0;
  for (size_t length = 0; length <= 200; ++length) {
    for (int round = 0; round < 6; ++round) {
      std::string text;
      while (text.size() < length) {
        const size_t pick = random() % 60;  // mostly letters
        if (pick < std::size(good))
          text += good[pick];
        else if (pick == 59 && round % 2 == 1)
          text += bad[random() % std::size(bad)];
        else
          text += static_cast<char>('a' + pick % 26);
      }
      bool expected = true;
      for (size_t at = 0; at < text.size() && expected;) {
        const size_t start = at;
        expected = uNextChar(text, at) != 0xFFFD || at - start == 3;
      }
      invalid += expected ? 0 : 1;
      EXPECT_EQ(uIsUtf8(text), expected) << length << " " << round;
    }
  }
  EXPECT_GT(invalid, 100u) << "the texts hold sequences that are not UTF-8";
}

}  // namespace
