// CSortDescriptor: the sort descriptor that scripts fill and hand to a
// recordset's Sort, which turns it into a SORTDESC (names resolved to
// fields there). The automation layer publishes its members under the
// names and in the order of kSortDescriptorMembers (dispatch ids from 1);
// this class holds the values and keeps their rules: indexes out of range
// read as "" or 0 and are not written, writing a name raises its list's
// count to index + 1 (never lowers it), writing flags leaves the count
// alone, and the constants ignore writes.
#pragma once

#include <array>
#include <cstdint>
#include <string>

class CSortDescriptor {
 public:
  static constexpr const char* kInterfaceId = "D6DA6717-C44A-418E-BAAB-4A7594D11A06";

  // Read-only constants (shorts).
  static constexpr int16_t FieldFlagREVERSE = 1;
  static constexpr int16_t FieldFlagEXPLODE = 2;
  // The per-key flag for empties last that the sort dialogs set; no sort
  // kind has a value for it.
  static constexpr int16_t SortFlagEMPTIESLAST = 4;
  static constexpr int16_t SortFlagEMPTIESFIRST = 0;
  static constexpr int16_t SortFlagOMITEMPTIES = 2;
  static constexpr int16_t SortFlagTEXTBASESORT = 4;
  static constexpr int16_t SortFlagNOSORT = 8;
  static constexpr int16_t MaxSORTFIELDS = 5;
  static constexpr int16_t MaxMERGEFIELDS = 4;
  // Alternate fields take indexes 0 to 4 although this reports 4, as
  // scripts written for the descriptor expect.
  static constexpr int16_t MaxALTFIELDS = 4;
  static constexpr int16_t SortFlagRELEVANCESORT = 16;

  int16_t sortFlags() const { return m_sortFlags; }
  void setSortFlags(int16_t flags) { m_sortFlags = flags; }

  std::string sortFieldName(int16_t index) const { return m_sort.Name(index); }
  void setSortFieldName(int16_t index, const std::string& name) { m_sort.SetName(index, name); }
  int16_t sortFieldFlags(int16_t index) const { return m_sort.Flags(index); }
  void setSortFieldFlags(int16_t index, int16_t flags) { m_sort.SetFlags(index, flags); }
  int16_t sortFieldCount() const { return m_sort.count; }

  std::string alternateFieldName(int16_t index) const { return m_alternate.Name(index); }
  void setAlternateFieldName(int16_t index, const std::string& name) { m_alternate.SetName(index, name); }
  int16_t alternateFieldFlags(int16_t index) const { return m_alternate.Flags(index); }
  void setAlternateFieldFlags(int16_t index, int16_t flags) { m_alternate.SetFlags(index, flags); }
  int16_t alternateFieldCount() const { return m_alternate.count; }

  std::string mergeFieldName(int16_t index) const { return m_merge.Name(index); }
  void setMergeFieldName(int16_t index, const std::string& name) { m_merge.SetName(index, name); }
  int16_t mergeFieldFlags(int16_t index) const { return m_merge.Flags(index); }
  void setMergeFieldFlags(int16_t index, int16_t flags) { m_merge.SetFlags(index, flags); }
  int16_t mergeFieldCount() const { return m_merge.count; }

 private:
  // One list of fields: up to N names with their flags and a count.
  template <size_t N>
  struct FieldList {
    std::array<std::string, N> names{};
    std::array<int16_t, N> flags{};
    int16_t count = 0;

    static bool InRange(int16_t index) { return index >= 0 && static_cast<size_t>(index) < N; }
    std::string Name(int16_t index) const { return InRange(index) ? names[static_cast<size_t>(index)] : std::string(); }
    int16_t Flags(int16_t index) const { return InRange(index) ? flags[static_cast<size_t>(index)] : 0; }
    void SetName(int16_t index, const std::string& name) {
      if (!InRange(index)) return;
      names[static_cast<size_t>(index)] = name;
      if (count < index + 1) count = static_cast<int16_t>(index + 1);
    }
    void SetFlags(int16_t index, int16_t value) {
      if (InRange(index)) flags[static_cast<size_t>(index)] = value;
    }
  };

  int16_t m_sortFlags = 0;
  FieldList<5> m_sort;
  FieldList<4> m_merge;
  FieldList<5> m_alternate;
};

// The members in the order of the dispatch table.
constexpr std::array<const char*, 18> kSortDescriptorMembers = {
    "FieldFlagREVERSE",     "FieldFlagEXPLODE",   "SortFlagEMPTIESLAST", "SortFlagEMPTIESFIRST",
    "SortFlagOMITEMPTIES",  "SortFlagTEXTBASESORT", "SortFlagNOSORT",    "MaxSORTFIELDS",
    "MaxMERGEFIELDS",       "sortFlags",          "MaxALTFIELDS",        "SortFlagRELEVANCESORT",
    "sortFieldName",        "sortFieldFlags",     "alternateFieldName",  "alternateFieldFlags",
    "mergeFieldName",       "mergeFieldFlags",
};
