#pragma once
// The photo web server as a service: a systemd user unit, driven through the user's service
// manager (org.freedesktop.systemd1 on the session bus). Every call answers at once when
// there is no bus or no manager on it; a manager that does not answer is given up after a
// short wait, so a user-interface update never hangs on it.
#include <string>

namespace share {

inline constexpr const char* kPhotoServerUnit = "picora-share.service";

// Start types: started at log-on, started on demand, never started.
inline constexpr int kServiceAutoStart = 2;
inline constexpr int kServiceDemandStart = 3;
inline constexpr int kServiceDisabled = 4;

struct UnitStatus {
  bool managerAnswered = false;
  std::string loadState;    // "loaded", "masked", "not-found" ...
  std::string activeState;  // "active", "activating", "deactivating", "inactive", "failed" ...
  // A unit file is there (a masked unit is an installed one switched off).
  bool Installed() const {
    return managerAnswered && (loadState == "loaded" || loadState == "masked");
  }
};
UnitStatus QueryUnit(const std::string& unit);

// The unit's ActiveState as a PhotoServerState code: 0 starting, 1 running, 2 stopped,
// 3 stopping, 5 anything else.
int ServiceStateOf(const std::string& activeState);

bool StartUnit(const std::string& unit);
bool StopUnit(const std::string& unit);

// Changes only whether the unit starts at log-on: 2 enables it, 3 disables it, 4 masks it
// (a masked unit starts again once its type is set to 2 or 3). False when the manager, the
// unit or the change is refused.
bool SetServiceStartType(const std::string& unit, int startType);

}  // namespace share
