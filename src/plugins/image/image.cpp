/*
 * Opens an image source through a decoder plug-in, keeps a table of its pages and hands out their
 * sizes, decoded pictures, metadata and attachments. The decoder handle is held only while work
 * needs it: queries open the file, copy what they learn into info_ and pages_, and close it again,
 * so answers outlive the handle. Decoding runs through a DecodeSession, either in one call or in
 * steps, or row by row straight from the decoder; the results then move from the session into the
 * page. Open refuses to run on an image that is already open, and after a failed Open the caller
 * still has to call Close.
 */
#include "plugins/image/image.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <new>

#include "imaging/bitmap_handles.h"
#include "imaging/pixel_format.h"
#include "platform/datetime.h"
#include "plugins/image/page_decode.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "plugins/process_manager.h"
#include "plugins/result_texts.h"

namespace plugins {

using imaging::Dib;

namespace {

// Pages beyond this are not asked for: a decoder that never says "no such page" must not
// keep the page table growing.
constexpr int kMaxPages = 1 << 16;

}  // namespace

// ---- ImagePage ---------------------------------------------------------------------------

void ImagePage::FreeDecode() {
  bitmap.reset();
  palette.reset();
  metafile.reset();
  dib.reset();
  callersDib = nullptr;
  // Just the completeness bit goes. Flags learned from the decoder, such as kPageHasMetadata,
  // stay, because the page entry outlives its decoded picture.
  flags &= ~kPageComplete;
}

// ---- construction ------------------------------------------------------------------------

Image::Image(const char* path) : Image(std::make_unique<MappedFileImageSource>(path, 0, 0)) {}

Image::Image(const char* label, const ResourceModule* module, UINT resource)
    : Image(std::make_unique<ResourceImageSource>(label, module, resource)) {}

Image::Image(const char* label, const void* data, uint64_t size)
    : Image(std::make_unique<MemoryImageSource>(data, size, label)) {}

// The delegated constructor stores the plain pointer before ownership moves. Moving the unique_ptr
// leaves the object at the same address, so source_ stays valid.
Image::Image(std::unique_ptr<ImageSource> source) : Image(*source) {
  ownedSource_ = std::move(source);
}

// The source is borrowed here and must outlive the image, because the destructor calls Close,
// which still uses source_.
Image::Image(ImageSource& source) : source_(&source) {
  info_.formatId = PI_FORMAT_UNKNOWN;
  pages_.reserve(32);
}

// Without a source Open returns kImageWrongState; such an image gets its content from
// SetPageFromDib.
Image::Image() {
  info_.formatId = PI_FORMAT_UNKNOWN;
}

Image::~Image() {
  Close();
}

void Image::SetPlugInManager(PlugInManager* manager) {
  SetProcessPlugInManager(manager);
}

PlugInManager* Image::GetPlugInManager() {
  return GetProcessPlugInManager();
}

// ---- opening and closing -----------------------------------------------------------------

namespace {
std::atomic<uint64_t> opensBegun{0};
}  // namespace

uint64_t Image::OpensBegun() {
  return opensBegun.load();
}

// Returns without closing on failure, with the source and perhaps the handle still open, which is
// why callers follow a failed Open with Close. Success leaves the handle open for the caller's
// work.
ImageResult Image::Open() {
  if (handle_ || !source_) return kImageWrongState;
  // Written before anything can fail, so a failed open does not leave the format id of an earlier
  // one behind.
  info_.formatId = 0;
  ++opensBegun;
  if (!source_->Open()) return kImageSourceFailed;
  int isLabel = 0;
  const char* name = source_->GetName(&isLabel);
  openRequest_ = IDP_OpenRequestS{};
  openRequest_.flags = isLabel ? IDP_OPEN_LABEL : 0;
  openRequest_.name = name;
  openRequest_.data = source_->data();
  openRequest_.size = source_->size();
  openRequest_.readMore = ImageSourceReadMore;
  openRequest_.context = source_;
  const bool named = name && *name;
  PlugInManager* manager = GetPlugInManager();
  ID_PlugIn* found =
      manager ? manager->FindDecoderForFile(&openRequest_, decoder_, &handle_, named) : nullptr;
  if (!found) {
    // FindDecoderForFile was given the address of handle_. Clearing it keeps Close from handing a
    // leftover value to the decoder of an earlier open.
    handle_ = nullptr;
    return kImageNoDecoder;
  }
  decoder_ = found;
  IDP_ImageInfoS fresh{};
  const ImageResult rc = FromDecoder(decoder_->GetImageInfo(handle_, &fresh));
  if (rc < 0) return rc;
  // Reopening must not lower a count that reading the pages has raised: if the decoder reports 1
  // but ReadPageInfo has already found 3 pages, 3 stays.
  const int pageCount = std::max(info_.pageCount, fresh.pageCount);
  info_ = fresh;
  info_.pageCount = pageCount;
  // The result is ignored on purpose of the return value: the open counts as successful even when
  // the first page's information cannot be read, and GetPage then returns null for it.
  ReadPageInfo(0);
  return kImageOk;
}

void Image::DeleteSession() {
  if (!session_) return;
  // Whatever the current page shows of an unfinished decode becomes its own, so that it
  // never points into a session that is gone.
  if (ImagePage* page = GetPage(currentPage_)) TakeSessionResults(*page, false);
  session_.reset();
}

// May be called in any state and more than once. The order matters: a row decode is stopped and
// the session destroyed while the handle they work on is still open, then the handle is closed,
// and the source last. Page entries and their pictures stay.
int Image::Close() {
  if (rows_) {
    if (handle_ && decoder_) decoder_->PageDecodeStop(handle_);
    rows_.reset();
  }
  if (session_) {
    DeleteSession();
    decodeTime_ = 0;
  }
  progressiveParams_.reset();
  if (handle_ && decoder_) decoder_->CloseImage(handle_);
  handle_ = nullptr;
  if (source_) source_->Close();
  return 1;
}

// Tests whether the file can be opened rather than leaving it open: unless a handle was there
// already, the image is closed again on return, with info_, decoder_ and the first page entry
// filled in.
bool Image::EnsureOpen() {
  if (handle_) return true;
  lastError_ = Open();
  Close();
  return lastError_ == 0;
}

// These bits decide later whether the decoder is asked at all: PageItem returns null for an item
// whose bit is missing.
uint32_t Image::PageFlagsFrom(const IDP_PageInfoS& info) const {
  uint32_t flags = 0;
  if (info.flags & IDP_PAGE_VECTOR) flags |= kPageVector;
  if (info.flags & IDP_PAGE_METADATA) flags |= kPageHasMetadata;
  if (info.flags & IDP_PAGE_GRAY) flags |= kPageGrayscale;
  if (info.flags & IDP_PAGE_EMBEDDED) flags |= kPageHasEmbedded;
  return flags;
}

ImageResult Image::ReadPageInfo(int n) {
  if (!decoder_ || !handle_) return kImageWrongState;
  if (n < 0 || n >= kMaxPages) return kImageNoPage;
  // The table has no gaps, so pages are read in order up to the one wanted. With 2 entries and n =
  // 4, pages 2, 3 and 4 are asked for; with n = 1 the decoder is not called. Entries read before a
  // failure are kept.
  while (int(pages_.size()) <= n) {
    IDP_PageInfoS info{};
    const ImageResult rc = FromDecoder(decoder_->GetPageInfo(handle_, int(pages_.size()), &info));
    if (rc != 0) return rc;
    auto page = std::make_unique<ImagePage>();
    page->pageInfo = info;
    page->flags = PageFlagsFrom(info);
    pages_.push_back(std::move(page));
  }
  info_.pageCount = std::max(info_.pageCount, int(pages_.size()));
  return kImageOk;
}

ImageResult Image::ReadAllPageInfo() {
  const ImageResult rc = Open();
  if (rc != 0) {
    lastError_ = rc;
    Close();
    return rc;
  }
  // The page count is found by asking until a page is refused, so that refusal is the normal end
  // of the loop and not an error.
  for (int n = 0; n < kMaxPages && ReadPageInfo(n) == 0; ++n) {
  }
  Close();
  return kImageOk;
}

// Without `forget` just the decoded pictures go, and sizes and metadata remain. With it the format
// id returns to PI_FORMAT_UNKNOWN, which makes the next query open the source again. Pointers to
// pages or their metadata are invalid after that.
void Image::Reset(bool forget) {
  Close();
  for (auto& page : pages_) page->FreeDecode();
  if (!forget) return;
  pages_.clear();
  info_ = IDP_ImageInfoS{};
  info_.formatId = PI_FORMAT_UNKNOWN;
  decoder_ = nullptr;
}

ImageResult Image::SetCurrentPage(int n) {
  // Changing the page ends a decode in progress, even when the new number turns out not to exist.
  // What was decoded so far goes to the page that was current.
  Close();
  if (n < 0) return kImageNoPage;
  if (n >= int(pages_.size())) {
    ImageResult rc = Open();
    if (rc == 0) rc = ReadPageInfo(n);
    Close();
    if (rc != 0) return kImageNoPage;
  }
  currentPage_ = n;
  return kImageOk;
}

// ---- information ------------------------------------------------------------------------

void Image::LazyOpen() {
  // An open handle must stop this function, because the Close below would otherwise end a decode
  // just because somebody asked for a width. Once the format is known, queries answer from the
  // stored information.
  if (info_.formatId != PI_FORMAT_UNKNOWN || handle_) return;
  lastError_ = Open();
  Close();
}

uint32_t Image::GetFormatId() {
  LazyOpen();
  return info_.formatId;
}

uint32_t Image::GetImageFlags() {
  LazyOpen();
  return info_.flags;
}

int Image::GetPageCount() {
  LazyOpen();
  return info_.pageCount;
}

int Image::GetWidth(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  return page ? page->pageInfo.width : 0;
}

int Image::GetHeight(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  return page ? page->pageInfo.height : 0;
}

int Image::GetDecodedWidth(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  if (!page) return 0;
  // A decodedWidth of 0 means nothing was decoded yet, so the page's own size stands in.
  return page->decodedWidth ? page->decodedWidth : page->pageInfo.width;
}

int Image::GetDecodedHeight(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  if (!page) return 0;
  return page->decodedHeight ? page->decodedHeight : page->pageInfo.height;
}

int Image::GetDecodedBits(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  return page ? page->decodedBits : 0;
}

int Image::GetBitsPerPixel(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  return page ? page->pageInfo.bitsPerSample * page->pageInfo.samplesPerPixel : 0;
}

bool Image::IsGrayscale(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  return page && (page->flags & kPageGrayscale);
}

bool Image::IsHighPrecision(int n) {
  LazyOpen();
  const ImagePage* page = GetPage(n);
  // The depth of one sample counts, not of the whole pixel: 16-bit grey is high precision, while
  // four samples of 8 bits, 32 in all, are not.
  return page && page->pageInfo.bitsPerSample > 8;
}

bool Image::HasAudio() {
  LazyOpen();
  // With at most one page the flag of the whole image answers; with several, the current page
  // answers for itself.
  if (info_.pageCount <= 1) return (info_.flags & IDP_IMAGE_AUDIO) != 0;
  const ImagePage* page = GetPage(-1);
  return page && (page->pageInfo.flags & IDP_PAGE_AUDIO);
}

bool Image::HasColorProfile() {
  LazyOpen();
  if (info_.pageCount <= 1) return (info_.flags & IDP_IMAGE_PROFILE) != 0;
  const ImagePage* page = GetPage(-1);
  return page && (page->pageInfo.flags & IDP_PAGE_PROFILE);
}

namespace {

// Horizontal and vertical scale of a page's decoded bitmap against the page; false when the
// page has no size.
bool DecodedScales(const ImagePage* page, double& x, double& y) {
  if (!page || page->pageInfo.width <= 0 || page->pageInfo.height <= 0) return false;
  const int w = page->decodedWidth ? page->decodedWidth : page->pageInfo.width;
  const int h = page->decodedHeight ? page->decodedHeight : page->pageInfo.height;
  // RotatePage swaps the decoded sides but leaves pageInfo as the file has it, so a quarter turn
  // has to be undone before comparing. A 4000 x 3000 page decoded to 1000 x 750 and turned by 90
  // has decoded sides 750 x 1000; swapped back, x = 1000 / 4000 and y = 750 / 3000, both 0.25.
  const bool turned = page->rotation == 90 || page->rotation == 270;
  x = double(turned ? h : w) / page->pageInfo.width;
  y = double(turned ? w : h) / page->pageInfo.height;
  return true;
}

}  // namespace

double Image::GetDecodedScale(int n) {
  LazyOpen();
  double x = 1.0, y = 1.0;
  if (!DecodedScales(GetPage(n), x, y)) return 1.0;
  // Rounding to whole pixels can make the two scales differ slightly, so their mean is returned.
  return (x + y) / 2;
}

double Image::GetDecodedScaleX(int n) {
  LazyOpen();
  double x = 1.0, y = 1.0;
  if (!DecodedScales(GetPage(n), x, y)) return 1.0;
  return x;
}

// ---- other queries -----------------------------------------------------------------------

bool Image::IsPageDecoded(int n) const {
  const int index = PageIndex(n);
  const ImagePage* page = GetPage(index);
  if (!page) return false;
  return index != currentPage_ || (page->flags & kPageComplete);
}

bool Image::IsPageAtFullSize(int n) {
  const int index = PageIndex(n);
  const ImagePage* page = GetPage(index);
  if (!page) return false;
  const int w = page->decodedWidth ? page->decodedWidth : page->pageInfo.width;
  const int h = page->decodedHeight ? page->decodedHeight : page->pageInfo.height;
  if (w != GetWidth(index) || h != GetHeight(index)) return false;
  return index != currentPage_ || (page->flags & kPageComplete);
}

std::string Image::GetFormatName() {
  std::string name;
  PlugInManager* manager = GetPlugInManager();
  // Works with the format id as it stands and does not open the file for it.
  if (!manager || !manager->GetDecoderFormatName(name, info_.formatId, false) || name.empty())
    return "Unknown";
  return name;
}

std::string Image::GetErrorText() {
  std::string text;
  GetDecoderErrorText(decoder_, lastError_, text);
  return text;
}

const char* Image::GetSourceName() const {
  return source_ ? source_->GetName(nullptr) : nullptr;
}

std::string Image::GetFilePath() const {
  if (!source_) return {};
  // Starts as a label, so a source that does not set the value yields no path instead of a name
  // mistaken for one.
  int isLabel = 1;
  const char* name = source_->GetName(&isLabel);
  return name && !isLabel ? std::string(name) : std::string();
}

std::string Image::GetColorDescription() {
  LazyOpen();
  const ImagePage* page = GetPage(-1);
  if (GetPageCount() <= 0 || !page) return "Unknown";
  // Multiplied in 64 bits, since both factors come from the decoder and could overflow an int. Up
  // to 8 bits the text is the number of colours, 4 giving "16" and 8 giving "256"; a depth without
  // a name, such as 3 samples of 16 bits, stays "Unknown".
  const int64_t bits = int64_t(page->pageInfo.bitsPerSample) * page->pageInfo.samplesPerPixel;
  std::string text = "Unknown";
  if (bits >= 1 && bits <= 8)
    text = std::to_string(1 << bits);
  else if (bits == 15 || bits == 16)
    text = "Hicolor";
  else if (bits == 24 || bits == 32)
    text = "Truecolor";
  if (page->flags & kPageGrayscale) text += " grayscale";
  return text;
}

bool Image::HasSameSource(const Image& other) const {
  if (!source_ || !other.source_) return false;
  const char* a = source_->GetName(nullptr);
  const char* b = other.source_->GetName(nullptr);
  // Empty or absent names do not match, not even each other, so two unnamed memory images are not
  // taken for the same one. Upper and lower case are treated alike.
  return a && b && *a && *b && strcasecmp(a, b) == 0;
}

bool Image::CanDecodeExtension(const std::string& path) {
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  PlugInManager* manager = GetPlugInManager();
  return manager && manager->IsDecoderExtension(path.substr(dot + 1));
}

// ---- pages and decoded results -----------------------------------------------------------

ImagePage* Image::GetPage(int n) const {
  // An index outside the table gives null, which callers use as their range check. Pages are held
  // by pointer, so a page's address stays good while the table grows.
  const int index = PageIndex(n);
  return index >= 0 && index < int(pages_.size()) ? pages_[size_t(index)].get() : nullptr;
}

bool Image::ShowsSession(int n) const {
  return session_ && PageIndex(n) == currentPage_;
}

bool Image::IsDecoding() const {
  return session_ != nullptr;
}

imaging::HBITMAP Image::GetPageBitmap(int n) const {
  const ImagePage* page = GetPage(n);
  if (!page) return nullptr;
  // The page's own bitmap comes first. During a progressive decode the current page has none yet,
  // and the session's growing bitmap is lent out; it stays the session's property, so the caller
  // must not delete it.
  if (page->bitmap) return page->bitmap.get();
  return ShowsSession(n) ? session_->Bitmap() : nullptr;
}

imaging::HPALETTE Image::GetPagePalette(int n) const {
  const ImagePage* page = GetPage(n);
  if (!page) return nullptr;
  if (page->palette) return page->palette.get();
  return ShowsSession(n) ? session_->Palette() : nullptr;
}

HMETAFILE Image::GetPageMetafile(int n) const {
  const ImagePage* page = GetPage(n);
  if (!page) return nullptr;
  if (page->metafile) return page->metafile.get();
  return ShowsSession(n) ? session_->Metafile() : nullptr;
}

Dib* Image::GetPageDib(int n) const {
  const ImagePage* page = GetPage(n);
  return page ? page->FullPrecision() : nullptr;
}

// Ownership passes to the caller. A bitmap still owned by a running session is not handed over,
// and the result is then null even though GetPageBitmap shows one.
OwnedBitmap Image::DetachPageBitmap(int n) {
  ImagePage* page = GetPage(n);
  return page ? std::move(page->bitmap) : nullptr;
}

std::unique_ptr<Dib> Image::DetachPageDib(int n) {
  ImagePage* page = GetPage(n);
  return page ? std::move(page->dib) : nullptr;
}

bool Image::EnsurePageBitmap(int n) {
  ImagePage* page = GetPage(n);
  // True is returned only when a bitmap was made by this call; a page that already shows one gives
  // false, as does a page without a full-precision image.
  if (!page || GetPageBitmap(n) || !page->FullPrecision()) return false;
  Dib* deep = page->FullPrecision();
  // 16-bit grey has its own conversion; any other full-precision format is taken as 64-bit RGB.
  std::unique_ptr<Dib> wide(deep->GetPixelFormat() == imaging::kFormatGrey16Bit
                                ? deep->ConvertGray16To24()
                                : deep->ConvertRgb64To24());
  if (!wide) return false;
  page->bitmap.reset(wide->ToDIBSection());
  return page->bitmap != nullptr;
}

void Image::FreePage(int n) {
  if (ImagePage* page = GetPage(n)) page->FreeDecode();
}

bool Image::RotatePage(int angle) {
  ImagePage* page = GetPage(-1);
  if (!page || !GetPageBitmap(-1)) return false;
  // Only quarter and half turns: any other angle would turn the bitmap by a quarter while
  // the page recorded something else.
  const int normal = ((angle % 360) + 360) % 360;
  if (normal != 90 && normal != 180 && normal != 270) return false;
  OwnedBitmap turned(imaging::RotateDIBSection(GetPageBitmap(-1), GetPagePalette(-1), angle));
  if (!turned) return false;
  page->bitmap = std::move(turned);
  if (angle != 180 && angle != -180) std::swap(page->decodedWidth, page->decodedHeight);
  // The second remainder keeps the angle within 0 to 359 although % can be negative in C++: 0
  // turned by -90 gives -90, then 270.
  page->rotation = ((page->rotation + angle) % 360 + 360) % 360;
  return true;
}

int Image::GetRotation() const {
  const ImagePage* page = GetPage(-1);
  return page && GetPageBitmap(-1) ? page->rotation : 0;
}

// Turns the image into a one-page picture in memory. `size` is the page size to report when `dib`
// is a reduced version: with 4000 x 3000 for a 1000 x 750 picture, GetDecodedScale gives 0.25. The
// picture itself is not taken over.
bool Image::SetPageFromDib(Dib* dib, const SIZE* size) {
  if (!dib || dib->IsEmpty()) return false;
  if (pages_.empty()) {
    pages_.push_back(std::make_unique<ImagePage>());
    currentPage_ = 0;
  }
  ImagePage& page = *pages_[size_t(currentPage_)];
  page.FreeDecode();
  const int depth = dib->GetBitCount();
  page.pageInfo = IDP_PageInfoS{};
  page.pageInfo.width = size ? size->cx : dib->GetWidth();
  page.pageInfo.height = size ? size->cy : dib->GetHeight();
  // A depth up to 8 becomes one sample of that many bits, anything deeper three samples of 8: 4
  // gives 4 x 1, 24 gives 8 x 3, and 64 also gives 8 x 3. The true depth is kept in decodedBits.
  page.pageInfo.bitsPerSample = std::min(depth, 8);
  page.pageInfo.samplesPerPixel = depth <= 8 ? 1 : 3;
  page.decodedWidth = dib->GetWidth();
  page.decodedHeight = dib->GetHeight();
  page.decodedBits = depth;
  page.flags = 0;
  info_.width = page.pageInfo.width;
  info_.height = page.pageInfo.height;
  info_.bitsPerSample = page.pageInfo.bitsPerSample;
  info_.samplesPerPixel = page.pageInfo.samplesPerPixel;
  info_.flags = 0;
  // A format id other than PI_FORMAT_UNKNOWN keeps LazyOpen from opening a source and overwriting
  // these values.
  info_.formatId = PI_FORMAT_IN_MEMORY;
  info_.pageCount = 1;

  const int format = dib->GetPixelFormat();
  if (format == imaging::kFormatRgb64 || format == imaging::kFormatGrey16Bit) {
    // The page shows a 24-bit copy and keeps referring to the caller's full-precision image.
    std::unique_ptr<Dib> wide(format == imaging::kFormatRgb64 ? dib->ConvertRgb64To24()
                                                              : dib->ConvertGray16To24());
    if (wide) page.bitmap.reset(wide->ToDIBSection());
    // Not owned: the caller has to keep this image alive until the page's decode is freed or
    // replaced.
    page.callersDib = dib;
  } else {
    page.bitmap.reset(dib->ToDIBSection());
  }
  if (depth <= 8) page.palette.reset(dib->CreatePalette());
  page.flags |= kPageComplete;
  return true;
}

// ---- metadata and attachments ------------------------------------------------------------

bool Image::OpenForCall(ImageResult& rc) {
  rc = kImageOk;
  // The return value says whether this call did the opening and the caller therefore has to close.
  // It is true for a failed open as well, because that may have left the source open.
  if (handle_) return false;
  rc = Open();
  return true;
}

// Returns a page's item from its slot, fetching it from the decoder on first use. The pointer
// belongs to the page. After a detach the slot is empty but the flag remains, so the next call
// fetches the item again.
template <class T, class Fetch>
T* Image::PageItem(int n, std::unique_ptr<T> ImagePage::*slot, uint32_t hasFlag, Fetch fetch) {
  const int index = PageIndex(n);
  // Noted before anything is opened, so that each exit restores the state found: during a decode
  // the handle must survive this call, otherwise it is closed again.
  const bool wasOpen = handle_ != nullptr;
  auto finish = [&](T* result) {
    if (!wasOpen) Close();
    return result;
  };
  if (!GetPage(index)) {
    lastError_ = Open();
    if (lastError_ == 0) ReadPageInfo(index);
    if (!GetPage(index)) return finish(nullptr);
  }
  ImagePage* page = GetPage(index);
  if (!(page->*slot)) {
    // Checked before opening, so a page known to lack the item costs no file access.
    if (!(page->flags & hasFlag)) return finish(nullptr);
    ImageResult rc = kImageOk;
    // The return value is not needed, as `finish` closes according to wasOpen. When the page
    // lookup above already opened the image, this does nothing.
    OpenForCall(rc);
    if (rc != 0) {
      lastError_ = rc;
      return finish(nullptr);
    }
    fetch(*page, index);
  }
  return finish((page->*slot).get());
}

Metadata* Image::GetMetadata(int n) {
  return PageItem(n, &ImagePage::metadata, kPageHasMetadata, [this](ImagePage& page, int index) {
    PI_MetadataItemS* list = nullptr;
    // A list that came with some other error code is still used; only a missing list or an
    // unimplemented call leaves the slot empty.
    if (FromDecoder(decoder_->GetMetadata(handle_, index, &list)) == kImageNotImplemented || !list)
      return;
    page.metadata = std::make_unique<Metadata>(list);
    // The list belongs to the decoder and goes back to it while the handle is still open, so the
    // Metadata object must not refer to it afterwards.
    decoder_->FreeMetadata(list);
  });
}

std::unique_ptr<Metadata> Image::DetachMetadata(int n) {
  if (!GetMetadata(n)) return nullptr;
  // The page exists here, because GetMetadata has just returned its item.
  return std::move(GetPage(n)->metadata);
}

MetadataBlockList* Image::GetEmbeddedData(int n) {
  return PageItem(n, &ImagePage::embeddedData, kPageHasEmbedded,
                  [this](ImagePage& page, int index) {
                    PI_MetadataBlockS* list = nullptr;
                    if (FromDecoder(decoder_->GetEmbeddeddata(handle_, index, 0, &list)) ==
                            kImageNotImplemented ||
                        !list)
                      return;
                    page.embeddedData = std::make_unique<MetadataBlockList>(list);
                    decoder_->FreeEmbeddeddata(list);
                  });
}

std::unique_ptr<MetadataBlockList> Image::DetachEmbeddedData(int n) {
  if (!GetEmbeddedData(n)) return nullptr;
  return std::move(GetPage(n)->embeddedData);
}

ImageResult Image::ExtractWith(int kind, const char* path, ImageResult missingCode) {
  ImageResult rc = kImageOk;
  const bool opened = OpenForCall(rc);
  if (rc == 0) {
    IDP_ExtractRequestS request{};
    request.kind = uint32_t(kind);
    request.path = path;
    request.page = currentPage_;
    rc = FromDecoder(kind == IDP_EXTRACT_AUDIO ? decoder_->GetAudio(handle_, &request)
                                               : decoder_->GetColorProfile(handle_, &request));
    // A decoder without this call is reported as an image without audio or without a profile,
    // whichever was asked for.
    if (rc == kImageNotImplemented) rc = missingCode;
  }
  // An image that was open before, for instance in the middle of a decode, stays open.
  if (opened) Close();
  return rc;
}

bool Image::ExtractAudio(const char* path) {
  lastError_ = ExtractWith(IDP_EXTRACT_AUDIO, path, kImageNoAudio);
  return lastError_ == 0;
}

bool Image::ExtractColorProfile(const char* path) {
  lastError_ = ExtractWith(IDP_EXTRACT_PROFILE, path, kImageNoProfile);
  return lastError_ == 0;
}

// ---- decoding ---------------------------------------------------------------------------

void Image::FreePagesToDecode(const DecodeParams& params) {
  if (params.allPages) {
    for (auto& page : pages_) page->FreeDecode();
  } else {
    FreePage(-1);
  }
}

// `index` must already be in the table, since the page's size is needed to fit the picture into
// the box wanted.
DecodeRequest Image::RequestFor(const DecodeParams& params, int index) const {
  const ImagePage& page = *pages_[size_t(index)];
  FittedSize size = FitSize(params.width, params.height, page.pageInfo.width, page.pageInfo.height);
  // For vector pages an area limit replaces the fitted size altogether; for other pages the limit
  // has no effect.
  if (params.areaLimit != 0 && (page.flags & kPageVector))
    size = AreaLimitSize(params.areaLimit, page.pageInfo.width, page.pageInfo.height);
  DecodeRequest request;
  request.page = index;
  request.width = size.width;
  request.height = size.height;
  request.bitsPerPixel = params.bitsPerPixel;
  request.ditherMode = params.ditherMode;
  request.gamma = params.gamma;
  request.flags = 0;
  if (params.topDown) request.flags |= kRequestTopDown;
  if (params.paletteVariant && params.bitsPerPixel == 8) request.flags |= kRequestPaletteVariant;
  if (params.renderVector) request.flags |= kRequestRenderVector;
  if (params.quick) request.flags |= kRequestQuick;
  if (params.oversampleVector) request.flags |= kRequestOversampleVector;
  request.decoderHint = params.decoderHint;
  request.progress = params.progress;
  request.progressContext = params.progressContext;
  request.raw = params.raw;
  return request;
}

namespace {

void DecodedSizeFromResult(ImagePage& page, imaging::HBITMAP shown, const DecodeRequest& request) {
  imaging::DIBSECTION ds;
  if (shown && imaging::GetDibSection(shown, &ds)) {
    // The height is negative in a top-down bitmap, so -600 has to be read as 600 rows.
    page.decodedWidth = std::abs(ds.dsBmih.biWidth);
    page.decodedHeight = std::abs(ds.dsBmih.biHeight);
    page.decodedBits = ds.dsBmih.biBitCount;
  } else {
    // Without a readable bitmap, as for a metafile or a deep image, the size asked for is
    // recorded, with the depth of the full-precision image or 24.
    page.decodedWidth = request.width;
    page.decodedHeight = request.height;
    page.decodedBits = page.FullPrecision() ? page.FullPrecision()->GetBitCount() : 24;
  }
}

}  // namespace

// Moves over just what the session has to release, so a second call does not wipe out results
// taken earlier. With `complete` false the completeness flag is left as it was, not cleared.
void Image::TakeSessionResults(ImagePage& page, bool complete) {
  if (std::unique_ptr<Dib> dib = session_->ReleaseDib()) {
    page.dib = std::move(dib);
    page.callersDib = nullptr;
  }
  if (OwnedBitmap bitmap = session_->ReleaseBitmap()) page.bitmap = std::move(bitmap);
  if (OwnedPalette palette = session_->ReleasePalette()) page.palette = std::move(palette);
  if (OwnedPicture metafile = session_->ReleaseMetafile()) {
    page.metafile = std::move(metafile);
    page.flags |= kPageVector;
  }
  if (complete) page.flags |= kPageComplete;
}

namespace {
std::atomic<uint64_t> decodesBegun{0};
}  // namespace

uint64_t Image::DecodesBegun() {
  return decodesBegun.load();
}

bool Image::DecodePage(const DecodeParams& params) {
  if (session_) return false;
  // The old pictures go before the file is opened, so two decodes of a page are not held at once;
  // a failed open therefore leaves the page without a picture.
  FreePagesToDecode(params);
  lastError_ = kImageOk;
  decodeTime_ = 0;
  const uint64_t start = platform::GetTickCount64();
  lastError_ = Open();
  if (lastError_ < 0) {
    Close();
    return false;
  }
  ++decodesBegun;
  session_ = std::make_unique<DecodeSession>(decoder_, handle_);
  session_->SetAreaFilledListener(areaFilled_);
  int index = params.allPages ? 0 : currentPage_;
  const ImageResult rc = ReadPageInfo(index);
  if (rc != 0) {
    lastError_ = rc;
  } else {
    for (;;) {
      ImagePage& page = *pages_[size_t(index)];
      const DecodeRequest request = RequestFor(params, index);
      lastError_ = session_->Decode(request);
      // Results are taken whatever Decode returned, so a picture that came out in part is kept
      // while lastError_ carries the failure.
      TakeSessionResults(page, true);
      DecodedSizeFromResult(page, page.bitmap.get(), request);
      // Going on needs all three: all pages wanted, no error on this one, and a format flagged as
      // multipage or animated.
      if (!(params.allPages && lastError_ >= 0 &&
            (info_.flags & (IDP_IMAGE_MULTIPAGE | IDP_IMAGE_ANIMATION))))
        break;
      if (ReadPageInfo(index + 1) != 0) break;  // the page after the last
      ++index;
    }
  }
  // Has to come before decodeTime_ is set, because Close sets it to 0 when it ends a live session.
  Close();
  // When all pages are decoded, running past the last one is the expected end.
  if (lastError_ == kImageNoPage && params.allPages) lastError_ = kImageOk;
  decodeTime_ = int(platform::GetTickCount64() - start);
  return lastError_ == 0;
}

// Starts a decode of the current page that delivers one row at a time. On success the image stays
// open, NextRow must be called with 0, 1, 2 and so on, and EndRows closes it. False means the
// caller has to decode in another way.
bool Image::BeginRows(PI_ProgressFn progress, void* context, IDP_BandLayoutS& layout) {
  if (session_ || rows_) return false;
  lastError_ = Open();
  if (lastError_ < 0 || ReadPageInfo(currentPage_) != 0) {
    Close();
    return false;
  }
  const IDP_PageInfoS& info = pages_[size_t(currentPage_)]->pageInfo;
  IDP_DecodeParamsS params{};
  params.flags = IDP_DECODE_RAW;
  params.page = currentPage_;
  params.hint = 1;
  params.progress = progress;
  params.progressContext = context;
  layout = IDP_BandLayoutS{};
  if ((info.flags & IDP_PAGE_VECTOR) || decoder_->PageDecodeStart(handle_, &params, &layout) != 0) {
    Close();
    return false;
  }
  // Created before the layout is checked: the decoder has started by now, and Close calls
  // PageDecodeStop only when rows_ exists.
  rows_ = std::make_unique<Rows>();
  const int bits = layout.bitsPerPixel;
  // Rows from the top one at a time, the page's own size, at a depth whose layout is plain.
  if ((layout.flags & (IDP_BAND_TOP_DOWN | IDP_BAND_ANY_ROW)) != IDP_BAND_TOP_DOWN ||
      layout.width != info.width || layout.height != info.height || layout.width <= 0 ||
      layout.height <= 0 || !(bits == 1 || bits == 4 || bits == 8 || bits == 24)) {
    Close();
    return false;
  }
  rows_->width = layout.width;
  rows_->height = layout.height;
  ++decodesBegun;
  return true;
}

const uint8_t* Image::NextRow(int y) {
  // Rows cannot be skipped or repeated, as the decoder moves on by one with each step.
  if (!rows_ || y != rows_->next || y >= rows_->height) return nullptr;
  IDP_BandS band{};
  const ImageResult rc = FromDecoder(decoder_->PageDecodeStep(handle_, &band));
  if (rc != 0) {
    lastError_ = rc;
    return nullptr;
  }
  // The band must be exactly the row asked for at full width: for y = 5, top 5 and bottom 6, left
  // 0 and right equal to the width. Anything else would put pixels in the wrong place.
  if (!band.pixels || band.top != y || band.bottom != y + 1 || band.left != 0 ||
      band.right != rows_->width) {
    lastError_ = kImageFailed;
    return nullptr;
  }
  ++rows_->next;
  return static_cast<const uint8_t*>(band.pixels);
}

void Image::EndRows() {
  // The check keeps a stray call from closing an image that is busy with another kind of decode.
  if (rows_) Close();
}

bool Image::BeginProgressiveDecode(const DecodeParams& params) {
  // Kept for the whole decode, since StartPageDecode needs the settings again for later pages,
  // when the caller's object may be gone.
  auto copy = std::make_unique<DecodeParams>(params);
  if (session_) return false;
  FreePagesToDecode(params);
  lastError_ = kImageOk;
  decodeStart_ = platform::GetTickCount64();
  const ImageResult rc = Open();
  if (rc < 0) {
    lastError_ = rc;
    Close();
    decodeTime_ = 0;
    return false;
  }
  progressiveParams_ = std::move(copy);
  // Decoding all pages starts from the first and moves currentPage_ along, so the page selected
  // before is not restored.
  if (params.allPages) currentPage_ = 0;
  ++decodesBegun;
  session_ = std::make_unique<DecodeSession>(decoder_, handle_);
  session_->SetAreaFilledListener(areaFilled_);
  if (StartPageDecode()) return true;
  // Nothing was started: leave the image closed rather than half in a decode.
  if (session_) Close();
  return false;
}

bool Image::StartPageDecode() {
  if (!session_ || !progressiveParams_) return false;
  const ImageResult rc = ReadPageInfo(currentPage_);
  if (rc != 0) {
    // A missing first page is an error; a missing later one just means the document has ended.
    if (currentPage_ == 0) lastError_ = rc;
    return false;
  }
  DecodeRequest request = RequestFor(*progressiveParams_, currentPage_);
  request.raw = 0;
  lastError_ = session_->Start(request);
  if (lastError_ != 0) {
    // This also destroys the session and closes the image, so callers must test session_ again
    // after a false result.
    EndProgressiveDecode(true);
    return false;
  }
  ImagePage& page = *pages_[size_t(currentPage_)];
  // The page shows the growing bitmap from the session, which owns it until the decode ends.
  page.FreeDecode();
  if (session_->Metafile()) page.flags |= kPageVector;
  // Recorded before any band arrives, so the size of the picture is known from the start of the
  // decode.
  DecodedSizeFromResult(page, session_->Bitmap(), request);
  return true;
}

// Advances the decode by up to `steps` and, when all pages are wanted, goes on to the next page by
// itself. For a single page the session stays alive after the last band until EndProgressiveDecode
// is called.
bool Image::DecodeNextBands(int steps, int* bandCount, RECT* rects) {
  if (!session_) {
    lastError_ = kImageWrongState;
    return false;
  }
  lastError_ = session_->Step(steps, bandCount, rects);
  ImagePage* page = GetPage(currentPage_);
  // Progress runs to 10000 for a finished page; below that the page is still under way and the
  // session keeps its bitmap.
  if (session_->GetProgress(false) < 10000) return lastError_ == 0;
  if (page) TakeSessionResults(*page, true);
  if (!progressiveParams_ || !progressiveParams_->allPages) return true;
  const int finished = currentPage_;
  ++currentPage_;
  if (StartPageDecode()) return true;
  const int failed = currentPage_;
  // Back to the last page that was decoded. With pages 0 to 2, finishing page 2 makes currentPage_
  // 3, reading page 3 fails, and the current page becomes 2 again.
  currentPage_ = finished;
  // An entry exists here only when the page's information could be read but its decode did not
  // start; such a page is dropped from the table.
  if (failed < int(pages_.size())) pages_.erase(pages_.begin() + failed);
  info_.pageCount = int(pages_.size());
  // If StartPageDecode has already ended the session, this call returns kImageWrongState and
  // changes nothing.
  EndProgressiveDecode(false);
  lastError_ = kImageOk;
  return true;
}

int Image::EndProgressiveDecode(bool abandon) {
  if (!session_) return kImageWrongState;
  ImagePage* page = GetPage(currentPage_);
  // The results must leave the session before it is destroyed below, or the page would lose its
  // picture.
  if (page) TakeSessionResults(*page, false);
  decodeTime_ = int(platform::GetTickCount64() - decodeStart_);
  if (page) {
    // Only an abandoned decode that had not reached 10000 is marked incomplete; ending without
    // `abandon` accepts the picture as it is.
    if (abandon && session_->GetProgress(false) < 10000)
      page->flags &= ~kPageComplete;
    else
      page->flags |= kPageComplete;
  }
  session_.reset();
  const int time = decodeTime_;
  Close();
  decodeTime_ = time;
  return 1;
}

int Image::GetDecodeProgress() const {
  if (session_) return session_->GetProgress(progressiveParams_ && progressiveParams_->allPages);
  const ImagePage* page = GetPage(-1);
  return page && (page->flags & kPageComplete) ? 10000 : 0;
}

RECT Image::GetDecodedRect() const {
  if (session_) return session_->GetUpdatedRect();
  const ImagePage* page = GetPage(-1);
  if (!page) return RECT{};
  return RECT{0, 0, page->decodedWidth, page->decodedHeight};
}

bool Image::IsDecodeComplete() const {
  if (session_) {
    // With all pages wanted, a finished page is not enough: it must also be the last one in the
    // table.
    if (session_->GetProgress(false) < 10000) return false;
    return !(progressiveParams_ && progressiveParams_->allPages) ||
           currentPage_ == int(pages_.size()) - 1;
  }
  const ImagePage* page = GetPage(-1);
  return page && (page->flags & kPageComplete);
}

}  // namespace plugins
