/*
 * Opens the print dialog over directory items or over pictures already in memory. The four item
 * entry points differ in the mode they pass to ShowItems, while the picture entry point first
 * reads page information behind a progress window and then builds its dialog itself. Both paths
 * end in RunDialog, which blocks until the dialog closes. A null hub or list is answered with
 * kPrintNotShown before a dialog exists.
 */
#include "print/print_entry.h"

#include <QCoreApplication>
#include <QPointer>
#include <filesystem>

#include "foundation/controls/progress_dialog.h"
#include "plugins/image/image.h"
#include "print/print_dlg.h"
#include "ui/messages.h"

namespace print {
namespace {

constexpr UINT kStringLoadingImages = 13391;

std::string ProgramFolderPath(const std::string& file) {
  return (std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / file)
      .string();
}

// Runs the dialog and brings a live owner back to the front; answers what the entry points
// answer.
int RunDialog(CPrintDlg& dialog, const PrintRequest& request) {
  // The owner can be destroyed while the modal loop runs; QPointer then turns null, so the test
  // after DoModal skips a dead widget.
  QPointer<QWidget> owner = request.owner;
  const int result = dialog.DoModal();
  if (owner) {
    owner->raise();
    owner->show();
  }
  // A failure is passed on just for non-interactive requests; an interactive one answers
  // kPrintShown whatever the dialog returned.
  return !request.interactive && result == kPrintFailed ? kPrintFailed : kPrintShown;
}

int ShowItems(int mode, const PrintRequest& request, DataManager* hub,
              const std::vector<DirEntryRefCountPtr>* items) {
  if (!hub || !items) return kPrintNotShown;
  CPrintDlg dialog(mode, request.owner);
  dialog.SetHelpPath(ProgramFolderPath(request.helpFile));
  if (mode != kModeToFile) dialog.SetToolsHelpFile(request.layoutHelpFile);
  dialog.TakeRequest(request, hub, *items);
  return RunDialog(dialog, request);
}

// Adapts the reference-taking interface to the pointer-taking functions. The print:: prefix is
// needed, because the plain name would find the member of the same name instead.
class EntryPoints : public PrintDialogs {
 public:
  int ShowPrintDialog(const PrintRequest& r, DataManager& hub,
                      const std::vector<DirEntryRefCountPtr>& items) override {
    return print::ShowPrintDialog(r, &hub, &items);
  }
  int ShowPrintImagesDialog(const PrintRequest& r, DataManager& hub,
                            const std::vector<DirEntryRefCountPtr>& items) override {
    return print::ShowPrintImagesDialog(r, &hub, &items);
  }
  int ShowPrintContactSheetDialog(const PrintRequest& r, DataManager& hub,
                                  const std::vector<DirEntryRefCountPtr>& items) override {
    return print::ShowPrintContactSheetDialog(r, &hub, &items);
  }
  int ShowCreateContactSheetDialog(const PrintRequest& r, DataManager& hub,
                                   const std::vector<DirEntryRefCountPtr>& items) override {
    return print::ShowCreateContactSheetDialog(r, &hub, &items);
  }
  int ShowPrintDialogForImages(const PrintRequest& r,
                               const std::vector<plugins::Image*>& images) override {
    return print::ShowPrintDialogForImages(r, &images);
  }
};

}  // namespace

int ShowPrintDialog(const PrintRequest& request, DataManager* hub,
                    const std::vector<DirEntryRefCountPtr>* items) {
  return ShowItems(kModeBoth, request, hub, items);
}

int ShowPrintImagesDialog(const PrintRequest& request, DataManager* hub,
                          const std::vector<DirEntryRefCountPtr>* items) {
  return ShowItems(kModeFullPage, request, hub, items);
}

int ShowPrintContactSheetDialog(const PrintRequest& request, DataManager* hub,
                                const std::vector<DirEntryRefCountPtr>* items) {
  return ShowItems(kModeContactSheet, request, hub, items);
}

int ShowCreateContactSheetDialog(const PrintRequest& request, DataManager* hub,
                                 const std::vector<DirEntryRefCountPtr>* items) {
  return ShowItems(kModeToFile, request, hub, items);
}

int ShowPrintDialogForImages(const PrintRequest& request,
                             const std::vector<plugins::Image*>* images) {
  if (!images) return kPrintNotShown;
  // An empty list skips the progress window but still opens the dialog.
  if (!images->empty()) {
    foundation::ProgressDialog progress;
    progress.Create(request.owner, 0, false);
    progress.SetTitleFromId(kStringLoadingImages);
    progress.SetSmooth(false);
    const int count = static_cast<int>(images->size());
    for (int i = 0; i < count; ++i) {
      plugins::Image* image = (*images)[i];
      if (image) image->ReadAllPageInfo();
      if (!progress.PumpMessages()) break;
      // With 4 pictures the steps are 0, 100, 200 and 300 of 400. Null entries are not read but
      // still count as a step.
      progress.SetPos(i * 100, count * 100);
      if (image && image->GetSourceName())
        progress.SetText(std::filesystem::path(image->GetSourceName()).filename().string());
    }
    // Asked before Destroy, while the progress window still exists. The loop may also have stopped
    // early without a cancel, in which case the dialog still opens.
    const bool cancelled = progress.IsCancelled();
    progress.Destroy();
    if (cancelled) return kPrintNotShown;
  }
  CPrintDlg dialog(kModeFullPage, request.owner);
  dialog.SetHelpPath(ProgramFolderPath(request.helpFile));
  dialog.SetToolsHelpFile(request.layoutHelpFile);
  // The caller's request is const, so the in-memory mark goes on a copy.
  PrintRequest inMemory = request;
  inMemory.inMemory = true;
  dialog.TakeImages(inMemory, *images);
  return RunDialog(dialog, inMemory);
}

void RegisterPrintDialogs() {
  // Being static, the object outlives this call, so the pointer left in the slot stays valid; a
  // second call stores the same address.
  static EntryPoints entryPoints;
  PrintDialogsSlot() = &entryPoints;
}

}  // namespace print
