// Secrets the engine keeps: a textbase holding password hashes is its
// owner's alone from its first byte (0600, or stricter by the umask), also
// when it gains its passwords later; a stored hash names an iteration count
// within bounds, so that a crafted file cannot make each check slow.
#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <sys/stat.h>

#include <filesystem>

#include "engine/header.h"
#include "engine/records.h"
#include "engine/src/header_props.h"
#include "engine/textbase.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

// Sets the process's umask for a scope.
class Umask {
 public:
  explicit Umask(mode_t mask) : saved_(::umask(mask)) {}
  ~Umask() { ::umask(saved_); }

 private:
  mode_t saved_;
};

// A structure definition whose [passwords] section holds a master password.
std::string withMasterPassword() {
  return std::string(testing_support::kBooksDefinition) + "[passwords]\nmaster=" + uHashPassword("Open Sesame") + "\n";
}

TEST(Secrets, ATextbaseWithPasswordsIsItsOwnersAloneFromTheStart) {
  struct Case {
    mode_t umask;
    bool passwords;
    unsigned mode;
  };
  const Case cases[] = {
      {0, false, 0644},     // no secret: the usual permissions
      {022, false, 0644},
      {0, true, 0600},      // hashes: the owner's alone, whatever the umask allows
      {022, true, 0600},
      {077, true, 0600},
      {0177, true, 0600},   // the stricter of the two
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "umask " << std::oct << c.umask << (c.passwords ? " with" : " without")
                                    << " passwords");
    Umask mask(c.umask);
    TextbaseFixture tb;
    ASSERT_TRUE(tb.Create("books", c.passwords ? withMasterPassword() : testing_support::kBooksDefinition));
    EXPECT_EQ(testing_support::fileMode(tb.path()), c.mode);
  }
}

TEST(Secrets, ATextbaseThatGainsAPasswordBecomesItsOwnersAlone) {
  Umask mask(022);
  TextbaseFixture tb;
  ASSERT_TRUE(tb.Create());
  ASSERT_EQ(testing_support::fileMode(tb.path()), 0644u);
  CDBCtx db;  // open while the password is set: its log holds the hash first
  ASSERT_EQ(tb.Open(db), ST_OK);
  auto h = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
  ASSERT_TRUE(h);
  h->SetMasterPassword("Open Sesame");
  ASSERT_EQ(h->WriteDBh(), ST_OK);
  EXPECT_EQ(testing_support::fileMode(tb.path()), 0600u);
  EXPECT_EQ(testing_support::fileMode(tb.path() + "-wal"), 0600u);
  EXPECT_EQ(testing_support::fileMode(tb.path() + "-shm"), 0600u);
}

// A stored hash of `password` made with `iterations`, as the engine writes
// them (the text upper-cased, blanks removed).
std::string hashWith(const std::string& canonical, int iterations) {
  const std::vector<uint8_t> salt(16, 0x5A);
  std::vector<uint8_t> hash(32);
  PKCS5_PBKDF2_HMAC(canonical.data(), static_cast<int>(canonical.size()), salt.data(), static_cast<int>(salt.size()),
                    iterations, EVP_sha256(), static_cast<int>(hash.size()), hash.data());
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + engine::hexBytes(salt) + "$" + engine::hexBytes(hash);
}

TEST(Secrets, AStoredIterationCountOutsideItsBoundsMatchesNothing) {
  struct Case {
    int iterations;
    bool accepted;
  };
  const Case cases[] = {{20000, true}, {1000, true}, {200000, true}, {999, false}, {200001, false}, {1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iterations);
    EXPECT_EQ(uPasswordMatches("open sesame", hashWith("OPENSESAME", c.iterations)), c.accepted);
  }
  // A count that would take minutes to check is refused without checking.
  const std::string crafted = "pbkdf2-sha256$10000000$" + engine::hexBytes(std::vector<uint8_t>(16, 1)) + "$" +
                              engine::hexBytes(std::vector<uint8_t>(32, 2));
  EXPECT_FALSE(uPasswordMatches("anything", crafted));
  EXPECT_TRUE(uPasswordMatches("Open Sesame", uHashPassword("open sesame")));
}

}  // namespace
