#pragma once
// The messages the browse manager and its jobs post or send to a job's owner window.
// Everything a message carries on the heap belongs to the receiver; posted payloads go
// through ui::PostOwned, so they are freed when the window is gone before delivery.
#include "platform/messages.h"

// A browse of folders or a query ended (wParam 1). lParam: a heap
// std::shared_ptr<ScanJob> the receiver takes over; the job is reused for the cataloguing.
inline constexpr UINT WM_BROWSE_COMPLETED = platform::WM_APP + 2;
// One item was catalogued (wParam 0, lParam its serial number). The file lists' fetch
// threads post the same message with the same meaning (WM_THUMBNAIL_READY of the file-list
// controller), so one handler serves both.
inline constexpr UINT kScanThumbnailReady = platform::WM_APP + 3;
// A watched folder changed (wParam 0, lParam a heap std::string: the folder's path, which
// the receiver takes over); posted by the folder change monitor (model/folder_change_monitor.h).
inline constexpr UINT WM_FOLDER_CHANGED = platform::WM_APP + 4;
// A search, a catalogue of folders for another window, or a window's scan ended (0, 0).
inline constexpr UINT WM_JOB_FINISHED = platform::WM_APP + 5;
// Progress: wParam done, lParam total (a search reports its percentage with total 100).
inline constexpr UINT WM_JOB_PROGRESS = platform::WM_APP + 6;
// One batch of a search (lParam: a heap CDirRefTable the receiver takes over).
inline constexpr UINT WM_BROWSE_RESULTS_PARTIAL = platform::WM_APP + 8;
// The last batch of a search (lParam: a heap CDirRefTable the receiver takes over).
inline constexpr UINT WM_BROWSE_RESULTS = platform::WM_APP + 9;
// Sent per catalogued item: lParam a heap DirEntryRefCountPtr. A receiver that takes it
// answers non-zero; on an answer of 0 (or no window) the sender frees it.
inline constexpr UINT WM_SCAN_ITEM_ADDED = platform::WM_APP + 10;
// The first rows of a folder still being listed are in the view (wParam their count).
// lParam: a heap std::shared_ptr<ScanJob> of those rows the receiver takes over, for it to
// catalogue them ahead of the whole list's scan.
inline constexpr UINT WM_BROWSE_FIRST_ROWS = platform::WM_APP + 15;
