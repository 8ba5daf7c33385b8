/*
 * Finds the recorders and turns them into the numbered device list, with the image device in
 * front. ListDevices asks ScanRecorders, which runs a scanner set by SetRecorderScanner or else
 * libburn's own scan. The scanner and the disc changer are each kept under a lock of their own,
 * while the last scan result belongs to the drive list lock.
 */
#include "disc/recording/recorder_devices.h"

#include <cstring>
#include <mutex>

#include "disc/recording/drive_handle.h"

namespace disc {
namespace {

std::mutex g_scannerLock;
std::function<std::vector<RecorderAddress>()> g_scanner;  // under g_scannerLock
std::vector<RecorderAddress> g_lastScan;                  // under DriveListLock()

// The text may fill its field without a closing zero, so its length is bounded by `size`. Spaces
// at both ends go, those inside stay.
std::string Trimmed(const char* text, std::size_t size) {
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(s.begin());
  return s;
}

bool CanWrite(const burn_drive_info& info) {
  return info.write_cdr || info.write_cdrw || info.write_dvdr || info.write_dvdram;
}

// libburn's scan of the optical drives; it leaves none of them held.
std::vector<RecorderAddress> SystemScan() {
  if (!StartRecordingLibraries()) return {};
  std::lock_guard lock(DriveListLock());
  // Checked under the same lock as the scan and the saved list, which must therefore be held from
  // here to the end.
  if (HeldDriveCountLocked() > 0) return g_lastScan;
  burn_drive_clear_whitelist();
  burn_drive_info* infos = nullptr;
  unsigned count = 0;
  // The scan answers 0 while it is still running, so it is asked again after a short sleep until
  // it ends or fails.
  int result = 0;
  while ((result = burn_drive_scan(&infos, &count)) == 0) SleepForPoll();
  std::vector<RecorderAddress> found;
  if (result > 0 && infos) {
    for (unsigned i = 0; i < count; ++i) {
      if (!CanWrite(infos[i])) continue;
      char address[BURN_DRIVE_ADR_LEN] = {};
      if (burn_drive_get_adr(&infos[i], address) <= 0) continue;
      RecorderAddress recorder;
      recorder.address = address;
      const std::string vendor = Trimmed(infos[i].vendor, sizeof infos[i].vendor);
      const std::string product = Trimmed(infos[i].product, sizeof infos[i].product);
      recorder.name = vendor + (vendor.empty() ? "" : " ") + product + " (" + address + ")";
      found.push_back(std::move(recorder));
    }
  }
  if (infos) burn_drive_info_free(infos);
  g_lastScan = found;
  return found;
}

}  // namespace

std::vector<RecorderAddress> ScanRecorders() {
  std::function<std::vector<RecorderAddress>()> scanner;
  {
    std::lock_guard lock(g_scannerLock);
    // Copied so that the call below runs without the lock; a scanner may then call
    // SetRecorderScanner itself without a deadlock.
    scanner = g_scanner;
  }
  return scanner ? scanner() : SystemScan();
}

void SetRecorderScanner(std::function<std::vector<RecorderAddress>()> scanner) {
  std::lock_guard lock(g_scannerLock);
  g_scanner = std::move(scanner);
}

namespace {
std::mutex g_changerLock;
std::function<void(const std::string&)> g_changer;
}  // namespace

void SetPseudoDiscChanger(std::function<void(const std::string& address)> changer) {
  std::lock_guard lock(g_changerLock);
  g_changer = std::move(changer);
}

void ChangePseudoDisc(const std::string& address) {
  std::function<void(const std::string&)> changer;
  {
    std::lock_guard lock(g_changerLock);
    // Copied for the same reason: the changer runs unlocked.
    changer = g_changer;
  }
  if (changer) changer(address);
}

std::vector<CDeviceInfo> ListDevices() {
  std::vector<CDeviceInfo> devices;
  CDeviceInfo image;
  image.id = kImageDeviceNumber;
  image.type = kImageDeviceType;
  image.name = "Image file";
  image.reader = image.writer = true;
  devices.push_back(image);
  for (const RecorderAddress& recorder : ScanRecorders()) {
    CDeviceInfo device;
    // The size before the push is the index the device will get: the image device holds 0, so the
    // first recorder becomes 1.
    device.id = int(devices.size());
    device.type = kRecorderDeviceType;
    device.address = recorder.address;
    device.name = recorder.name.empty() ? recorder.address : recorder.name;
    // rfind from position 0 tests the prefix only.
    if (recorder.address.rfind("stdio:", 0) != 0) device.devicePath = recorder.address;
    device.reader = device.writer = true;
    device.capacityLimit = recorder.capacity;
    devices.push_back(std::move(device));
  }
  return devices;
}

}  // namespace disc
