#pragma once
// What the catalog says the server may publish, read over a read-only connection: every
// share definition with its folder tree (or category tree) and the pictures in it. The
// server answers from one snapshot of it, made again when the catalog's tables changed (at
// most once a second), so a request never waits on the catalog and an unshared folder stops
// being served soon after.
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "catalog/storage/records.h"

namespace catalog {
class CDBConnectionCore;
}

namespace picora_share {

struct SharedPicture {
  std::int64_t id = 0;
  std::int64_t folderId = 0;  // the catalog folder (also for category shares)
  std::int64_t placeId = 0;   // the share's folder or category it is listed in
  std::string name;
  std::string path;  // the file as the catalog names it
  std::string caption, author, notes;
  double size = 0;
  int width = 0, height = 0, rating = 0;
  std::uint64_t modified = 0;  // FILETIME
};

// A folder of a folder share, or a category of a category share.
struct SharedPlace {
  std::int64_t id = 0;
  std::int64_t parentId = 0;  // 0 for the share's top
  std::string name;
  std::string path;  // folder shares: the folder's path, without a trailing '/'
  std::vector<std::int64_t> children;
  std::vector<std::int64_t> pictures;  // in the catalog's order
};

struct ShareView {
  catalog::CDBShareDefinitionRec definition;
  std::int64_t topId = 0;
  // Folder shares: the shared folder with its links resolved; every file served must lie
  // inside it.
  std::string resolvedRoot;
  std::map<std::int64_t, SharedPlace> places;
  std::unordered_map<std::int64_t, SharedPicture> pictures;
  std::unordered_map<std::string, std::int64_t> pictureByPath;

  bool IsFolderShare() const;
  const SharedPlace* Place(std::int64_t id) const;  // 0: the top
  const SharedPicture* Picture(std::int64_t id) const;
};

struct CatalogSnapshot {
  std::vector<std::shared_ptr<const ShareView>> shares;  // in share id order
  const ShareView* Find(std::int64_t shareId) const;
};

class ShareCatalog {
 public:
  explicit ShareCatalog(std::string folder);
  ~ShareCatalog();
  ShareCatalog(const ShareCatalog&) = delete;
  ShareCatalog& operator=(const ShareCatalog&) = delete;

  // The snapshot to answer from (empty when there is no catalog); never null.
  std::shared_ptr<const CatalogSnapshot> Current();

  // Whether a file name is a picture the server makes reduced images of.
  static bool IsPictureName(const std::string& name);

 private:
  using Clock = std::chrono::steady_clock;
  // Sizes and times of the catalog's tables: another value means another catalog.
  std::string TablesStamp() const;
  std::shared_ptr<const CatalogSnapshot> Build();

  std::string folder_;
  std::mutex lock_;       // the members below
  std::mutex buildLock_;  // held by the one reader that builds
  std::shared_ptr<const CatalogSnapshot> current_;
  std::string stamp_;
  Clock::time_point checked_{};
  Clock::time_point built_{};
};

}  // namespace picora_share
