#pragma once
// The command ids of the browser's acquire, synchronisation and sharing commands
// (browser_sync_commands.cpp), and the strings they show.
#include "frames/photo_sharing.h"
#include "platform/wintypes.h"

namespace sync_share {

// ---- acquire
inline constexpr UINT FILE_ACQUIREIMAGES = 2028;
inline constexpr UINT FILE_ACQUIREIMAGESSCANNER = 2532;
inline constexpr UINT FILE_GETPHOTOSFROMMOBILEPHONE = 2538;
inline constexpr UINT ACQUIRE_EDITMEMCARDSYNC = 2863;
inline constexpr UINT TOOLS_DEVDETECT = 2413;
inline constexpr UINT kCardSyncFirst = 26000;  // one item per memory-card synchronisation
inline constexpr UINT kCardSyncLast = 26999;
// ---- synchronisation
inline constexpr UINT SYNC_CREATESYNC = 2542;
inline constexpr UINT SYNC_EDITSYNC = 2543;
inline constexpr UINT kFolderSyncFirst = 25000;  // one item per folder synchronisation
inline constexpr UINT kFolderSyncLast = 25999;
// ---- sharing
inline constexpr UINT SHARE_WITHZAVPHOTOSERVER = 2391;
inline constexpr UINT SHARE = 2851;
inline constexpr UINT SHARE_TELLFRIEND = 2852;
inline constexpr UINT SHARE_PROPERTIES = 2853;
inline constexpr UINT SHARE_CONFIGURE = 2854;
inline constexpr UINT SHARE_SETTINGS = 2855;
inline constexpr UINT SHARE_WEB_SETTINGS = 2856;
inline constexpr UINT SHARE_STARTSTOP = 2857;
inline constexpr UINT SHARE_GOTOMYWEBPAGE = 2861;

// The texts the two share items change back to.
inline constexpr const char* kShareText = kPhotoSharingShareText;
inline constexpr const char* kStartSharingText = "開始 Picora 分享(&T)";

inline constexpr int kPhotoServerOptionsPage = 251;
inline constexpr UINT kStringCardNotConnected = 15;
inline constexpr UINT kStringUnshare = kPhotoSharingUnshareString;
inline constexpr UINT kStringStopSharing = 10114;
inline constexpr UINT kStringBadSyncName = 1119;
// Why a greyed command is greyed: the acquire-and-sync part or the sharing part of the
// program is not installed.
inline constexpr UINT kStringNoDeviceSync = 26191;
inline constexpr UINT kStringNoSharing = 26192;
// Why the scanner command is greyed: scanners cannot be acquired from yet.
inline constexpr UINT kStringNoScanners = 26194;

}  // namespace sync_share
