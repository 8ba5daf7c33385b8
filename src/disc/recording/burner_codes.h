#pragma once
// The numbers the recording layer shares with its callers: the messages its worker threads
// post, the codes it leaves in CBurnerWrapper::lastError, and the string-table texts of the
// message boxes its multisession and recording steps show.
#include "platform/messages.h"
#include "platform/wintypes.h"

namespace disc {

// Posted by the erase and record threads to the notification window.
// 1175: wParam the erase's result (non-zero = success), lParam 0.
inline constexpr UINT WM_BURN_ERASE_DONE = platform::WM_USER + 151;
// 1176 and 1178: wParam percent done (0 to 100), lParam the estimated remaining time in ms
// (kNoEstimate when none can be made).
inline constexpr UINT WM_BURN_IMAGE_PROGRESS = platform::WM_USER + 152;
inline constexpr UINT WM_BURN_RECORD_PROGRESS = platform::WM_USER + 154;
// 1177 and 1179: wParam 1 success, 0 failure; lParam 0 = all data is written and the disc
// is being closed, or a step failed (wParam 0); lParam 1 = the job is over (always the last).
inline constexpr UINT WM_BURN_IMAGE_DONE = platform::WM_USER + 153;
inline constexpr UINT WM_BURN_RECORD_DONE = platform::WM_USER + 155;
inline constexpr LPARAM kNoEstimate = -1;

// CBurnerWrapper::lastError.
enum BurnerError : int {
  kErrorNone = 0,
  kErrorNoWindow = 1,            // SetNotifyWindow, StartErase, StartRecording
  kErrorNoDeviceManager = 2,     // the recording libraries could not be started
  kErrorNoAbortEvent = 3,        // kept for its number; an event cannot fail here
  kErrorNoDevice = 4,            // EnumerateWriters: no device of the kind asked for
  kErrorDeviceNumber = 5,        // SelectWriter: number out of range
  kErrorOpenWriter = 6,          // OpenWriter: a recorder (or the image file) not opened
  kErrorMediumStatus = 7,        // no writer, no loaded medium, or its status unread
  kErrorMediumInfo = 8,          // the medium's facts could not be read
  kErrorNoImageDevice = 9,       // Initialize
  kErrorImageReader = 10,        // Initialize
  kErrorImageLoad = 11,          // the image could not be made from its tree
  kErrorTargetToc = 12,          // the target's table of contents could not be read
  kErrorImageToc = 13,           // the image's size could not be learnt
  kErrorImageFile = 14,          // LoadImageFile: the image file could not be opened
  kErrorImageFileToc = 15,       // LoadImageFile: the file holds no whole ISO 9660 image
  kErrorImageFileTooLarge = 16,  // LoadImageFile: larger than the free space
  kErrorNotErasable = 17,        // StartErase, Erase
  kErrorNoErasableAddress = 18,  // StartErase, Erase
  kErrorNoFreeSpace = 20,        // ReadMediumSpace
  kErrorImageTooLarge = 21,      // PrepareImage, StartRecording
  kErrorSpeedList = 22,          // GetWriteSpeeds
  kErrorInImageOrNoRoot = 27,    // AddFileToImage, the content tree: name taken, bad
                                 // path or no image root
  kErrorNoRoom = 28,             // AddFileToImage: the file does not fit with the reserve
  kErrorSourceUnreadable = 29,   // a source file is missing or not a readable file
  kErrorRecordingFailed = 30,    // Record: a recording step failed
  kErrorRecordingStopped = 31,   // Record: the progress callback asked to stop
};

// String-table texts of the message boxes (src/resources/string_table.inc).
inline constexpr UINT kStringImportDeviceNotOpened = 10361;
inline constexpr UINT kStringPreviousSessionNotImported = 10362;
inline constexpr UINT kStringTargetNotReopened = 10363;
inline constexpr UINT kStringMediumNotMounted = 10364;
inline constexpr UINT kStringDiscNotOpen = 10365;
inline constexpr UINT kStringRecordingFailed = 10366;  // followed by " 1" to " 6"
inline constexpr UINT kStringSessionsNotErased = 10367;
inline constexpr UINT kStringDiscClosed = 10375;

}  // namespace disc
