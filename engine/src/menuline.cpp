// Engine objects: packing a menu line and converting the older records.
#include "engine/menuline.h"

#include <algorithm>

#include "engine/bytes.h"
#include "engine/objinfo_old.h"

namespace {

constexpr size_t kUnused520 = 520;
constexpr size_t kIconFile = 780;
constexpr size_t kIconDir = 1040;
constexpr size_t kUnused1300 = 1300;
constexpr size_t kUnusedReference = 1560;
constexpr size_t kInitial = 1844;
constexpr size_t kAction = 3548;
constexpr size_t kArgument = 3549;
constexpr size_t kQueryName = 3550;

// Flags word of a packed reference, and its bit for an empty choice.
constexpr size_t kReferenceFlags = 276;
constexpr uint16_t kEmptyChoice = 0x1000;

// The older MENULINE (1253 bytes): target file, directory, an unused field
// and the icon file (260 bytes each), the query screen as an older
// reference at 1040, action at 1174, argument at 1175, the saved query name
// (51 bytes) at 1176.
constexpr size_t kLineQueryScreen = 1040;
constexpr size_t kLineAction = 1174;
constexpr size_t kLineQueryName = 1176;

// MenuLineEx_old (2521 bytes): the six 260-byte fields as now, the unused
// reference at 1560 and the six initial elements from 1694 as older
// references, action at 2498, argument at 2499, a 21-byte query name at 2500.
constexpr size_t kOldInitial = 1694;
constexpr size_t kOldAction = 2498;
constexpr size_t kOldQueryName = 2500;
constexpr size_t kOldQueryNameField = 21;


template <size_t N>
void CopyBytes(const CByteReader& r, size_t at, std::array<uint8_t, N>& out) {
  const auto bytes = r.Bytes(at, N);
  std::copy(bytes.begin(), bytes.end(), out.begin());
}

// The target, the icon and the two unused 260-byte fields: the same in the
// current record and in MenuLineEx_old; MENULINE has the first four.
void ReadPaths(const CByteReader& r, MenuLineEx& line, bool all) {
  line.targetFile = r.Text(0, MenuLineEx::kPathField);
  line.targetDir = r.Text(MenuLineEx::kPathField, MenuLineEx::kPathField);
  CopyBytes(r, kUnused520, line.unused520);
  line.iconFile = r.Text(kIconFile, MenuLineEx::kPathField);
  if (!all) return;
  line.iconDir = r.Text(kIconDir, MenuLineEx::kPathField);
  CopyBytes(r, kUnused1300, line.unused1300);
}

MenuLineEx::ReferenceBytes EmptyReference() {
  MenuLineEx::ReferenceBytes ref{};
  ref[kReferenceFlags] = kEmptyChoice & 0xFF;
  ref[kReferenceFlags + 1] = kEmptyChoice >> 8;
  return ref;
}

}  // namespace

MenuLineEx::MenuLineEx() { initial.fill(EmptyReference()); }

std::vector<uint8_t> MenuLineEx::Pack() const {
  CByteWriter w(kPackedSize);
  w.Text(0, kPathField, targetFile);
  w.Text(kPathField, kPathField, targetDir);
  w.Bytes(kUnused520, unused520);
  w.Text(kIconFile, kPathField, iconFile);
  w.Text(kIconDir, kPathField, iconDir);
  w.Bytes(kUnused1300, unused1300);
  w.Bytes(kUnusedReference, unusedReference);
  for (size_t i = 0; i < initial.size(); ++i) w.Bytes(kInitial + i * kReferenceSize, initial[i]);
  w.U8(kAction, initialAction);
  w.U8(kArgument, actionArgument);
  w.Text(kQueryName, kQueryNameField, queryName);
  return w.Bytes();
}

void MenuLineEx::Unpack(std::span<const uint8_t> bytes) {
  const CByteReader r(bytes);
  ReadPaths(r, *this, true);
  CopyBytes(r, kUnusedReference, unusedReference);
  for (size_t i = 0; i < initial.size(); ++i) CopyBytes(r, kInitial + i * kReferenceSize, initial[i]);
  initialAction = r.U8(kAction);
  actionArgument = r.U8(kArgument);
  queryName = r.Text(kQueryName, kQueryNameField);
}

void MenuLineEx::Copy(std::span<const uint8_t> older, int textbaseLine) {
  if (older.size() != kMenuLineSize && older.size() != kOldPackedSize) {
    Unpack(older);
    return;
  }
  *this = MenuLineEx();
  if (older.size() == kMenuLineSize) {
    const CByteReader r(older);
    ReadPaths(r, *this, false);
    if (textbaseLine) {
      initial[MLINIT_QUERY_SCREEN] = tbfObjInfoFromOld(r.Bytes(kLineQueryScreen, kObjInfoOldSize));
      initialAction = r.U8(kLineAction);
      actionArgument = r.U8(kLineAction + 1);
      queryName = r.Text(kLineQueryName, kQueryNameField);
    }
    return;
  }
  const CByteReader r(older);
  ReadPaths(r, *this, true);
  unusedReference = tbfObjInfoFromOld(r.Bytes(kUnusedReference, kObjInfoOldSize));
  for (size_t i = 0; i < initial.size(); ++i)
    initial[i] = tbfObjInfoFromOld(r.Bytes(kOldInitial + i * kObjInfoOldSize, kObjInfoOldSize));
  initialAction = r.U8(kOldAction);
  actionArgument = r.U8(kOldAction + 1);
  queryName = r.Text(kOldQueryName, kOldQueryNameField);
}
