// The bundled camera plug-in over libgphoto2: its entries are the camera models libgphoto2
// knows; a connection lists every picture on the camera with its size, gives the camera's
// preview of a picture as the thumbnail, downloads and deletes pictures.
//
// Which camera to talk to: the port named by PICORA_CAMERA_PORT when set (for example
// "usb:001,004", or "disk:<folder>" for a folder served as a camera), with the model named by
// PICORA_CAMERA_MODEL ("Directory Browse" by default for a "disk:" port); otherwise the first
// camera libgphoto2 detects. The host may name the model and port itself (DCP_ConnectPort).
#include <gphoto2/gphoto2.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "plugins/camera_port.h"
#include "plugins/plugin_abi.h"

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <filesystem>
#endif

namespace {

// Loading the abilities list loads and unloads every camera driver of libgphoto2, and a
// camera's start loads its driver and port driver; some drivers keep allocations past their
// unloading that nothing can free. The leak checker of a sanitizer build passes over those
// by library name, which it can tell only of a library still mapped at exit: there every
// driver is loaded once more, to stay, before libgphoto2 first loads them.
void KeepDriversMapped() {
#if defined(__SANITIZE_ADDRESS__)
  static std::once_flag once;
  std::call_once(once, [] {
    for (const char* folder : {PICORA_CAMERA_DRIVERS, PICORA_PORT_DRIVERS}) {
      std::error_code ec;
      for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
        if (entry.path().extension() != ".so") continue;
        if (void* driver = dlopen(entry.path().c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE))
          dlclose(driver);
      }
    }
  });
#endif
}

template <typename F>
int InDriver(F&& call) {
  KeepDriversMapped();
  return call();
}

int LoadAbilities(CameraAbilitiesList* list, GPContext* context) {
  return InDriver([&] { return gp_abilities_list_load(list, context); });
}

// The drivers' abilities, loaded once per load of the plug-in (loading walks every driver of
// libgphoto2) and freed by DCP_Free; null until loaded or when loading failed.
std::mutex g_abilitiesMutex;
CameraAbilitiesList* g_abilities = nullptr;

// The loaded list, loading it on first use; null when it cannot be had. Callers hold
// g_abilitiesMutex.
CameraAbilitiesList* AbilitiesLocked() {
  if (g_abilities) return g_abilities;
  CameraAbilitiesList* list = nullptr;
  if (gp_abilities_list_new(&list) < GP_OK) return nullptr;
  GPContext* context = gp_context_new();
  const int rc = LoadAbilities(list, context);
  if (context) gp_context_unref(context);
  if (rc < GP_OK) {
    gp_abilities_list_free(list);
    return nullptr;
  }
  g_abilities = list;
  return g_abilities;
}

// The abilities of a model; false when no driver knows it.
bool AbilitiesOf(const std::string& model, CameraAbilities& out) {
  std::lock_guard lock(g_abilitiesMutex);
  CameraAbilitiesList* list = AbilitiesLocked();
  const int index = list ? gp_abilities_list_lookup_model(list, model.c_str()) : GP_ERROR;
  return index >= GP_OK && gp_abilities_list_get_abilities(list, index, &out) >= GP_OK;
}

constexpr int32_t kFailed = -1;
constexpr int32_t kParam = -3;
constexpr int kMaxDepth = 16;            // folder levels walked below the camera's root
constexpr size_t kMaxPictures = 100000;  // pictures listed per connection
constexpr int kMaxThumbnailSide = 2048;  // a preview is small; more is not a preview

std::mutex g_infoMutex;
std::vector<DCP_FormatInfoS> g_models;
PI_PlugInInfoS g_info = {0, 0, "Digital cameras (libgphoto2)", 0, 0, nullptr};

struct Picture {
  std::string folder;
  std::string name;
  uint64_t size = 0;  // as listed: the size of the host's download buffer
  bool deleted = false;
};

struct Connection {
  std::mutex mutex;
  GPContext* context = nullptr;
  Camera* camera = nullptr;
  std::vector<Picture> pictures;
  ~Connection() {
    if (camera) {
      gp_camera_exit(camera, context);
      gp_camera_unref(camera);
    }
    if (context) gp_context_unref(context);
  }
};

struct DirInfo {
  DCP_DirInfoS record{};
  std::vector<uint32_t> ids;
  std::vector<DCP_PictureS> pictures;
  std::vector<std::string> names;  // the records' names point into these
};

struct FileInfo {
  DCP_FileInfoS record{};
  std::vector<uint8_t> dib;
};

// The model and port to connect to; false when there is no camera.
bool ChooseCamera(GPContext* context, std::string& model, std::string& port) {
  if (const char* named = std::getenv("PICORA_CAMERA_PORT"); named && *named) {
    plugins::CameraPort chosen;
    const bool found = plugins::CameraPortFromEnvironment(chosen);
    model = chosen.model;
    port = chosen.port;
    return found;
  }
  CameraList* list = nullptr;
  if (gp_list_new(&list) < GP_OK) return false;
  bool found = false;
  if (gp_camera_autodetect(list, context) >= GP_OK && gp_list_count(list) > 0) {
    const char* name = nullptr;
    const char* value = nullptr;
    if (gp_list_get_name(list, 0, &name) >= GP_OK && gp_list_get_value(list, 0, &value) >= GP_OK &&
        name && value) {
      model = name;
      port = value;
      found = true;
    }
  }
  gp_list_free(list);
  return found;
}

int SetUp(Connection& c, const std::string& model, const std::string& port) {
  GPPortInfoList* ports = nullptr;
  CameraAbilities abilities;
  int rc = AbilitiesOf(model, abilities) ? GP_OK : GP_ERROR_MODEL_NOT_FOUND;
  if (rc >= GP_OK) rc = gp_camera_set_abilities(c.camera, abilities);
  if (rc >= GP_OK) rc = gp_port_info_list_new(&ports);
  if (rc >= GP_OK) rc = InDriver([&] { return gp_port_info_list_load(ports); });
  if (rc >= GP_OK) {
    const int index = gp_port_info_list_lookup_path(ports, port.c_str());
    GPPortInfo info;
    rc = index >= GP_OK ? gp_port_info_list_get_info(ports, index, &info) : index;
    if (rc >= GP_OK) rc = gp_camera_set_port_info(c.camera, info);
  }
  if (rc >= GP_OK) rc = InDriver([&] { return gp_camera_init(c.camera, c.context); });
  if (ports) gp_port_info_list_free(ports);
  return rc;
}

void Walk(Connection& c, const std::string& folder, int depth) {
  if (depth > kMaxDepth || c.pictures.size() >= kMaxPictures) return;
  CameraList* list = nullptr;
  if (gp_list_new(&list) < GP_OK) return;
  if (gp_camera_folder_list_files(c.camera, folder.c_str(), list, c.context) >= GP_OK) {
    const int count = gp_list_count(list);
    for (int i = 0; i < count && c.pictures.size() < kMaxPictures; ++i) {
      const char* name = nullptr;
      if (gp_list_get_name(list, i, &name) >= GP_OK && name) c.pictures.push_back({folder, name});
    }
  }
  gp_list_reset(list);
  std::vector<std::string> subfolders;
  if (gp_camera_folder_list_folders(c.camera, folder.c_str(), list, c.context) >= GP_OK) {
    const int count = gp_list_count(list);
    for (int i = 0; i < count; ++i) {
      const char* name = nullptr;
      if (gp_list_get_name(list, i, &name) >= GP_OK && name)
        subfolders.push_back(folder == "/" ? "/" + std::string(name) : folder + "/" + name);
    }
  }
  gp_list_free(list);
  for (const std::string& sub : subfolders) Walk(c, sub, depth + 1);
}

Picture* PictureOf(Connection& c, uint32_t id) {
  if (id == 0 || id > c.pictures.size() || c.pictures[id - 1].deleted) return nullptr;
  return &c.pictures[id - 1];
}

// The file's bytes of one kind (the picture itself or its preview); empty when none.
std::vector<uint8_t> FileBytes(Connection& c, const Picture& p, CameraFileType type) {
  std::vector<uint8_t> bytes;
  CameraFile* file = nullptr;
  if (gp_file_new(&file) < GP_OK) return bytes;
  if (gp_camera_file_get(c.camera, p.folder.c_str(), p.name.c_str(), type, file, c.context) >=
      GP_OK) {
    const char* data = nullptr;
    unsigned long size = 0;
    if (gp_file_get_data_and_size(file, &data, &size) >= GP_OK && data)
      bytes.assign(reinterpret_cast<const uint8_t*>(data),
                   reinterpret_cast<const uint8_t*>(data) + size);
  }
  gp_file_unref(file);
  return bytes;
}

// A JPEG preview as a packed 24-bit DIB (bottom-up rows); empty when it is not one.
std::vector<uint8_t> PreviewAsDib(const std::vector<uint8_t>& jpeg) {
  std::vector<uint8_t> dib;
  if (jpeg.size() < 4 || jpeg[0] != 0xFF || jpeg[1] != 0xD8) return dib;
  tjhandle tj = tjInitDecompress();
  if (!tj) return dib;
  int width = 0, height = 0, subsampling = 0, colorspace = 0;
  if (tjDecompressHeader3(tj, jpeg.data(), jpeg.size(), &width, &height, &subsampling,
                          &colorspace) == 0 &&
      width > 0 && height > 0 && width <= kMaxThumbnailSide && height <= kMaxThumbnailSide) {
    const size_t stride = (size_t(width) * 3 + 3) & ~size_t(3);
    dib.assign(sizeof(PI_BITMAPINFOHEADER) + stride * size_t(height), 0);
    PI_BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = PI_BI_RGB;
    header.biSizeImage = uint32_t(stride * size_t(height));
    std::memcpy(dib.data(), &header, sizeof header);
    if (tjDecompress2(tj, jpeg.data(), jpeg.size(), dib.data() + sizeof header, width, int(stride),
                      height, TJPF_BGR, TJFLAG_BOTTOMUP) != 0)
      dib.clear();
  }
  tjDestroy(tj);
  return dib;
}

}  // namespace

extern "C" {

int32_t DCP_Init(const PI_HostInfoS* host) {
  return host ? 0 : kParam;
}

int32_t DCP_Free(void) {
  std::lock_guard lock(g_abilitiesMutex);
  if (g_abilities) gp_abilities_list_free(g_abilities);
  g_abilities = nullptr;
  return 0;
}

int32_t DCP_GetPlugInInfo(const void** info) {
  if (!info) return kParam;
  std::lock_guard lock(g_infoMutex);
  if (g_models.empty()) {
    std::lock_guard abilitiesLock(g_abilitiesMutex);
    if (CameraAbilitiesList* list = AbilitiesLocked()) {
      const int count = gp_abilities_list_count(list);
      for (int i = 0; i < count; ++i) {
        CameraAbilities a;
        if (gp_abilities_list_get_abilities(list, i, &a) < GP_OK) continue;
        DCP_FormatInfoS entry{};
        // The model name is cut to the entry's field; the entry stays zero-terminated.
        const std::size_t length =
            std::min(strnlen(a.model, sizeof a.model), sizeof entry.name - 1);
        std::memcpy(entry.name, a.model, length);
        g_models.push_back(entry);
      }
    }
    g_info.formatCount = int32_t(g_models.size());
    g_info.formats = g_models.data();
  }
  *info = &g_info;
  return 0;
}

int32_t DCP_ShowPlugInDialog(void* parent, int32_t minusOne) {
  (void)parent, (void)minusOne;
  return 0;
}

int32_t DCP_Connect(uint32_t* zero, DCP_HCONNECT* handle) {
  (void)zero;
  if (!handle) return kParam;
  *handle = nullptr;
  auto c = std::make_unique<Connection>();
  c->context = gp_context_new();
  if (!c->context || gp_camera_new(&c->camera) < GP_OK) return kFailed;
  std::string model, port;
  if (!ChooseCamera(c->context, model, port)) return kFailed;
  if (SetUp(*c, model, port) < GP_OK) return kFailed;
  *handle = c.release();
  return 0;
}

int32_t DCP_ConnectPort(const char* model, const char* port, DCP_HCONNECT* handle) {
  if (!handle) return kParam;
  *handle = nullptr;
  if (!model || !*model || !port || !*port) return kParam;
  auto c = std::make_unique<Connection>();
  c->context = gp_context_new();
  if (!c->context || gp_camera_new(&c->camera) < GP_OK) return kFailed;
  if (SetUp(*c, model, port) < GP_OK) return kFailed;
  *handle = c.release();
  return 0;
}

int32_t DCP_Disconnect(DCP_HCONNECT handle) {
  if (!handle) return kParam;
  delete static_cast<Connection*>(handle);
  return 0;
}

int32_t DCP_GetDirInfo(DCP_HCONNECT handle, const uint32_t* oneAndZero, DCP_DirInfoS** dir) {
  (void)oneAndZero;
  if (!handle || !dir) return kParam;
  *dir = nullptr;
  auto* c = static_cast<Connection*>(handle);
  std::lock_guard lock(c->mutex);
  c->pictures.clear();
  Walk(*c, "/", 0);
  auto info = std::make_unique<DirInfo>();
  for (size_t i = 0; i < c->pictures.size(); ++i) {
    CameraFileInfo fileInfo;
    std::memset(&fileInfo, 0, sizeof fileInfo);
    uint64_t size = 0;
    Picture& p = c->pictures[i];
    if (gp_camera_file_get_info(c->camera, p.folder.c_str(), p.name.c_str(), &fileInfo,
                                c->context) >= GP_OK &&
        (fileInfo.file.fields & GP_FILE_INFO_SIZE))
      size = fileInfo.file.size;
    p.size = size;
    if (size > UINT32_MAX) continue;  // beyond what the picture record holds
    DCP_PictureS record{};
    record.size = uint32_t(size);
    info->ids.push_back(uint32_t(i + 1));
    info->pictures.push_back(record);
    info->names.push_back(p.name);
  }
  for (size_t i = 0; i < info->pictures.size(); ++i)
    info->pictures[i].name = info->names[i].c_str();
  info->record.count = int32_t(info->ids.size());
  info->record.ids = info->ids.data();
  info->record.pictures = info->pictures.data();
  *dir = &info.release()->record;
  return 0;
}

int32_t DCP_FreeDirInfo(DCP_DirInfoS* dir) {
  // The record is the first member of its DirInfo.
  delete reinterpret_cast<DirInfo*>(dir);
  return 0;
}

int32_t DCP_GetFileInfo(DCP_HCONNECT handle, uint32_t id, uint32_t one, DCP_FileInfoS** out) {
  (void)one;
  if (!handle || !out) return kParam;
  *out = nullptr;
  auto* c = static_cast<Connection*>(handle);
  std::lock_guard lock(c->mutex);
  Picture* p = PictureOf(*c, id);
  if (!p) return kParam;
  auto info = std::make_unique<FileInfo>();
  info->dib = PreviewAsDib(FileBytes(*c, *p, GP_FILE_TYPE_PREVIEW));
  info->record.thumbnail = info->dib.empty() ? nullptr : info->dib.data();
  *out = &info.release()->record;
  return 0;
}

int32_t DCP_FreeFileInfo(DCP_FileInfoS* info) {
  delete reinterpret_cast<FileInfo*>(info);
  return 0;
}

int32_t DCP_GetFile(DCP_HCONNECT handle, uint32_t id, const DCP_TransferS* transfer) {
  if (!handle || !transfer || !transfer->buffer) return kParam;
  auto* c = static_cast<Connection*>(handle);
  std::lock_guard lock(c->mutex);
  Picture* p = PictureOf(*c, id);
  if (!p) return kParam;
  const std::vector<uint8_t> bytes = FileBytes(*c, *p, GP_FILE_TYPE_NORMAL);
  // The host's buffer holds the size listed; a picture that changed since is not delivered.
  if (bytes.size() != p->size) return kFailed;
  std::memcpy(transfer->buffer, bytes.data(), bytes.size());
  if (transfer->progress && transfer->progress(transfer->progressContext, int32_t(bytes.size()),
                                               int32_t(bytes.size())) == 0)
    return kFailed;
  return 0;
}

int32_t DCP_DeleteFile(DCP_HCONNECT handle, uint32_t id) {
  if (!handle) return kParam;
  auto* c = static_cast<Connection*>(handle);
  std::lock_guard lock(c->mutex);
  Picture* p = PictureOf(*c, id);
  if (!p) return kParam;
  if (gp_camera_file_delete(c->camera, p->folder.c_str(), p->name.c_str(), c->context) < GP_OK)
    return kFailed;
  p->deleted = true;
  return 0;
}

}  // extern "C"
