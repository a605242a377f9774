// Form definitions: the fixed records a form keeps for its pages and its
// HTML output: the page set-up, the HTML options and the web publishing
// settings. Each is stored as one data item of a fixed size.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/gdi.h"

struct FSELEDIT;

// Page set-up flags (PAGESETUP::flags).
enum : uint8_t {
  PAGE_BREAK_REC = 0x01,         // "break_rec"
  PAGE_NEW_AT_REC = 0x02,        // "new_page_at_rec"
  PAGE_NEW_AT_SORT = 0x04,       // "new_page_at_sort"
  PAGE_LANDSCAPE = 0x10,         // "landscape"
  PAGE_LABELS = 0x20,            // labels layout: forces layout kind 3
};

// The page set-up record (item 4, 16 bytes): byte 0 flags, byte 1 unused,
// then 16-bit values. In a labels layout the bottom and right margins hold
// the label width and height, and the first page number the labels across
// (low byte) and down (high byte).
struct PAGESETUP {
  static constexpr size_t kPackedSize = 16;

  uint8_t flags = 0;           // PAGE_*
  uint8_t unused = 0;          // carried as stored
  uint16_t pageHeight = 0;
  uint16_t pageWidth = 0;
  uint16_t topMargin = 0;
  uint16_t leftMargin = 0;
  uint16_t bottomMargin = 0;   // labels: label width
  uint16_t rightMargin = 0;    // labels: label height
  uint16_t firstPage = 0;      // labels: across (low byte), down (high byte)

  uint8_t LabelsAcross() const { return static_cast<uint8_t>(firstPage & 0xFF); }
  uint8_t LabelsDown() const { return static_cast<uint8_t>(firstPage >> 8); }

  bool operator==(const PAGESETUP&) const = default;
  std::vector<uint8_t> Pack() const;
  void Unpack(std::span<const uint8_t> bytes);  // missing bytes count as zero
};

// HTML options web flags (byte 8, "wwwFlags").
enum : uint8_t {
  HTMLW_I = 0x02,
  HTMLW_C = 0x04,
  HTMLW_S = 0x08,
  HTMLW_X = 0x10,
};

// The HTML options record (item 18, 23 bytes). Its fields overlap by the
// form's layout, so the record is kept as its bytes with one accessor per
// reading of them:
//
//   0-7    the two logo references (written as zero; texts in items 19, 20)
//   8      web flags (HTMLW_*)
//   9      query screens: navigation buttons (1 "T", 2 "B", 3 "A")
//   9-10   other layouts: border width (tabular) or rule height
//   10-11  query screens: record limit ("maxrecs")
//   11-12  other layouts: rule width
//   13     query screens "usebool", others "userecsep"
//   14     rule alignment (0 "C", 1 "L", 2 "R")
//   15-18  HTML background colour ("wBgColor")
//   19-22  background image reference (written as zero; text in item 47)
struct HTMLOPTIONS {
  static constexpr size_t kPackedSize = 23;

  std::array<uint8_t, kPackedSize> bytes{};
  std::string leadLogo;         // "leadlogo", item 19
  std::string trailLogo;        // "traillogo", item 20
  std::string backgroundImage;  // "wBgImage", item 47

  uint8_t WebFlags() const { return bytes[8]; }
  void SetWebFlags(uint8_t v) { bytes[8] = v; }
  uint8_t NavigationButtons() const { return bytes[9]; }
  uint16_t BorderWidth() const { return U16(9); }
  void SetBorderWidth(uint16_t v) { SetU16(9, v); }
  uint16_t RecordLimit() const { return U16(10); }
  void SetRecordLimit(uint16_t v) { SetU16(10, v); }
  uint16_t RuleWidth() const { return U16(11); }
  void SetRuleWidth(uint16_t v) { SetU16(11, v); }
  void SetNavigationButtons(uint8_t v) { bytes[9] = v; }
  uint8_t PasswordByte() const { return bytes[12]; }  // query screens
  uint8_t UseRecordSeparator() const { return bytes[13]; }  // "usebool" in query screens
  void SetUseRecordSeparator(uint8_t v) { bytes[13] = v; }
  uint8_t RuleAlignment() const { return bytes[14]; }
  void SetRuleAlignment(uint8_t v) { bytes[14] = v; }
  COLORREF BackgroundColor() const;
  // What a query screen starts with: no navigation buttons, no record
  // separator, 20 records to a page.
  void SetQueryScreenDefaults();

  bool operator==(const HTMLOPTIONS&) const = default;
  // The stored record: the reference slots are written as zero.
  std::vector<uint8_t> Pack() const;
  void Unpack(std::span<const uint8_t> bytes);  // missing bytes count as zero

 private:
  uint16_t U16(size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
  void SetU16(size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v);
    bytes[at + 1] = static_cast<uint8_t>(v >> 8);
  }
};

// The web publishing settings block (item 44, 2837 bytes; "cgi_options:").
// Its layout belongs to the web settings pages; the form runtime carries it
// unchanged and reads only what is named here. Seven object references of
// 285 bytes (a flag byte and a packed reference) lie at 533 + 285 i for
// i = 0 to 5 and at 2243; the second is the web display form, the fourth the
// web report form.
// Its web list switches: a page shown without its form list.
enum : uint8_t {
  WEBLIST_NO_DISPLAY = 0x01,
  WEBLIST_NO_REPORT = 0x02,
  WEBLIST_NO_EDIT = 0x04,
};
struct WEBPUBSETTINGS {
  static constexpr size_t kPackedSize = 2837;
  static constexpr size_t kOlderSize = 1637;      // the layout older blocks are read into
  static constexpr size_t kReferenceRecord = 285;
  static constexpr size_t kListFlagsAt = 2835;
  static constexpr size_t kChoiceClassAt = 10;
  // The references of the web display, edit and report forms.
  static constexpr size_t kDisplayForm = 1, kEditForm = 2, kReportForm = 3;

  std::array<uint8_t, kPackedSize> bytes{};

  // The web list switches (WEBLIST_*).
  uint8_t ListFlags() const { return bytes[kListFlagsAt]; }
  void SetListFlags(uint8_t v) { bytes[kListFlagsAt] = v; }
  // The web element choices the form's pages start with: the class byte
  // (0 while nothing was ever chosen) and the display, edit and report
  // references, which the choices keep as their entries 0, 1 and 2. The
  // other fields of `choices` are not kept here and are left as they are.
  uint8_t ChoiceClass() const { return bytes[kChoiceClassAt]; }
  void GetChoices(FSELEDIT& choices) const;
  void SetChoices(const FSELEDIT& choices);
  // The packed TBOBJINFO of reference `i` (0 to 6), after its flag byte.
  std::span<const uint8_t> Reference(size_t i) const {
    const size_t at = (i < 6 ? 533 + kReferenceRecord * i : 2243) + 1;
    return std::span<const uint8_t>(bytes).subspan(at, kReferenceRecord - 1);
  }

  bool operator==(const WEBPUBSETTINGS&) const = default;
  // Reads an older block of any other length (1629 bytes, 1377 bytes or
  // fewer, or the 1637-byte layout) into this one.
  void ConvertOlder(std::span<const uint8_t> older);
};

// One older 135-byte reference record (a flag byte and an older 134-byte
// object reference) into the current 285-byte record.
void fwUpgradeFormRefRecord(std::span<const uint8_t> older, std::span<uint8_t> out);
