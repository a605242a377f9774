// Engine objects: TBOBJINFO, the reference to a stored textbase object
// (form, query screen, set, record skeleton) by name, and its flags.
//
// The program keeps references inside form definitions, menu lines and web
// settings as a packed record of 284 bytes (Pack, Unpack), little-endian:
//
//   offset  width  member
//        0     51  name, zero-terminated (at most 50 characters' bytes)
//       51    201  description, zero-terminated
//      252     12  creation date text, zero-terminated
//      264     12  creation time text, zero-terminated
//      276      2  flags (OBJF_*)
//      278      1  label-sheet index
//      279      1  layout of a new object
//      280      1  start code
//      281      3  zero
//
// The record count of a set and the object's storage id are not packed:
// they are filled where the engine lists or loads objects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"

class CTX;

// Stored object kinds.
enum : uint8_t {
  OBJ_FORM = 1,
  OBJ_QUERY_SCREEN = 2,
  OBJ_SET = 3,
  OBJ_SKELETON = 4,
};

// TBOBJINFO flags.
enum : uint16_t {
  OBJF_PUBLIC = 0x0001,       // kept in the textbase (public)
  OBJF_PRIVATE = 0x0002,      // kept in the user file (private)
  OBJF_NONE = 0x0008,         // generated automatically: no stored object (the Basic forms)
  OBJF_NEW = 0x0010,          // a new object still to be made
  OBJF_MARKED = 0x0020,       // marked for the current object-manager operation
  OBJF_DEFAULT = 0x0040,      // the textbase default
  OBJF_DISPLAY = 0x0100,      // usage: display form
  OBJF_EDIT = 0x0200,         // usage: edit form
  OBJF_REPORT = 0x0400,       // usage: report form
  OBJF_REPORT_PRINT = 0x0800, // usage: report printing form
  OBJF_EMPTY = 0x1000,        // an empty choice (names nothing); no creation date
  OBJF_WEB_ONLY = 0x2000,     // web only
  OBJF_WEB = 0x8000,          // web
};

struct TBOBJINFO {
  static constexpr size_t kPackedSize = 284;
  static constexpr size_t kNameChars = 50;
  static constexpr size_t kDescriptionChars = 200;

  std::string name;          // at most 50 characters
  std::string description;   // at most 200 characters
  std::string createdDate;   // the locale's short date when the object was first saved
  std::string createdTime;
  uint16_t flags = 0;        // OBJF_*
  uint8_t labelSheet = 0;    // label-sheet index
  uint8_t newLayout = 0;     // layout of a new object
  uint8_t startCode = 0;     // start code of a choice
  uint32_t recordCount = 0;  // sets: records in the set (not packed)
  uint32_t objectId = 0;     // the storage id of a stored object (not packed)

  void Clear() { *this = TBOBJINFO(); }
  void Copy(const TBOBJINFO& src) { *this = src; }
  // Takes an older 134-byte description (engine/objinfo_old.h).
  void Copy_old(std::span<const uint8_t> older);
  // Same object: names equal ignoring case, the same public/private flag.
  bool Equal(const TBOBJINFO& other) const;

  // `name` cut to what a packed record keeps: at most `room` characters
  // and `room` bytes (a name is stored and compared in this form).
  static std::string FitName(std::string_view name, size_t room = kNameChars);

  // Completes a reference from its flags for an element code (1 display,
  // 2 edit, 3 report, 4 report printing form, 5 query screen, 9 record
  // skeleton: the CUR_* classes): an automatically generated one (OBJF_NONE)
  // takes the context's standard name of the code ("Basic Record Form",
  // "Basic Report Form", "Basic Query Screen", "<none>"); any other is left
  // as it is. ST_FAIL, unchanged, for another code.
  STATUS SetFromFlags(const CTX& ctx, int element);

  // The 284-byte packed record; Unpack of fewer bytes gives a cleared record
  // and false.
  std::vector<uint8_t> Pack() const;
  bool Unpack(std::span<const uint8_t> bytes);
};
