// Engine records (internal): the values the engine gives automatic fields
// when a record is written.
//
// Automatic Number: the field's counter, for a new record whose value is
// empty (a value given, as by a reload, is kept). Automatic ID: a random
// identifier (UUID form), for a new record whose value is empty. Automatic
// Date: the local date (yyyy-mm-dd) or date and time (yyyy-mm-dd hh:mm:ss)
// when the record is created, or on every write when the field says so.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/src/store/record_store.h"

class CDBHeader;
class CFValueList;

namespace engine {

namespace store {
class Db;
}

// A random identifier in UUID form (version 4); empty when the system has
// no randomness to give.
std::string newAutoId();

// One field's value before and after a write.
struct FieldChange {
  uint16_t fno;
  std::string before;
  std::string after;
};

// The Automatic Numbers a new record with `values` takes from its fields'
// counters, for store::newRecord to draw with the record's number: each
// field fillAutomaticValues gives a number that moves its counter (an
// increment of 0 only reads it).
std::vector<store::AutoDraw> autoNumberDraws(CDBHeader& header, const CFValueList& values);

// Inside the write's transaction: gives record `recno` its automatic
// values, puts them into the list's values of those fields, and appends
// them to `changes`. A new record's Automatic Number is the one `draws`
// holds drawn for its field (autoNumberDraws, after store::newRecord),
// else it is taken here. A value over one stored before this write is
// stored here; a field that had none stored gets its value in
// `firstValues` (in place of the list's), for the caller to store with the
// record's other first values in one write. False with the error raised.
bool fillAutomaticValues(CDBHeader& header, store::Db& db, int32_t recno, bool isNew, const store::FieldValues& old,
                         std::span<const store::AutoDraw> draws, CFValueList& values, std::vector<FieldChange>& changes,
                         std::vector<std::pair<uint16_t, std::string>>& firstValues);

}  // namespace engine
