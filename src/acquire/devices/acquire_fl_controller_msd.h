#pragma once
// CAcquireFLControllerMSD: a card reader, a camera that shows as a drive, or any mounted
// folder. Its items are the pictures below the folder, ordinary items of the window's hub,
// so the list's own thumbnail thread shows them; copies and deletes go through the hub's file
// operations. A picture named by the camera file-system rule takes its ".THM" companion
// along when it is deleted.
#include <string>
#include <string_view>
#include <vector>

#include "acquire/devices/acquire_fl_controller.h"

namespace acquire {

// The camera file-system rule on a path below a card's root ("DCIM/100PHOTO/PICT0001.JPG"):
// "DCIM" in any case, a folder of three digits (100 to 999) and five name characters, a file
// of four name characters, four digits not all 0, a dot and three name characters. Name
// characters are ASCII letters, digits and '_'.
bool IsDcfFilePath(std::string_view belowRoot);

class CAcquireFLControllerMSD : public CAcquireFLController {
 public:
  CAcquireFLControllerMSD(IBrowser* browser, const std::string& folder);
  CAcquireFLControllerMSD(DataManager* hub, app::COptions* options, const std::string& folder);

  const std::string& GetDevicePath() const { return folder_; }

  std::int64_t GetItemSize(int item) override;
  std::string GetItemFileName(int item) override;
  std::string GetItemDevicePath(int item) override;
  void StartDeviceThumbnails() override {}
  void StopDeviceThumbnails() override {}
  bool DownloadItem(int item, const std::string& target, std::uint64_t bytesBefore,
                    const DownloadProgress& progress, int& error) override;
  bool CanDeleteFromDevice() override;
  bool DeleteTakenItems(const std::vector<int>& items) override;

  // The companion of a picture that follows the rule: its ".THM" (or ".thm") beside it, when
  // there is one; empty otherwise.
  std::string CompanionOf(const std::string& path) const;

 private:
  void ListPictures();

  std::string folder_;
};

}  // namespace acquire
