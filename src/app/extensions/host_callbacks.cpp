/*
 * Supplies the two function tables through which command plug-ins and pane plug-ins ask the
 * program for image facts, decoded bitmaps, catalog properties, selections and encoding. Both
 * tables share the same workers but pass in different error codes, and they find the window
 * differently: command callbacks use g_commandHost, which a ScopedCommandHost sets around a run,
 * while pane callbacks that need a window receive a host pointer and check it against the
 * registered ones. Bitmaps, texts, lists and dates go back in host-allocated blocks that the
 * plug-in releases. Writing a property goes through the catalog item and then tells the window
 * that the item changed.
 */
#include "app/extensions/host_callbacks.h"

#include <QWidget>
#include <charconv>
#include <cstddef>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/extensions/property_records.h"
#include "app/settings/options.h"
#include "browse/metadata_manager.h"
#include "foundation/util/window_helpers.h"
#include "frames/browser.h"
#include "frames/browser_dialogs.h"
#include "frames/select_items_request.h"
#include "imaging/bitmap_handles.h"
#include "imaging/colour/reduce_colors.h"
#include "imaging/dib.h"
#include "imaging/resize.h"
#include "platform/text_case.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"

namespace app {
namespace {

// ---------------------------------------------------------------- the windows

IBrowser* g_commandHost = nullptr;

// Guards g_paneHosts, which PaneHost reads and RegisterPaneHost and UnregisterPaneHost change.
std::mutex g_paneHostsMutex;
// Counts the live pane hosts of a window: one with two panes stands at 2 and stays known until
// both have unregistered.
std::map<IBrowser*, int> g_paneHosts;

// The host a pane plug-in handed back, when a pane host of that window is alive.
IBrowser* PaneHost(void* host) {
  // The plug-in's pointer serves only as a key until it is found in the map, so a stale or null
  // one yields null without being followed.
  std::lock_guard lock(g_paneHostsMutex);
  auto* browser = static_cast<IBrowser*>(host);
  return host && g_paneHosts.count(browser) ? browser : nullptr;
}

DirEntryRefCountPtr LookupItem(IBrowser* host, const char* path) {
  // No window, no path and no data manager all end as a null item, and the callers turn that into
  // their own error code.
  if (!host || !path) return {};
  DataManager* hub = host->GetDataManager();
  return hub ? hub->LookupItem(path) : DirEntryRefCountPtr{};
}

// The window's display gamma, 1.0 when it is off or there is no window.
double WindowGamma(IBrowser* host) {
  COptions* options = host ? host->GetOptions() : nullptr;
  if (!options) return 1.0;
  auto handle = options->GetDisplayOptions();
  auto display = handle.Access();
  const CDisplayOptions* values = display.Get();
  // With useGamma set, a gamma of 2.2 is used as it is; 0 or a negative value falls back to 1.0,
  // which PrepareThumbnail treats as nothing to apply.
  return values && values->useGamma && values->gamma > 0 ? values->gamma : 1.0;
}

// ---------------------------------------------------------------- packed bitmaps

// The bitmap as a block the plug-in releases with hostFree; null when there is none.
void* HostDib(const imaging::Dib& dib) {
  if (dib.IsEmpty()) return nullptr;
  // The packed block comes from the bitmap library's allocator, but the plug-in releases with
  // hostFree, so the bytes are copied into a HostAlloc block. The packed one is freed even when
  // that allocation fails, and the caller then gets null.
  imaging::HGLOBAL packed = dib.ToGlobal();
  if (!packed) return nullptr;
  const size_t size = imaging::GlobalSize(packed);
  void* block = HostAlloc(size);
  if (block) std::memcpy(block, imaging::GlobalLock(packed), size);
  imaging::GlobalUnlock(packed);
  imaging::GlobalFree(packed);
  return block;
}

void* HostDib(imaging::HBITMAP section) {
  imaging::Dib dib;
  dib.FromBitmap(section);
  return HostDib(dib);
}

// A size a decode may be asked for: what the bitmap library could allocate at 24 bits.
bool ValidDecodeSize(int32_t width, int32_t height) {
  // Negative sizes fail before the product is formed; zero passes. Rows are padded to 4 bytes: 101
  // pixels at 24 bits take 303 bytes, so 304 are counted for each row.
  return width >= 0 && height >= 0 &&
         imaging::DibStride64(width, 24) * int64_t(height) <= imaging::kMaxDibImageBytes;
}

// ---------------------------------------------------------------- information and decoding

// The codes the two hosts answer for the same failures.
struct Codes {
  int unreadable;    // image information of a file that does not read
  int missingPage;   // page information or decode of a page the file lacks
  int noImage;       // decode of a file that does not open
  int decodeFailed;  // the decoder failed
  int noBitmap;      // the decode left no bitmap
};
// The command table answers -8 both for a missing page and for a file that does not open; the pane
// table keeps them apart as -11 and -1.
constexpr Codes kCommandCodes{-7, -8, -8, -10, -9};
constexpr Codes kPaneCodes{-10, -11, -1, -13, -12};

int ImageInfo(plugins::Image& image, CXP_ImageInfoS* info, const Codes& codes) {
  if (!info) return CXP_ERR_PARAM;
  *info = CXP_ImageInfoS{};
  // Page 0 stands for the whole file. Its width doubles as the test for a readable file, so it is
  // asked before the other facts.
  info->width = image.GetWidth(0);
  if (info->width <= 0) return codes.unreadable;
  info->height = image.GetHeight(0);
  info->formatId = image.GetFormatId();
  info->bitsPerPixel = image.GetBitsPerPixel(0);
  // Without a page record bitsPerSample keeps its cleared value, and the call still succeeds.
  if (const plugins::ImagePage* page = image.GetPage(0))
    info->bitsPerSample = page->pageInfo.bitsPerSample;
  info->pageCount = image.GetPageCount();
  return 0;
}

int PageInfo(plugins::Image& image, int32_t page, CXP_PageInfoS* info, const Codes& codes) {
  if (!info) return CXP_ERR_PARAM;
  *info = CXP_PageInfoS{};
  // A refused selection and a page without a record both count as a missing page.
  if (image.SetCurrentPage(page) != plugins::kImageOk) return codes.missingPage;
  const plugins::ImagePage* record = image.GetPage(page);
  if (!record) return codes.missingPage;
  info->width = image.GetWidth(page);
  info->height = image.GetHeight(page);
  info->bitsPerPixel = image.GetBitsPerPixel(page);
  info->bitsPerSample = record->pageInfo.bitsPerSample;
  return 0;
}

// Decodes the request's page into the request. `wholeImage` always uses the requested
// size; a page decode only with CXP_DECODE_SIZE. `gamma` applies with CXP_DECODE_DISPLAY.
int Decode(plugins::Image& image, CXP_DecodeRequestS* request, bool wholeImage, double gamma,
           const Codes& codes) {
  if (!request) return CXP_ERR_PARAM;
  // Cleared before any later failure can return, so that a leftover pointer cannot be taken for a
  // result: dib is null whenever the answer is not 0.
  request->dib = nullptr;
  const bool useSize = wholeImage || (request->flags & CXP_DECODE_SIZE);
  if (useSize && !ValidDecodeSize(request->width, request->height)) return CXP_ERR_PARAM;
  // Opened and closed again only to tell a file that does not open from a missing page or a failed
  // decode, which have their own entries in `codes`.
  if (image.Open() != plugins::kImageOk) return codes.noImage;
  image.Close();
  if (image.SetCurrentPage(request->page) != plugins::kImageOk) return codes.missingPage;

  plugins::DecodeParams params;
  if (useSize) {
    params.width = request->width;
    params.height = request->height;
  }
  if (request->flags & CXP_DECODE_DISPLAY) {
    params.gamma = gamma;
    // An 8-bit screen gets 8-bit output with dither mode 2 or 3, depending on CXP_DECODE_DITHER; a
    // 16-bit screen gets mode 1 whatever that flag says; other depths keep the defaults of
    // DecodeParams. Without CXP_DECODE_DISPLAY neither gamma nor depth is set.
    const int screen = foundation::GetScreenBitDepth();
    if (screen == 8) {
      params.bitsPerPixel = 8;
      params.ditherMode = (request->flags & CXP_DECODE_DITHER) ? 2 : 3;
    } else if (screen == 16) {
      params.bitsPerPixel = 16;
      params.ditherMode = 1;
    }
  }
  params.progress = request->progress;
  params.progressContext = request->progressContext;
  if (!image.DecodePage(params)) return codes.decodeFailed;

  // The result is taken as a Dib if there is one, else as a bitmap section. HostDib copies it, so
  // it outlives `image`, which DecodeFile destroys on return.
  if (const imaging::Dib* deep = image.GetPageDib())
    request->dib = HostDib(*deep);
  else if (imaging::HBITMAP section = image.GetPageBitmap())
    request->dib = HostDib(section);
  return request->dib ? 0 : codes.noBitmap;
}

int DecodeFile(const char* path, CXP_DecodeRequestS* request, bool wholeImage, double gamma,
               const Codes& codes) {
  if (!path) return CXP_ERR_PARAM;
  plugins::Image image(path);
  return Decode(image, request, wholeImage, gamma, codes);
}

// The item's own image first (an archive member opens from its archive), else the path.
int DecodeItem(const CXP_ItemS* item, CXP_DecodeRequestS* request, bool wholeImage) {
  if (!item || !item->path) return CXP_ERR_PARAM;
  IBrowser* host = g_commandHost;
  const double gamma = WindowGamma(host);
  // If the item's own image fails, its error code is dropped and the path is tried, so the caller
  // sees the code of the second attempt. Without a window or a matching item the path is used at
  // once, and without a window the gamma is 1.0.
  if (DirEntryRefCountPtr entry = LookupItem(host, item->path)) {
    if (std::shared_ptr<plugins::Image> image = entry->GetImage())
      if (Decode(*image, request, wholeImage, gamma, kCommandCodes) == 0) return 0;
  }
  return DecodeFile(item->path, request, wholeImage, gamma, kCommandCodes);
}

// ---------------------------------------------------------------- properties

bool Named(const CXP_PropertyS* property, const char* name) {
  // A property without a name matches nothing and so ends in the callers' answer for unknown
  // names.
  return property->name && platform::EqualsNoCase(property->name, name);
}

int PutText(CXP_PropertyS* property, const std::string& text) {
  // HostText also reports the size through its second argument; null data is the one failure
  // answered here.
  property->data = HostText(text, &property->size);
  property->type = CXP_PROPERTY_TEXT;
  return property->data ? 0 : -1;
}

int PutList(CXP_PropertyS* property, const std::vector<std::string>& texts) {
  property->data = HostList(texts, &property->size);
  property->type = CXP_PROPERTY_LIST;
  return property->data ? 0 : -1;
}

int PutDate(CXP_PropertyS* property, const FILETIME& time) {
  // The date travels as the 8 bytes of FILETIME's 64-bit value, the same form and size
  // SetItemProperty demands when a plug-in writes one.
  const uint64_t value = time.Value();
  property->data = static_cast<char*>(HostAlloc(sizeof value));
  if (!property->data) return -1;
  std::memcpy(property->data, &value, sizeof value);
  property->size = sizeof value;
  property->type = CXP_PROPERTY_DATE;
  return 0;
}

// The text fields both hosts answer alike.
std::optional<std::string> TextField(CDirEntry& item, const CXP_PropertyS* property) {
  // nullopt means that the name is none of these three; an empty caption is still a value and goes
  // on to PutText.
  if (Named(property, "Description")) return item.GetCaption();
  if (Named(property, "Author")) return item.GetAuthor();
  if (Named(property, "Notes")) return item.GetNotes();
  return std::nullopt;
}

int GetCommandProperty(const char* path, CXP_PropertyS* property) {
  if (!property) return CXP_ERR_PARAM;
  property->data = nullptr;
  DirEntryRefCountPtr item = LookupItem(g_commandHost, path);
  // -13 covers each kind of absence here: no such item, a value that is not set, and a name this
  // function does not know. PaneFileProperty uses -14 in the same way.
  if (!item) return -13;
  if (std::optional<std::string> text = TextField(*item, property)) return PutText(property, *text);
  if (Named(property, "Date")) {
    FILETIME time{};
    if (!item->GetDatabaseTime(time) || time.Value() == 0) return -13;
    return PutDate(property, time);
  }
  if (Named(property, "Rating")) {
    // A rating of 0 counts as not rated and is answered as absent; a rating of 4 goes out as the
    // text "4", the form SetItemProperty reads back.
    const int rating = item->GetRating();
    if (rating == 0) return -13;
    return PutText(property, std::to_string(rating));
  }
  if (Named(property, "Keywords")) {
    const std::vector<std::string> keywords = item->GetKeywords();
    if (keywords.empty()) return -13;
    return PutList(property, keywords);
  }
  return -13;
}

// The keywords as the catalog spells them, each one the catalog lacks added to its list.
std::optional<std::vector<std::string>> MergeKeywords(CMetadataManager& metadata,
                                                      const std::vector<std::string>& wanted) {
  std::vector<std::string> catalog;
  if (!metadata.GetKeywordList(catalog)) return std::nullopt;
  // Keyed by the folded spelling, so the comparison ignores case. If two catalog keywords fold to
  // the same key, emplace keeps the first.
  std::map<std::string, std::string> known;
  for (const std::string& keyword : catalog) known.emplace(platform::FoldCase(keyword), keyword);
  std::vector<std::string> result;
  std::map<std::string, bool> taken;
  // With "Beach" in the catalog, the wanted words "beach", "BEACH" and "Sun" give "Beach" and
  // "Sun": the first takes the catalog's spelling, the second is dropped as a repeat, and the
  // third is added to the catalog as written. The order of first appearance is kept.
  for (const std::string& keyword : wanted) {
    const std::string key = platform::FoldCase(keyword);
    if (taken[key]) continue;
    taken[key] = true;
    auto it = known.find(key);
    if (it == known.end()) {
      int64_t id = 0;
      if (!metadata.AddKeyword(keyword, &id)) return std::nullopt;
      it = known.emplace(key, keyword).first;
    }
    result.push_back(it->second);
  }
  return result;
}

// Writes one property into the item: 0, -3 for a value of the wrong form, -1 when the
// catalog did not take it.
int SetItemProperty(CDirEntry& item, CMetadataManager& metadata, const CXP_PropertyS& property) {
  const bool text = property.type == CXP_PROPERTY_TEXT && property.data;
  // Shared by the three text fields, which differ only in the setter passed in. A wrong type, null
  // data or bytes that ReadPlugInText refuses give a parameter error; a setter that answers false
  // gives -1.
  auto setText = [&](bool (CDirEntry::*setter)(const std::string&)) {
    if (!text) return CXP_ERR_PARAM;
    std::optional<std::string> value = ReadPlugInText(property.data, property.size);
    if (!value) return CXP_ERR_PARAM;
    return (item.*setter)(*value) ? 0 : -1;
  };
  if (Named(&property, "Description")) return setText(&CDirEntry::SetCaption);
  if (Named(&property, "Author")) return setText(&CDirEntry::SetAuthor);
  if (Named(&property, "Notes")) return setText(&CDirEntry::SetNotes);
  if (Named(&property, "Date")) {
    // The size must be exactly 8, since that many bytes are copied below.
    if (property.type != CXP_PROPERTY_DATE || !property.data || property.size != 8)
      return CXP_ERR_PARAM;
    uint64_t value = 0;
    std::memcpy(&value, property.data, sizeof value);
    return item.SetDatabaseTime(FILETIME::From(value)) ? 0 : -1;
  }
  if (Named(&property, "Rating")) {
    if (!text) return CXP_ERR_PARAM;
    std::optional<std::string> value = ReadPlugInText(property.data, property.size);
    int rating = -1;
    if (!value || value->empty()) return CXP_ERR_PARAM;
    const char* end = value->data() + value->size();
    const auto parsed = std::from_chars(value->data(), end, rating);
    // The whole text must be one number from 0 to 5: "4" passes, while "4 ", "+4", "4.5" and "6"
    // are refused. from_chars stops at the first character it cannot use, which is why the end
    // pointer is compared as well.
    if (parsed.ec != std::errc() || parsed.ptr != end || rating < 0 || rating > 5)
      return CXP_ERR_PARAM;
    return item.SetRating(rating) ? 0 : -1;
  }
  if (Named(&property, "Keywords")) {
    if (property.type != CXP_PROPERTY_LIST || !property.data) return CXP_ERR_PARAM;
    std::optional<std::vector<std::string>> list = ReadPlugInList(property.data, property.size);
    if (!list) return CXP_ERR_PARAM;
    // Merging comes before SetKeywords because it adds missing words to the catalog and settles
    // the spelling; the item is written only if that succeeded.
    std::optional<std::vector<std::string>> merged = MergeKeywords(metadata, *list);
    if (!merged) return -1;
    return item.SetKeywords(*merged) ? 0 : -1;
  }
  return CXP_ERR_PARAM;
}

int32_t SetFileProperty(const char* path, const CXP_PropertyS* property) {
  IBrowser* host = g_commandHost;
  DirEntryRefCountPtr item = LookupItem(host, path);
  DataManager* hub = host ? host->GetDataManager() : nullptr;
  CMetadataManager* metadata = MetadataManagerOf(hub);
  // Tested before the property, so without an item or a metadata manager the answer is -14 even
  // for a null property.
  if (!item || !metadata) return -14;
  if (!property) return CXP_ERR_PARAM;
  const int rc = SetItemProperty(*item, *metadata, *property);
  // `host` cannot be null here, because LookupItem gives no item without one. A failed write sends
  // no notice.
  if (rc == 0) host->ItemsChanged(CDirRefTable{item});
  return rc;
}

// ---------------------------------------------------------------- encoders

int32_t EncodeBitmap(uint32_t formatId, const void* params, const char* path, const void* dib,
                     uint32_t dibSize, PI_ProgressFn progress, void* context) {
  // The block must at least hold a bitmap header, as the header's own sizes are what gets checked
  // next.
  if (!path || !dib || dibSize < sizeof(PI_BITMAPINFOHEADER)) return CXP_ERR_PARAM;
  // FromGlobal wants a block of the bitmap library's own kind, so the plug-in's bytes are copied
  // and its memory stays its own.
  imaging::HGLOBAL block = imaging::GlobalAlloc(imaging::GMEM_FIXED, dibSize);
  if (!block) return CXP_ERR_PARAM;
  std::memcpy(imaging::GlobalLock(block), dib, dibSize);
  imaging::Dib bitmap;
  bitmap.FromGlobal(block);  // checks the header's sizes against the block
  if (bitmap.IsEmpty()) {
    // Freed here only when the Dib came out empty; otherwise the block stays with `bitmap`.
    imaging::GlobalFree(block);
    return CXP_ERR_PARAM;
  }
  return plugins::EncodeDibToFile(bitmap, formatId, params, path, progress, context);
}

plugins::IE_PlugIn* EncoderOf(uint32_t formatId) {
  plugins::PlugInManager* manager = plugins::Image::GetPlugInManager();
  // Null when there is no manager as well as when no encoder is found; the two callers below
  // answer -10 in both cases.
  return manager ? manager->FindEncoderById(formatId, nullptr) : nullptr;
}

int32_t DefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer) {
  plugins::IE_PlugIn* encoder = EncoderOf(formatId);
  return encoder ? encoder->GetDefaultEncodeParams(formatId, size, buffer) : -10;
}

int32_t EncodeParamsDialog(uint32_t formatId, void* parent, void* params) {
  plugins::IE_PlugIn* encoder = EncoderOf(formatId);
  return encoder ? encoder->ShowEncodeParamsDialog(formatId, parent, params) : -10;
}

int32_t EncoderFormats(int32_t* count, const IEP_FormatInfoS** formats) {
  if (!count) return CXP_ERR_PARAM;
  // On entry *count is the room in `formats`, on return the number of formats there are. With 5
  // formats and room for 3, three pointers are written and *count becomes 5; a null array or a
  // negative count writes none, so a plug-in can ask for the number first.
  const int32_t capacity = formats ? std::max(*count, 0) : 0;
  int32_t n = 0;
  if (plugins::PlugInManager* manager = plugins::Image::GetPlugInManager()) {
    plugins::PlugInTable encoders;
    manager->GetEncoderPlugIns(encoders);
    for (plugins::PlugIn* encoder : encoders) {
      if (!(encoder->flags & plugins::PlugIn::kEnabled)) continue;
      // The entries live as long as the plug-in keeps this information.
      const std::shared_ptr<const plugins::PlugInInfo> info = encoder->Info();
      if (!info) continue;
      // n advances even past the capacity, which is what makes the final count complete.
      for (size_t i = 0; i < info->EntryCount(); ++i, ++n)
        if (n < capacity) formats[n] = &info->Encoder(i);
    }
  }
  *count = n;
  return 0;
}

// ---------------------------------------------------------------- the command table

int32_t ItemImageInfo(const CXP_ItemS* item, CXP_ImageInfoS* info) {
  if (!item || !item->path) return CXP_ERR_PARAM;
  // The facts come from the path alone; unlike DecodeItem, this does not look the item up in the
  // window first.
  plugins::Image image(item->path);
  return ImageInfo(image, info, kCommandCodes);
}

int32_t ItemPageInfo(const CXP_ItemS* item, int32_t page, CXP_PageInfoS* info) {
  if (!item || !item->path) return CXP_ERR_PARAM;
  plugins::Image image(item->path);
  return PageInfo(image, page, info, kCommandCodes);
}

int32_t DecodeItemImage(const CXP_ItemS* item, CXP_DecodeRequestS* request) {
  // With true the requested width and height apply whatever the flags say; DecodeItemPage passes
  // false and leaves that to CXP_DECODE_SIZE.
  return DecodeItem(item, request, true);
}

int32_t DecodeItemPage(const CXP_ItemS* item, CXP_DecodeRequestS* request) {
  return DecodeItem(item, request, false);
}

int32_t GetItemProperty(const CXP_ItemS* item, CXP_PropertyS* property) {
  // A null item becomes a null path, which finds no item, so the answer is -13 as for an unknown
  // one.
  return GetCommandProperty(item ? item->path : nullptr, property);
}

// The facts of a file's image and of one of its pages, with the error codes of a table.
template <const Codes& codes>
int32_t FileImageInfoWith(const char* path, CXP_ImageInfoS* info) {
  if (!path) return CXP_ERR_PARAM;
  plugins::Image image(path);
  return ImageInfo(image, info, codes);
}

template <const Codes& codes>
int32_t FilePageInfoWith(const char* path, int32_t page, CXP_PageInfoS* info) {
  if (!path) return CXP_ERR_PARAM;
  plugins::Image image(path);
  return PageInfo(image, page, info, codes);
}

// The codes are a template argument, not a parameter, so each instance is a plain function with
// the signature its table slot needs.
constexpr auto FileImageInfo = FileImageInfoWith<kCommandCodes>;
constexpr auto FilePageInfo = FilePageInfoWith<kCommandCodes>;

int32_t DecodeFileImage(const char* path, CXP_DecodeRequestS* request) {
  return DecodeFile(path, request, true, WindowGamma(g_commandHost), kCommandCodes);
}

int32_t DecodeFilePage(const char* path, CXP_DecodeRequestS* request) {
  return DecodeFile(path, request, false, WindowGamma(g_commandHost), kCommandCodes);
}

int32_t GetFileProperty(const char* path, CXP_PropertyS* property) {
  return GetCommandProperty(path, property);
}

// Whether the record's own size covers the field at `offset` of `width` bytes.
bool Covers(const CXP_SelectRequestS& request, size_t offset, size_t width) {
  // A field at offset 16 that is 8 bytes wide needs a record size of at least 24; a record that
  // ends at 20 counts as not having it.
  return request.field0 >= offset + width;
}
#define CXP_SELECT_HAS(request, field) \
  Covers(request, offsetof(CXP_SelectRequestS, field), sizeof(CXP_SelectRequestS::field))

// A window title is a line of text: a longer one is cut (never inside a character).
constexpr size_t kMaxSelectTitle = 1024;

// What the plug-in asks of the dialog, read only as far as its record's size reaches.
SelectItemsRequest ReadSelectRequest(const CXP_SelectRequestS& request) {
  SelectItemsRequest asked;
  if (CXP_SELECT_HAS(request, title) && request.title) {
    size_t length = strnlen(request.title, kMaxSelectTitle);
    while (length > 0 && length == kMaxSelectTitle &&
           (static_cast<unsigned char>(request.title[length]) & 0xC0) == 0x80)
      --length;
    asked.title.assign(request.title, length);
  }
  // The block can be read only with its size, so the record has to reach both fields.
  if (CXP_SELECT_HAS(request, initial) && CXP_SELECT_HAS(request, initialSize))
    asked.initialPaths = ReadPlugInPathBlock(request.initial, request.initialSize);
  if (CXP_SELECT_HAS(request, filterFlags)) {
    // Set as soon as the record reaches filterFlags, even when the flags are 0, so a filter of 0
    // differs from none. A record that ends before filterExtensionSwitch leaves that member at its
    // default.
    asked.hasFilter = true;
    asked.filter.flags = request.filterFlags;
    if (CXP_SELECT_HAS(request, filterExtensionSwitch))
      asked.filter.extensionSwitch = request.filterExtensionSwitch;
  }
  return asked;
}
#undef CXP_SELECT_HAS

int32_t SelectItems(CXP_SelectRequestS* request) {
  BrowserDialogs* dialogs = BrowserDialogsSlot();
  if (!request || !dialogs) return -1;
  // Cleared before the dialog runs, so paths is non-null only after a successful choice.
  request->paths = nullptr;
  const SelectItemsRequest asked = ReadSelectRequest(*request);
  std::vector<std::string> paths;
  const int chosen = dialogs->RunSelectItemsDialog(static_cast<QWidget*>(request->owner),
                                                   g_commandHost, asked, paths);
  // Negative means that the dialog failed, 0 that the user cancelled, and a positive answer that
  // `paths` holds the choice.
  if (chosen < 0) return -1;
  if (chosen == 0) return CXP_ERR_CANCELLED;
  request->paths = HostList(paths);
  return request->paths ? 0 : -1;
}

// ---------------------------------------------------------------- the pane table

constexpr auto PaneFileImageInfo = FileImageInfoWith<kPaneCodes>;
constexpr auto PaneFilePageInfo = FilePageInfoWith<kPaneCodes>;

int32_t PaneNotSupported() {
  return PXP_ERR_NOT_IMPLEMENTED;
}

int32_t PaneDecodeFile(const char* path, CXP_DecodeRequestS* request) {
  // No host comes with this call, so there is no window to take a gamma from: 1.0 is used even
  // with CXP_DECODE_DISPLAY.
  return DecodeFile(path, request, true, 1.0, kPaneCodes);
}

int32_t PaneDecodeFilePage(const char* path, CXP_DecodeRequestS* request) {
  return DecodeFile(path, request, false, 1.0, kPaneCodes);
}

int32_t PaneSelectedPaths(void* host, char** paths) {
  IBrowser* browser = PaneHost(host);
  if (!browser || !paths) return CXP_ERR_PARAM;
  std::vector<std::string> texts;
  CDirRefTable selection;
  browser->GetSelection(kSelectionActivePart, selection, true);
  // Empty references are passed over, so the list can be shorter than the selection.
  for (const DirEntryRefCountPtr& item : selection)
    if (item) texts.push_back(item->GetPath());
  // Sized to the paths: a path of any length arrives whole.
  *paths = HostList(texts);
  return *paths ? 0 : -1;
}

int32_t PaneFocusedPath(void* host, char** path) {
  IBrowser* browser = PaneHost(host);
  if (!browser || !path) return CXP_ERR_PARAM;
  *path = nullptr;
  DirEntryRefCountPtr item;
  browser->GetFocusedItem(item, kSelectionActivePart);
  // Having no focused item is not an error: the answer is 0 and *path stays null, so the plug-in
  // must test the pointer.
  if (item) *path = HostText(item->GetPath());
  return 0;
}

int32_t PaneFileProperty(void* host, const char* path, CXP_PropertyS* property) {
  IBrowser* browser = PaneHost(host);
  if (!browser || !property) return CXP_ERR_PARAM;
  property->data = nullptr;
  DirEntryRefCountPtr item = LookupItem(browser, path);
  if (!item) return -14;
  if (std::optional<std::string> text = TextField(*item, property)) return PutText(property, *text);
  if (Named(property, "Date")) {
    FILETIME time{};
    item->GetDatabaseTime(time);  // as stored, also when it holds no date
    return PutDate(property, time);
  }
  if (Named(property, "Keywords")) {
    const std::vector<std::string> keywords = item->GetKeywords();
    if (keywords.empty()) return -14;
    return PutList(property, keywords);
  }
  // Rating is not among the names answered here, so unlike in the command table it ends as
  // unknown.
  return -14;
}

// The thumbnail prepared as the request asks: resampled, through the gamma, reduced for the
// screen. 0, -3 for a size that cannot be made, -12 when no bitmap results.
int PrepareThumbnail(imaging::Dib& thumbnail, CXP_DecodeRequestS* request, double gamma) {
  std::unique_ptr<imaging::Dib> resampled;
  const imaging::Dib* current = &thumbnail;
  // A stored thumbnail is not enlarged when the request is at least as large both ways: 160 x 120
  // asked for at 200 x 150 stays as it is, so the plug-in must read the size from the bitmap.
  // Asked for at 200 x 100 it is resampled to exactly that, without regard to its proportions.
  if ((request->flags & CXP_DECODE_SIZE) &&
      !(request->width >= thumbnail.GetWidth() && request->height >= thumbnail.GetHeight())) {
    if (request->width <= 0 || request->height <= 0) return CXP_ERR_PARAM;
    resampled.reset(imaging::ResampleDib(&thumbnail, request->width, request->height,
                                         imaging::kFilterLanczos3));
    if (!resampled) return -12;
    current = resampled.get();
  }
  if (!(request->flags & CXP_DECODE_DISPLAY)) {
    request->dib = HostDib(*current);
    return request->dib ? 0 : -12;
  }
  // The gamma goes into this bitmap, and `current` keeps its colours. It is held by a reference
  // count, so it ends with Release, not delete.
  auto* shared = new imaging::SharedDib(*current);
  if (gamma != 1.0) shared->dib.ApplyGammaValue(gamma);
  const int screen = foundation::GetScreenBitDepth();
  const bool dither = request->flags & CXP_DECODE_DITHER;
  imaging::Dib* shown = &shared->dib;
  if (screen == 8 || screen == 16)
    shown = imaging::ReduceDibForDisplay(shared, dither ? 1 : 0, nullptr, 0, screen);
  // Copied out before anything is released. The reduction may answer a bitmap of its own, which is
  // deleted here, or the shared one, which Release takes care of; deleting that as well would free
  // it twice.
  request->dib = shown ? HostDib(*shown) : nullptr;
  if (shown && shown != &shared->dib) delete shown;
  shared->Release();
  return request->dib ? 0 : -12;
}

int32_t PaneThumbnail(void* host, const char* path, CXP_DecodeRequestS* request) {
  IBrowser* browser = PaneHost(host);
  if (!browser || !path || !request) return CXP_ERR_PARAM;
  request->dib = nullptr;
  // A thumbnail exists for the file as a whole, so a request for a page other than 0 is turned
  // down.
  if (request->page != 0) return -1;
  if (DirEntryRefCountPtr item = LookupItem(browser, path)) {
    imaging::Dib thumbnail;
    // The stored thumbnail gets the window's gamma. An item without a usable one, or a path the
    // window does not know, falls through to a decode of the file, where the requested size always
    // applies and the gamma is 1.0.
    if (item->GetThumbnail(thumbnail) && !thumbnail.IsEmpty())
      return PrepareThumbnail(thumbnail, request, WindowGamma(browser));
  }
  return DecodeFile(path, request, true, 1.0, kPaneCodes);
}

// Filled by position, so the order must match the members of CXP_HostCallbacksS. Neighbours such
// as DecodeItemImage and DecodeItemPage have the same signature, and the compiler would accept
// them swapped.
constexpr CXP_HostCallbacksS kCommandCallbacks{
    ItemImageInfo,   ItemPageInfo,    DecodeItemImage,     DecodeItemPage,
    GetItemProperty, FileImageInfo,   FilePageInfo,        DecodeFileImage,
    DecodeFilePage,  EncodeBitmap,    DefaultEncodeParams, EncodeParamsDialog,
    EncoderFormats,  GetFileProperty, SelectItems,         SetFileProperty,
};

// Also filled by position. The encoder functions are the same ones the command table uses, while
// the third slot only answers PXP_ERR_NOT_IMPLEMENTED.
constexpr PXP_HostCallbacksS kPaneCallbacks{
    PaneFileImageInfo, PaneFilePageInfo,    PaneNotSupported,   PaneDecodeFile, PaneDecodeFilePage,
    EncodeBitmap,      DefaultEncodeParams, EncodeParamsDialog, EncoderFormats, PaneSelectedPaths,
    PaneFocusedPath,   PaneFileProperty,    PaneThumbnail,
};

}  // namespace

const CXP_HostCallbacksS& CommandHostCallbacks() {
  return kCommandCallbacks;
}

const PXP_HostCallbacksS& PaneHostCallbacks() {
  return kPaneCallbacks;
}

// Keeps the earlier host, so a run started inside another one gives the outer window back when it
// ends. The objects must therefore end in the reverse order of their creation, as locals do.
ScopedCommandHost::ScopedCommandHost(IBrowser* host) : previous_(g_commandHost) {
  g_commandHost = host;
}

ScopedCommandHost::~ScopedCommandHost() {
  g_commandHost = previous_;
}

IBrowser* CurrentCommandHost() {
  return g_commandHost;
}

void RegisterPaneHost(IBrowser* host) {
  std::lock_guard lock(g_paneHostsMutex);
  // A window not yet in the map starts at 0 and becomes 1 here. Each call needs its
  // UnregisterPaneHost, or the pointer stays accepted after the window is gone.
  ++g_paneHosts[host];
}

void UnregisterPaneHost(IBrowser* host) {
  std::lock_guard lock(g_paneHostsMutex);
  auto it = g_paneHosts.find(host);
  // The entry goes with the last pane, and from then on PaneHost refuses the pointer. A window
  // that is not registered is ignored.
  if (it != g_paneHosts.end() && --it->second <= 0) g_paneHosts.erase(it);
}

}  // namespace app
