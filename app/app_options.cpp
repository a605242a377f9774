// CTrlAppOptions: reading and writing the preferences.
#include "app/app_options.h"

#include <strings.h>

#include <algorithm>
#include <string>

#include "app/profile_values.h"
#include "platform/text_encoding.h"

namespace {

constexpr size_t kMaxText = 999;
constexpr int8_t kDefaultEntryMark = -107;  // 0x95, the bullet of Windows-1252
constexpr int kDefaultSmtpPort = 25;

// Every plain numeric key, in the order the reader reads them: section (null
// for the main one), key, member, default, read only. The callback gets the
// member by reference, so one list serves reading and writing.
template <class Options, class F>
void ForEachNumber(Options& o, F&& f) {
  // A null section is replaced by the caller: Read uses the section it was given, Write uses
  // kMainSection.
  f(nullptr, "LDate", o.LDate, 0, false);
  f(nullptr, "SaveElementsPublic", o.SaveElementsPublic, 0, false);
  // True in the last place marks a key that Read takes but Write passes over, so saving the
  // preferences does not touch its entry.
  f(nullptr, "HtmlHelp", o.HtmlHelp, 0, true);
  f(nullptr, "SilentP", o.SilentP, 1, false);
  f(kHighlightSection, "Display", o.Display, 1, false);
  f(kHighlightSection, "Printing", o.Printing, 1, false);
  f(nullptr, "TabToQBEButton", o.TabToQBEButton, 1, false);
  f(nullptr, "InitialWindow", o.InitialWindow, 1, false);
  f(nullptr, "SynchWin", o.SynchWin, 0, false);
  f(nullptr, "TabToHTMLBoolean", o.TabToHTMLBoolean, 1, false);
  f(kImagingSection, "ThumbNailRows", o.ThumbNailRows, 2, false);
  f(kImagingSection, "ThumbNailColumns", o.ThumbNailColumns, 2, false);
  // This default, like those of the thumbnail counts and Despeckle, is repeated as the fallback in
  // Read's range checks; change both together.
  f(kImagingSection, "WinFitFlags", o.WinFitFlags, 2, false);
  f(kImagingSection, "PreferenceFlags", o.PreferenceFlags, 0, false);
  f(kImagingSection, "DisplayImageAnnotation", o.DisplayImageAnnotation, 1, false);
  f(kImagingSection, "ScaleToGray", o.ScaleToGray, 0, false);
  f(kImagingSection, "MultiplePageImage", o.MultiplePageImage, 1, false);
  f(kImagingSection, "FastPrint", o.FastPrint, 0, true);
  f(kImagingSection, "Win3xFileName", o.Win3xFileName, 0, false);
  f(kImagingSection, "PrintNoScale", o.PrintNoScale, 0, true);
  f(kImagingSection, "Despeckle", o.Despeckle, 10, false);
  f(nullptr, "RptBorderWidth", o.RptBorderWidth, 1, true);
  f(nullptr, "InsertNewEntry", o.InsertNewEntry, 1, false);
  f(nullptr, "Edge3D", o.Edge3D, 0, false);
  f(nullptr, "AutoReport", o.AutoReport, 0, false);
  f(nullptr, "AutoReportOpt", o.AutoReportOpt, 0, false);
  f(nullptr, "PrintUsing", o.PrintUsing, 0, false);
  f(nullptr, "PrintUsingOpt", o.PrintUsingOpt, 0, false);
  f(nullptr, "LargeButtons", o.LargeButtons, 0, false);
  f(nullptr, "AutoURLDetect", o.AutoURLDetect, 1, false);
  f(nullptr, "EmptyTBNotify", o.EmptyTBNotify, 1, false);
  f(nullptr, "SortFieldLists", o.SortFieldLists, 0, false);
  f(nullptr, "ReportFormatInterval", o.ReportFormatInterval, 200, true);
  f(nullptr, "WriteToFileFormatInterval", o.WriteToFileFormatInterval, 500, true);
  f(nullptr, "StatusCheckInterval", o.StatusCheckInterval, 1000, true);
  f(nullptr, "ImpDocBuffSize", o.ImpDocBuffSize, 64000, true);
  f(nullptr, "SQLRemoveTries", o.SQLRemoveTries, 5, true);
}

// The keys of texts in the main section.
template <class Options, class F>
void ForEachText(Options& o, F&& f) {
  f("SMTPServerName", o.SMTPServerName);
  f("SMTPUsername", o.SMTPUsername);
  f("SMTPPassword", o.SMTPPassword);
}

std::string CustomColorKey(int n) { return "CustomColor" + std::to_string(n); }
std::string IpKey(int n) { return "SMTPIPAddress" + std::to_string(n); }

// Only the low byte is tested, and it must hold exactly one of the four modes: 0x0102 passes as
// mode 2, while 3 is refused. Higher bits are ignored here and kept by the caller.
bool ValidFitMode(uint16_t flags) {
  const int mode = flags & 0xFF;
  return mode == 1 || mode == 2 || mode == 4 || mode == 8;
}

}  // namespace

// Loads every value first, then replaces those out of range, and builds the entry marks last
// because they depend on the checked UnicodeSignifier.
void CTrlAppOptions::Read(const std::string& file, const std::string& section) {
  const fwprofile::Reader in(file);
  ForEachNumber(*this, [&](const char* keySection, const char* key, auto& field, int def, bool) {
    using T = std::remove_reference_t<decltype(field)>;
    // The number is narrowed to the member's own type here, so the range checks further down see
    // the narrowed value.
    field = static_cast<T>(in.Int(keySection ? keySection : section, key, def));
  });
  in.Colour(kHighlightSection, "Color", Color);
  ImageDrive = in.Text(kImagingSection, "ImageDrive", "", 12);
  // Keys count from 1 and the array from 0: CustomColor16 goes to CustomColor[15]. Write uses the
  // same shift.
  for (int n = 1; n <= 16; ++n) in.Colour(section, CustomColorKey(n), CustomColor[n - 1]);
  // Only the low byte of the open warning counts.
  LastTBWarning = static_cast<uint8_t>(in.Int(section, "LastTBWarning", 1));
  // The mark is held as a signed byte, so 149 and -107 in the file both mean byte 0x95.
  UnicodeSignifier = static_cast<int8_t>(in.Int(kEntryMarkSection, "UnicodeSignifier", kDefaultEntryMark));
  ForEachText(*this, [&](const char* key, std::string& text) {
    text = in.Text(section, key, "", kMaxText);
  });
  for (int n = 1; n <= 4; ++n)
    SMTPIPAddress[n - 1] = static_cast<uint8_t>(in.Int(section, IpKey(n), 0));
  // The member's present value serves as the default, so a missing key leaves it unchanged. Write
  // does not store this key.
  V4Repair = static_cast<uint8_t>(in.Int(section, "V4Repair", V4Repair));
  SMTPPort = in.Int(section, "SMTPPort", kDefaultSmtpPort);
  // A port outside 1 to 65535 falls back to 25, for example 0 or 70000. Write then removes the
  // key, as 25 is the default.
  if (SMTPPort < 1 || SMTPPort > 65535) SMTPPort = kDefaultSmtpPort;
  // A negative time-out counts as 0, which Write treats as not set.
  SMTPTimeOut = std::max(0, in.Int(section, "SMTPTimeOut", 0));
  SMTPImplicitTLS = in.Int(section, "SMTPImplicitTLS", 0) != 0 ? 1 : 0;
  SMTPPlainPasswordServer = in.Text(section, "SMTPPlainPasswordServer", "", kMaxText);

  // Counts outside 1 to 50 become 2, so 0 and 51 are both replaced.
  if (ThumbNailRows < 1 || ThumbNailRows > 50) ThumbNailRows = 2;
  if (ThumbNailColumns < 1 || ThumbNailColumns > 50) ThumbNailColumns = 2;
  if (!ValidFitMode(WinFitFlags)) WinFitFlags = 2;
  if (Despeckle < 1 || Despeckle > 100) Despeckle = 10;
  // A zero would put a NUL character into the entry marks, so it must be replaced before they are
  // built.
  if (UnicodeSignifier == 0) UnicodeSignifier = kDefaultEntryMark;
  RebuildEntryMarks();
}

// Derives the three entry mark texts from UnicodeSignifier. They are stored copies, so this must
// run again after that member changes. The default -107 is byte 0x95, which becomes the three-byte
// UTF-8 bullet.
void CTrlAppOptions::RebuildEntryMarks() {
  // The stored mark is a Windows-1252 byte; the program's text is UTF-8.
  const std::string mark = platform::windows1252ToUtf8(std::string(1, static_cast<char>(UnicodeSignifier)));
  entryMarkAfterNewLine = "\n" + mark;
  entryMarkAlone = mark;
  entryMarkBeforeNewLine = mark + "\n";
}

// Mirrors Read through the same two key lists, so a plain number or text added to a list is
// handled on both sides. Values outside the lists need a line in each method.
void CTrlAppOptions::Write(fwprofile::Writer& out) const {
  ForEachNumber(*this, [&](const char* keySection, const char* key, const auto& field, int, bool readOnly) {
    if (!readOnly) out.Int(keySection ? keySection : kMainSection, key, field);
  });
  // A colour only means something while highlighting by colour.
  if (Display == 2) {
    out.Colour(kHighlightSection, "Color", Color);
  } else {
    // In the other display modes the key is removed, so an earlier colour does not linger in the
    // file.
    out.Delete(kHighlightSection, "Color");
  }
  out.Text(kImagingSection, "ImageDrive", ImageDrive);
  for (int n = 1; n <= 16; ++n) out.Colour(kMainSection, CustomColorKey(n), CustomColor[n - 1]);
  out.Int(kEntryMarkSection, "UnicodeSignifier", UnicodeSignifier);
  ForEachText(*this, [&](const char* key, const std::string& text) { out.Text(kMainSection, key, text); });
  for (int n = 1; n <= 4; ++n) out.Int(kMainSection, IpKey(n), SMTPIPAddress[n - 1]);
  // Port and time-out are written only when the user gave other values.
  if (SMTPPort != kDefaultSmtpPort) out.Int(kMainSection, "SMTPPort", SMTPPort);
  else out.Delete(kMainSection, "SMTPPort");
  if (SMTPTimeOut > 0) out.Int(kMainSection, "SMTPTimeOut", SMTPTimeOut);
  else out.Delete(kMainSection, "SMTPTimeOut");
  // The key exists only while the option is on; a missing key reads back as 0.
  if (SMTPImplicitTLS) out.Int(kMainSection, "SMTPImplicitTLS", 1);
  else out.Delete(kMainSection, "SMTPImplicitTLS");
  // An empty name removes the key, and Read then yields an empty text, which permits no server.
  if (!SMTPPlainPasswordServer.empty()) out.Text(kMainSection, "SMTPPlainPasswordServer", SMTPPlainPasswordServer);
  else out.Delete(kMainSection, "SMTPPlainPasswordServer");
}

void CTrlAppOptions::GetSMTPIPAddress(uint8_t& a, uint8_t& b, uint8_t& c, uint8_t& d) const {
  a = SMTPIPAddress[0];
  b = SMTPIPAddress[1];
  c = SMTPIPAddress[2];
  d = SMTPIPAddress[3];
}

std::string CTrlAppOptions::SMTPServer() const { return fwMailServer(SMTPServerName, SMTPIPAddress); }

// The permission is compared with the server SMTPServer yields, name or address, so changing that
// server ends a permission given for another.
bool CTrlAppOptions::SMTPPlainPasswordAllowed() const {
  return fwPlainPasswordAllowed(SMTPPlainPasswordServer, SMTPServer());
}

std::string fwMailServer(const std::string& name, const std::array<uint8_t, 4>& address) {
  if (!name.empty()) return name;
  // Four zero bytes, which Read also stores when the keys are missing, count as no address and
  // give an empty text.
  if (address == std::array<uint8_t, 4>{}) return "";
  return std::to_string(address[0]) + "." + std::to_string(address[1]) + "." + std::to_string(address[2]) + "." +
         std::to_string(address[3]);
}

// The whole name must match, ignoring case: "Mail.Local" permits "mail.local". The comparison
// stops at the server's length, so without the size test a longer permitted name that merely
// begins with the server's would match. An empty permission matches nothing.
bool fwPlainPasswordAllowed(const std::string& allowedFor, const std::string& server) {
  return !allowedFor.empty() && allowedFor.size() == server.size() &&
         strncasecmp(allowedFor.c_str(), server.c_str(), server.size()) == 0;
}
