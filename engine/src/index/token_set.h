// Engine index (internal): a set of word tokens kept flat, for the word
// lists' knowledge of which tokens they hold (indexer.h). A load looks up
// every token of every record's text in it (some hundred a record), so a
// look-up must cost about one cache line: the slots are one array probed in
// line (a slot holds the token's hash and where its text lies), the texts
// one string. A node-based set took two or three cache misses and a
// division by a prime a look-up, a tenth of a catalogue's load.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TokenSet {
 public:
  bool Contains(std::string_view token) const { return Find(token, Hash(token)) != kNone; }
  // Adds a token not yet held.
  void Insert(std::string_view token) {
    if ((count_ + 1) * 2 > slots_.size()) Grow();
    const uint64_t hash = Hash(token);
    size_t i = Start(hash);
    while (slots_[i].length != kEmpty) i = Next(i);
    slots_[i] = {hash, static_cast<uint32_t>(texts_.size()), static_cast<uint32_t>(token.size())};
    texts_.append(token);
    ++count_;
  }
  void Erase(std::string_view token) {
    size_t hole = Find(token, Hash(token));
    if (hole == kNone) return;
    // The slots after it in its run move back where their probe would
    // find them, so that no look-up stops early at the hole. Its text
    // stays in texts_ until the set is cleared (erasing is rare).
    slots_[hole].length = kEmpty;
    for (size_t i = Next(hole); slots_[i].length != kEmpty; i = Next(i)) {
      const size_t home = Start(slots_[i].hash);
      // Movable when its home does not lie in (hole, i] going round.
      const bool between = hole <= i ? hole < home && home <= i : hole < home || home <= i;
      if (between) continue;
      slots_[hole] = slots_[i];
      slots_[i].length = kEmpty;
      hole = i;
    }
    --count_;
  }
  size_t Size() const { return count_; }
  void Clear() {
    slots_.clear();
    texts_.clear();
    count_ = 0;
  }

 private:
  struct Slot {
    uint64_t hash;
    uint32_t at;
    uint32_t length;  // kEmpty: no token
  };
  static constexpr uint32_t kEmpty = UINT32_MAX;
  static constexpr size_t kNone = SIZE_MAX;
  static uint64_t Hash(std::string_view token) { return std::hash<std::string_view>{}(token); }
  size_t Start(uint64_t hash) const { return static_cast<size_t>(hash) & (slots_.size() - 1); }
  size_t Next(size_t i) const { return (i + 1) & (slots_.size() - 1); }
  size_t Find(std::string_view token, uint64_t hash) const {
    if (slots_.empty()) return kNone;
    for (size_t i = Start(hash);; i = Next(i)) {
      const Slot& s = slots_[i];
      if (s.length == kEmpty) return kNone;
      if (s.hash == hash && s.length == token.size() && std::string_view(texts_).substr(s.at, s.length) == token)
        return i;
    }
  }
  void Grow() {
    std::vector<Slot> old(slots_.size() ? slots_.size() * 2 : 1024, Slot{0, 0, kEmpty});
    old.swap(slots_);
    for (const Slot& s : old) {
      if (s.length == kEmpty) continue;
      size_t i = Start(s.hash);
      while (slots_[i].length != kEmpty) i = Next(i);
      slots_[i] = s;
    }
  }
  std::vector<Slot> slots_;  // a power of two of them, at most half used
  std::string texts_;
  size_t count_ = 0;
};

}  // namespace engine
