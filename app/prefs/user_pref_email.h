// CUserPrefEMail: the E-mail page of Tools > Options (template 2725): the
// mail server, given either by its name or by its IP address, with every
// setting the program keeps for mail: port, time-out, implicit TLS and
// log-in, with the user's allowance of an unencrypted log-in to this server.
#pragma once

#include <QString>
#include <array>
#include <cstdint>

#include "platform/framework/property_page.h"

struct USERPREFS;

class CUserPrefEMail : public CPropertyPage {
 public:
  enum : UINT { IDD = 2725, HELP_TOPIC = 2403 };
  CUserPrefEMail();

  void Load(const USERPREFS& prefs);
  void Store(USERPREFS& prefs) const;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  // A name clears and disables the address; an address with no name
  // disables the name; with neither, both can be typed.
  void UpdateControls();
  // The server named anew: an allowance of an unencrypted log-in was for
  // the one before, so the box clears.
  void OnServerChanged();
  // Implicit TLS on: the default port 25 becomes 465; off: 465 becomes 25.
  void OnImplicitTls();

  DECLARE_MESSAGE_MAP()

 private:
  QString m_strServer;
  std::array<uint8_t, 4> m_address{};
  int m_port = 25;
  int m_timeOut = 0;
  QString m_user;
  QString m_password;
  int m_implicitTls = 0;
  int m_allowPlainPassword = 0;
  bool m_bUpdating = false;
};

// The address as its box shows it: "a.b.c.d", empty for 0.0.0.0.
QString fwFormatIpAddress(const std::array<uint8_t, 4>& address);
// The four numbers of "a.b.c.d" (a blank part is 0); false when a part is
// no number from 0 to 255 or there are not four parts. Blank text is 0.0.0.0.
bool fwParseIpAddress(const QString& text, std::array<uint8_t, 4>& address);
