/*
 * Converts image files one at a time. ConvertFile reads the page information, reserves memory for
 * the largest page and hands over to ConvertPages, which for each output goes through StartOutput,
 * a page writer and FinishOutput. The state of an output travels in a ConvertOutput, local to one
 * file or, for merged output, kept in the tool from file to file. Claims on names, the overwrite
 * rule and the loss answers are shared by the whole run. A failure clears the list of sources to
 * delete, so originals are not removed for an output that did not succeed.
 */
#include "batch/convert_tool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "batch/batch_run.h"
#include "batch/int_settings.h"
#include "batch/staged_output.h"
#include "batch/transform_and_save.h"
#include "foundation/registry/reg_key.h"
#include "imaging/dib.h"
#include "model/data_manager.h"
#include "model/dir_entry.h"
#include "platform/registry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/encode.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "plugins/result_texts.h"
#include "resources/strings.h"

namespace batch {

namespace {

constexpr UINT kStringNoTempFile = 1527;
constexpr UINT kStringWriteFailed = 1528;
constexpr UINT kStringCannotReadPage = 4024;
constexpr UINT kStringSkippedExists = 4025;
constexpr UINT kStringAudioQuestion = 4032;
constexpr UINT kStringLossCaption = 4033;
constexpr UINT kStringMetadataQuestion = 4034;
constexpr UINT kStringMetadataSkipped = 4039;
constexpr UINT kStringAudioSkipped = 4107;
constexpr UINT kStringOnCdDrive = 4180;
constexpr UINT kStringProfileQuestion = 4210;
constexpr UINT kStringProfileSkipped = 4211;
// 8 MiB (8,388,608 bytes) added to each file's reservation on top of its pixels and the encoder's
// working memory.
constexpr std::uint64_t kTaskOverhead = 8u << 20;

// In the order they are written.
constexpr IntSetting<BatchToolConvert> kIntRows[] = {
    {"BatchConvertPreserveTimeStamps", &BatchToolConvert::PreserveTimeStamps},
    {"BatchConvertUseOutputFolder", &BatchToolConvert::UseOutputFolder},
    {"BatchConvertOverwrite", &BatchToolConvert::Overwrite},
    {"BatchConvertSkipOptions", &BatchToolConvert::SkipOptions},
    {"BatchConvertAutoClose", &BatchToolConvert::AutoClose},
    {"BatchConvertReplaceOriginals", &BatchToolConvert::ReplaceOriginals},
    {"BatchConvertVectorSpecificRes", &BatchToolConvert::VectorSpecificRes},
    {"BatchConvertVectorResolution", &BatchToolConvert::VectorResolution},
    {"BatchConvertVectorAntialias", &BatchToolConvert::VectorAntialias},
};
constexpr const char* kFormatValue = "BatchConvertFormatID";
constexpr const char* kOutputFolderValue = "BatchConvertOutputFolder";

// The name without its folder and extension.
std::string FileTitle(const std::string& path) {
  std::string name = GetFileNamePart(path);
  const std::size_t dot = name.find_last_of('.');
  // A dot in first place is kept as part of the name: "a.b.jpg" gives "a.b", but ".jpg" stays
  // ".jpg".
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// The path without the extension of its file name (a '.' in a folder name stays).
std::string WithoutExtension(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  const std::size_t dot = path.find_last_of('.');
  // The dot must stand at least two places after the slash. In "/a.b/pic" it lies before the slash
  // and in "/a/.pic" directly after it, so both come back whole; "/a/p.jpg" gives "/a/p".
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash + 2)) return path;
  return path.substr(0, dot);
}

bool IsZero(const timespec& t) {
  return t.tv_sec == 0 && t.tv_nsec == 0;
}

bool IsLater(const timespec& a, const timespec& b) {
  // Nanoseconds count only when the seconds are equal: 6 s 0 ns is later than 5 s 900 ns.
  return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// Decodes and encodes stop when the run is cancelled; the bar follows the file.
struct ProgressSink {
  BatchToolConvert* tool;
  BatchRun* run;
  int index;
  static int32_t Report(void* context, int32_t done, int32_t total) {
    const auto* sink = static_cast<const ProgressSink*>(context);
    // Returning 0 tells the decoder or encoder to stop, 1 to go on. Without a run there is nothing
    // to cancel, so work on the calling thread goes to its end.
    if (sink->run && sink->run->IsCancelled()) return 0;
    if (sink->tool->FileProgress) sink->tool->FileProgress(sink->index, done, total);
    return 1;
  }
};

bool Cancelled(const BatchRun* run) {
  return run && run->IsCancelled();
}

}  // namespace

// These are defined here because the header only declares EncodeSession and StagedOutput, and a
// unique_ptr needs the complete type to destroy what it owns.
ConvertOutput::ConvertOutput() = default;
ConvertOutput::~ConvertOutput() = default;
ConvertOutput::ConvertOutput(ConvertOutput&&) noexcept = default;
ConvertOutput& ConvertOutput::operator=(ConvertOutput&&) noexcept = default;

BatchToolConvert::~BatchToolConvert() {
  // A merged output can still be open when the tool goes away. Dropping it here, while claims_ is
  // still alive, gives its name back.
  DropOutput(merged_);
}

// ---------------------------------------------------------------- settings

void BatchToolConvert::ReadSettings(const std::string& keyPath, const std::string& defaultFolder,
                                    const CDirRefTable* items) {
  RegistryKeyPath = keyPath;
  if (items) SetItems(items);
  foundation::RegKey key;
  key.Open(platform::HKEY_CURRENT_USER, keyPath.c_str());
  ReadIntSettings(key, *this, kIntRows);
  FormatId = key.GetDWORD(kFormatValue, FormatId);
  OutputFolder = ReadOutputFolder(key, kOutputFolderValue, defaultFolder);
  // A stored value outside the range is pulled in: 0 becomes 1 and 500 becomes 99.
  VectorResolution = std::clamp(VectorResolution, 1, 99);
  // From here on the values are not read from the key but start afresh with each call. Multi-page
  // output stays off until ApplyFormat finds a format that can hold pages.
  SaveSettings = 1;
  MultiPageOutput = 0;
  InputPages = 2;
  OutputMode = kOutputNormal;
  AskAudioLoss = AskColorProfileLoss = AskMetadataLoss = 1;
  AudioLossAnswer = ColorProfileLossAnswer = MetadataLossAnswer = 0;
  targetRule_.yesToAll = targetRule_.noToAll = false;
}

void BatchToolConvert::WriteSettings() const {
  foundation::RegKey key;
  // The key path is the one ReadSettings remembered, so that has to be called, or the path set,
  // beforehand.
  key.Open(platform::HKEY_CURRENT_USER, RegistryKeyPath.c_str());
  WriteIntSettings(key, *this, kIntRows);
  key.SetDWORD(kFormatValue, FormatId);
  key.SetString(kOutputFolderValue, OutputFolder);
}

uint32_t BatchToolConvert::FormatFlags() const {
  return EncoderFormatFlags(FormatId);
}

std::string BatchToolConvert::FormatExtension() const {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  std::string extension;
  // Without a plug-in manager or an encoder for the format the extension is empty. Otherwise
  // leading dots go and the rest is lowered, so ".JPG" gives "jpg".
  if (!manager || !manager->GetEncoderExtension(FormatId, &extension)) return {};
  while (!extension.empty() && extension.front() == '.') extension.erase(0, 1);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

void BatchToolConvert::ApplyFormat(uint32_t formatId) {
  FormatId = formatId;
  MultiPageOutput = (FormatFlags() & IEP_FORMAT_MULTIPAGE) ? 1 : 0;
}

// ---------------------------------------------------------------- run set-up

void BatchToolConvert::PrepareRun() {
  TakeSourcePaths();
  // The absolute folder is worked out in a copy, so that OutputFolder keeps the text as entered
  // and WriteSettings stores it that way.
  outputFolder_ = OutputFolder;
  if (!outputFolder_.empty() && outputFolder_.front() != '/') {
    const std::string base = SelectionFolder();
    // With a selection in "/photos" the folder "out" becomes "/photos/out"; with no selection
    // folder it becomes "/out".
    outputFolder_ = (base.empty() ? std::string("/") : base + "/") + outputFolder_;
  }
  while (outputFolder_.size() > 1 && outputFolder_.back() == '/') outputFolder_.pop_back();
  if (EncoderOptions.empty())
    EncoderOptions = plugins::LoadEncoderOptions(RegistryKeyPath, kConvertEncoderParams, FormatId);
  formatFlags_ = FormatFlags();
  // Checked again here because FormatId and MultiPageOutput are public and may have been set
  // without ApplyFormat.
  if (!(formatFlags_ & IEP_FORMAT_MULTIPAGE)) MultiPageOutput = 0;
  extension_ = FormatExtension();
  targetRule_.overwrite = Overwrite;
  // All files of the run share one set of claims, which is how two sources that lead to the same
  // name find out about each other.
  targetRule_.claims = &claims_;
  targetRule_.ask = nullptr;
  DropOutput(merged_);
  merged_ = ConvertOutput{};
  stopRequested_ = false;
}

void BatchToolConvert::PrepareRunForPaths(std::vector<std::string> paths) {
  // PrepareRun goes first because it takes the selection's paths itself; the given paths then take
  // their place. A relative output folder is therefore resolved before they are set.
  PrepareRun();
  UseSourcePaths(std::move(paths));
}

// ---------------------------------------------------------------- names and questions

std::string BatchToolConvert::ComposeOutputPath(int index, int page, int pageCount) const {
  const std::string& source = SourcePathOf(index);
  // Before PrepareRun the resolved folder and extension are still empty, so the settings are used
  // directly and a name can be composed without a prepared run.
  const std::string& folder = outputFolder_.empty() ? OutputFolder : outputFolder_;
  std::string path = UseOutputFolder
                         ? (folder.empty() || folder.back() == '/' ? folder : folder + "/") +
                               GetFileNamePart(source)
                         : source;
  path = WithoutExtension(path);
  if ((!MultiPageOutput || OutputMode == kOutputSplit) && InputPages == 2 && pageCount > 1) {
    // The page number is padded to the width of the page count so that names sort in page order:
    // page index 0 of 12 gives "_p01" and index 11 gives "_p12". A source with a single page gets
    // no suffix.
    const int digits = int(std::to_string(pageCount).size());
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, "_p%0*d", digits, page + 1);
    path += suffix;
  }
  return path + "." + (extension_.empty() ? FormatExtension() : extension_);
}

bool BatchToolConvert::MakeOutputName(int index, int page, int pageCount, ConvertOutput& out,
                                      BatchRun* run) {
  out.OutputPath = ComposeOutputPath(index, page, pageCount);
  const ResolvedTarget resolved = ResolveExistingTarget(
      out.OutputPath, targetRule_, [this, run](ConfirmAllRequest& r) { return Ask(r, run); });
  if (!resolved.write) return false;
  out.Claimed = true;
  out.Placeholder = resolved.placeholder;
  // A placeholder is an empty file this run made itself, so it does not count as an existing file.
  // FinishOutput uses the flag to choose between replacing and creating.
  out.OutputExisted = resolved.existed && !resolved.placeholder;
  return true;
}

bool BatchToolConvert::AskLoss(int& askAgain, int& answer, unsigned questionId, int index,
                               BatchRun* run) {
  // Once a to-all answer is in, the stored answer decides for later files: 1 goes on, 0 skips. A
  // plain yes or no leaves askAgain set, so the next file asks again.
  if (!askAgain) return answer == 1;
  ConfirmAllRequest request;
  request.text = FileTitle(SourcePathOf(index)) + "\n" + resources::LoadString(questionId);
  request.caption = resources::LoadString(kStringLossCaption);
  switch (Ask(request, run)) {
    case kAnswerYes:
      answer = 1;
      return true;
    case kAnswerYesToAll:
      answer = 1;
      askAgain = 0;
      return true;
    case kAnswerNoToAll:
      askAgain = 0;
      [[fallthrough]];
    default:
      answer = 0;
      return false;
  }
}

bool BatchToolConvert::CheckDataLoss(plugins::Image& image, int index, BatchRun* run) {
  // The flags are looked up again when PrepareRun has not stored them.
  const uint32_t flags = formatFlags_ ? formatFlags_ : FormatFlags();
  const bool keepsAudio = flags & IEP_FORMAT_AUDIO;
  const bool keepsMetadata = flags & IEP_FORMAT_SET_METADATA;
  const bool keepsProfile = flags & IEP_FORMAT_PROFILE;
  // Metadata is judged by the first page alone, while audio and the colour profile are asked of
  // the whole image.
  const plugins::Metadata* metadata = image.GetMetadata(0);
  const struct {
    bool lost;
    int* askAgain;
    int* answer;
    UINT question, skipped;
  } kinds[] = {
      {image.HasAudio() && !keepsAudio, &AskAudioLoss, &AudioLossAnswer, kStringAudioQuestion,
       kStringAudioSkipped},
      {image.HasColorProfile() && !keepsProfile, &AskColorProfileLoss, &ColorProfileLossAnswer,
       kStringProfileQuestion, kStringProfileSkipped},
      {metadata && metadata->size() > 0 && !keepsMetadata, &AskMetadataLoss, &MetadataLossAnswer,
       kStringMetadataQuestion, kStringMetadataSkipped},
  };
  // One question at a time, so a to-all answer holds for every file after it.
  std::lock_guard lock(lossLock_);
  // Losses are taken in the order audio, profile, metadata. The first refusal skips the file with
  // its own result line and leaves the remaining questions unasked.
  for (const auto& kind : kinds) {
    if (!kind.lost || AskLoss(*kind.askAgain, *kind.answer, kind.question, index, run)) continue;
    AddResultLine(index, SourcePathOf(index), resources::LoadString(kind.skipped));
    return false;
  }
  return true;
}

void BatchToolConvert::AddDecodeErrorLine(int index, plugins::Image& image,
                                          const std::string& path) {
  std::string text = image.GetErrorText();
  // The image's own text is preferred; the decoder's text for the last error code stands in when
  // there is none.
  if (text.empty()) plugins::GetDecoderErrorText(image.GetDecoder(), image.GetLastError(), text);
  AddResultLine(index, path, text);
}

void BatchToolConvert::AddEncodeErrorLine(int index, int code,
                                          const plugins::EncodeSession& session,
                                          const std::string& path) {
  // The session's last error is part of the text, so callers must add the line before DropOutput
  // destroys the session.
  AddResultLine(index, path, EncodeErrorText(code, session.lastError(), FormatId));
}

// ---------------------------------------------------------------- one file

void BatchToolConvert::DropOutput(ConvertOutput& out) {
  out.Session.reset();  // an open session is aborted and its file removed
  out.Staged.reset();   // and the staging folder with whatever is left in it
  out.WritePath.clear();
  // Only a name still claimed is released. After FinishOutput the flag is off, so dropping a
  // finished output does nothing to its file. The call can be repeated without effect.
  if (out.Claimed) claims_.Release(out.OutputPath, out.Placeholder);
  out.Claimed = out.Placeholder = false;
  out.PagesWritten = -1;
}

void BatchToolConvert::AbortOpenOutput() {
  DropOutput(merged_);
  // DropOutput leaves this list alone, so it is cleared here; otherwise sources gathered for the
  // abandoned output would stay marked for deletion.
  merged_.SourcesToDelete.clear();
}

void BatchToolConvert::ConvertFile(int index, BatchRun* run) {
  if (!HasSourcePaths()) PrepareRun();
  ConvertOutput local;
  // Merged output carries on in the shared state from one file to the next; otherwise each call
  // has its own, which is what lets files run in parallel.
  ConvertOutput& out = IsMerged() ? merged_ : local;
  const std::string& source = SourcePathOf(index);
  if (source.empty()) {
    const DirEntryRefCountPtr item = GetItem(index);
    std::string text;
    plugins::GetDecoderErrorText(nullptr, 1, text);  // an internal error
    AddResultLine(index, item ? item->GetName() : std::string(), text);
    out.SourcesToDelete.clear();
    return;
  }
  struct stat info {};
  const bool known = ::stat(source.c_str(), &info) == 0;
  // Keeps the newest modification time seen, so a merged output ends up with that of its newest
  // source.
  if (PreserveTimeStamps && known &&
      (IsZero(out.NewestSourceTime) || IsLater(info.st_mtim, out.NewestSourceTime)))
    out.NewestSourceTime = info.st_mtim;

  plugins::Image image(source.c_str());
  if (image.ReadAllPageInfo() != plugins::kImageOk) {
    AddDecodeErrorLine(index, image, source);
    // In a merged run this also spares the sources read before this one, since the output will not
    // hold every page.
    out.SourcesToDelete.clear();
    return;
  }
  // Read-only means that nobody has write permission: mode 0444 counts, 0644 does not. A source
  // whose stat failed is taken as writable.
  out.SourceReadOnly = known && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
  // The largest decoded page of this file with what the encoder holds beside it, reserved
  // before it is made.
  const void* params = EncoderOptions.empty() ? nullptr : EncoderOptions.data();
  std::uint64_t need = 0;
  for (int p = 0; p < image.GetPageCount(); ++p) {
    const int w = std::max(image.GetWidth(p), 1), h = std::max(image.GetHeight(p), 1);
    // Eight bytes per pixel match the 64-bit decode in ConvertPages. A page of 6000 x 4000 takes
    // 192,000,000 bytes plus the encoder's share. The maximum is enough because pages are decoded
    // one after another.
    need = std::max(need, std::uint64_t(w) * std::uint64_t(h) * 8 +
                              plugins::EncoderWorkingBytes(FormatId, params, w, h));
  }
  need += kTaskOverhead;
  if (run && !run->Memory().Reserve(need, run->CancelFlag())) return;
  ConvertPages(index, image, out, run);
  // The result of ConvertPages is not looked at, so that the reservation is given back on success
  // and failure alike. The amount must equal what was reserved.
  if (run) run->Memory().Release(need);
  // Cleans up after a file that stopped midway: the open session, the staging folder and the claim
  // all go.
  if (!IsMerged()) DropOutput(local);
}

bool BatchToolConvert::ConvertPages(int index, plugins::Image& image, ConvertOutput& out,
                                    BatchRun* run) {
  const std::string& source = SourcePathOf(index);
  const int pageCount = image.GetPageCount();
  const int last = InputPages == 1 ? 0 : pageCount - 1;
  // A format without multi-page output acts like split output, with one file per page.
  const int mode = MultiPageOutput ? OutputMode : kOutputSplit;
  // Its address goes to BeginRows and is needed while rows are delivered, so it has to live as
  // long as the loop.
  ProgressSink sink{this, run, index};
  for (int p = 0; p <= last; ++p) {
    if (FileProgress) FileProgress(index, p, last + 1);
    if (image.SetCurrentPage(p) != plugins::kImageOk) {
      std::string text = resources::LoadString(kStringCannotReadPage);
      char buffer[512];
      std::snprintf(buffer, sizeof buffer, text.c_str(), p + 1, GetFileNamePart(source).c_str());
      AddResultLine(index, source, buffer);
      out.SourcesToDelete.clear();
      return false;
    }
    // For a source of three pages, split output opens and finishes at every page, and normal
    // output opens at index 0 and finishes at index 2. Merged output opens when no session is open
    // and finishes at the last page of the last source.
    const bool fresh = mode == kOutputSplit || (mode == kOutputNormal && p == 0) ||
                       (mode == kOutputMerged && (!out.Session || !out.Session->IsOpen()));
    const bool finish = mode == kOutputSplit || (mode == kOutputNormal && p == last) ||
                        (mode == kOutputMerged && p == last && index == SourceCount() - 1);
    // A page that is an output of its own is written as its decoder delivers it, a row at a
    // time, where decoder and encoder can: it is never held whole.
    bool started = false;
    IDP_BandLayoutS layout;
    if (fresh && finish && mode != kOutputMerged &&
        image.BeginRows(&ProgressSink::Report, &sink, layout)) {
      bool skipPage = false;
      if (!StartOutput(index, p, pageCount, image, out, run, skipPage)) {
        // Rows begun by BeginRows must be ended on this path too, because AddPageByRows, which
        // otherwise ends them, is not reached.
        image.EndRows();
        if (skipPage) continue;
        return false;
      }
      started = true;
      const RowsOutcome outcome = AddPageByRows(index, p, image, layout, out, run);
      if (outcome == RowsOutcome::kFailed) return false;
      if (outcome == RowsOutcome::kWritten) {
        if (!FinishOutput(index, out, run, p == last)) return false;
        continue;
      }
    }
    plugins::DecodeParams params;
    params.bitsPerPixel = 64;
    params.raw = 1;
    params.oversampleVector = VectorAntialias ? 1 : 0;
    // The setting is in megapixels: 12 gives a limit of 12,000,000 pixels. The clamp holds the
    // product to 99,000,000 at most, which fits an int.
    if (VectorSpecificRes) params.areaLimit = std::clamp(VectorResolution, 1, 99) * 1000000;
    params.progress = &ProgressSink::Report;
    params.progressContext = &sink;
    if (!image.DecodePage(params)) {
      // A decode stopped by cancelling gets no error line.
      if (!Cancelled(run) && image.GetLastError() != IDP_ERR_CANCELLED)
        AddDecodeErrorLine(index, image, source);
      out.SourcesToDelete.clear();
      return false;
    }
    // When the row path started the output but could not take the page, the name is already
    // claimed and the session open. Starting again would ask the overwrite and loss questions
    // twice.
    if (fresh && !started) {
      bool skipPage = false;
      if (!StartOutput(index, p, pageCount, image, out, run, skipPage)) {
        image.FreePage(p);
        if (skipPage) continue;
        return false;
      }
    }
    if (!AddPage(index, p, image, out, run)) return false;
    // The sources go with the output that holds their last page.
    if (finish && !FinishOutput(index, out, run, p == last)) return false;
  }
  return true;
}

bool BatchToolConvert::StartOutput(int index, int page, int pageCount, plugins::Image& image,
                                   ConvertOutput& out, BatchRun* run, bool& skipPage) {
  const std::string& source = SourcePathOf(index);
  const int mode = MultiPageOutput ? OutputMode : kOutputSplit;
  // Clears whatever is left of the output before, whose path and claim the next lines overwrite.
  DropOutput(out);
  if (!MakeOutputName(index, page, pageCount, out, run)) {
    AddResultLine(index, out.OutputPath, resources::LoadString(kStringSkippedExists));
    // A source is removed only when every page of it was converted.
    out.SourcesToDelete.clear();
    // In split output the other pages have files of their own, so just this page is passed over.
    // Normal output gives up the file, and merged output stops the whole run because it has just
    // one target.
    skipPage = mode == kOutputSplit;
    if (mode == kOutputMerged) {
      stopRequested_ = true;
      if (run) run->Cancel();
    }
    return false;
  }
  if (IsOnCDROM(out.OutputPath)) {
    AddResultLine(index, out.OutputPath, resources::LoadString(kStringOnCdDrive));
    DropOutput(out);
    return false;
  }
  if (!CheckDataLoss(image, index, run)) {
    out.SourcesToDelete.clear();
    DropOutput(out);
    return false;
  }
  // Written in a staging folder beside its final name, which it takes only when it is whole.
  out.Staged = std::make_unique<StagedOutput>();
  if (out.Staged->Make(out.OutputPath)) out.WritePath = out.Staged->Path();
  if (out.WritePath.empty()) {
    AddResultLine(index, source, resources::LoadString(kStringNoTempFile));
    out.SourcesToDelete.clear();
    DropOutput(out);
    return false;
  }
  out.Session = std::make_unique<plugins::EncodeSession>();
  const int rc = out.Session->Open(FormatId, out.WritePath.c_str());
  if (rc != 0) {
    AddEncodeErrorLine(index, rc, *out.Session, source);
    out.SourcesToDelete.clear();
    DropOutput(out);
    return false;
  }
  // From -1 to 0: the output is open and empty. The page writers count up from here, and 0 marks
  // the page that brings the source's metadata along.
  out.PagesWritten = 0;
  out.FirstIndex = index;
  return true;
}

bool BatchToolConvert::AddPage(int index, int page, plugins::Image& image, ConvertOutput& out,
                               BatchRun* run) {
  const std::string& source = SourcePathOf(index);
  std::unique_ptr<imaging::Dib> pixels = TakePagePixels(image, page);
  if (!pixels) {
    image.FreePage(page);
    out.SourcesToDelete.clear();
    return false;
  }
  PageRecord record;
  // What the output carries of its source comes from its first page.
  record.Fill(image, page, *pixels, formatFlags_, out.PagesWritten == 0);
  ProgressSink sink{this, run, index};
  const void* params = EncoderOptions.empty() ? nullptr : EncoderOptions.data();
  const int rc = out.Session->AddPage(out.PagesWritten, 1, &record.record, params,
                                      &ProgressSink::Report, &sink, false);
  // The record was filled from these pixels, so they are freed only after the encoder has
  // returned.
  pixels.reset();
  image.FreePage(page);
  if (rc != 0) {
    if (!Cancelled(run)) AddEncodeErrorLine(index, rc, *out.Session, source);
    out.SourcesToDelete.clear();
    DropOutput(out);
    return false;
  }
  ++out.PagesWritten;
  // Page 0 enters each source once. A source that the output itself replaces is left out, since
  // deleting it afterwards would delete the new file.
  if (ReplaceOriginals && page == 0 && source != out.OutputPath)
    out.SourcesToDelete.push_back(source);
  return true;
}

BatchToolConvert::RowsOutcome BatchToolConvert::AddPageByRows(int index, int page,
                                                              plugins::Image& image,
                                                              const IDP_BandLayoutS& layout,
                                                              ConvertOutput& out, BatchRun* run) {
  const std::string& source = SourcePathOf(index);
  // The page as the rows come: its header and colour table without pixels.
  struct {
    PI_BITMAPINFOHEADER header;
    PI_RGBQUAD palette[256];
  } described{};
  PI_BITMAPINFOHEADER& header = described.header;
  const int bits = layout.bitsPerPixel;
  header.biSize = sizeof header;
  header.biWidth = layout.width;
  header.biHeight = layout.height;
  header.biPlanes = 1;
  header.biBitCount = uint16_t(bits);
  header.biCompression = PI_BI_RGB;
  const int colours = bits <= 8 ? std::clamp(int(layout.colorCount), 0, 1 << bits) : 0;
  std::memcpy(described.palette, layout.palette, size_t(colours) * sizeof(PI_RGBQUAD));
  // The count is set only for a partly filled table: 16 colours at 8 bits give 16, while a full
  // 256 leaves 0, which in this header means the full table.
  if (colours > 0 && colours < (1 << bits)) header.biClrUsed = uint32_t(colours);
  PageRecord record;
  record.Fill(image, page, &header, nullptr, formatFlags_, out.PagesWritten == 0);
  // The encoder pulls each row through this callback, with the image as its context, so decoding
  // moves forward only as the encoder asks.
  const IEP_RowSourceS rows{[](void* context, int32_t y) -> const void* {
                              return static_cast<plugins::Image*>(context)->NextRow(y);
                            },
                            &image};
  ProgressSink sink{this, run, index};
  const void* params = EncoderOptions.empty() ? nullptr : EncoderOptions.data();
  const int rc = out.Session->AddPageRows(out.PagesWritten, &record.record, &rows, params,
                                          &ProgressSink::Report, &sink);
  image.EndRows();
  if (rc == 0) {
    ++out.PagesWritten;
    if (ReplaceOriginals && page == 0 && source != out.OutputPath)
      out.SourcesToDelete.push_back(source);
    return RowsOutcome::kWritten;
  }
  if (rc == -9) return RowsOutcome::kNotTaken;  // nothing was written: the page goes whole
  if (!Cancelled(run) && rc == -5 && out.Session->lastError() == IEP_ERR_SOURCE) {
    // The decoder stopped short: the page is decoded whole into a fresh start of the same
    // file, and what the decoder then says is what the run reports.
    out.Session = std::make_unique<plugins::EncodeSession>();
    const int reopened = out.Session->Open(FormatId, out.WritePath.c_str());
    if (reopened == 0) return RowsOutcome::kNotTaken;
    AddEncodeErrorLine(index, reopened, *out.Session, source);
  } else if (!Cancelled(run)) {
    AddEncodeErrorLine(index, rc, *out.Session, source);
  }
  out.SourcesToDelete.clear();
  DropOutput(out);
  return RowsOutcome::kFailed;
}

bool BatchToolConvert::FinishOutput(int index, ConvertOutput& out, BatchRun* run,
                                    bool withSources) {
  const std::string& source = SourcePathOf(index);
  ProgressSink sink{this, run, index};
  const int rc = out.Session->Finish(&ProgressSink::Report, &sink);
  if (rc != 0) {
    if (!Cancelled(run)) AddEncodeErrorLine(index, rc, *out.Session, source);
    out.SourcesToDelete.clear();
    DropOutput(out);
    return false;
  }
  out.Session.reset();
  if (PreserveTimeStamps && !IsZero(out.NewestSourceTime)) {
    // The access time becomes the current time and the modification time that of the newest
    // source. It is set on the staged file, so the output has it from the moment it takes its
    // name.
    const timespec times[2] = {{0, UTIME_NOW}, out.NewestSourceTime};
    ::utimensat(AT_FDCWD, out.WritePath.c_str(), times, 0);
  }
  // The file being replaced stays whole until the finished output takes its name; a name the
  // run claimed as free is taken only where nothing stands by now.
  const bool replace = out.OutputExisted || out.OutputPath == SourcePathOf(out.FirstIndex);
  if (!out.Staged || !out.Staged->Place(out.OutputPath, replace)) {
    // Saved at once, because loading the text below may change errno.
    const int error = errno;
    std::string text = resources::LoadString(kStringWriteFailed);
    if (error != 0) text += " (" + std::string(std::strerror(error)) + ")";
    AddResultLine(index, out.OutputPath, text);
    out.SourcesToDelete.clear();
    DropOutput(out);
    return false;
  }
  out.WritePath.clear();
  out.Staged.reset();
  if (out.SourceReadOnly) {
    struct stat written {};
    // Write permission is taken away only now that the file is in place: 0644 becomes 0444.
    if (::stat(out.OutputPath.c_str(), &written) == 0)
      ::chmod(out.OutputPath.c_str(), written.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH));
  }
  // Written: no later file of the run writes this target.
  claims_.Keep(out.OutputPath);
  // With the flags off, a later DropOutput no longer releases the name that was just kept.
  out.Claimed = out.Placeholder = false;
  out.PagesWritten = -1;

  std::vector<std::string> sources;
  // In split output the list stays with the output until the last page is finished, so a failure
  // on a later page can still spare the source.
  if (withSources) sources.swap(out.SourcesToDelete);
  const DirEntryRefCountPtr item = GetItem(out.FirstIndex);
  const std::string first = SourcePathOf(out.FirstIndex);
  const std::string target = out.OutputPath;
  // Writing over the source's own name also counts as a change to an existing file, not as a new
  // one.
  const bool existed = out.OutputExisted || target == first;
  // The catalog data goes to the output before any source and its record go.
  const auto record = [this, item, first, target, existed, sources] {
    if (item) {
      RecordWrittenFile(*this, item, first, target, existed);
    } else if (std::list<std::string>* list = existed ? ChangedFiles : NewFiles) {
      list->push_front(target);  // a run over paths: nothing to catalogue
    }
    for (const std::string& path : sources) {
      // A source already missing counts as removed. If deletion fails for another reason, the file
      // keeps its record and is not reported as removed.
      if (::unlink(path.c_str()) != 0 && errno != ENOENT) continue;
      if (RemovedFiles) RemovedFiles->push_front(path);
      if (!Data) continue;
      if (DirEntryRefCountPtr gone = Data->LookupItem(path)) Data->RemoveItem(gone, true, false);
    }
  };
  if (run)
    run->Post(record);
  else
    record();
  return true;
}

}  // namespace batch
