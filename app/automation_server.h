// The automation server as the application starts and ends it: other
// programs reach a running instance over the session bus. The server
// itself is scripting's (automation/dbus_automation.h); the composition
// folder installs its maker, so the application needs no bus of its own.
#pragma once

#include <functional>
#include <memory>

// The name the first instance takes on the session bus, the object that
// makes the creatable classes, and its interface.
inline constexpr char kAutomationBusName[] = "org.trellic.Quillon";
inline constexpr char kAutomationObjectPath[] = "/org/trellic/Quillon";
inline constexpr char kAutomationInterface[] = "org.trellic.Quillon.Automation";

class CAutomationServer {
 public:
  virtual ~CAutomationServer() = default;
  // Start-up steps 1-3: reaches the session bus; false when it cannot be
  // reached (automation is then not available in this run).
  virtual bool Connect() = 0;
  // Step 9: the creatable classes served on the connection.
  virtual void RegisterClasses() = 0;
  // Step 14: takes the program's bus name; false when another instance
  // holds it, which this one leaves to it.
  virtual bool ClaimName() = 0;
  // Whether this instance holds the name.
  virtual bool Serving() const = 0;
};

// Installed by the composition folder; without one no server is made.
void fwSetAutomationServerMaker(std::function<std::unique_ptr<CAutomationServer>()> maker);
std::unique_ptr<CAutomationServer> fwMakeAutomationServer();
