// Engine records: automatic values given at write (see auto_values.h).
#include "engine/src/auto_values.h"

#include <openssl/rand.h>

#include <algorithm>
#include <ctime>

#include "engine/header.h"
#include "engine/src/header_props.h"
#include "engine/src/store/header_store.h"
#include "engine/src/value_reader.h"
#include "engine/values.h"

namespace engine {

namespace {

// The local date (and time) in the stored form that every textbase reads
// alike, whatever its rules.
std::string autoDateText(uint8_t what) {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);  // one reading: the date and the time of the same moment
  const VDATE date{static_cast<uint16_t>(tm.tm_year + 1900), static_cast<uint8_t>(tm.tm_mon + 1),
                   static_cast<uint8_t>(tm.tm_mday)};
  const VTIME time{static_cast<uint8_t>(tm.tm_hour), static_cast<uint8_t>(tm.tm_min),
                   static_cast<uint8_t>(tm.tm_sec > 59 ? 59 : tm.tm_sec)};
  return storedDateText(date, what == AUTODATE_DATE_ONLY ? nullptr : &time);
}

// Whether a write gives field `f`, whose value is `current`, a number from
// its counter: an Automatic Number field of a new record without a value
// (a value given, as by a reload, is kept).
bool takesAutoNumber(const FLDDEF& f, bool isNew, const std::string& current) {
  return f.type == FT_AUTO_NUMBER && isNew && current.empty();
}

uint32_t autoIncrement(const FLDDEF& f) {
  const auto* info = std::get_if<AUTONUMBINFO>(&f.typeInfo);
  return info ? info->increment : 1;
}

}  // namespace

std::vector<store::AutoDraw> autoNumberDraws(CDBHeader& header, const CFValueList& values) {
  std::vector<store::AutoDraw> draws;
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& f = *header.Field(fno);
    if (f.Gone() || f.type != FT_AUTO_NUMBER) continue;
    const CFormattedValue* listed = values.FindField(&header, fno);
    if (takesAutoNumber(f, true, listed ? listed->getData() : std::string()) && autoIncrement(f) != 0)
      draws.push_back({fno, autoIncrement(f)});
  }
  return draws;
}

std::string newAutoId() {
  uint8_t b[16] = {};
  if (RAND_bytes(b, sizeof b) != 1) return std::string();
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  const std::string hex = hexBytes(b);
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
         hex.substr(20);
}

bool fillAutomaticValues(CDBHeader& header, store::Db& db, int32_t recno, bool isNew, const store::FieldValues& old,
                         std::span<const store::AutoDraw> draws, CFValueList& values, std::vector<FieldChange>& changes,
                         std::vector<std::pair<uint16_t, std::string>>& firstValues) {
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
    const FLDDEF& f = *header.Field(fno);
    if (f.Gone() || (f.type != FT_AUTO_NUMBER && f.type != FT_AUTO_ID && f.type != FT_AUTO_DATE)) continue;
    CFormattedValue* listed = values.FindField(&header, fno);
    std::string current = listed ? listed->getData() : store::valueOf(old, fno);

    std::string value;
    if (takesAutoNumber(f, isNew, current)) {
      const auto drawn =
          std::find_if(draws.begin(), draws.end(), [&](const auto& d) { return d.fno == fno && d.drawn; });
      uint32_t number = drawn != draws.end() ? drawn->value : 0;
      if (drawn == draws.end() && !store::takeAutoNumber(db, fno, autoIncrement(f), number)) return false;
      value = std::to_string(number);
    } else if (f.type == FT_AUTO_ID && isNew && current.empty()) {
      // The identifier the list showed for the new record, when it showed one.
      value = values.FieldCompStg(fno);
      if (value.empty()) value = newAutoId();
    } else if (f.type == FT_AUTO_DATE) {
      const auto* info = std::get_if<AUTODATEINFO>(&f.typeInfo);
      const AUTODATEINFO d = info ? *info : AUTODATEINFO();
      if ((isNew && current.empty()) || d.when == AUTODATE_ON_CREATE_OR_CHANGE) value = autoDateText(d.what);
    }
    if (value.empty() || value == current) continue;
    // A field that had no value stored before this write gets its value
    // with the record's first values (in place of the list's, if any);
    // else over what is stored now, the list's value written before this.
    if (store::valueOf(old, fno).empty()) firstValues.emplace_back(fno, value);
    else if (!store::putValue(db, recno, fno, current, value)) return false;
    changes.push_back({fno, current, value});
    if (listed) {
      listed->setData(value);
      listed->ClearModified();
    }
  }
  return true;
}

}  // namespace engine
