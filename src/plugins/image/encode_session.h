#pragma once
// One multi-page write through an encoder: pages are handed over in order; writing into an
// existing file goes to a temporary file beside it, copying the old pages that are not
// replaced (at their own depth, with their metadata and profile), and the temporary file
// replaces the old one in one rename at Finish. Until then, and whenever anything fails, the
// existing file stays exactly as it was.
//
// Codes: 0 success; -1 no encoder for the format; -2 a second page for an encoder that writes
// one page per file; -3 the user declined the precision warning; -4 reading the existing
// file (or the page to add) failed; -5 the encoder failed (its code in lastError()) or the
// finished file could not replace the old one; -6 wrong state (already open, not open, or a
// page index out of order); -7 a missing argument; -8 no pixel format fits or the
// conversion failed; -9 (AddPageRows) the encoder does not take this page row by row.
#include <cstdint>
#include <memory>
#include <string>

#include "plugins/plugin_abi.h"

namespace plugins {

class IE_PlugIn;
class Image;

class EncodeSession {
 public:
  EncodeSession();
  // An open session is aborted: nothing half-written is left behind.
  ~EncodeSession();
  EncodeSession(const EncodeSession&) = delete;
  EncodeSession& operator=(const EncodeSession&) = delete;

  int Open(uint32_t formatId, const char* path);
  // Writes `record` as page `pageIndex` of the file (mode 1 for a new file); old pages before
  // it are copied first. With `warn`, a page of 16 bits per sample going into a format of
  // fewer asks the user first (Cancel: -3).
  int AddPage(int pageIndex, int mode, const IEP_PageS* record, const void* params,
              PI_ProgressFn progress, void* context, bool warn);
  // Page `pageIndex` of a new file with its pixels from `rows`, a row at a time from the top
  // in the layout of `record`'s header (its bits unused), so the page is never held whole:
  // for a page the encoder takes as it stands (its pixel format one the encoder writes) and
  // row by row. Else -9 before any row was asked for, and the caller hands the page over
  // whole (AddPage). A row source that gives no row fails the page with -5 and the
  // encoder's IEP_ERR_SOURCE.
  int AddPageRows(int pageIndex, const IEP_PageS* record, const IEP_RowSourceS* rows,
                  const void* params, PI_ProgressFn progress, void* context);
  // The image's current page (decoded first when it is not) with its metadata, embedded
  // data, colour profile and audio where the format keeps them.
  int AddPageFromImage(int pageIndex, int mode, Image* image, const void* params,
                       PI_ProgressFn progress, void* context);
  int Finish(PI_ProgressFn progress, void* context);
  // 0, -6 when idle (after Finish or Abort), -5 when closing the encoder's file failed.
  int Abort();

  int lastError() const { return lastError_; }
  bool IsOpen() const { return !targetPath_.empty(); }

  // The rename that puts the finished file in place; tests put a failing one here.
  using RenameFn = int (*)(const char* from, const char* to);
  static void SetRenameForTesting(RenameFn rename);

 private:
  int EncodePage(const IEP_PageS& record, const void* params, PI_ProgressFn progress, void* context,
                 bool warn);
  // The pixel format the encoder writes a page of `source` in (`chosen`): 0, -5 when it does
  // not say, -8 when none fits.
  int ChooseFormat(int source, const void* params, int& chosen);
  int CopyNextOldPage(PI_ProgressFn progress, void* context);
  // Page `index` of the old file copied as it is stored by the encoder's copy entry: 0, the
  // encoder's code, or IEP_ERR_NOT_IMPLEMENTED when it cannot (then it is decoded and
  // encoded).
  int CopyStoredPage(int index);
  int CheckPageIndex(int pageIndex, int mode) const;
  // Puts the temporary file in place of the target: 0, or -5 with the temporary file gone.
  int ReplaceTarget();
  void Reset();

  IE_PlugIn* encoder_ = nullptr;
  int formatIndex_ = -1;
  int lastError_ = 0;
  IEP_HENCODE encodeHandle_ = nullptr;
  IEP_TargetS target_{};
  IEP_PagePositionS pagePosition_{0, 1};
  int oldPagesDone_ = 0;
  int pagesWritten_ = 0;
  bool isNewFile_ = true;
  std::string targetPath_;
  std::string tempPath_;
  std::unique_ptr<Image> oldImage_;
};

}  // namespace plugins
