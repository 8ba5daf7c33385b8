// The HTML album of a data disc and the autorun start of an album or single-file disc, on the
// build worker: the launcher and "Autorun.inf" in the staging folder, the album folder with
// its pages, its reduced copies and thumbnails of the user's pictures and its data file.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "disc/wizard/album_data.h"
#include "disc/wizard/album_entries.h"
#include "disc/wizard/album_files.h"
#include "disc/wizard/album_images.h"
#include "disc/wizard/burn_messages.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "imaging/dib.h"
#include "imaging/resize.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "platform/text_case.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/encode.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin.h"
#include "plugins/plugin_abi.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"

namespace disc {

namespace {

using CNode = CBurnWizardSheet::CNode;

// Makes the album in the staging folder and adds it to the disc's tree as two separate steps.
// BuildAlbum clears old output, writes the launcher and the autorun text, then walks the tree
// twice, for reduced copies and for thumbnails, and keeps the results on the nodes.
// AddAutorunFiles afterwards adds the finished files as album nodes. DeleteAutorunFiles removes
// the files on disk but not their nodes, which its callers take out themselves.
// AddSingleFileLauncher is the shorter route for a disc made of one prepared file.
constexpr UINT kAlbumSubTitleString = 54;

std::string FileNamePart(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool RemoveFile(const std::string& path) {
  // A missing file counts as removed, so the clean-up also succeeds when nothing was written yet.
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

bool FileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

// The encoder, its default options and its file extension for the album's pictures.
struct CBurnWizardSheet::AlbumFormat {
  std::uint32_t formatId = 0;
  std::vector<std::uint8_t> options;
  std::string extension;
  // The box of the pass: thumbnails always, reduced copies only when the page asks.
  bool hasBox = false;
  AlbumSize box;
};

// False when the plug-in manager, the encoder, its extension or its default options cannot be had;
// BuildAlbum then fails before it touches a picture.
bool CBurnWizardSheet::FindAlbumFormat(AlbumFormat& format) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  int index = -1;
  plugins::IE_PlugIn* encoder = manager ? manager->FindEncoderById(PI_FORMAT_JPG, &index) : nullptr;
  if (!encoder || index < 0) return false;
  format.formatId = PI_FORMAT_JPG;
  if (!manager->GetEncoderExtension(PI_FORMAT_JPG, &format.extension) || format.extension.empty())
    return false;
  format.extension = platform::LowerCase(format.extension);
  // Without the encoder's own defaults the album cannot say how its pictures are written.
  return plugins::GetDefaultEncodeParams(encoder, PI_FORMAT_JPG, format.options) == 0;
}

bool CBurnWizardSheet::BuildAlbum() {
  const auto failed = [this] {
    SetError(kBuildFailed);
    return false;
  };
  // What a stopped or failed album left behind goes first: its files are written as new ones.
  if (!DeleteAutorunFiles()) return failed();
  const std::string staging = StagingFolder();
  if (!WriteLauncher(staging) ||
      !WriteTextFile(staging + "/" + kAutorunFileName, AlbumAutorunText()))
    return failed();
  const std::string album = staging + "/" + kAlbumFolderName;
  if (::mkdir(album.c_str(), 0755) != 0 && errno != EEXIST) return failed();

  AlbumFormat format;
  if (!FindAlbumFormat(format)) return failed();
  int count = 0;
  if (!CountAlbumImages(GetRootChildren(), count)) return failed();

  // The reduced copies at the slide-show page's size, then the thumbnails.
  format.hasBox = wantedReduce_ != 0;
  // A wanted side of 0 or less becomes 1, so the box has no empty side.
  format.box = {std::max(1, wantedReduceWidth_), std::max(1, wantedReduceHeight_)};
  int running = 1;
  // A stop has already set kBuildStopped here; failed() would replace it with kBuildFailed.
  if (!MakeAlbumImages(GetRootChildren(), album, false, format, running, count)) return false;
  format.hasBox = true;
  format.box = kAlbumThumbnailBox;
  running = 1;
  if (!MakeAlbumImages(GetRootChildren(), album, true, format, running, count)) return false;

  // The pages go first because writing them creates the folder the data file is put in. Both
  // follow the two passes, since AlbumEntries reads the nodes those passes have filled or marked
  // as dropped.
  if (!WriteAlbumPages(album) || !WriteAlbumData(album)) return failed();
  albumBuilt_ = true;
  return true;
}

// Goes through the tree depth first and passes `running` by reference, so the progress number
// carries on from one folder to the next. A picture that cannot be made is dropped and the walk
// goes on; a stop ends the whole pass.
bool CBurnWizardSheet::MakeAlbumImages(const std::vector<CNode*>& nodes, const std::string& album,
                                       bool thumbnail, const AlbumFormat& format, int& running,
                                       int count) {
  for (CNode* node : nodes) {
    if (!node) return false;
    if (CancelRequested()) {
      SetError(kBuildStopped);
      return false;
    }
    if (node->isFolder) {
      if (!MakeAlbumImages(node->children, album, thumbnail, format, running, count)) return false;
      continue;
    }
    if (!IsAlbumImage(*node)) continue;
    platform::PostMessage(GetSafeHwnd(),
                          thumbnail ? WM_BURN_ALBUM_THUMB_PROGRESS : WM_BURN_ALBUM_IMAGE_PROGRESS,
                          WPARAM(running), LPARAM(count));
    DirEntryRefCountPtr& handle = thumbnail ? node->thumbnail : node->reducedImage;
    // A handle from an earlier album is let go first, so after kSourceUsed it is empty and does
    // not point to an old copy.
    handle.reset();
    switch (MakeAlbumImage(*node, album, thumbnail, format, handle)) {
      case AlbumImageResult::kMade:
        ++running;
        break;
      case AlbumImageResult::kSourceUsed:
        break;
      case AlbumImageResult::kDropped:
        // The picture stays on the disc; only the album leaves it out.
        handle.reset();
        node->flags = 1;
        break;
    }
  }
  return true;
}

// Decodes the picture, fits it to the box, resamples it when it has to shrink, encodes it and
// looks the new file up in the data manager for its handle. Each failure ends in kDropped, and one
// that comes after the encoder was started also removes the target file.
CBurnWizardSheet::AlbumImageResult CBurnWizardSheet::MakeAlbumImage(const CNode& node,
                                                                    const std::string& album,
                                                                    bool thumbnail,
                                                                    const AlbumFormat& format,
                                                                    DirEntryRefCountPtr& handle) {
  plugins::Image image(node.localPath.c_str());
  plugins::DecodeParams params;
  params.bitsPerPixel = 24;
  if (!image.DecodePage(params)) return AlbumImageResult::kDropped;
  imaging::HBITMAP bitmap = image.GetPageBitmap();
  if (!bitmap) return AlbumImageResult::kDropped;
  imaging::Dib page;
  page.FromBitmap(bitmap);
  if (page.IsEmpty()) return AlbumImageResult::kDropped;

  bool scaled = false;
  AlbumSize size{page.GetWidth(), page.GetHeight()};
  // Without a box, as in the first pass when no reduction is wanted, `scaled` stays false and only
  // the picture's format decides whether a copy is made.
  if (format.hasBox) size = FitAlbumImage(size.width, size.height, format.box, scaled);
  if (!scaled) {
    // A picture that fits and is in the album's format already goes in as it is.
    std::int32_t type = 0;
    // A missing item, an unreadable type and the type codes 0 and 1 also lead to the source being
    // used. What is left is a picture of another format, which is encoded at its full size.
    if (!node.item || !node.item->GetImageTypeCode(type, 0) || type == 0 || type == 1 ||
        std::uint32_t(type) == format.formatId)
      return AlbumImageResult::kSourceUsed;
  }
  std::unique_ptr<imaging::Dib> resized;
  if (scaled) {
    resized.reset(imaging::ResampleDib(&page, size.width, size.height, imaging::kFilterLanczos3));
    if (!resized)
      resized.reset(imaging::ResampleDib(&page, size.width, size.height, imaging::kFilterLanczos3));
    if (!resized) return AlbumImageResult::kDropped;
  }
  const imaging::Dib& pixels = resized ? *resized : page;

  // Pictures from different folders meet in one album folder, so equal names are likely: a second
  // "a.jpg" gets "a_01.jpg" from AlbumImagePath.
  const std::string target =
      AlbumImagePath(album, FileNamePart(node.localPath), format.extension, thumbnail);
  IEP_PageS record{};
  // The record points into `pixels` and into the image's metadata, so these have to stay alive
  // while the session works with it.
  record.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(pixels.header);
  record.bits = pixels.bits;
  if (plugins::Metadata* metadata = image.GetMetadata()) record.metadata = metadata->Chain();
  if (plugins::MetadataBlockList* blocks = image.GetEmbeddedData()) {
    record.embeddedData = blocks->Chain();
    record.flags |= IEP_PAGE_EMBEDDED;
  }
  plugins::EncodeSession session;
  const void* options = format.options.empty() ? nullptr : format.options.data();
  // Success of the encoder is not enough: the target must also be there as a regular file.
  if (session.Open(format.formatId, target.c_str()) != 0 ||
      session.AddPage(0, 1, &record, options, nullptr, nullptr, false) != 0 ||
      session.Finish(nullptr, nullptr) != 0 || !FileExists(target)) {
    RemoveFile(target);
    return AlbumImageResult::kDropped;
  }
  handle = dataManager_ ? dataManager_->GetItem(target) : DirEntryRefCountPtr();
  // The tree refers to the copy through its handle, so a file without one is deleted again.
  if (!handle) {
    RemoveFile(target);
    return AlbumImageResult::kDropped;
  }
  return AlbumImageResult::kMade;
}

bool CBurnWizardSheet::WriteAlbumData(const std::string& album) {
  std::vector<AlbumDataEntry> entries;
  if (!AlbumEntries(GetRootChildren(), entries)) return false;
  AlbumDataStyle style;
  style.subTitle = resources::LoadString(kAlbumSubTitleString);
  style.url = kAlbumHomeUrl;
  return WriteTextFile(album + "/" + kAlbumDataFolderName + "/" + kAlbumDataFileName,
                       FormatAlbumData(style, entries));
}

// All three entries get the kind kNodeAlbum, which lets RemoveNodesOfKind take them out together.
bool CBurnWizardSheet::AddAutorunFiles() {
  const std::string staging = StagingFolder();
  for (const char* name : {kAutorunFileName, kLauncherFileName, kAlbumFolderName}) {
    if (!AddPath(staging + "/" + name, kNodeAlbum)) {
      // AddPath may have set a more exact error, such as a stop or a file not found, and that one
      // is kept.
      if (buildError_ == kBuildOk) SetError(kBuildFailed);
      return false;
    }
  }
  autorunAdded_ = true;
  return true;
}

// With no staging location there is nothing on disk and only albumBuilt_ is reset. When a deletion
// fails, the flag keeps its value.
bool CBurnWizardSheet::DeleteAutorunFiles() {
  if (!stagingLocation_.empty()) {
    const std::string staging = StagingFolder();
    if (!RemoveFile(staging + "/" + kAutorunFileName)) return false;
    if (!RemoveFile(staging + "/" + kLauncherFileName)) return false;
    if (!singleFile_ && !DeleteFolderRecursive(staging + "/" + kAlbumFolderName)) return false;
  }
  albumBuilt_ = false;
  return true;
}

bool CBurnWizardSheet::AddSingleFileLauncher() {
  const auto failed = [this] {
    SetError(kBuildFailed);
    return false;
  };
  std::string local;
  if (!preparedFile_ || !preparedFile_->GetLocalPath(local, true, nullptr, 0) || local.empty())
    return failed();
  // A name the launcher would take for more than one argument gets no autorun start.
  const std::optional<std::string> autorun = FileAutorunText(FileNamePart(local));
  // The old files go even when there is no autorun text, so the launcher of an earlier file does
  // not stay behind.
  if (!DeleteAutorunFiles()) return failed();
  if (!autorun) return true;
  const std::string staging = StagingFolder();
  if (!WriteLauncher(staging) || !WriteTextFile(staging + "/" + kAutorunFileName, *autorun))
    return failed();
  for (const char* name : {kLauncherFileName, kAutorunFileName}) {
    // These are kNodeFiles like the prepared file itself, so the one RemoveNodesOfKind call in
    // Build's single-file branch takes out all of them.
    if (!AddPath(staging + "/" + name, kNodeFiles)) {
      if (buildError_ == kBuildOk) SetError(kBuildFailed);
      return false;
    }
  }
  return true;
}

}  // namespace disc
