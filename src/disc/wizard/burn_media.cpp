// The layouts for consumer players, on the build worker: the media the MPV or HighMAT players
// cannot take are converted into a private folder, the tree's nodes then stand for the
// copies, and the MPV builder (or the HighMAT builder) adds its own files to the disc.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QString>
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "disc/transcode/highmat_builder.h"
#include "disc/transcode/media_rules.h"
#include "disc/transcode/media_transcoder.h"
#include "disc/transcode/mpv_builder.h"
#include "disc/wizard/burn_messages.h"
#include "disc/wizard/burn_wizard_sheet.h"
#include "disc/wizard/transcode_pass.h"
#include "disc/wizard/transcoding_progress_dlg.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "model/metadata_value.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "plugins/plugin_abi.h"
#include "resources/strings.h"

namespace disc {

namespace {

using CNode = CBurnWizardSheet::CNode;

// The HighMAT profiles' resource numbers, as the conversion settings name them.
constexpr int kHighMatVideoProfile = 13839;
constexpr int kHighMatAudioProfile = 13831;
// The largest picture a HighMAT player shows.
constexpr int kHighMatImageWidth = 2560;
constexpr int kHighMatImageHeight = 1920;
// Client fields read for the converted copies.
constexpr int kFrameRateField = 144;
constexpr int kArtistField = 148;
constexpr int kTitleField = 149;
constexpr int kAlbumField = 150;

// The item's format as three capital letters packed little-endian; none when unknown. The
// media plug-in marks its formats with an "M" before the three letters ("MMP3", "MAVI").
std::optional<std::uint32_t> TypeCodeOf(CDirEntry& item) {
  // Codes 0 and 1 count as unknown. The top byte tells a marked code from a plain one: "MMP3" is
  // 0x33504D4D and shifts to 0x0033504D, "MP3", while a three-letter code that merely begins with
  // M has a zero top byte and stays whole. The item must also be video or audio, so a four-letter
  // picture code is never cut.
  std::int32_t code = 0;
  if (!item.GetImageTypeCode(code, 0) || code == 0 || code == 1) return std::nullopt;
  const std::uint32_t type = std::uint32_t(code);
  if ((type & 0xFFu) == 'M' && (type >> 24) != 0 && (item.IsVideo() || item.IsAudio()))
    return type >> 8;
  return type;
}

MediaClass ClassOf(CDirEntry& item) {
  if (item.IsVideo()) return MediaClass::kVideo;
  if (item.IsAudio()) return MediaClass::kAudio;
  if (item.IsImage()) return MediaClass::kImage;
  return MediaClass::kOther;
}

// Gives an empty string when the item lacks the field; ConvertFile relies on this to leave out
// missing titles, albums and artists.
std::string FieldText(CDirEntry& item, int code) {
  MetadataValue value;
  std::string text;
  if (item.GetFieldValue(5, code, value, 0)) value.FormatExifValue(text);
  return text;
}

// `name` with its extension (after the last dot) replaced by `extension`.
std::string ReplaceExtension(const std::string& name, const char* extension) {
  // Only the last dot counts: "a.b.avi" becomes "a.b.wmv". A name without a dot gets the extension
  // added.
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + "." + extension;
}

const char* ExtensionOf(MediaConversion conversion) {
  switch (conversion) {
    case MediaConversion::kToWmv:
      return "wmv";
    case MediaConversion::kToWma:
      return "wma";
    case MediaConversion::kToJpeg:
      return "jpg";
    case MediaConversion::kNone:
      break;
  }
  return nullptr;
}

// Without a window every message answers 0, so a cancel query reads as "not cancelled" and the
// pass can run with no dialog at all.
LRESULT Send(CTranscodingProgressDlg* dialog, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) {
  return dialog ? dialog->SendMessage(message, wParam, lParam) : 0;
}

// An undecodable picture is kept apart from a failed write because the callers differ: the MPV
// pass accepts the first and leaves the original in place, while HighMAT takes nothing but
// kWritten.
enum class JpegCopy { kWritten, kUndecodable, kWriteFailed };

// Decodes the picture (fitted into `maxWidth` x `maxHeight` when given) and writes it as a JPEG.
JpegCopy WriteJpegCopy(CDirEntry& item, const std::string& output, int maxWidth, int maxHeight) {
  std::unique_ptr<plugins::Image> image(item.GetImage(true, 0));
  if (!image) return JpegCopy::kUndecodable;
  plugins::DecodeParams params;
  params.bitsPerPixel = 24;
  params.width = maxWidth;
  params.height = maxHeight;
  if (!image->DecodePage(params)) return JpegCopy::kUndecodable;
  imaging::HBITMAP page = image->GetPageBitmap();
  if (!page) return JpegCopy::kUndecodable;
  imaging::Dib dib;
  dib.FromBitmap(page);
  if (dib.IsEmpty()) return JpegCopy::kUndecodable;
  return plugins::EncodeDibToFile(dib, PI_FORMAT_JPG, nullptr, output.c_str(), nullptr, nullptr) ==
                 0
             ? JpegCopy::kWritten
             : JpegCopy::kWriteFailed;
}

// Passes the converter's progress on to the window only when the shown percentage moves:
// each step is a round trip to the window's thread, and the converter reports every packet.
struct ProgressRelay {
  CTranscodingProgressDlg* dialog = nullptr;
  // Starts at -1 so that the first report, at 0 percent, still reaches the window.
  int percent = -1;
};

bool RelayProgress(void* context, std::uint64_t position, std::uint64_t total,
                   const void* frameFormat, const void* frame, std::uint32_t frameSize) {
  auto* relay = static_cast<ProgressRelay*>(context);
  // The product is formed in double, since a large 64-bit position times 100 could overflow. A
  // total of 0 counts as 0 percent. Positions 10 to 19 of 1000 all give 1, so only the first of
  // them is passed on.
  const int percent = total ? int(double(position) * 100.0 / double(total)) : 0;
  // A repeated percentage answers true without asking the window, so the callback's own answer
  // reaches the converter only when the percentage moves.
  if (percent == relay->percent) return true;
  relay->percent = percent;
  return TranscodeProgressCallback(relay->dialog, position, total, frameFormat, frame, frameSize);
}

std::string LogonUserName() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  // getpwuid_r returns 0 even when the user has no entry, so `found` is tested as well. The name
  // points into `buffer` and is copied into the returned string before the buffer goes.
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
      !found->pw_name)
    return {};
  return found->pw_name;
}

}  // namespace

// ---------------------------------------------------------------- the conversion pass

void CBurnWizardSheet::CollectFiles(std::vector<CollectedFile>& out,
                                    const std::vector<CNode*>& nodes, bool kindOneOnly,
                                    const std::string& prefix) {
  // Walks depth first and lists files only; a picture "b.jpg" in folder "A" comes out as
  // "A\b.jpg". The kind filter applies to files alone: folders of every kind are entered.
  for (CNode* node : nodes) {
    if (!node) continue;
    if (node->isFolder) {
      CollectFiles(out, node->children, kindOneOnly, prefix + node->displayName + "\\");
    } else if (!kindOneOnly || node->kind == kNodeFiles) {
      out.push_back({node, prefix + node->displayName});
    }
  }
}

CTranscodingProgressDlg* CBurnWizardSheet::OpenTranscodeDialog() {
  // SendMessage returns only after OnTranscodeDialog has handled the request, so the window is
  // created by the sheet's handler and not by the calling worker. The result is null when the
  // window could not be created.
  return reinterpret_cast<CTranscodingProgressDlg*>(
      platform::SendMessage(GetSafeHwnd(), WM_BURN_TRANSCODE_DIALOG, 0, 0));
}

// The pointer is dead after this call, as the handler deletes the dialog.
void CBurnWizardSheet::CloseTranscodeDialog(CTranscodingProgressDlg* dialog) {
  if (dialog)
    platform::SendMessage(GetSafeHwnd(), WM_BURN_TRANSCODE_DIALOG, 1,
                          reinterpret_cast<LPARAM>(dialog));
}

bool CBurnWizardSheet::TranscodeForMpv(CTranscodingProgressDlg* dialog) {
  return RunConversionPass(dialog, false);
}

bool CBurnWizardSheet::TranscodeForHighMat(CTranscodingProgressDlg* dialog) {
  return RunConversionPass(dialog, true);
}

bool CBurnWizardSheet::RunConversionPass(CTranscodingProgressDlg* dialog, bool highMat) {
  std::vector<CollectedFile> files;
  CollectFiles(files, GetRootChildren(), true, "");
  // The folder object is kept between passes, but Create runs for each one. If it fails no node
  // has been changed yet, so setting the error is enough and FailConversionPass is not needed.
  if (!conversion_) conversion_ = std::make_unique<CConversionFolder>();
  if (!conversion_->Create()) {
    SetError(kBuildFailed);
    return false;
  }
  temporaryPaths_.push_back(conversion_->Path());
  Send(dialog, WM_TRANSCODE_SET_TOTAL_RANGE, 0, LPARAM(files.size()));
  Send(dialog, WM_TRANSCODE_SET_RANGE, 0, 100);
  for (std::size_t i = 0; i < files.size(); ++i) {
    // Cancelling is checked between files, from the window and from the sheet's own quit flag.
    // Either one ends the pass as stopped, not as failed.
    if (Send(dialog, WM_TRANSCODE_QUERY_CANCEL) != 0 || quitBuild_.load()) {
      FailConversionPass(kBuildStopped);
      return false;
    }
    Send(dialog, WM_TRANSCODE_SET_TOTAL_POS, WPARAM(i));
    CNode& node = *files[i].node;
    if (!node.item) continue;
    CDirEntry& item = *node.item;
    const MediaClass kind = ClassOf(item);
    MediaConversion conversion = MediaConversion::kNone;
    if (highMat) {
      conversion = HighMatConversion(kind);
    } else {
      conversion = MpvConversion(kind, TypeCodeOf(item));
    }
    if (conversion == MediaConversion::kNone) continue;
    // The path is made from the file's index in the list and not from its name, so files of the
    // same name in different folders have different numbers.
    const std::string output = conversion_->CopyPath(int(i), conversion);
    if (!ConvertFile(item, node.localPath, output, conversion, highMat, dialog)) {
      // A cancel during a conversion also makes ConvertFile return false, so the window is asked
      // again to tell a stop from a real failure.
      FailConversionPass(Send(dialog, WM_TRANSCODE_QUERY_CANCEL) != 0 ? kBuildStopped
                                                                      : kBuildFailed);
      return false;
    }
    struct stat info {};
    // ConvertFile returns true without writing anything when the original can be used, so the
    // presence of the output decides whether the node changes.
    if (::stat(output.c_str(), &info) != 0) continue;  // nothing needed: the file stays
    DirEntryRefCountPtr copy = dataManager_ ? dataManager_->GetItem(output) : nullptr;
    if (!copy) continue;
    const char* extension = ExtensionOf(conversion);
    // The node is changed only after every check has passed, so it stands wholly for the original
    // or wholly for the copy. `item` refers to the old entry and must not be used from here on.
    // Both names take the new extension, "clip.avi" becoming "clip.wmv", to match the content.
    node.item = copy;
    node.localPath = output;
    node.size = std::uint64_t(info.st_size);
    node.sourceName = ReplaceExtension(node.sourceName, extension);
    node.displayName = ReplaceExtension(node.displayName, extension);
  }
  return true;
}

void CBurnWizardSheet::FailConversionPass(int error) {
  SetError(error);
  // The tree's nodes may stand for copies that go now: the next build makes a new tree.
  lastFlat_ = -1;
  // The folder goes with all copies made so far, including those of files that had converted well.
  if (conversion_) conversion_->Remove();
}

bool CBurnWizardSheet::ConvertFile(CDirEntry& item, const std::string& source,
                                   const std::string& output, MediaConversion conversion,
                                   bool highMat, CTranscodingProgressDlg* dialog) {
  if (conversion == MediaConversion::kToJpeg) {
    // A picture that cannot be decoded goes to the disc as it is.
    if (!highMat) return WriteJpegCopy(item, output, 0, 0) != JpegCopy::kWriteFailed;
    return ConvertImageForHighMat(item, output);
  }
  const std::string path = source.empty() ? item.GetPath() : source;
  // The request holds bare pointers to the path, the output, the settings, the texts and the
  // attributes. All of these are locals or parameters that must live until TranscodeMedia returns,
  // so none may move into an inner block.
  TranscodeRequest request;
  request.source = path.c_str();
  request.start = 0;
  request.end = GetMediaDurationMs(path);
  request.output = output.c_str();
  request.kind = conversion == MediaConversion::kToWmv ? kTranscodeWmv : kTranscodeWma;
  WmvSettings video;
  WmaSettings audio;
  std::vector<std::u16string> texts;
  std::vector<WmAttribute> attributes;
  // Only HighMAT fills in settings. For MPV request.settings keeps its default.
  if (highMat && conversion == MediaConversion::kToWmv) {
    std::int32_t width = 0, height = 0;
    item.GetWidth(width, 0);
    item.GetHeight(height, 0);
    const HighMatVideo size = HighMatVideoFor(width, height, FieldText(item, kFrameRateField));
    video.profileResource = kHighMatVideoProfile;
    video.width = size.width;
    video.height = size.height;
    video.frameRate = size.frameRate;
    request.settings = &video;
  } else if (highMat) {
    // Title first, then the album title and the author, each set one only.
    const std::pair<int, int> fields[] = {{kTitleField, 1}, {kAlbumField, 12}, {kArtistField, 2}};
    // Room for all three fields is reserved up front. The attributes point into `texts`, and a
    // reallocation would move short strings, whose characters lie inside the string object,
    // leaving those pointers dangling. A fourth field needs a larger reserve.
    texts.reserve(3);
    attributes.reserve(3);
    for (const auto& [field, number] : fields) {
      const std::string text = FieldText(item, field);
      if (text.empty()) continue;
      texts.push_back(QString::fromStdString(text).toStdU16String());
      WmAttribute attribute;
      attribute.number = std::uint16_t(number);
      attribute.dataType = 1;
      attribute.value = texts.back().c_str();
      attributes.push_back(attribute);
    }
    // The links are set once the list is complete. Writing `a + 1 < size` instead of `a < size -
    // 1` keeps an empty list from wrapping round to a huge count. With three attributes the first
    // two get a link and the last keeps its default.
    for (std::size_t a = 0; a + 1 < attributes.size(); ++a) attributes[a].next = &attributes[a + 1];
    audio.profileResource = kHighMatAudioProfile;
    audio.attributes = attributes.empty() ? nullptr : attributes.data();
    request.settings = &audio;
  }
  // A duration of 0 leaves nothing to convert and counts as a failure, which ends the whole pass.
  if (request.end == 0) return false;
  ProgressRelay relay{dialog};
  return TranscodeMedia(request, &relay, &RelayProgress) == 0;
}

// Stricter than the MPV path: a picture that cannot be opened or decoded fails the pass.
bool CBurnWizardSheet::ConvertImageForHighMat(CDirEntry& item, const std::string& output) {
  std::unique_ptr<plugins::Image> image(item.GetImage(true, 0));
  if (!image) return false;
  std::int32_t width = 0, height = 0;
  item.GetWidth(width, 0);
  item.GetHeight(height, 0);
  // An unknown format compares unequal to JPEG, so such a picture is always written anew.
  const bool jpeg = TypeCodeOf(item) == PI_FORMAT_JPG;
  // True with no output written tells the pass to keep the original. A JPEG of 2560 x 1920 stays,
  // one 2561 wide is fitted into the limits, and other formats are converted whatever their size.
  if (jpeg && width <= kHighMatImageWidth && height <= kHighMatImageHeight) return true;
  return WriteJpegCopy(item, output, kHighMatImageWidth, kHighMatImageHeight) == JpegCopy::kWritten;
}

// ---------------------------------------------------------------- the layouts' own files

bool CBurnWizardSheet::MakeLayoutFolder() {
  if (!layoutFolder_) layoutFolder_ = std::make_unique<CConversionFolder>();
  if (!layoutFolder_->Create()) {
    SetError(kBuildFailed);
    return false;
  }
  temporaryPaths_.push_back(layoutFolder_->Path());
  return true;
}

bool CBurnWizardSheet::BuildMpv() {
  // Nodes left by an earlier build go first, so that building again does not put the album on the
  // disc twice.
  RemoveNodesOfKind(kNodeMpv);
  if (!MakeLayoutFolder()) return false;
  const std::string temp = layoutFolder_->Path();
  CMPVBuilder builder(temp);
  builder.RegisterFolder(temporaryPaths_);
  builder.SetCreator(LogonUserName());
  builder.SetDescription(wantedLabel_);
  builder.SetTitle(wantedLabel_);
  std::vector<CollectedFile> files;
  CollectFiles(files, GetRootChildren(), true, "");
  for (const CollectedFile& file : files) builder.AddFile(file.node->item, file.path);
  const auto add = [this](const std::string& path) {
    if (AddPath(path, kNodeMpv)) return true;
    // The general error is set only if AddPath left none, so a more exact one is kept.
    if (buildError_ == kBuildOk) SetError(kBuildFailed);
    return false;
  };
  // The builder's own failures leave a disc without its album, not a failed build.
  const std::string manifest = temp + "/album.pvm";
  temporaryPaths_.push_back(manifest);
  // A manifest that cannot be written is skipped and the build goes on, but one that was written
  // and cannot be added to the tree fails the build. The player page below follows the same rule.
  if (builder.WriteManifest(manifest) && !add(manifest)) return false;
  const std::string player = temp + "/player.htm";
  temporaryPaths_.push_back(player);
  if (WritePlayerPage(player) && !add(player)) return false;
  if (!add(builder.GetFolder())) return false;
  // Reached only when everything was added, so the flag never stands for a partly built layout.
  mpvBuilt_ = true;
  return true;
}

bool CBurnWizardSheet::BuildHighMat() {
  RemoveNodesOfKind(kNodeHighMat);
  if (!MakeLayoutFolder()) return false;
  CHighMATBuilder builder(layoutFolder_->Path());
  std::vector<CollectedFile> files;
  CollectFiles(files, GetRootChildren(), true, "");
  // This builder takes the node itself, where the MPV builder takes the node's item.
  for (const CollectedFile& file : files) builder.AddFile(file.node, file.path);
  builder.Build();
  if (!AddPath(builder.GetFolder(), kNodeHighMat)) {
    if (buildError_ == kBuildOk) SetError(kBuildFailed);
    return false;
  }
  highMatBuilt_ = true;
  return true;
}

// ---------------------------------------------------------------- the progress window

LRESULT CBurnWizardSheet::OnTranscodeDialog(WPARAM wParam, LPARAM lParam) {
  // wParam 0 opens the window and returns its pointer as the message result; any other value
  // deletes the dialog passed in lParam. The busy indicator stops here because the new window
  // shows the progress from now on.
  if (wParam == 0) {
    media_.SetStatusText(resources::LoadString(828));
    media_.StopBusyIndicator();
    auto* dialog = new CTranscodingProgressDlg(this);
    // A dialog whose window could not be created is deleted at once, and the 0 returned makes the
    // worker see a null pointer.
    if (!dialog->Create(this)) {
      delete dialog;
      return 0;
    }
    return reinterpret_cast<LRESULT>(dialog);
  }
  delete reinterpret_cast<CTranscodingProgressDlg*>(lParam);
  return 0;
}

}  // namespace disc
