// The Folders pane's photo discs: a disc in a drive catalogued as a photo disc, and photo-disc
// catalogue files ("*.ddf") written by another installation imported. The disc model does
// the work and reports its own errors; the pane runs the dialog and the progress window,
// keeps the order the user chose the files in, and shows the result in its tree.
#include <string>
#include <vector>

#include "foundation/controls/progress_dialog.h"
#include "frames/browser.h"
#include "model/data_manager.h"
#include "model/folder_factory.h"
#include "model/folder_tree.h"
#include "model/photo_disc_commands.h"
#include "model/virtual_folder.h"
#include "platform/folders.h"
#include "resources/strings.h"
#include "trees/folder_tree_ctrl.h"
#include "trees/folder_tree_main.h"
#include "ui/common_dialogs.h"
#include "ui/frame/frame_wnd.h"
#include "ui/message_box.h"

namespace {

constexpr UINT kStringThumbnailsFailed = 14;
constexpr UINT kStringImportingFile = 804;  // "正在匯入 %1!s!..."
constexpr UINT kStringImportTitle = 824;
constexpr UINT kStringDiscFilter = 1114;
constexpr UINT kStringPhotoDisc = 1368;

// The progress text for one file: its name after the last '/' (all of it without one).
std::string ImportingText(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  std::string text = resources::LoadString(kStringImportingFile);
  if (const std::size_t at = text.find("%1!s!"); at != std::string::npos) text.replace(at, 5, name);
  return text;
}

}  // namespace

std::string CFolderTreeMain::PhotoDiscImportFolder() {
  const std::string data = platform::GetUserFolder(platform::UserFolder::kAppData);
  if (data.empty()) return {};
  return data + "/Zav Systems/" + resources::LoadString(kStringPhotoDisc);
}

bool CFolderTreeMain::AddPhotoDisc(const std::string& path) {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  if (!hub) return false;
  PhotoDiscCommandContext context;
  context.hub = hub;
  context.host = host_;
  bool rebrowse = false;
  const DirEntryRefCountPtr disc = AddPhotoDiscFromDrive(context, path, &rebrowse);
  if (disc) InsertPhotoDisc(disc, true);
  if (rebrowse) host_->Rebrowse();
  return disc != nullptr;
}

void CFolderTreeMain::UpdatePhotoDisc() {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  if (!hub) return;
  PhotoDiscCommandContext context;
  context.hub = hub;
  context.host = host_;
  if (const DirEntryRefCountPtr disc = ::UpdatePhotoDisc(context)) InsertPhotoDisc(disc, true);
}

void CFolderTreeMain::ImportPhotoDiscFiles(const std::string& initialFolder) {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  if (!hub) return;
  const std::string filter = resources::LoadString(kStringDiscFilter) + "|*.ddf||";
  ui::FileDialog dialog(
      true, {}, {},
      ui::OFN_HIDEREADONLY | ui::OFN_ALLOWMULTISELECT | ui::OFN_FILEMUSTEXIST | ui::OFN_EXPLORER,
      filter, this);
  dialog.SetFilterIndex(1);
  dialog.SetInitialFolder(initialFolder.empty() ? PhotoDiscImportFolder() : initialFolder);
  if (dialog.DoModal() != ui::IDOK) return;
  // Qt lists whole paths in the order chosen: there is no folder-and-names text to split.
  const std::vector<std::string> files = dialog.GetPathNames();
  if (files.empty()) return;

  QWidget* frame = host_->GetFrameWnd();
  foundation::ProgressDialog progress;
  progress.Create(frame ? frame : static_cast<QWidget*>(this), 0, false);
  progress.SetTitleFromId(kStringImportTitle);
  progress.PumpMessages();
  PhotoDiscCommandContext context;
  context.hub = hub;
  context.host = host_;
  bool anyThumbnailFailed = false;
  for (std::size_t i = 0; i < files.size(); ++i) {
    progress.SetText(ImportingText(files[i]));
    bool thumbnailFailed = false;
    const DirEntryRefCountPtr disc =
        ImportPhotoDiscIndex(context, files[i], &progress, &thumbnailFailed);
    anyThumbnailFailed = anyThumbnailFailed || thumbnailFailed;
    // The disc model hides the window for its messages; the next file shows it again.
    progress.Show();
    if (disc) InsertPhotoDisc(disc, i + 1 == files.size());
  }
  if (anyThumbnailFailed)
    ui::MessageBox(this, kStringThumbnailsFailed, 0, ui::MB_OK | ui::MB_ICONWARNING);
  progress.Destroy();
}

void CFolderTreeMain::InsertPhotoDisc(const DirEntryRefCountPtr& disc, bool browseIt) {
  if (!disc || !tree_ || !model_ || !host_) return;
  DataManager* hub = host_->GetDataManager();
  if (!hub) return;
  if (const FolderPtr offline = FolderFactory::GetOfflineMediaFolder())
    if (const DirEntryRefCountPtr node = hub->GetItem(offline->GetPath()))
      model_->OnItemsAdded(node, CDirRefTable{disc});
  if (!browseIt) return;
  host_->BrowseFolders(CDirRefTable{disc}, 0);
  model_->RevealItem(disc, 0);
}
