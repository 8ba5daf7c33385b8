#pragma once
// CAcquireFLController: what the acquire wizard knows of a device. It is at once the
// controller of the wizard's thumbnail list (every item with a check box drawn over its
// thumbnail, the list always in thumbnails) and the device's driver for the copy thread
// (download, delete). Its subclasses are the card-reader controller (a mounted folder) and
// the camera controller (a camera plug-in).
//
// The check marks are read by the copy thread while the user may still click: each mark is
// an atomic. Items are addressed by list index, the same in the marks and in the subclass's
// own list.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "filelist/file_list_controller_base.h"

class CFileListCtrl;
class IBrowser;
class QWidget;

namespace acquire {

// How far a download is, as the copy thread counts it: told with the bytes of the whole run
// done so far; answers false when the download is to stop (Cancel).
struct DownloadProgress {
  std::function<bool(std::uint64_t bytesDone)> report;
  bool Report(std::uint64_t bytesDone) const { return !report || report(bytesDone); }
};

class CAcquireFLController : public CFileListControllerBase {
 public:
  // The size of the check box in the top-right corner of each cell (a small icon).
  static constexpr int kCheckBoxSize = 16;

  // A device of the window `browser`: its hub, options and thumbnail services.
  explicit CAcquireFLController(IBrowser* browser);
  // A device seen without a window (the engine's tests): the hub and options given.
  CAcquireFLController(DataManager* hub, app::COptions* options);
  ~CAcquireFLController() override;
  CAcquireFLController(const CAcquireFLController&) = delete;
  CAcquireFLController& operator=(const CAcquireFLController&) = delete;

  // ---- the list
  // The list the image page made over this controller (null: it is gone); fills it.
  void AttachList(CFileListCtrl* list);
  // Told whenever marks change by the user's hand (the page re-evaluates Next).
  void SetChecksChanged(std::function<void()> changed) { checksChanged_ = std::move(changed); }

  // ---- check marks (every item starts checked)
  void ResetChecks();
  bool IsItemChecked(int item) const;
  void SetItemChecked(int item, bool checked);
  void SetAllChecked(bool checked);
  int GetCheckedCount() const;
  // The opposite of `item`'s mark goes to every selected item.
  void ToggleSelectedChecks(int item);
  // The check box of a cell: a small-icon square in its top-right corner.
  static RECT GetCheckBoxRect(const RECT& cell);

  // ---- the device (the copy thread calls these on its own thread)
  // The first item of the item table (only the card reader has one), or none.
  virtual DirEntryRefCountPtr GetSampleItem();
  // The name the item is copied under, as the device gives it (made safe by the caller).
  virtual std::string GetItemFileName(int item) = 0;
  // What identifies the item on the device: the card reader's full path, else the name.
  virtual std::string GetItemDevicePath(int item) = 0;
  virtual void StartDeviceThumbnails() = 0;
  virtual void StopDeviceThumbnails() = 0;
  // Copies the item into `target`, which must not exist; the file appears there only when
  // it is complete. `bytesBefore` is what the run had done before this item. True when the
  // whole file is at `target`; on failure `error` holds the errno (0 when none applies).
  virtual bool DownloadItem(int item, const std::string& target, std::uint64_t bytesBefore,
                            const DownloadProgress& progress, int& error) = 0;
  virtual bool CanDeleteFromDevice() = 0;
  // Deletes the items in order, stopping at the first failure; true when all are gone.
  virtual bool DeleteTakenItems(const std::vector<int>& items) = 0;
  virtual bool SelectsThroughDeviceDialog() { return false; }
  virtual bool RunDeviceDialog(QWidget* /*parent*/) { return false; }
  virtual bool IsScanner() { return false; }

  // ---- the list's questions every device answers alike
  int RenameItem(int, const std::string&) override { return -1; }
  bool CanRenameItem(int) override { return false; }
  void OnListKeyDown(int key, UINT flags) override;
  bool OnListClick(int item, const RECT& cell, POINT point) override;
  void OnBeginDrag(int) override {}
  void ShowContextMenu(int, int) override {}
  void ReloadKeepSelection() override {}
  void ReloadKeepFocus() override;
  bool IsThumbnailsView() override { return true; }
  bool IsDetailsView() override { return false; }
  bool IsTilesView() override { return false; }
  bool IsThumbsDetailsView() override { return false; }
  int GetViewMode() override { return 0; }
  int GetColumnCount() override { return 1; }
  std::vector<int> GetColumnOrder() override { return {}; }
  void SetColumnOrder(const std::vector<int>&) override {}
  SIZE GetThumbSpacing() override { return SIZE{3, 3}; }
  SIZE GetThumbSize() override;
  bool IsClickToRename() override { return false; }
  void StepThumbSize(bool) override {}
  void OnColumnClick(int) override {}

  // ---- drawing: the check box is the one overlay
  bool HasOverlays() override { return true; }
  int GetThumbCaptionLineTotal() override { return 0; }
  bool AreLabelsShown() override { return true; }
  void DrawItemOverlays(int item, QPainter& dc, const RECT& area, bool selected) override;
  bool HitTestOverlay(int, POINT, POINT) override { return false; }

  // ---- nothing is dropped on a device's list
  void OnDragLeave(QWidget*) override {}
  DWORD OnDragOver(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDrop(QWidget*, const QMimeData*, DWORD, POINT) override { return 0; }
  int OnDropEx(QWidget*, const QMimeData*, DWORD, DWORD, POINT) override { return 0; }
  void GetTargetAt(DirEntryRefCountPtr& out, const POINT*, int) override { out.reset(); }

 protected:
  // The list window while it exists.
  CFileListCtrl* List() const;
  void ChecksChanged();

 public:
  // Repaints the whole list; on the window's thread only (a mark the copy thread cleared
  // shows once the thread has reported).
  void InvalidateList();

 private:
  int MarkCount() const { return markCount_.load(std::memory_order_acquire); }

  // One mark per item; replaced only by ResetChecks, on the window's thread, before any
  // copy starts.
  std::unique_ptr<std::atomic<std::int32_t>[]> marks_;
  std::atomic<int> markCount_{0};
  std::function<void()> checksChanged_;
};

}  // namespace acquire
