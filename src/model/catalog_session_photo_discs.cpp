// A disc's own catalogue brought into the window's catalog under a new photo-disc root, with
// catalogues of older versions converted first into a private working folder.
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "catalog/client/client_codes.h"
#include "catalog/client/db_entry_points.h"
#include "model/category_manager.h"
#include "model/database_session.h"
#include "model/item_hub.h"
#include "model/item_metadata.h"
#include "model/metadata_field.h"
#include "model/photo_disc_folder.h"
#include "platform/folders.h"
#include "platform/regular_file.h"

using namespace catalog;

namespace {

bool Ok(int code) {
  return code == kClientOk;
}

// The client fields whose field-set field ids a conversion needs, in the record's order.
constexpr int kConversionFields[][2] = {{1, 8},  {1, 10}, {3, 29}, {3, 26}, {3, 24},
                                        {3, 27}, {3, 25}, {2, 18}, {2, 19}, {2, 20},
                                        {2, 17}, {2, 22}, {3, 28}, {8, 61}};

// The version a "ver.bin" states (0: version 3, 1: version 4); -1 when the file is absent or
// unreadable, -2 when it states anything else.
int VersionFromVerBin(const std::string& folder) {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  if (!platform::IsRegularFile(folder + "/ver.bin")) return -1;
  std::ifstream in(folder + "/ver.bin", std::ios::binary);
  if (!in) return -1;
  unsigned char bytes[4] = {};
  if (!in.read(reinterpret_cast<char*>(bytes), 4)) return -1;
  const std::uint32_t value = std::uint32_t(bytes[0]) | std::uint32_t(bytes[1]) << 8 |
                              std::uint32_t(bytes[2]) << 16 | std::uint32_t(bytes[3]) << 24;
  if (value == 0) return 3;
  if (value == 1) return 4;
  return -2;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string CDatabaseSession::ConversionFolder() {
  return platform::GetTempPath() + "ConvDB/";
}

bool CDatabaseSession::DeleteFolderFiles(const std::string& folder) {
  if (!IsDirectory(folder)) return true;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    std::error_code ignored;
    // Files only, as the catalog writes them; a sub-folder keeps the folder from going.
    if (!entry.is_directory(ignored)) std::filesystem::remove(entry.path(), ignored);
  }
  return std::filesystem::remove(folder, ec);
}

CDBConvertParamsRec CDatabaseSession::MakeConversionInfo(ItemMetadata* metadata) {
  CDBConvertParamsRec info;
  if (!metadata) return info;
  // The converters read the IDs by place: the first is left 0, the field-set fields follow,
  // then the keyword and image-type lists, the category root (a kind-2 conversion's own,
  // left 0 here) and the two field-set definitions.
  int at = 1;
  for (const auto& field : kConversionFields) {
    if (MetadataField* f = metadata->GetField(field[0], field[1]))
      info.fieldIds[at] = f->fieldSetFieldId;
    ++at;
  }
  metadata->GetLookupListId(2, 22, info.fieldIds[at++]);
  metadata->GetLookupListId(3, 28, info.fieldIds[at++]);
  ++at;
  metadata->GetGroupId(1, info.fieldIds[at++]);
  metadata->GetGroupId(2, info.fieldIds[at++]);
  return info;
}

bool CDatabaseSession::ConvertCatalog(const std::string& oldFolder, int oldVersion,
                                      const CDBConvertParamsRec& info, std::string& convertedPath) {
  convertedPath = ConversionFolder();
  DeleteFolderFiles(convertedPath);
  if (::mkdir(convertedPath.c_str(), 0700) != 0) return false;
  CLocalDatabase creator(convertedPath);
  if (!Ok(DBCreateCatalog(&creator))) return false;
  CLocalDatabase exclusive(convertedPath);
  std::int32_t ticket = 0;
  if (!Ok(DBOpenExclusiveConnection(&exclusive, &ticket))) return false;
  CLocalDatabase converter(convertedPath);
  converter.SetTicket(ticket);
  std::string* lines = nullptr;
  std::int32_t count = 0;
  const int code = Entry<&CDBProtocolsBase::ConvertDatabaseEx>(
      &converter, oldVersion, oldFolder.c_str(), nullptr, &info, &lines, &count);
  delete[] lines;
  exclusive.SetTicket(ticket);
  DBCloseExclusiveConnection(&exclusive);
  return Ok(code);
}

bool CDatabaseSession::ImportPhotoDiscCatalog(const std::string& folder, const std::string& label,
                                              const std::string& discId, bool* conversionFailed) {
  if (conversionFailed) *conversionFailed = false;
  if (!handle_) return false;
  int version = VersionFromVerBin(folder);
  if (version == -2) return false;
  if (version == -1) {
    std::int32_t asked = 0;
    if (!Ok(DBGetPhotoDiscVersion(handle_.get(), &asked, folder.c_str()))) return false;
    version = asked;
  }
  if (version <= 0) return false;
  std::string source = folder;
  bool converted = false;
  if (version < 4) {
    const CDBConvertParamsRec info =
        MakeConversionInfo(hub_ ? hub_->GetMetadataManager() : nullptr);
    std::string convertedPath;
    converted = true;
    // A conversion that failed leaves nothing worth importing: the import stops here rather
    // than bring in an empty catalogue as if it were the disc's.
    if (!ConvertCatalog(folder, version, info, convertedPath)) {
      DeleteFolderFiles(ConversionFolder());
      if (conversionFailed) *conversionFailed = true;
      return false;
    }
    source = convertedPath;
  }
  CDBFolderRootRec root;
  root.catalogRootPath = std::string(kPhotoDiscRootType) + "\\" + label;
  root.discId = discId;
  root.systemPath = label;
  root.name = label;
  root.rootType = kPhotoDiscRootType;
  if (hub_) {
    if (CCategoryManager* categories = hub_->GetCategoryManager()) categories->BuildCategoryTree();
  }
  const int code = DBImportCatalogFromCD(handle_.get(), source.c_str(), &root, 0);
  if (converted) DeleteFolderFiles(ConversionFolder());
  return Ok(code);
}
