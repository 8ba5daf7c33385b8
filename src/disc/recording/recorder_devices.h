#pragma once
// The devices the recording layer offers: the image device (a virtual recorder that writes
// an image file, and reads one back) and the recorders of the system as libburn finds them.
// A recorder is named by its libburn address: a device file ("/dev/sr0") or, for a
// pseudo-drive on a file, "stdio:" and the file's path.
#include <functional>
#include <string>
#include <vector>

#include "platform/wintypes.h"

namespace disc {

// The device type of the image device; every recorder has kRecorderDeviceType.
inline constexpr int kImageDeviceType = 65537;
inline constexpr int kRecorderDeviceType = 5;
// The image device's number: it always comes first.
inline constexpr int kImageDeviceNumber = 0;

// A recorder as the scan reports it.
struct RecorderAddress {
  std::string address;
  std::string name;    // the name shown; empty: the drive's vendor, product and device
  DWORD capacity = 0;  // sectors of the disc a pseudo-drive stands for (a file has no size
                       // of its own); 0: what the medium reports
};

// The recorders of the system: libburn's scan of the optical drives, done again only while
// no drive is held (libburn refuses a scan then; the last list is given instead).
std::vector<RecorderAddress> ScanRecorders();
// Tests put their own recorders in place of the system's (pseudo-drives on files); an empty
// function gives the system's scan back.
void SetRecorderScanner(std::function<std::vector<RecorderAddress>()> scanner);
// A pseudo-drive's file has no tray: when its disc is ejected, the function set here (a test
// standing in for the user) may take the file away and put the next disc's file in its place;
// the next load reads whatever file is there then. An empty function: nothing changes.
void SetPseudoDiscChanger(std::function<void(const std::string& address)> changer);
// Calls the changer for `address`, when one is set.
void ChangePseudoDisc(const std::string& address);

// One device of the list.
struct CDeviceInfo {
  int id = -1;  // the device's number in the list
  int type = 0;
  std::string address;     // libburn's address; empty for the image device
  std::string name;        // the name shown
  std::string devicePath;  // the device file of an optical drive, empty otherwise
  bool reader = false;
  bool writer = false;
  DWORD capacityLimit = 0;
  unsigned maxTransfer = 32;  // sectors per transfer

  bool IsImageDevice() const { return type == kImageDeviceType; }
};

// An entry of a writer list: the device's number, its name, its device file and its libburn
// address (the one way to tell a pseudo-drive's file, which has no device file).
struct CDstDeviceInfo {
  int deviceNumber = -1;
  std::string displayName;
  std::string devicePath;
  std::string address;
  bool operator==(const CDstDeviceInfo&) const = default;
};

// The device list of one device manager: the image device first, then the recorders.
std::vector<CDeviceInfo> ListDevices();

}  // namespace disc
