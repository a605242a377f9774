// Delimiter tokens: the defaults, the external names both ways, and the
// limit of a token's text.
#include <gtest/gtest.h>

#include "engine/impexp.h"
#include "tests/engine/textbase_fixture.h"

namespace {

class DelimiterTokens : public ::testing::Test {
 protected:
  testing_support::TextbaseFixture tb;
  CTX& ctx = tb.ctx();
  std::string Ext(std::string_view internal) {
    std::string out;
    ieIntTokToExtTok(ctx, internal, out);
    return out;
  }
  std::string Int(std::string_view external) {
    std::string out;
    ieExtTokToIntTok(ctx, external, out);
    return out;
  }
};

TEST_F(DelimiterTokens, TheTableHoldsTheDefaults) {
  IMPEXP_TOKEN_TABLE table;
  ieInitCommaDLTokenTable(ctx, table);
  const std::pair<uint16_t, const char*> expected[] = {
      {16, "{CR}{LF}"}, {17, ","}, {18, "|"}, {19, "\""}, {20, "\""}, {21, "!"}};
  for (const auto& [id, external] : expected) {
    const IMPEXP_ASC_TOKEN* token = ieFindImpExpCommaDLToken(table, id);
    ASSERT_NE(token, nullptr) << id;
    EXPECT_EQ(Ext(token->text), external) << id;
    EXPECT_EQ(token->length, static_cast<int16_t>(token->text.size())) << id;
  }
  EXPECT_EQ(ieFindImpExpCommaDLToken(table, 22), nullptr);
  EXPECT_EQ(ieFindImpExpCommaDLToken(table, 0), nullptr);
}

TEST_F(DelimiterTokens, ExternalNamesConvertBothWays) {
  struct Case {
    const char* internal;
    const char* external;
  };
  const Case cases[] = {
      {"\r\n", "{CR}{LF}"}, {"\t", "{TAB}"}, {" ", "{SPACE}"}, {"", "{NONE}"},
      {"a b", "a{SPACE}b"}, {"{x}", "{x}"}, {"é;", "é;"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Ext(c.internal), c.external) << c.internal;
    EXPECT_EQ(Int(c.external), c.internal) << c.external;
  }
  // Typed names in any letter case; a brace that starts no name is text.
  EXPECT_EQ(Int("{cr}{Lf}"), "\r\n");
  EXPECT_EQ(Int("{tab"), "{tab");
  EXPECT_EQ(Int("{none}"), "");
}

TEST_F(DelimiterTokens, ALongTokenIsCutAtAWholeCharacter) {
  IMPEXP_ASC_TOKEN token;
  std::string text;
  for (int i = 0; i < 60; ++i) text += "ü";
  token.Set(text);
  EXPECT_EQ(token.text.size(), 49u * 2);
  EXPECT_EQ(token.length, 98);
  token.Set("ab");
  EXPECT_EQ(token.text, "ab");
  EXPECT_EQ(token.length, 2);
}

}  // namespace
