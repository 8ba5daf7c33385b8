#pragma once
// TwainConnection: the acquire wizard's one connection to the scanners, over SANE. It keeps
// the states a scanner session goes through (nothing loaded, library open, device open,
// device enabled with the scan dialog up, a transfer ready, transferring), lists the
// devices, opens the one the user picked, restricts its options to what the program can
// store and shows our own scan dialog in place of a device's own interface.
//
// A scan runs on a worker thread of its own: each page is read into a frame sized from the
// parameters the device reports (never more, whatever it sends), turned into a Dib and
// encoded into a temporary "zav*.tmp" file. The page is then handed to the window's thread
// by a queued call, which names it from the template and moves it into the target folder
// (asking the user when the name is taken); nothing of the window is touched off its thread.
#include <sane/sane.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "imaging/dib.h"

class DataManager;
class QObject;
class QWidget;

namespace acquire {

class CScanDialog;

// The wizard hears through this that the user closed the scan dialog.
class CTwainCallback {
 public:
  virtual ~CTwainCallback() = default;
  // `pageTransferred`: at least one page came through during the connection's life.
  virtual void OnSourceClosed(bool pageTransferred) = 0;
};

// The SANE calls the connection makes; tests put a device of their own in their place.
struct SaneCalls {
  SANE_Status (*init)(SANE_Int* version, SANE_Auth_Callback authorize);
  void (*exit)();
  SANE_Status (*getDevices)(const SANE_Device*** list, SANE_Bool localOnly);
  SANE_Status (*open)(SANE_String_Const name, SANE_Handle* handle);
  void (*close)(SANE_Handle handle);
  const SANE_Option_Descriptor* (*getOptionDescriptor)(SANE_Handle handle, SANE_Int option);
  SANE_Status (*controlOption)(SANE_Handle handle, SANE_Int option, SANE_Action action, void* value,
                               SANE_Int* info);
  SANE_Status (*start)(SANE_Handle handle);
  SANE_Status (*getParameters)(SANE_Handle handle, SANE_Parameters* params);
  SANE_Status (*read)(SANE_Handle handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length);
  void (*cancel)(SANE_Handle handle);
};
const SaneCalls& RealSaneCalls();

// The largest page the connection takes, in pixels each way.
inline constexpr int kMaxScanPixels = 30000;

// One page as the device delivered it, rows top first, bounded by its parameters.
struct ScanFrame {
  SANE_Parameters params{};
  std::vector<std::uint8_t> bytes;  // lines x bytes per line
  int lines = 0;                    // the whole lines received
};

// Reads one page after sane_start: 0 and the frame, or the message id of what went wrong
// with `detail` saying it in the device's words.
unsigned ReadScanFrame(const SaneCalls& sane, SANE_Handle handle, ScanFrame& frame,
                       std::string& detail);
// The frame as a Dib: 24-bit colour, 64-bit colour, 8-bit or 16-bit grey, 1-bit line art
// (index 0 white, 1 black, as the device sends it). Empty for a frame it cannot show.
bool ScanFrameToDib(const ScanFrame& frame, imaging::Dib& dib);

class TwainConnection {
 public:
  enum State : int {
    kStateNothing = 1,
    kStateLoaded = 2,
    kStateManagerOpen = 3,
    kStateSourceOpen = 4,
    kStateSourceEnabled = 5,
    kStateTransferReady = 6,
    kStateTransferring = 7,
  };
  enum Capability { kCapPixelType, kCapBitDepth, kCapResolution, kCapFeeder };
  enum PixelType { kPixelLineart = 0, kPixelGray = 1, kPixelRgb = 2 };
  // The scan area, in millimetres from the device's top-left corner.
  struct Area {
    double left = 0, top = 0, right = 0, bottom = 0;
  };

  explicit TwainConnection(DataManager* hub);
  ~TwainConnection();
  TwainConnection(const TwainConnection&) = delete;
  TwainConnection& operator=(const TwainConnection&) = delete;

  int GetState() const { return state_; }
  // Opens the SANE library; the scan dialog is parented to `parent`. True when open.
  bool OpenSourceManager(QWidget* parent);
  // Closes the device (and its dialog) first.
  void CloseSourceManager();
  // Appends the name of every device (listed once per connection); nothing while closed.
  void GetSourceNames(std::vector<std::string>& names);
  // Opens the device at the index of GetSourceNames and restricts its options: colour,
  // 8 bits, the flatbed. True when the device is open (state 4).
  bool OpenSource(int index);
  void CloseSource();
  // The index of the open device; -1 when none.
  int GetSourceIndex() const { return state_ >= kStateSourceOpen ? sourceIndex_ : -1; }
  // Sets one capability to `value` where the device offers it, else to what it offers
  // nearest; answers the value in force afterwards (-1 when the device has no such option).
  // Pixel types are PixelType; the feeder is 1 (several documents) or 0 (the flatbed).
  int SetCapability(Capability capability, int value);
  int GetCapability(Capability capability) const;
  // The area the device allows and the one in force.
  bool GetAreaLimits(Area& limits) const;
  Area GetArea() const;
  void SetArea(const Area& area);
  bool HasFeeder() const { return !feederSource_.empty(); }

  // Shows the scan dialog (state 5); true when the state is 5 or more afterwards.
  bool EnableSource();
  // Closes the scan dialog (state 4), stopping a scan first.
  void DisableSource();
  CScanDialog* GetScanDialog() const { return dialog_.get(); }
  void SetCallback(CTwainCallback* callback) { callback_ = callback; }
  // The scan dialog's Close: the dialog goes and the callback is told (after a running
  // scan has stopped and every page it sent has been placed).
  void RequestClose();

  // ---- a scan: one page from the flatbed, or the feeder's documents to their end
  bool StartTransfer();
  void CancelTransfer();
  // True until the last page of the scan has been placed (or refused) on the window thread.
  bool IsTransferring() const { return state_ >= kStateTransferReady; }
  // Pages read but not yet placed while a scan runs, else 0.
  int GetPendingCount() const;
  // What the last scan could not do; empty when it did all.
  const std::string& GetLastError() const { return lastError_; }
  // Told on the window thread when a scan has ended.
  void SetTransferEnded(std::function<void()> ended) { transferEnded_ = std::move(ended); }

  // ---- where the pages go
  void SetTargetFolder(const std::string& folder) { targetFolder_ = folder; }
  void SetNameTemplate(const std::string& tmpl) { nameTemplate_ = tmpl; }
  void SetFormat(std::uint32_t formatId) { formatId_ = formatId; }
  std::uint32_t GetFormat() const { return formatId_; }
  void SetEncodeParams(std::vector<std::uint8_t> params) { encodeParams_ = std::move(params); }
  void SetPageCounter(int counter) { pageCounter_ = counter; }
  int GetPageCounter() const { return pageCounter_; }
  // The files placed since the last call, in the order they came; the list is emptied.
  void TakeFiles(std::vector<std::string>& out);
  bool PageTransferred() const { return pageTransferred_; }

  // Tests put their own SANE calls here (null: the library's).
  static void SetSaneCallsForTesting(const SaneCalls* calls);

 private:
  struct OptionIds {
    int mode = -1, depth = -1, resolution = -1, source = -1;
    int tlx = -1, tly = -1, brx = -1, bry = -1;
  };
  const SaneCalls& Sane() const;
  void FindOptions();
  bool SetStringOption(int option, const std::string& value);
  bool SetNumberOption(int option, double value);
  double GetNumberOption(int option) const;
  std::string GetStringOption(int option) const;
  std::vector<std::string> StringChoices(int option) const;
  void TransferImages();
  // On the window thread: names and places one page.
  void PlacePage(const std::string& temporary);
  void TransferDone(const std::string& error);
  void ShowError(const std::string& text);
  void JoinWorker();

  const SaneCalls* sane_ = nullptr;
  int state_ = kStateNothing;
  QWidget* parent_ = nullptr;
  int sourceIndex_ = -1;
  bool enumerated_ = false;
  std::vector<std::string> sources_;
  SANE_Handle handle_ = nullptr;
  OptionIds options_;
  std::string feederSource_, flatbedSource_;
  std::string targetFolder_;
  std::string nameTemplate_;
  std::uint32_t formatId_ = 0;
  DataManager* hub_;
  bool pageTransferred_ = false;
  std::vector<std::string> produced_;
  int pageCounter_ = 0;
  std::vector<std::uint8_t> encodeParams_;
  int pixelType_ = kPixelRgb;

  std::unique_ptr<CScanDialog> dialog_;
  CTwainCallback* callback_ = nullptr;
  std::function<void()> transferEnded_;
  bool closeRequested_ = false;
  std::string lastError_;
  int duplicateChoice_ = -1;
  bool pageFailed_ = false;
  std::string failure_;            // why the page that stopped the scan could not be placed
  std::vector<std::string> kept_;  // pages left where they were encoded

  // What the worker shares with the window thread.
  std::unique_ptr<QObject> context_;  // queued calls go through it; gone with the connection
  std::thread worker_;
  std::atomic<bool> cancel_{false};
  std::atomic<int> pending_{0};
  // Copied for the worker when a scan starts.
  std::uint32_t scanFormat_ = 0;
  std::vector<std::uint8_t> scanParams_;
  bool scanFeeder_ = false;
  std::string scanExtension_;
};

}  // namespace acquire
