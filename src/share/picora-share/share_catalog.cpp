/*
 * Turns the catalog's tables into a snapshot of the shares, with their folders or categories and
 * pictures, and hands the latest one to requests. Current compares a stamp of the table files with
 * the one the snapshot was built from and calls Build when they differ. Build opens the catalog
 * read-only and fills one view per share definition. A snapshot is replaced as a whole and shared
 * by pointer, so a request can go on reading its own while a newer one takes over. lock_ is held
 * briefly for the cached fields, buildLock_ through the slow build.
 */
#include "share_catalog.h"

#include <dirent.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QImageReader>
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <set>

#include "catalog/services/category_interface.h"
#include "catalog/services/folder_interface.h"
#include "catalog/services/photo_share_interface.h"
#include "catalog/services/query_interface.h"
#include "catalog/services/search.h"
#include "catalog/storage/connection_core.h"
#include "catalog/storage/result_codes.h"

namespace picora_share {
namespace {

using catalog::kDbOk;

// How often the tables are looked at, and how often at most a changed catalog is read again.
constexpr auto kCheckInterval = std::chrono::milliseconds(250);
constexpr auto kRebuildInterval = std::chrono::seconds(1);

// The columns a category listing asks for: those AddPictures tests or copies, besides the id. Keep
// the two in step.
constexpr std::uint32_t kPictureColumns =
    catalog::kAssetMaskFileTypeId | catalog::kAssetMaskFolderId | catalog::kAssetMaskName |
    catalog::kAssetMaskFtModified | catalog::kAssetMaskSize | catalog::kAssetMaskWidth |
    catalog::kAssetMaskHeight | catalog::kAssetMaskCaption | catalog::kAssetMaskAuthor |
    catalog::kAssetMaskNotes | catalog::kAssetMaskRating;

// "/a/b//" becomes "/a/b", while "/" stays as it is.
std::string WithoutTrailingSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// The path with its links resolved, or empty when realpath fails, for example because the folder
// does not exist.
std::string Resolved(const std::string& path) {
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string Lower(std::string text) {
  // tolower is undefined for negative values, which a plain char can hold for bytes above 127;
  // hence the cast.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Lower-case extensions without the dot. The set is filled once, on the first call, from the
// formats the installed Qt plugins can read.
const std::set<std::string>& PictureExtensions() {
  static const std::set<std::string> extensions = [] {
    std::set<std::string> out;
    for (const QByteArray& format : QImageReader::supportedImageFormats())
      out.insert(Lower(format.toStdString()));
    // Formats that are no photographs.
    for (const char* other : {"svg", "svgz", "ico", "cur", "xbm", "xpm", "pbm", "pgm", "ppm"})
      out.erase(other);
    return out;
  }();
  return extensions;
}

// The pictures of one catalog folder or category, listed under `place`.
void AddPictures(ShareView& view, SharedPlace& place,
                 foundation::CollectionClass<catalog::CDBAssetRec>& assets,
                 catalog::CDBFolderInterface& folders,
                 std::unordered_map<std::int64_t, std::string>& folderPaths) {
  for (catalog::CDBAssetRec* asset = assets.GetFirst(); asset; asset = assets.GetNext()) {
    if (asset->fileTypeId == 1 || !ShareCatalog::IsPictureName(asset->name)) continue;
    if (view.pictures.count(asset->id)) continue;  // listed once, where it is met first
    // Each folder's path is asked for once. A failed lookup is remembered as an empty path too, so
    // the folder's other pictures are skipped without asking again.
    auto known = folderPaths.find(asset->folderId);
    if (known == folderPaths.end()) {
      std::string path;
      if (folders.GetFolderPath(asset->folderId, &path) != kDbOk) path.clear();
      known = folderPaths.emplace(asset->folderId, WithoutTrailingSlash(path)).first;
    }
    if (known->second.empty()) continue;
    SharedPicture picture;
    picture.id = asset->id;
    picture.folderId = asset->folderId;
    picture.placeId = place.id;
    picture.name = asset->name;
    // For the root folder the prefix is empty, giving "/a.jpg" and not "//a.jpg"; pictureByPath is
    // keyed by exactly this text.
    picture.path = (known->second == "/" ? "" : known->second) + "/" + asset->name;
    picture.caption = asset->caption;
    picture.author = asset->author;
    picture.notes = asset->notes;
    picture.size = asset->size;
    picture.width = asset->width;
    picture.height = asset->height;
    picture.rating = asset->rating;
    picture.modified = asset->ftModified.Value();
    place.pictures.push_back(picture.id);
    view.pictureByPath[picture.path] = picture.id;
    // The move comes last because the lines above still read the picture's id and path.
    view.pictures.emplace(picture.id, std::move(picture));
  }
}

// Runs once all places are known, since a parent may be met after its child. The top is linked to
// nothing, and a place whose parent is not in the view is left out of the children lists.
void LinkChildren(ShareView& view) {
  for (auto& [id, place] : view.places)
    if (id != view.topId)
      if (auto parent = view.places.find(place.parentId); parent != view.places.end())
        parent->second.children.push_back(id);
}

// Fills the view in two passes: first the places with their paths, then the pictures of each.
// False means the share has no usable top folder or the catalog could not be read, and Build
// leaves it out.
bool BuildFolderShare(catalog::CDBConnectionCore& core, ShareView& view) {
  catalog::CDBFolderInterface* folders = core.GetFolderInterface();
  catalog::CDBQueryInterface* query = core.GetQueryInterface();
  std::int64_t folderId = 0;
  if (!folders || !query ||
      core.GetPhotoShareInterface()->GetShareDefinitionFolderID(view.definition.id, &folderId) !=
          kDbOk)
    return false;
  catalog::CDBFolderRec top;
  if (folders->GetFolderInfo(folderId, &top) != kDbOk) return false;
  foundation::CollectionClass<catalog::CDBFolderRec> tree;
  if (view.definition.recursive) {
    if (folders->GetFolderTree(top.rootId, folderId, &tree) != kDbOk) return false;
  } else {
    tree.Add(top.id, new catalog::CDBFolderRec(top));
  }
  view.topId = folderId;
  std::unordered_map<std::int64_t, std::string> folderPaths;
  for (catalog::CDBFolderRec* folder = tree.GetFirst(); folder; folder = tree.GetNext()) {
    if (folder->isExclude == 1) continue;  // excluded from the catalog, so from the share
    std::string path;
    if (folders->GetFolderPath(folder->id, &path) != kDbOk) continue;
    SharedPlace& place = view.places[folder->id];
    place.id = folder->id;
    // The top gets parent 0, so the way up ends at the share and does not lead to the catalog
    // folder above it.
    place.parentId = folder->id == folderId ? 0 : folder->parentId;
    place.path = WithoutTrailingSlash(path);
    place.name = folder->id == folderId ? view.definition.htmlTitle : folder->name;
    // Known already, so AddPictures need not ask for this path again.
    folderPaths[folder->id] = place.path;
  }
  // The loop skips an excluded folder or one without a path; when that was the top, there is no
  // share to show.
  if (!view.places.count(folderId)) return false;
  view.resolvedRoot = Resolved(view.places[folderId].path);
  // AddPictures changes the place and the picture maps but adds no places, so this iteration stays
  // valid. A folder whose listing fails keeps no pictures and the others go on.
  for (auto& [id, place] : view.places) {
    foundation::CollectionClass<catalog::CDBAssetRec> assets;
    if (query->GetAssetListByFolder(id, false, &assets) == kDbOk)
      AddPictures(view, place, assets, *folders, folderPaths);
  }
  LinkChildren(view);
  return true;
}

// Like a folder share, but the pictures may come from folders anywhere in the catalog. The places
// therefore have no path and resolvedRoot is not set here; AddPictures finds the folder paths as
// it goes.
bool BuildCategoryShare(catalog::CDBConnectionCore& core, ShareView& view) {
  catalog::CDBCategoryInterface* categories = core.GetCategoryInterface();
  catalog::CDBQueryInterface* query = core.GetQueryInterface();
  catalog::CDBFolderInterface* folders = core.GetFolderInterface();
  std::int64_t categoryId = 0;
  if (!categories || !query || !folders ||
      core.GetPhotoShareInterface()->GetShareDefinitionCategoryID(view.definition.id,
                                                                  &categoryId) != kDbOk)
    return false;
  foundation::CollectionClass<catalog::CDBCategoryRec> tree;
  if (view.definition.recursive) {
    if (categories->GetCategoryTree(0, categoryId, 0, &tree) != kDbOk) return false;
  } else {
    auto* top = new catalog::CDBCategoryRec;
    if (categories->GetCategoryInfo(categoryId, top) != kDbOk) {
      // Not yet handed to the tree, so it must be freed here.
      delete top;
      return false;
    }
    tree.Add(top->id, top);
  }
  view.topId = categoryId;
  for (catalog::CDBCategoryRec* category = tree.GetFirst(); category; category = tree.GetNext()) {
    SharedPlace& place = view.places[category->id];
    place.id = category->id;
    place.parentId = category->id == categoryId ? 0 : category->parentId;
    place.name = category->id == categoryId ? view.definition.htmlTitle : category->name;
  }
  if (!view.places.count(categoryId)) return false;
  std::unordered_map<std::int64_t, std::string> folderPaths;
  const std::int32_t mask = std::int32_t(kPictureColumns);
  // A picture in several of these categories appears only under the one visited first, because
  // AddPictures skips ids the view already has.
  for (auto& [id, place] : view.places) {
    foundation::CollectionClass<catalog::CDBAssetRec> assets;
    const std::int64_t ids[] = {id};
    if (query->GetAssetList(nullptr, nullptr, 0, ids, 1, nullptr, 0, 0, nullptr, 0, nullptr, 0,
                            nullptr, 0, 0, catalog::kSearchNoFolderEntries, nullptr, 0, &mask,
                            &assets, nullptr) == kDbOk)
      AddPictures(view, place, assets, *folders, folderPaths);
  }
  LinkChildren(view);
  return true;
}

}  // namespace

bool ShareView::IsFolderShare() const {
  return definition.shareType == catalog::CDBPhotoShareInterface::kFolderShare;
}

const SharedPlace* ShareView::Place(std::int64_t id) const {
  // Id 0 stands for the top place, whatever its real id is.
  const auto it = places.find(id == 0 ? topId : id);
  return it == places.end() ? nullptr : &it->second;
}

const SharedPicture* ShareView::Picture(std::int64_t id) const {
  const auto it = pictures.find(id);
  return it == pictures.end() ? nullptr : &it->second;
}

// The pointer belongs to the snapshot: the caller must keep the snapshot for as long as it uses
// the view.
const ShareView* CatalogSnapshot::Find(std::int64_t shareId) const {
  for (const auto& share : shares)
    if (share->definition.id == shareId) return share.get();
  return nullptr;
}

ShareCatalog::ShareCatalog(std::string folder) : folder_(std::move(folder)) {
  // TablesStamp appends file names directly, so the slash is needed. An empty folder stays empty
  // and does not become "/"; Build then gives a snapshot without shares.
  if (!folder_.empty() && folder_.back() != '/') folder_ += '/';
}

ShareCatalog::~ShareCatalog() = default;

// Goes by the name alone, not the content: "a.b.JPG" is looked up as "jpg", and a name without a
// dot is no picture.
bool ShareCatalog::IsPictureName(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  return dot != std::string::npos && PictureExtensions().count(Lower(name.substr(dot + 1)));
}

// One line per table file, name:size:seconds.nanoseconds, so that a written, added or removed
// table changes the text. Empty when the folder cannot be opened.
std::string ShareCatalog::TablesStamp() const {
  std::string stamp;
  DIR* dir = folder_.empty() ? nullptr : ::opendir(folder_.c_str());
  if (!dir) return stamp;
  std::vector<std::string> lines;
  while (dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 5) continue;
    const std::string extension = Lower(name.substr(name.size() - 4));
    if (extension != ".dbf" && extension != ".fpt" && extension != ".cdx") continue;
    struct stat st {};
    // The file may have gone since readdir listed it.
    if (::stat((folder_ + name).c_str(), &st) != 0) continue;
    lines.push_back(name + ":" + std::to_string(st.st_size) + ":" +
                    std::to_string(st.st_mtim.tv_sec) + "." + std::to_string(st.st_mtim.tv_nsec));
  }
  ::closedir(dir);
  // readdir gives no fixed order; unsorted, the same files could yield different stamps and cause
  // needless builds.
  std::sort(lines.begin(), lines.end());
  for (const std::string& line : lines) stamp += line + "\n";
  return stamp;
}

// Returns a snapshot on every path, if need be one without shares, because Current takes a null
// current_ to mean that nothing was built yet.
std::shared_ptr<const CatalogSnapshot> ShareCatalog::Build() {
  auto snapshot = std::make_shared<CatalogSnapshot>();
  if (folder_.empty()) return snapshot;
  catalog::CDBConnectionCore core(nullptr);
  if (core.Connect(folder_, catalog::kConnReadOnly, true) != kDbOk) return snapshot;
  foundation::CollectionClass<catalog::CDBShareDefinitionRec> definitions;
  if (core.GetPhotoShareInterface() &&
      core.GetPhotoShareInterface()->GetShareDefinitionList(&definitions) == kDbOk) {
    for (catalog::CDBShareDefinitionRec* definition = definitions.GetFirst(); definition;
         definition = definitions.GetNext()) {
      auto view = std::make_shared<ShareView>();
      view->definition = *definition;
      // Any type other than a folder share is built as a category share. One that cannot be built
      // is left out and the rest go on.
      const bool built =
          view->IsFolderShare() ? BuildFolderShare(core, *view) : BuildCategoryShare(core, *view);
      if (built) snapshot->shares.push_back(std::move(view));
    }
  }
  core.Disconnect(true);
  std::sort(snapshot->shares.begin(), snapshot->shares.end(),
            [](const auto& a, const auto& b) { return a->definition.id < b->definition.id; });
  return snapshot;
}

std::shared_ptr<const CatalogSnapshot> ShareCatalog::Current() {
  const Clock::time_point now = Clock::now();
  {
    std::lock_guard lock(lock_);
    if (current_ && now - checked_ < kCheckInterval) return current_;
    // Set before the tables are looked at, so requests in the next 250 ms return at once and do
    // not scan the folder too.
    checked_ = now;
  }
  const std::string stamp = TablesStamp();
  {
    std::lock_guard lock(lock_);
    // A change seen too early is not lost, as stamp_ keeps its old value. With a snapshot built at
    // 0 s, a change seen at 0.3 s still returns the old one; the first check from 1 s on builds.
    if (current_ && (stamp == stamp_ || now - built_ < kRebuildInterval)) return current_;
  }
  // One reader builds at a time; the others go on with the snapshot they have.
  std::unique_lock build(buildLock_, std::defer_lock);
  {
    std::lock_guard lock(lock_);
    if (current_ && !build.try_lock()) return current_;
  }
  // Reached without the lock only when there is no snapshot yet. It must wait outside lock_, which
  // the building thread needs to publish its result.
  if (!build.owns_lock()) build.lock();
  {
    std::lock_guard lock(lock_);
    // Another thread may have built from the same tables while this one waited.
    if (current_ && stamp_ == stamp) return current_;
  }
  std::shared_ptr<const CatalogSnapshot> fresh = Build();
  std::lock_guard lock(lock_);
  current_ = std::move(fresh);
  // This stamp was taken before Build read the tables. If they change during the reading, a later
  // check finds another stamp and builds again.
  stamp_ = stamp;
  built_ = Clock::now();
  return current_;
}

}  // namespace picora_share
