/*
 * Applies one filter to many pictures and writes the results by way of the shared page writer.
 * PrepareRun freezes the settings of each picture into snapshots and builds a pool of detached
 * filter groups. FilterFile then opens a picture, chooses its target and has FilterImagePage
 * decode, convert and filter the pages on a borrowed group. Failures go to the result list as
 * lines, and a picture with an empty snapshot is passed over.
 */
#include "batch/exposure_tool.h"

#include <strings.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "batch/batch_run.h"
#include "batch/transform_and_save.h"
#include "editor/document/settings_blob.h"
#include "foundation/registry/reg_key.h"
#include "imaging/dib.h"
#include "imaging/pixel_format.h"
#include "model/dir_entry.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

namespace batch {

namespace {

constexpr UINT kStringCannotOpen = 51;
constexpr UINT kStringNotApplied = 4105;
constexpr UINT kStringOnCdDrive = 4180;
constexpr UINT kStringDepthTooLow = 4216;

constexpr int kTrueColour = 40;
constexpr int kDeepColour = 48;
constexpr int kDeepGrey = 80;
constexpr int kPaletteColour = 136;

constexpr const char* kEncoderParams = "BatchFilterEncoderParams";
constexpr const char* kOutputFolderSuffix = "BatchFilterOutputFolder";

// Ties a registry value to a field by member pointer. Reading and writing both walk this table, so
// a new integer setting needs one more row and no other code here.
struct IntRow {
  const char* suffix;
  int BatchToolExposure::*field;
};
constexpr IntRow kIntRows[] = {
    {"BatchFilterFileOutput", &BatchToolExposure::FileOutput},
    {"BatchFilterOverwrite", &BatchToolExposure::Overwrite},
    {"BatchFilterSaveLastModified", &BatchToolExposure::SaveLastModified},
    {"BatchFilterAutoClose", &BatchToolExposure::AutoClose},
};

// `source` in `format`, or null; ConvertDibFormat answers its source when nothing is to do.
std::unique_ptr<imaging::Dib> Converted(std::unique_ptr<imaging::Dib> source, int format) {
  imaging::Dib* made = imaging::ConvertDibFormat(source.get(), format);
  // An unchanged format gives back the same pointer. Wrapping it again would make two owners and
  // free the image twice. In the other case the source is freed on return, and a failed conversion
  // comes out as null.
  if (made == source.get()) return source;
  return std::unique_ptr<imaging::Dib>(made);
}

}  // namespace

BatchToolExposure::BatchToolExposure(IBrowser* owner, std::list<std::string>* changedFiles,
                                     std::list<std::string>* newFiles,
                                     std::list<std::string>* removedFiles, std::string helpFile)
    : RewritingTool(owner, changedFiles, newFiles, removedFiles, std::move(helpFile),
                    kOverwriteQuestionId, kOverwriteCaptionId),
      CommonSettings(std::make_unique<editor::SettingsBlob>()) {}

BatchToolExposure::~BatchToolExposure() = default;

// ---------------------------------------------------------------- settings

std::string BatchToolExposure::ValueName(const char* suffix) const {
  // The filter's name leads, so each filter has values of its own: "Exposure" gives
  // "ExposureBatchFilterAutoClose".
  return FilterName + suffix;
}

void BatchToolExposure::ReadSettings(const std::string& keyPath, const std::string& defaultFolder) {
  RegistryKeyPath = keyPath;
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  // The field's present value is passed as the default for a value that is not stored.
  for (const IntRow& row : kIntRows)
    this->*row.field = int(key.GetDWORD(ValueName(row.suffix).c_str(), DWORD(this->*row.field)));
  OutputFolder = ReadOutputFolder(key, ValueName(kOutputFolderSuffix).c_str(), defaultFolder);
  SaveSettings = 1;
  ForgetAnswers();
}

void BatchToolExposure::WriteSettings() const {
  foundation::RegKey key;
  // The path is the one ReadSettings remembered, so that call has to come first.
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  for (const IntRow& row : kIntRows)
    key.SetDWORD(ValueName(row.suffix).c_str(), DWORD(this->*row.field));
  key.SetString(ValueName(kOutputFolderSuffix).c_str(), OutputFolder);
}

// ---------------------------------------------------------------- paths

std::string BatchToolExposure::MakeOutputPath(const std::string& source) const {
  // The name is lowered on a copy, since FilterName as it stands also forms the registry value
  // names. The lambda takes unsigned char because tolower is undefined for negative values.
  std::string lower = FilterName;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return ToolOutputPath(source, FileOutput, lower, TargetFolder());
}

// ---------------------------------------------------------------- the run

void BatchToolExposure::PrepareRun(int workers) {
  PrepareTargets(ValueName(kEncoderParams));
  // Every picture's settings as they are now: the page's group is not read again.
  snapshots_.assign(std::size_t(std::max(GetItemCount(), 0)), {});
  // Without common settings this is an empty snapshot, and with ApplyToAll set each picture is
  // then passed over.
  const FilterSnapshot common =
      CommonSettings ? FilterSnapshot::FromBlob(CommonPage, *CommonSettings) : FilterSnapshot{};
  for (int i = 0; i < GetItemCount(); ++i) {
    if (ApplyToAll) {
      snapshots_[std::size_t(i)] = common;
      continue;
    }
    // ItemSettings may be shorter than the item list; the pictures beyond its end keep their empty
    // snapshot.
    if (i >= int(ItemSettings.size())) continue;
    const ItemSetting& item = ItemSettings[std::size_t(i)];
    if (!item.skip && item.settings)
      snapshots_[std::size_t(i)] = FilterSnapshot::FromBlob(item.page, *item.settings);
  }
  // hardware_concurrency may answer 0 when it does not know, hence the floor of 1. A positive
  // workers value is used as given.
  const int count = workers > 0 ? workers : int(std::max(1u, std::thread::hardware_concurrency()));
  // Replacing the pool destroys the earlier one with its groups, so no worker may still hold one.
  // The groups contain widgets, which ties this call to the interface thread.
  pool_ = std::make_unique<DetachedFilterPool>(FilterName, count);
}

void BatchToolExposure::PrepareRunForPaths(std::vector<std::string> paths,
                                           const FilterSnapshot& settings, int workers) {
  // The count is taken now because paths is moved from below.
  const std::size_t count = paths.size();
  PrepareRun(workers);
  UseSourcePaths(std::move(paths));
  // This has to follow PrepareRun, which fills the snapshots from the item list and would
  // overwrite these.
  snapshots_.assign(count, settings);
}

const FilterSnapshot& BatchToolExposure::SettingsOf(int index) const {
  static const FilterSnapshot none;
  // An index out of range gets the shared empty snapshot, so callers need to test only IsEmpty.
  return index >= 0 && index < int(snapshots_.size()) ? snapshots_[std::size_t(index)] : none;
}

std::unique_ptr<imaging::Dib> BatchToolExposure::FilterImagePage(int index, int page,
                                                                 plugins::Image& image,
                                                                 BatchRun* run) {
  std::unique_ptr<imaging::Dib> pixels =
      DecodePage(index, page, image, run, resources::LoadString(kStringCannotOpen), true);
  if (!pixels) return nullptr;
  const std::string& source = SourcePathOf(index);
  // The sink lives on this stack frame, which is long enough because Apply returns before the
  // function does.
  FileProgressSink sink{&FileProgress, run, index};

  // Deep pages keep their depth; the filter pages take 24-bit and 64-bit colour.
  int convertBack = 0;
  if (::strcasecmp(FilterName.c_str(), "exposure") == 0) {
    const int bits = pixels->GetBitCount();
    // The order of the tests matters. Deep grey is picked out by its format before the bit count
    // is judged, and 8 bits has to be caught before the test for 23 or less, which it would also
    // meet. So an 8-bit page goes to format 40 and later to 136, a 16-bit page of another format
    // is refused, and one of 24 bits or more goes on unchanged.
    if (pixels->GetPixelFormat() == kDeepGrey) {
      convertBack = kDeepGrey;
      pixels = Converted(std::move(pixels), kDeepColour);
    } else if (bits == 8) {
      convertBack = kPaletteColour;
      pixels = Converted(std::move(pixels), kTrueColour);
    } else if (bits <= 23) {
      AddResultLine(index, source, resources::LoadString(kStringDepthTooLow));
      return nullptr;
    }
    if (!pixels) {
      AddResultLine(index, source, resources::LoadString(kStringNotApplied));
      return nullptr;
    }
  }

  DetachedFilterGroup* group = pool_ ? pool_->Acquire() : nullptr;
  std::unique_ptr<imaging::Dib> result;
  if (group) {
    result = group->Apply(SettingsOf(index), *pixels, &FileProgressSink::Pixels,
                          sink.PixelsContext(), false);
    // The result is already owned here, so the group goes back before the conversion and another
    // worker need not wait for that.
    pool_->Release(group);
  }
  if (!result) {
    // A cancelled run also ends in a null result, but that is no failure of the picture and gets
    // no line.
    if (!(run && run->IsCancelled()))
      AddResultLine(index, source, resources::LoadString(kStringNotApplied));
    return nullptr;
  }
  if (convertBack) {
    // Returns the page to the kind of format it had before filtering; convertBack stays 0 for
    // pages that were not converted.
    result = Converted(std::move(result), convertBack);
    if (!result) AddResultLine(index, source, resources::LoadString(kStringNotApplied));
  }
  return result;
}

bool BatchToolExposure::FilterFile(int index, BatchRun* run) {
  // A call without source paths prepares the run itself, since the snapshots and the pool must
  // exist before the lines below.
  if (!HasSourcePaths()) PrepareRun();
  // A skipped picture, or one that never got settings, is left alone.
  if (SettingsOf(index).IsEmpty()) return false;
  const std::string& source = SourcePathOf(index);
  if (source.empty()) {
    AddResultLine(index, GetItem(index) ? GetItem(index)->GetName() : std::string(),
                  resources::LoadString(kStringCannotOpen));
    return false;
  }
  plugins::Image image(source.c_str());
  if (image.ReadAllPageInfo() != plugins::kImageOk) {
    // A picture that cannot be read is a failure the user must see.
    std::string text = image.GetErrorText();
    AddResultLine(index, source,
                  text.empty() ? resources::LoadString(kStringCannotOpen) : std::move(text));
    return false;
  }

  // The target is chosen only once the picture has proved readable, so an unreadable one neither
  // raises a question nor takes a name.
  std::string target = MakeOutputPath(source);
  ResolvedTarget resolved;
  if (!ChooseTarget(index, source, FileOutput, target, resolved, targetRule_, readOnly_, run, {},
                    {}))
    return false;
  std::string error;
  // The callback makes each page when the writer asks for it, using the image and run of this
  // call.
  const ToolFileResult result = WritePages(
      index, run, target, resolved, image, 16,
      [&](int page) { return FilterImagePage(index, page, image, run); }, error);
  if (result == ToolFileResult::kFailed) {
    // For a target on a CD drive this line takes the place of the writer's own error text.
    if (IsOnCDROM(target))
      AddResultLine(index, source, resources::LoadString(kStringOnCdDrive));
    else if (!error.empty())
      AddResultLine(index, target, error);
    // An empty text: the page routine declined the page and said why.
  }
  // Only a written file counts as success; the other outcomes give false, with or without a result
  // line.
  return result == ToolFileResult::kWritten;
}

}  // namespace batch
