// Save As of the shown image: the file as it is, or the edited bitmap with the metadata of
// the file it came from, through the program's Save-As dialog; afterwards the saved file is
// shown and the browser rescans it.
#include <QApplication>

#include "app/settings/color_manager.h"
#include "app/settings/file_operation_options.h"
#include "app/settings/options.h"
#include "model/data_manager.h"
#include "plugins/image/image.h"
#include "plugins/view/image_view.h"
#include "plugins/view/save_image_as_dialog.h"
#include "viewer/viewer_file_commands.h"
#include "viewer/viewer_frame.h"

namespace {

// The stored encoder options of the viewer's saves.
constexpr const char* kSaveOptionsName = "SaveOptions";

bool HasArea(const RECT& r) {
  return r.right > r.left && r.bottom > r.top;
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

imaging::Dib* Viewer::GetSaveDib() {
  // The whole bitmap: a selection is cut out by the dialog itself, so what the view shows
  // is never replaced by the part that was offered.
  if (editMode_) return history_.GetUndoCount() > 0 ? history_.GetCurrentDib() : nullptr;
  return GetEditImage();
}

bool Viewer::SaveImage() {
  const DirEntryRefCountPtr item = GetCurrentItem();
  if (!item || saving_) return false;
  std::string sourcePath;
  if (!item->GetLocalPath(sourcePath, true, nullptr, 0) || sourcePath.empty()) return false;
  // The file opened afresh: its metadata goes with the edited bitmap, its pages with a copy.
  plugins::Image opened(sourcePath.c_str());
  const uint32_t openedFormat = opened.GetFormatId();
  if (openedFormat == 0) return false;
  plugins::Image* current = GetCurrentImage();
  const int page = current ? current->GetCurrentPage() : 0;

  plugins::SaveImageAsDialog dialog;
  if (modified_ || editMode_) {
    const imaging::Dib* dib = GetSaveDib();
    if (!dib) return false;
    dialog.dib = dib;
    if (opened.SetCurrentPage(page) == plugins::kImageOk) {
      dialog.metadata = opened.GetMetadata(page);
      dialog.embeddedData = opened.GetEmbeddedData(page);
    }
    dialog.formatId = current ? current->GetFormatId() : openedFormat;
  } else {
    dialog.image = &opened;
    dialog.page = page;
    dialog.formatId = openedFormat;
    dialog.sourcePath = sourcePath;
  }
  dialog.owner = this;
  dialog.fileName = item->GetPath();
  if (parts_.options) {
    dialog.optionsKey = parts_.options->GetKeyPath();
    auto files = parts_.options->GetFileOperationOptions();
    dialog.initialDir = files.Access()->openFolder;
    dialog.embedProfile = files.Access()->embedColorProfile;
  }
  dialog.optionsName = kSaveOptionsName;
  if (view_ && HasArea(view_->GetSelectionRect(1))) dialog.cropRect = view_->GetSelectionRect(1);
  const bool extractedProfile = OfferColourProfile(dialog, opened);

  if (pairedBrowser_) pairedBrowser_->StopFolderWatch();
  saving_ = true;
  const bool written = dialog.Run() != 0;
  saving_ = false;
  if (!written) {
    // The page stays as it was: nothing of the offered bitmap replaced it.
    if (pairedBrowser_) pairedBrowser_->StartFolderWatch();
    return false;
  }
  AfterSave(item, sourcePath, dialog.fileName, dialog.embedProfile);
  if (parts_.colorManager) {
    // What the cache kept of the file just written is stale; the copy of the source's own
    // profile made for the dialog goes too. A profile of the settings is the user's and
    // stays where it is.
    parts_.colorManager->ForgetImage(dialog.fileName, true);
    if (extractedProfile) parts_.colorManager->ForgetImage(sourcePath, true);
  }
  return true;
}

bool Viewer::OfferColourProfile(plugins::SaveImageAsDialog& dialog, plugins::Image& opened) {
  app::CPicoraColorManager* colours = parts_.colorManager;
  if (!colours) return false;
  // With colour management on, the profile the pictures are managed with; otherwise the
  // file's own, copied out of it into the profile cache.
  const bool managed = colours->IsEnabled();
  const std::string profile =
      managed ? colours->GetMonitorProfile() : colours->GetEmbeddedProfileFile(&opened);
  std::string description;
  if (profile.empty() || !app::CPicoraColorManager::GetProfileDescription(profile, &description))
    return !managed && !profile.empty();
  dialog.profilePath = profile;
  dialog.profileName = description;
  return !managed;
}

void Viewer::AfterSave(const DirEntryRefCountPtr& item, const std::string& sourcePath,
                       const std::string& saved, int embedProfile) {
  if (parts_.options) {
    auto files = parts_.options->GetFileOperationOptions();
    files.Access()->openFolder = FolderOf(saved);
    files.Access()->embedColorProfile = embedProfile;
  }
  if (view_) view_->ClearSelection();
  const bool savedElsewhere = saved != sourcePath && saved != item->GetPath();
  if (savedElsewhere) {
    suppressEditPrompts_ = true;
    modified_ = false;
    history_.Clear();
    ViewerOpenRequest request;
    request.files = {saved};
    request.addToList = viewer::kOpenInsertAfter;
    OpenFiles(request);
    suppressEditPrompts_ = false;
    if (pairedBrowser_ && parts_.dataManager)
      if (DirEntryRefCountPtr added = parts_.dataManager->GetItem(saved)) {
        added->MarkForRescan();
        DirEntryRefCountPtr folder;
        if (added->GetParentItem(folder, true) && folder)
          pairedBrowser_->AddItemsToScope(folder, CDirRefTable{added}, 1);
        pairedBrowser_->ScanItems(CDirRefTable{added}, 1);
        pairedBrowser_->ItemsChanged(CDirRefTable{added});
      }
  } else {
    item->InvalidateThumbnail(item);
    RescanInBrowser(CDirRefTable{item}, 1);
  }
  if (pairedBrowser_) pairedBrowser_->StartFolderWatch();
  if (editMode_ && !savedElsewhere && history_.GetUndoCount() > 0) {
    // The page the editor started from is still the file as it was loaded: clearing the
    // history would show it again, and a further save would write over the saved edits with
    // it. The steps stay; the saved pane shows what the file now holds.
    savedInEditMode_ = std::make_unique<imaging::Dib>();
    savedInEditMode_->Copy(*history_.GetCurrentDib());
    if (editor_) editor_->SetSecondImage(savedInEditMode_.get());
    return;
  }
  if (!editMode_) modified_ = false;
  history_.Clear();
  if (editMode_) {
    DisplayInEditor();
  } else if (!savedElsewhere) {
    suppressEditPrompts_ = true;
    ReloadImage(true, false);
    suppressEditPrompts_ = false;
  }
}

void Viewer::RescanInBrowser(const CDirRefTable& items, int flag) {
  if (!pairedBrowser_ || items.empty()) return;
  pairedBrowser_->ScanItems(items, flag);
  pairedBrowser_->ItemsChanged(items);
}
