// The six kinds: their entry tables (the order in which Load resolves them, and which of them
// a file must export) and their call wrappers.
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"

namespace plugins {
namespace {

// A row's position is its index for EntryAt and Call, so the order must stay in step with the kAm
// constants below: OpenArchive is row 5 and kAmOpenArchive is 5. Opening, listing and whole-file
// decoding are required, while creating and changing archives is optional, so a plug-in that can
// only read still qualifies.
constexpr EntryName kArchiveEntries[] = {
    {"Init", true},
    {"Free", false},
    {"GetPlugInInfo", true},
    {"ShowPlugInDialog", false},
    {"GetError", false},
    {"OpenArchive", true},
    {"CloseArchive", true},
    {"GetArchiveInfo", true},
    {"FileDecode", true},
    {"FileDecodeStart", false},
    {"FileDecodeStep", false},
    {"FileDecodeStop", false},
    {"CreateArchive", false},
    {"DeleteFiles", false},
    {"AddFiles", false},
    {"RenameFiles", false},
    {"GetDefaultAddParams", false},
    {"ShowAddParamsDialog", false},
    {"Help", false},
    {"ErrorHandler", false},
};

// Rows run left to right, two to a line, so Connect is index 5 and Disconnect is 6. Both calls
// that free a directory or file record are required along with the calls that hand one out.
// ConnectPort stands last, after ErrorHandler, at index 20.
constexpr EntryName kCameraEntries[] = {
    {"Init", true},          {"Free", false},
    {"GetPlugInInfo", true}, {"ShowPlugInDialog", false},
    {"GetError", false},     {"Connect", true},
    {"Disconnect", true},    {"GetDirInfo", true},
    {"FreeDirInfo", true},   {"FreeFileInfo", true},
    {"GetFileInfo", true},   {"GetFile", true},
    {"GetFileStart", false}, {"GetFileStep", false},
    {"GetFileStop", false},  {"DeleteFile", false},
    {"TakePicture", false},  {"TakePictureConfig", false},
    {"Help", false},         {"ErrorHandler", false},
    {"ConnectPort", false},
};

// PageDecode is required, but its stepwise and row-target forms are not, so callers need a way
// back to PageDecode. Each Get and Free pair for metadata and embedded data is optional row by
// row: the table does not tie one half to the other. A row inserted in the middle shifts every
// later kId constant.
constexpr EntryName kDecoderEntries[] = {
    {"Init", true},
    {"Free", false},
    {"GetPlugInInfo", true},
    {"ShowPlugInDialog", false},
    {"GetError", false},
    {"OpenImage", true},
    {"CloseImage", true},
    {"GetImageInfo", true},
    {"GetPageInfo", true},
    {"PageDecode", true},
    {"PageDecodeStart", false},
    {"PageDecodeStep", false},
    {"PageDecodeStop", false},
    {"GetMetadata", false},
    {"FreeMetadata", false},
    {"GetEmbeddeddata", false},
    {"FreeEmbeddeddata", false},
    {"GetAudio", false},
    {"GetColorProfile", false},
    {"Help", false},
    {"CreateView", false},
    {"PreTranslateMessage", false},
    {"ErrorHandler", false},
    {"PageDecodeInto", false},
};

// Beyond Init and GetPlugInInfo, only GetValidPixelFormats and ImageEncode are required. The
// Start, Page and Finish rows are optional one by one, so finding one of them does not prove that
// the others are there.
constexpr EntryName kEncoderEntries[] = {
    {"Init", true},
    {"Free", false},
    {"GetPlugInInfo", true},
    {"ShowPlugInDialog", false},
    {"GetError", false},
    {"GetDefaultEncodeParams", false},
    {"ShowEncodeParamsDialog", false},
    {"GetValidPixelFormats", true},
    {"ImageEncode", true},
    {"ImageEncodeStart", false},
    {"ImageEncodePage", false},
    {"ImageEncodeFinish", false},
    {"SetAudio", false},
    {"SetColorProfile", false},
    {"SetMetadata", false},
    {"Help", false},
    {"ErrorHandler", false},
};

// This table has no GetError row, so its first kind-specific entry comes at index 4 and not at 5
// as in the four tables above.
constexpr EntryName kCommandEntries[] = {
    {"Init", true},          {"Free", false}, {"GetPlugInInfo", true}, {"ShowPlugInDialog", false},
    {"InvokeCommand", true}, {"Help", false}, {"ErrorHandler", false},
};

// With neither GetError nor a dialog row before it, StartPane comes at index 3. ShowPlugInDialog
// is at 5 here but at 3 in the other tables, so an index found for one kind must not be used for
// another.
constexpr EntryName kPaneEntries[] = {
    {"Init", true},
    {"Free", false},
    {"GetPlugInInfo", true},
    {"StartPane", true},
    {"PreTranslateMessage", false},
    {"ShowPlugInDialog", false},
    {"Help", false},
    {"ErrorHandler", false},
};

// Decoder entry indexes.
enum : size_t {
  // Five shared rows (Init, Free, GetPlugInInfo, ShowPlugInDialog, GetError) take 0 to 4, so the
  // count starts at 5 and each later name adds one.
  kIdOpenImage = 5,
  kIdCloseImage,
  kIdGetImageInfo,
  kIdGetPageInfo,
  kIdPageDecode,
  kIdPageDecodeStart,
  kIdPageDecodeStep,
  kIdPageDecodeStop,
  kIdGetMetadata,
  kIdFreeMetadata,
  kIdGetEmbeddeddata,
  kIdFreeEmbeddeddata,
  kIdGetAudio,
  kIdGetColorProfile,
  // Holds the place of the Help row at 19. Without it kIdCreateView would become 19 and CreateView
  // would call the plug-in's Help export with the wrong arguments.
  kIdHelp,
  kIdCreateView,
  kIdPreTranslateMessage,
  // Row 22; it keeps kIdPageDecodeInto at 23, the last row of the table.
  kIdErrorHandler,
  kIdPageDecodeInto,
};

// Encoder entry indexes.
enum : size_t {
  // Numbered from 5 like the decoder's list. The constants stop at SetMetadata, 14; the Help and
  // ErrorHandler rows come after it, so leaving them out shifts nothing.
  kIeGetDefaultEncodeParams = 5,
  kIeShowEncodeParamsDialog,
  kIeGetValidPixelFormats,
  kIeImageEncode,
  kIeImageEncodeStart,
  kIeImageEncodePage,
  kIeImageEncodeFinish,
  kIeSetAudio,
  kIeSetColorProfile,
  kIeSetMetadata,
};

// Archive entry indexes.
enum : size_t {
  // Follows kArchiveEntries from row 5 through GetDefaultAddParams at 16. Names in the middle,
  // such as kAmDeleteFiles at 13, must stay even where no wrapper uses them, because kAmAddFiles
  // gets its 14 by counting on from them.
  kAmOpenArchive = 5,
  kAmCloseArchive,
  kAmGetArchiveInfo,
  kAmFileDecode,
  kAmFileDecodeStart,
  kAmFileDecodeStep,
  kAmFileDecodeStop,
  kAmCreateArchive,
  kAmDeleteFiles,
  kAmAddFiles,
  kAmRenameFiles,
  kAmGetDefaultAddParams,
};

// Camera entry indexes.
enum : size_t {
  kDcConnect = 5,
  kDcDisconnect,
  kDcGetDirInfo,
  kDcFreeDirInfo,
  kDcFreeFileInfo,
  kDcGetFileInfo,
  kDcGetFile,
  kDcGetFileStart,
  kDcGetFileStep,
  kDcGetFileStop,
  kDcDeleteFile,
  // Set by hand because the count skips rows 16 to 19 (TakePicture, TakePictureConfig, Help,
  // ErrorHandler). Counting on from kDcDeleteFile, 15, would give 16, and ConnectPort would then
  // call TakePicture.
  kDcConnectPort = 20,
};

// Row of InvokeCommand in kCommandEntries; it must move if a row is added before it.
constexpr size_t kCxInvokeCommand = 4;
constexpr size_t kPxStartPane = 3;

// Turns an image handle into the integer form that OnFault and Call take. Wrappers that have no
// image to name pass a plain 0 in the same place.
uintptr_t HandleOf(const void* handle) {
  return reinterpret_cast<uintptr_t>(handle);
}

}  // namespace

// ---------------------------------------------------------------------------------------

ID_PlugIn::ID_PlugIn(PlugInManager* manager) : PlugIn(manager, kDecoder, kDecoderEntries) {}
ID_PlugIn::~ID_PlugIn() = default;

// Written out and not sent through Call because opening differs at both ends: the request is
// checked against the quarantine first, and a fault has to be tied to a file name, as no image
// handle exists yet. A successful open records the new handle, which CloseImage later drops.
int ID_PlugIn::OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image) {
  Quarantine& quarantine = manager()->GetQuarantine();
  // Comes before the enabled test and Load, so a quarantined file gives IDP_ERR_CORRUPT even from
  // a disabled plug-in and never causes the module to be loaded.
  if (quarantine.IsQuarantined(request)) return IDP_ERR_CORRUPT;
  // Tested before Load, so that a disabled plug-in is not loaded just to be refused.
  if (!(flags & kEnabled)) return IDP_ERR_DISABLED;
  // Loads on first use. Load returns 0 on success; any other value is reported to the caller as if
  // the plug-in were disabled.
  if (!ready && Load() != 0) return IDP_ERR_DISABLED;
  void* entry = EntryAt(kIdOpenImage);
  if (!entry) return IDP_ERR_NOT_IMPLEMENTED;
  // EntryAt returns an untyped pointer, so the type is taken from the ABI declaration of
  // IDP_OpenImage. The cast is right only while kIdOpenImage matches its row.
  auto* fn = reinterpret_cast<decltype(&IDP_OpenImage)>(entry);
  int result = 0;
  // With exception handling off, the plug-in is called directly and a fault inside it is not
  // caught here. With it on, Guarded runs the same call and returns false on a fault; result is
  // then not used.
  if (!HandleExceptions()) {
    result = fn(request, image);
  } else if (!Guarded([&] { result = fn(request, image); })) {
    // Both the request and its name may be null, so each is tested before the name is passed on.
    OnFaultForFile(request && request->name ? request->name : "");
    return IDP_ERR_DISABLED;
  }
  // Only a successful open with somewhere to store the handle is recorded. On failure *image may
  // hold nothing meaningful, so it must not be read.
  if (result == 0 && image) quarantine.RememberHandle(*image, request);
  return result;
}

// Written out for the sake of its last step, dropping the record that OpenImage made for this
// handle.
int ID_PlugIn::CloseImage(IDP_HIMAGE image) {
  // The answer when the plug-in is disabled or fails to load: the block below is skipped, but the
  // handle is still forgotten.
  int result = IDP_ERR_DISABLED;
  if ((flags & kEnabled) && (ready || Load() == 0)) {
    void* entry = EntryAt(kIdCloseImage);
    if (!entry) return IDP_ERR_NOT_IMPLEMENTED;
    auto* fn = reinterpret_cast<decltype(&IDP_CloseImage)>(entry);
    if (!HandleExceptions()) {
      result = fn(image);
    } else if (!Guarded([&] { result = fn(image); })) {
      // Runs before ForgetHandle, so the link from this handle to its open request still exists
      // while the fault is dealt with.
      OnFault(HandleOf(image));
      result = IDP_ERR_DISABLED;
    }
  }
  // Reached after a normal close, an error result, a fault, and a close that could not be made at
  // all. A handle value the plug-in hands out again later would otherwise still be linked to the
  // earlier request.
  manager()->GetQuarantine().ForgetHandle(image);
  return result;
}

// The pattern for most wrappers below: the signature is spelled out as the template argument, then
// come the entry index, the image as an integer and the plug-in's own arguments. Index and
// signature must be changed together, since nothing checks at compile time that row 7 really has
// this type.
int ID_PlugIn::GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  return Call<int32_t(IDP_HIMAGE, IDP_ImageInfoS*)>(kIdGetImageInfo, false, HandleOf(image), image,
                                                    info);
}
int ID_PlugIn::GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  return Call<int32_t(IDP_HIMAGE, int32_t, IDP_PageInfoS*)>(kIdGetPageInfo, false, HandleOf(image),
                                                            image, page, info);
}
int ID_PlugIn::PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                          IDP_PageOutputS* output) {
  return Call<int32_t(IDP_HIMAGE, const IDP_DecodeParamsS*, IDP_PageOutputS*)>(
      kIdPageDecode, false, HandleOf(image), image, params, output);
}
// Same inputs as PageDecode, but it takes a row target in place of a page output. The entry is
// optional, so success cannot be assumed even from a plug-in that loaded.
int ID_PlugIn::PageDecodeInto(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                              IDP_RowTargetS* target) {
  return Call<int32_t(IDP_HIMAGE, const IDP_DecodeParamsS*, IDP_RowTargetS*)>(
      kIdPageDecodeInto, false, HandleOf(image), image, params, target);
}
// The first of three optional entries: this one takes the layout, PageDecodeStep a band, and
// PageDecodeStop the image alone. All three are keyed by the image handle itself; there is no
// separate decode handle as there is for archives.
int ID_PlugIn::PageDecodeStart(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                               IDP_BandLayoutS* layout) {
  return Call<int32_t(IDP_HIMAGE, const IDP_DecodeParamsS*, IDP_BandLayoutS*)>(
      kIdPageDecodeStart, false, HandleOf(image), image, params, layout);
}
int ID_PlugIn::PageDecodeStep(IDP_HIMAGE image, IDP_BandS* band) {
  return Call<int32_t(IDP_HIMAGE, IDP_BandS*)>(kIdPageDecodeStep, false, HandleOf(image), image,
                                               band);
}
int ID_PlugIn::PageDecodeStop(IDP_HIMAGE image) {
  return Call<int32_t(IDP_HIMAGE)>(kIdPageDecodeStop, false, HandleOf(image), image);
}
int ID_PlugIn::GetMetadata(IDP_HIMAGE image, int32_t page, PI_MetadataItemS** list) {
  return Call<int32_t(IDP_HIMAGE, int32_t, PI_MetadataItemS**)>(kIdGetMetadata, false,
                                                                HandleOf(image), image, page, list);
}
// Takes the list and no image, so there is no handle to pass and the third argument is 0. The list
// must go back to the plug-in whose GetMetadata supplied it.
int ID_PlugIn::FreeMetadata(PI_MetadataItemS* list) {
  return Call<int32_t(PI_MetadataItemS*)>(kIdFreeMetadata, false, 0, list);
}
// The value of zero is forwarded as given; the wrapper neither sets nor checks it, so the caller
// has to supply it.
int ID_PlugIn::GetEmbeddeddata(IDP_HIMAGE image, int32_t page, uint32_t zero,
                               PI_MetadataBlockS** list) {
  return Call<int32_t(IDP_HIMAGE, int32_t, uint32_t, PI_MetadataBlockS**)>(
      kIdGetEmbeddeddata, false, HandleOf(image), image, page, zero, list);
}
int ID_PlugIn::FreeEmbeddeddata(PI_MetadataBlockS* list) {
  return Call<int32_t(PI_MetadataBlockS*)>(kIdFreeEmbeddeddata, false, 0, list);
}
int ID_PlugIn::GetAudio(IDP_HIMAGE image, const IDP_ExtractRequestS* request) {
  return Call<int32_t(IDP_HIMAGE, const IDP_ExtractRequestS*)>(kIdGetAudio, false, HandleOf(image),
                                                               image, request);
}
int ID_PlugIn::GetColorProfile(IDP_HIMAGE image, const IDP_ExtractRequestS* request) {
  return Call<int32_t(IDP_HIMAGE, const IDP_ExtractRequestS*)>(kIdGetColorProfile, false,
                                                               HandleOf(image), image, request);
}
// The image is not a parameter of its own here, so 0 is passed and a fault is not tied to an image
// handle, unlike in GetImageInfo.
int ID_PlugIn::CreateView(IDP_ViewRequestS* request) {
  return Call<int32_t(IDP_ViewRequestS*)>(kIdCreateView, false, 0, request);
}
int ID_PlugIn::PreTranslateMessage(void* view, void* event) {
  return Call<int32_t(void*, void*)>(kIdPreTranslateMessage, false, 0, view, event);
}

// ---------------------------------------------------------------------------------------

IE_PlugIn::IE_PlugIn(PlugInManager* manager) : PlugIn(manager, kEncoder, kEncoderEntries) {}
IE_PlugIn::~IE_PlugIn() = default;

// None of the encoder wrappers has an image handle, so all of them pass 0 to Call as the third
// argument.
int IE_PlugIn::GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer) {
  return Call<int32_t(uint32_t, uint32_t*, void*)>(kIeGetDefaultEncodeParams, false, 0, formatId,
                                                   size, buffer);
}
int IE_PlugIn::ShowEncodeParamsDialog(uint32_t formatId, void* parent, void* params) {
  return Call<int32_t(uint32_t, void*, void*)>(kIeShowEncodeParamsDialog, false, 0, formatId,
                                               parent, params);
}
int IE_PlugIn::GetValidPixelFormats(uint32_t formatId, const void* params, uint32_t* count,
                                    uint32_t* formats) {
  return Call<int32_t(uint32_t, const void*, uint32_t*, uint32_t*)>(
      kIeGetValidPixelFormats, false, 0, formatId, params, count, formats);
}
int IE_PlugIn::ImageEncode(const IEP_TargetS* target, const void* params,
                           const IEP_PagePositionS* position, const IEP_PageS* page,
                           const IEP_ProgressS* progress) {
  return Call<int32_t(const IEP_TargetS*, const void*, const IEP_PagePositionS*, const IEP_PageS*,
                      const IEP_ProgressS*)>(kIeImageEncode, false, 0, target, params, position,
                                             page, progress);
}
// Hands back the handle that ImageEncodePage and ImageEncodeFinish take. The encoding parameters
// are not given here but with each page. The value of one is forwarded unchecked.
int IE_PlugIn::ImageEncodeStart(uint32_t one, const IEP_TargetS* target,
                                const IEP_PagePositionS* position, IEP_HENCODE* handle) {
  return Call<int32_t(uint32_t, const IEP_TargetS*, const IEP_PagePositionS*, IEP_HENCODE*)>(
      kIeImageEncodeStart, false, 0, one, target, position, handle);
}
int IE_PlugIn::ImageEncodePage(IEP_HENCODE handle, int32_t index, const void* params,
                               const IEP_PageS* page, const IEP_ProgressS* progress) {
  return Call<int32_t(IEP_HENCODE, int32_t, const void*, const IEP_PageS*, const IEP_ProgressS*)>(
      kIeImageEncodePage, false, 0, handle, index, params, page, progress);
}
int IE_PlugIn::ImageEncodeFinish(IEP_HENCODE handle, const IEP_ProgressS* progress) {
  return Call<int32_t(IEP_HENCODE, const IEP_ProgressS*)>(kIeImageEncodeFinish, false, 0, handle,
                                                          progress);
}
// Works on a file path and not on an IEP_HENCODE, as SetMetadata does, so it is independent of the
// Start, Page and Finish sequence.
int IE_PlugIn::SetAudio(const char* path, int32_t page, const char* audioPath,
                        const IEP_ProgressS* progress) {
  return Call<int32_t(const char*, int32_t, const char*, const IEP_ProgressS*)>(
      kIeSetAudio, false, 0, path, page, audioPath, progress);
}
int IE_PlugIn::SetMetadata(const char* path, int32_t page, const PI_MetadataItemS* list,
                           const IEP_ProgressS* progress) {
  return Call<int32_t(const char*, int32_t, const PI_MetadataItemS*, const IEP_ProgressS*)>(
      kIeSetMetadata, false, 0, path, page, list, progress);
}
// Looks up an export that is not in kEncoderEntries, afresh on each call. It does not load the
// plug-in: before a load, or if the export is absent, the result is null and the caller must test
// for it. The caller then calls the pointer directly, outside Call and Guarded, and may use it
// only while the module stays loaded.
decltype(&JPEGTrans) IE_PlugIn::JpegTransform() {
  if (!module) return nullptr;
  return platform::GetProcAddressAs<decltype(&JPEGTrans)>(module, "JPEGTrans");
}
// Same rules as JpegTransform. The export name is written in full with its IEP_ prefix, whereas
// the entry tables hold names without one.
decltype(&IEP_ImageEncodeCopyPage) IE_PlugIn::CopyPageEntry() {
  if (!module) return nullptr;
  return platform::GetProcAddressAs<decltype(&IEP_ImageEncodeCopyPage)>(module,
                                                                        "IEP_ImageEncodeCopyPage");
}
decltype(&IEP_ImageEncodeRows) IE_PlugIn::EncodeRowsEntry() {
  if (!module) return nullptr;
  return platform::GetProcAddressAs<decltype(&IEP_ImageEncodeRows)>(module, "IEP_ImageEncodeRows");
}

// ---------------------------------------------------------------------------------------

AM_PlugIn::AM_PlugIn(PlugInManager* manager) : PlugIn(manager, kArchive, kArchiveEntries) {}
AM_PlugIn::~AM_PlugIn() = default;

int AM_PlugIn::OpenArchive(const AMP_OpenRequestS* request, AMP_HARCHIVE* archive) {
  return Call<int32_t(const AMP_OpenRequestS*, AMP_HARCHIVE*)>(kAmOpenArchive, false, 0, request,
                                                               archive);
}
// The pointer is passed through as it is; the wrapper does not clear what it points to.
int AM_PlugIn::CloseArchive(AMP_HARCHIVE archive, void* zeroed12) {
  return Call<int32_t(AMP_HARCHIVE, void*)>(kAmCloseArchive, false, 0, archive, zeroed12);
}
int AM_PlugIn::GetArchiveInfo(AMP_HARCHIVE archive, AMP_ArchiveInfoS* info) {
  return Call<int32_t(AMP_HARCHIVE, AMP_ArchiveInfoS*)>(kAmGetArchiveInfo, false, 0, archive, info);
}
int AM_PlugIn::FileDecode(AMP_HARCHIVE archive, const AMP_FileInfoS* member,
                          const AMP_ExtractTargetS* target) {
  return Call<int32_t(AMP_HARCHIVE, const AMP_FileInfoS*, const AMP_ExtractTargetS*)>(
      kAmFileDecode, false, 0, archive, member, target);
}
// Unlike stepwise page decoding, this yields a handle of its own through decode, and
// FileDecodeStep and FileDecodeStop take that handle and not the archive.
int AM_PlugIn::FileDecodeStart(AMP_HARCHIVE archive, AMP_HDECODE* decode,
                               const AMP_FileInfoS* member, const AMP_ExtractTargetS* target) {
  return Call<int32_t(AMP_HARCHIVE, AMP_HDECODE*, const AMP_FileInfoS*, const AMP_ExtractTargetS*)>(
      kAmFileDecodeStart, false, 0, archive, decode, member, target);
}
int AM_PlugIn::FileDecodeStep(AMP_HDECODE decode, AMP_ExtractStatusS* status) {
  return Call<int32_t(AMP_HDECODE, AMP_ExtractStatusS*)>(kAmFileDecodeStep, false, 0, decode,
                                                         status);
}
int AM_PlugIn::FileDecodeStop(AMP_HDECODE decode) {
  return Call<int32_t(AMP_HDECODE)>(kAmFileDecodeStop, false, 0, decode);
}
int AM_PlugIn::CreateArchive(const AMP_CreateRequestS* request, AMP_HARCHIVE* archive) {
  return Call<int32_t(const AMP_CreateRequestS*, AMP_HARCHIVE*)>(kAmCreateArchive, false, 0,
                                                                 request, archive);
}
int AM_PlugIn::AddFiles(AMP_HARCHIVE archive, const void* params, const AMP_FileListS* files,
                        uint32_t* zeroed) {
  return Call<int32_t(AMP_HARCHIVE, const void*, const AMP_FileListS*, uint32_t*)>(
      kAmAddFiles, false, 0, archive, params, files, zeroed);
}
int AM_PlugIn::GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer) {
  return Call<int32_t(uint32_t, uint32_t*, void*)>(kAmGetDefaultAddParams, false, 0, formatId, size,
                                                   buffer);
}

// ---------------------------------------------------------------------------------------

DC_PlugIn::DC_PlugIn(PlugInManager* manager) : PlugIn(manager, kCamera, kCameraEntries) {}
DC_PlugIn::~DC_PlugIn() = default;

int DC_PlugIn::Connect(uint32_t* zero, DCP_HCONNECT* connection) {
  return Call<int32_t(uint32_t*, DCP_HCONNECT*)>(kDcConnect, false, 0, zero, connection);
}
// Another way to obtain the DCP_HCONNECT that Connect gives, with model and port named by the
// caller. Its entry is optional while Connect's is required.
int DC_PlugIn::ConnectPort(const char* model, const char* port, DCP_HCONNECT* connection) {
  return Call<int32_t(const char*, const char*, DCP_HCONNECT*)>(kDcConnectPort, false, 0, model,
                                                                port, connection);
}
int DC_PlugIn::Disconnect(DCP_HCONNECT connection) {
  return Call<int32_t(DCP_HCONNECT)>(kDcDisconnect, false, 0, connection);
}
// The directory record comes back through dir and is released with FreeDirInfo, not with
// FreeFileInfo, which is for the records from GetFileInfo.
int DC_PlugIn::GetDirInfo(DCP_HCONNECT connection, const uint32_t* oneAndZero, DCP_DirInfoS** dir) {
  return Call<int32_t(DCP_HCONNECT, const uint32_t*, DCP_DirInfoS**)>(kDcGetDirInfo, false, 0,
                                                                      connection, oneAndZero, dir);
}
int DC_PlugIn::FreeDirInfo(DCP_DirInfoS* dir) {
  return Call<int32_t(DCP_DirInfoS*)>(kDcFreeDirInfo, false, 0, dir);
}
int DC_PlugIn::FreeFileInfo(DCP_FileInfoS* info) {
  return Call<int32_t(DCP_FileInfoS*)>(kDcFreeFileInfo, false, 0, info);
}
int DC_PlugIn::GetFileInfo(DCP_HCONNECT connection, uint32_t id, uint32_t one,
                           DCP_FileInfoS** info) {
  return Call<int32_t(DCP_HCONNECT, uint32_t, uint32_t, DCP_FileInfoS**)>(
      kDcGetFileInfo, false, 0, connection, id, one, info);
}
int DC_PlugIn::GetFile(DCP_HCONNECT connection, uint32_t id, const DCP_TransferS* transfer) {
  return Call<int32_t(DCP_HCONNECT, uint32_t, const DCP_TransferS*)>(kDcGetFile, false, 0,
                                                                     connection, id, transfer);
}
int DC_PlugIn::DeleteFile(DCP_HCONNECT connection, uint32_t id) {
  return Call<int32_t(DCP_HCONNECT, uint32_t)>(kDcDeleteFile, false, 0, connection, id);
}
// Tells whether DeleteFile has an entry to call, without calling it. Asking can load the plug-in,
// as the exports are known only after Load; a disabled plug-in or a failed load gives false.
bool DC_PlugIn::CanDeleteFiles() {
  if (!(flags & kEnabled) || (!ready && Load() != 0)) return false;
  // Taken after Load has returned and held only while the entry is read.
  std::lock_guard guard(lock);
  return EntryAt(kDcDeleteFile) != nullptr;
}

// ---------------------------------------------------------------------------------------

CX_PlugIn::CX_PlugIn(PlugInManager* manager) : PlugIn(manager, kCommand, kCommandEntries) {}
CX_PlugIn::~CX_PlugIn() = default;

int CX_PlugIn::InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result) {
  return Call<int32_t(const CXP_InvocationS*, uint32_t*)>(kCxInvokeCommand, false, 0, invocation,
                                                          result);
}

PX_PlugIn::PX_PlugIn(PlugInManager* manager) : PlugIn(manager, kPane, kPaneEntries) {}
PX_PlugIn::~PX_PlugIn() = default;

int PX_PlugIn::StartPane(PXP_StartS* start) {
  return Call<int32_t(PXP_StartS*)>(kPxStartPane, false, 0, start);
}

// Makes the wrapper class for one kind and hands its ownership to the caller. Although the kinds
// are mask bits, exactly one must be given: kArchive | kDecoder matches no case and yields null,
// as does 0, so the result must be tested before use.
std::unique_ptr<PlugIn> CreatePlugIn(PlugInManager* manager, int kind) {
  switch (kind) {
    case kArchive:
      return std::make_unique<AM_PlugIn>(manager);
    case kCamera:
      return std::make_unique<DC_PlugIn>(manager);
    case kDecoder:
      return std::make_unique<ID_PlugIn>(manager);
    case kEncoder:
      return std::make_unique<IE_PlugIn>(manager);
    case kCommand:
      return std::make_unique<CX_PlugIn>(manager);
    case kPane:
      return std::make_unique<PX_PlugIn>(manager);
    default:
      return nullptr;
  }
}

}  // namespace plugins
