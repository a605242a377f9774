// Engine security: the stored form of passwords. A password is compared
// without regard to case or blanks: the text is upper-cased and every blank
// removed, then hashed with PBKDF2-HMAC-SHA256 and a random salt. The
// stored text names the method and the iteration count, so both can be
// raised later without losing older hashes:
//
//   pbkdf2-sha256$<iterations>$<salt, hex>$<hash, hex>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/header.h"
#include "engine/src/header_props.h"
#include "engine/src/utf8.h"

namespace {

constexpr const char* kMethod = "pbkdf2-sha256";
// What current guidance asks of PBKDF2-HMAC-SHA256; one check costs about
// 0.15 s of a processor here (bench/password_bench). Hashes made with an
// older, smaller count (20,000) are still read, and a password is hashed
// with this count again whenever it is next changed.
constexpr int kIterations = 600000;
// The iteration counts a stored hash may name: a count read from a file
// outside these is refused (the password does not match), so that a
// crafted textbase cannot make each check take minutes. The top leaves room
// for a later, higher default at about half a second a check.
constexpr uint64_t kMinIterations = 1000;
constexpr uint64_t kMaxIterations = 2000000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

std::string canonical(std::string_view password) {
  std::string out;
  size_t pos = 0;
  while (pos < password.size()) {
    const char32_t c = engine::utf8Next(password, pos);
    if (c == U' ' || c == U'\t' || c == U'\u00A0') continue;
    engine::utf8Append(out, intlToUpper(c));
  }
  return out;
}

bool derive(std::string_view password, const std::vector<uint8_t>& salt, int iterations,
            std::vector<uint8_t>& out) {
  const std::string text = canonical(password);
  out.assign(kHashBytes, 0);
  return PKCS5_PBKDF2_HMAC(text.data(), static_cast<int>(text.size()), salt.data(), static_cast<int>(salt.size()),
                           iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) == 1;
}

}  // namespace

std::string uHashPassword(std::string_view password) {
  std::vector<uint8_t> salt(kSaltBytes);
  std::vector<uint8_t> hash;
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1 || !derive(password, salt, kIterations, hash))
    return std::string();
  return std::string(kMethod) + "$" + std::to_string(kIterations) + "$" + engine::hexBytes(salt) + "$" +
         engine::hexBytes(hash);
}

bool uPasswordMatches(std::string_view password, std::string_view stored) {
  // method $ iterations $ salt $ hash
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (parts.size() < 4) {
    const size_t end = std::min(stored.find('$', pos), stored.size());
    parts.push_back(stored.substr(pos, end - pos));
    if (end == stored.size()) break;
    pos = end + 1;
  }
  uint64_t iterations = 0;
  std::vector<uint8_t> salt, expected, actual;
  if (parts.size() != 4 || parts[0] != kMethod || !engine::parseNumber(parts[1], kMaxIterations, iterations) ||
      iterations < kMinIterations || !engine::parseHex(parts[2], salt) || !engine::parseHex(parts[3], expected) ||
      expected.size() != kHashBytes)
    return false;
  return derive(password, salt, static_cast<int>(iterations), actual) &&
         CRYPTO_memcmp(actual.data(), expected.data(), kHashBytes) == 0;
}
