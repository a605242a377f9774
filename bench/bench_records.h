// Benchmarks: 100,000 generated records shaped like the sample catalogue's
// (the same field numbers: titles, authors, subjects, notes, years, dates of
// acquisition day first), the same on every run.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace bench {

constexpr int kRecords = 100000;

using Record = std::vector<std::pair<uint16_t, std::string>>;  // field number, value

// Made once, on first use.
const std::vector<Record>& records();

}  // namespace bench
