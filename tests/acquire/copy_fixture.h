/*
 * Runs a copy over a destination folder made anew for each test and keeps what the copy reports. A
 * test builds a controller on its card folder and hands it with a recorder to the fixture, which
 * fills the copy record from its own hub, options and destination. During the run the recorder
 * stores the callbacks and passes some on to hooks the test may set. The copy relies on SetUp
 * having made the folders first.
 */
#pragma once
// The engine's tests: a hub over a catalog of the test's own, the run's report recorded, and
// the items of a controller found by name.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "acquire/devices/acquire_fl_controller.h"
#include "acquire/wizard/acquire_copy_thread.h"
#include "acquire_fixture.h"

namespace acquire_test {

class RecordingObserver : public acquire::AcquireCopyObserver {
 public:
  bool IsCancelRequested() override { return cancel.load(); }
  void SetTotal(std::uint64_t bytes) override { total = bytes; }
  void SetProgress(std::uint64_t bytes) override {
    EXPECT_GE(bytes, last) << "the bar never goes back";
    last = bytes;
    // Called after the value is stored, so a hook sees the current state and can act in mid-copy,
    // for instance by setting cancel, which the run reads through IsCancelRequested.
    if (onProgress) onProgress(bytes);
  }
  void ShowCurrentFile(const std::string& path) override {
    files.push_back(path);
    if (onFile) onFile(path);
  }
  void GetPreviewSize(int& width, int& height) override {
    width = 64;
    height = 48;
  }
  void ShowPreview(std::unique_ptr<acquire::AcquirePreview> preview) override {
    // A preview that is null or has no image is accepted but not counted.
    if (preview && preview->image) ++previews;
  }
  void Warn(unsigned stringId) override { warnings.push_back(stringId); }

  // Atomic, so a test may set it from another thread while the copy reads it.
  std::atomic<bool> cancel{false};
  std::uint64_t total = 0, last = 0;
  std::vector<std::string> files;
  int previews = 0;
  std::vector<unsigned> warnings;
  std::function<void(std::uint64_t)> onProgress;
  std::function<void(const std::string&)> onFile;
};

class CopyFixture : public browser_test::BrowserWindowFixture {
 public:
  acquire::AcquireCopyOutcome Copy(acquire::CAcquireFLController& controller,
                                   RecordingObserver& observer, bool rotate, bool deleteTaken) {
    acquire::AcquireCopyRecord record;
    record.controller = &controller;
    record.hub = hub.get();
    record.options = &options;
    record.destination = destination.string();
    record.rotate = rotate;
    record.deleteTaken = deleteTaken;
    return acquire::RunAcquireCopy(record, observer);
  }

 protected:
  void SetUp() override {
    BrowserWindowFixture::SetUp();
    OpenCatalog();
    root = picora::test::MakeTempDir("acquire");
    destination = root / "Pictures" / "today";
    fs::create_directories(destination);
  }
  void TearDown() override {
    // Jobs still running are stopped while the hub and the fixture's folders exist; hub is null if
    // SetUp failed early.
    if (hub)
      if (auto* jobs = hub->GetBrowseAndScanManager()) jobs->CancelAllJobsAndWait();
    BrowserWindowFixture::TearDown();
  }
  // The item of the controller whose device name ends with `name`; -1 when none does.
  static int IndexOf(acquire::CAcquireFLController& controller, const std::string& name) {
    // The match is on the end of the path and the first hit wins, so a short name may also match a
    // longer one.
    for (int i = 0; i < controller.GetItemCount(true); ++i) {
      const std::string path = controller.GetItemDevicePath(i);
      if (path.size() >= name.size() &&
          path.compare(path.size() - name.size(), name.size(), name) == 0)
        return i;
    }
    return -1;
  }
  static constexpr const char* kOptionsKey = "Software\\PicoraTest\\AcquireCopy";
  app::COptions options{kOptionsKey};
  fs::path root, destination;
};

}  // namespace acquire_test
