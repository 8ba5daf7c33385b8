#pragma once
// CBurnerWrapper: the one object through which the program records discs. It finds the
// recorders, opens one, inspects and erases the medium in it, builds the ISO 9660 tree of a
// new session (carrying the previous session's files over when the disc has one) and records
// it: the disc wizard first writes its content into an image file through the image device
// and then burns that file, both on a worker thread (StartRecording); the catalog backup adds
// files one by one and records synchronously with a progress callback (Record).
//
// Every operation runs on the caller's thread and answers 1 for success and 0 for failure,
// leaving a code in `lastError` (burner_codes.h); a few multisession and recording steps also
// show a message box. An operation that needs a medium answers 0 at once unless a writer is
// open and LoadMedium succeeded. While a job of the worker threads runs, the callers leave the
// wrapper alone except for AbortRecording.
#include <memory>
#include <string>
#include <vector>

#include "disc/recording/burner_jobs.h"
#include "disc/recording/disc_toc.h"
#include "disc/recording/recorder_devices.h"
#include "platform/messages.h"
#include "platform/sync.h"
#include "platform/wintypes.h"

namespace disc {

class DriveHandle;
class IDiscContentNode;
class ImageTree;
class PreparedSession;
class StreamTrackSource;

// Record's progress: (user, position, range 100, text null, "BURN2" or "BURN3"); 0 asks the
// recording to stop.
using RecordProgress = int (*)(void* user, int position, int range, const char* text);

class CBurnerWrapper {
 public:
  // What StartRecording is asked to do.
  struct RecordRequest {
    int mode = 0;             // 1 build the image file from `content`, 0 burn the image file
    int* tooLarge = nullptr;  // set to 1 when the image is larger than `capacity`
    DWORD capacity = 0;       // sectors the image may take (mode 1)
    std::vector<const IDiscContentNode*> content;
    std::string volumeName;
  };

  CBurnerWrapper();
  virtual ~CBurnerWrapper();
  CBurnerWrapper(const CBurnerWrapper&) = delete;
  CBurnerWrapper& operator=(const CBurnerWrapper&) = delete;

  // ---- devices
  int SetNotifyWindow(HWND window);
  // Starts the recording libraries and lists the devices; 1 at once when done before.
  int Initialize();
  // The writers of the list: the image device alone (imageDevices 1) or the recorders (0).
  int EnumerateWriters(std::vector<CDstDeviceInfo>& list, int imageDevices);
  // The recorders, from a list of its own; only while Initialize has not run (0 after).
  int ListAvailableWriters(std::vector<CDstDeviceInfo>& list);
  // The recorders: ListAvailableWriters before Initialize, EnumerateWriters after.
  int EnumerateDevices(std::vector<CDstDeviceInfo>& list);
  int SelectWriter(int deviceNumber, int imageMode, int noFilter);
  // The image device as the target, writing `imagePath`, sized for the medium of the
  // recorder `referenceDevice` (a DVD when dvdImage). The image's folder must be the
  // user's own and not writable by others (the file of a fixed name is written there).
  int SelectImageWriter(const std::string& imagePath, int referenceDevice, int dvdImage);
  int OpenWriter(int noFilter);
  int CloseWriters(int keepOpen = 0);

  // ---- the medium
  int LoadMedium();
  int ReleaseMedium();
  int CloseTray(int& refused);
  int IsMediumBlank(int& out);
  int IsMediumErasable(int& out);
  int IsMediumWritable(int& out) { return IsMediumErasable(out); }
  int IsMediumDVD(int& out);
  int ReadTOC();
  int ReadMediumSpace(DWORD& free, DWORD& used);
  int ReadFreeSize(DWORD& free, DWORD& used) { return ReadMediumSpace(free, used); }
  int GetFreeSpace(DWORD& out);
  int SetWriteSpeed(int speed);
  // The fastest (slowest != 0: the slowest) write speed the medium takes, as a speed
  // factor (inFactors 0: in kB/s); 0 without a writer.
  int GetWriteSpeedRange(int slowest, int inFactors);
  int GetWriteSpeeds(std::vector<unsigned long>& list);
  int StartErase();
  // Virtual for the one medium a test cannot make of a file: a rewritable disc whose erase
  // lasts as long as the test wants.
  virtual int Erase(int quick);
  int AbortRecording();
  // 1 unless a mounted disc volume with a serial takes files written onto it (packet
  // writing), which the recorder could not then be used beside.
  int NoWritableDiscVolume();
  int IsPacketWritingAbsent() { return NoWritableDiscVolume(); }

  // ---- the image, the sessions and the recording
  int GetImageSize(DWORD& out);
  int GetVolumeName(std::string& out);
  int ClearImage();
  int CreateImageRoot();
  int ImageContains(const std::string& path, int& out);
  // Adds `source` at `imagePath` (prefixed with "\" when it has none), making its folders;
  // refused when the path is taken (27), when it would leave less than `reserve` sectors
  // free (28) or when the source is no readable file (29); nothing is half added then.
  int AddFileToImage(const std::string& source, std::string& imagePath, DWORD reserve);
  int IsLastSessionOpen(int& out);
  int IsPreviousSessionCompatible();
  int IsLastSessionAppendable() { return IsPreviousSessionCompatible(); }
  int FindFolderInLastSession(const std::string& prefix, int& out);
  int ImportLastSession();
  int PrepareImage(const std::string& volumeName, int removeOldOpenSession);
  // Records the prepared session synchronously; 1 only when the session is on the disc.
  int Record(RecordProgress callback, void* user);
  int StartRecording(const RecordRequest& request);
  int FreeBuildTree();

  // The file the target's medium is read from: the optical drive's device file, or the file
  // a pseudo-drive writes; empty for the image device and without a writer.
  std::string TargetMediumFile() const;
  // The target's table of contents as the last read or preparation left it.
  const CDiscToc& GetTargetToc() const { return targetToc_; }
  bool IsErasing() const { return eraseJob_.IsRunning(); }
  bool IsRecording() const { return recordJob_.IsRunning(); }

  int ejectOnRelease = 0;  // ReleaseMedium ejects the disc after releasing it
  int lastError = 0;

 private:
  bool NeedsMedium() const { return targetWriter_ && mediumLoaded_; }
  bool ReadMediumOf(DriveHandle& drive, const CDeviceInfo& device, CDiscMedium& medium);
  int LoadImageFile(const std::string& name);
  void DropPrepared();
  void ShowMessage(UINT textId) const;
  bool ImageFolderIsPrivate(const std::string& imagePath) const;
  bool StatusReady(bool& ready);

  int referenceDevice_ = -1;
  int imageMode_ = 0;
  int dvdImage_ = 0;
  std::string name_;

  bool initialized_ = false;
  std::vector<CDeviceInfo> devices_;
  CDeviceInfo target_;
  CDeviceInfo reference_;
  int writeSpeed_ = 80;
  int dvdMedium_ = 0;
  std::unique_ptr<DriveHandle> targetWriter_;
  std::unique_ptr<DriveHandle> referenceWriter_;
  std::unique_ptr<platform::Event> abortEvent_;

  CDiscMedium targetMedium_;
  CDiscToc targetToc_;
  HWND notifyWindow_ = nullptr;
  int mediumLoaded_ = 0;
  int referenceMediumLoaded_ = 0;
  DWORD freeSectors_ = 0;

  std::unique_ptr<ImageTree> imageTree_;            // the backup's tree
  std::unique_ptr<ImageTree> buildTree_;            // the wizard's, until FreeBuildTree
  std::shared_ptr<StreamTrackSource> buildStream_;  // its image stream
  std::unique_ptr<PreparedSession> prepared_;       // PrepareImage's session

  // Last: the jobs go first, and wait for their threads, which use the members above.
  CBurnerErase eraseJob_;
  CBurnerRecord recordJob_;
};

}  // namespace disc
