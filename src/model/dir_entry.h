#pragma once
// The item record: one file, folder, shortcut, archive member, disc item or catalog-only
// item with its file's facts and its catalog asset record side by side. Only the hub
// (DataManager) makes items, one per normalised path; everything else holds them through
// counted handles.
//
// Locks, always taken in this order: an icon lock, then the record lock, then the hub's item
// lock (taken when an item asks the hub for another item). The record lock is recursive, so
// an operation may call other operations of the same item while it holds it.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "foundation/util/hresult.h"
#include "model/pidl_holder.h"
#include "model/virtual_folder.h"
#include "platform/files.h"
#include "platform/small_mutex.h"
#include "platform/wintypes.h"

class CDirEntry;
class ItemHub;
class MetadataField;
class MetadataValue;
class QIcon;
namespace imaging {
class Dib;
class SharedDib;
}  // namespace imaging
namespace plugins {
class Image;
}  // namespace plugins

// A cached yes/no answer that is worked out on first use.
enum class TriState : std::uint8_t { kUnknown = 0, kYes = 1, kNo = 255 };

// The two synthetic top items.
inline constexpr const char* kRootItemPath = "Picora Root";
inline constexpr const char* kOfflineMediaPath = "Offline Media";

class CDirEntry {
 public:
  // From a path. A valid list in `pidl` is taken over (the holder is left empty).
  CDirEntry(const std::string& path, ItemHub* hub, FolderPtr parent = {},
            PidlHolder* pidl = nullptr, const FILETIME* modified = nullptr);
  // From the find data of a folder listing: the path is the parent's path and the name.
  CDirEntry(const platform::FindData& data, ItemHub* hub, FolderPtr parent = {},
            PidlHolder* pidl = nullptr);
  // From a catalog record, which the item owns from now on.
  CDirEntry(std::unique_ptr<catalog::CDBAssetRec> record, ItemHub* hub, FolderPtr parent = {},
            PidlHolder* pidl = nullptr);
  virtual ~CDirEntry();
  CDirEntry(const CDirEntry&) = delete;
  CDirEntry& operator=(const CDirEntry&) = delete;

  // ---- identity and the record
  std::int32_t GetSerial() const { return serial_; }
  bool IsSameEntry(const DirEntryRefCountPtr& other) const {
    return other && other->serial_ == serial_;
  }
  ItemHub* GetHub() const { return hub_; }
  // Enters the record lock and completes the folder ID; the caller edits the record and
  // then calls UnlockRecord.
  catalog::CDBAssetRec* LockRecord();
  void UnlockRecord();
  // Calls `read` with the record as it stands, under the record lock. Unlike LockRecord it
  // never completes the folder ID, which may ask the catalog or the mount table: for readers
  // that only look at columns already loaded, such as a sort over thousands of items.
  template <class Read>
  void ReadRecord(Read&& read) const {
    std::lock_guard lock(recordLock_);
    if (asset_) read(static_cast<const catalog::CDBAssetRec&>(*asset_));
  }

  // ---- names, paths and shell identity
  static foundation::HRESULT InitSpecialFolders();
  static void ReleaseSpecialFolders();
  std::string GetPath(bool follow = false);
  std::string GetName(bool follow = false);
  std::string GetFolderPath();
  std::string GetDisplayName();
  void SetDisplayName(const std::string& name);
  std::string GetTypeName();
  bool IsShortcut();
  virtual bool IsRoot();
  // The item the shortcut points to; empty for a missing target. A target that could not be
  // found is asked again only when `force` is set.
  DirEntryRefCountPtr GetShortcutTarget(bool force = false);
  const PidlHolder& GetIDList(bool follow = false);
  bool Exists(bool refresh = false, bool follow = false);
  FolderPtr GetParentFolder(bool follow = false);
  virtual bool GetParentItem(DirEntryRefCountPtr& out, bool follow = false);
  // The item's own folder; empty when it is no folder (an archive counts with
  // `archivesToo`) or it cannot be opened.
  virtual FolderPtr GetFolder(bool follow = false, bool archivesToo = false);
  int EnumerateAsFolder(CDirRefTable& table, const FolderPtr& parent, bool archivesToo,
                        bool follow);
  // A real file for the item: the path itself for a file, an extracted copy of an archive
  // member when `extractMembers` is set; false when none could be made or `progress` stopped.
  virtual bool GetLocalPath(std::string& out, bool extractMembers, ItemProgressProc progress,
                            std::intptr_t context);
  // `local`, a path GetLocalPath gave, is a copy extracted for the purpose (into the
  // program's temporary folder) that its user may delete; never the item's own file.
  bool IsExtractedCopy(const std::string& local);

  // ---- type tests, image type and capabilities
  virtual bool IsFolder(bool archivesToo = false, bool follow = false);
  virtual bool IsFile(bool follow = false);
  bool IsNotFolder(bool refresh = false);
  bool IsArchive();
  virtual bool IsImage();
  bool IsMedia();
  bool IsVideo();
  bool IsAudio();
  bool EnsureImageType(int mode, catalog::CDBLookupListItemRec* item = nullptr);
  bool GetImageTypeCode(std::int32_t& out, int mode);
  void SetImageType(std::uint32_t formatKey, int mode);
  void ComputeImageTypeFlags();
  bool IsExifFormat(bool& out, int mode);
  // Whether the item's file type carries the metadata groups kept in image files (EXIF, GPS,
  // XMP and the maker notes): the type's field sets as the window's file-type table holds
  // them; without a catalog, the formats known to carry EXIF data.
  bool IsMetadataType();
  bool IsMediaPluginFormat(bool& out, int mode);
  virtual bool IsExcluded();
  bool IsOffline();
  bool IsRealLocation();
  bool IsFileSystem();
  bool CanDelete();
  bool CanRename();
  bool CanCopy();
  bool CanMove();
  bool AcceptsDrop();
  bool HasSubfolders(int a, int b);
  void GetCapabilities(bool* canDelete, bool* canRename, bool* canMove, bool* canCopy,
                       bool* fileSystem);
  bool GetFolderFlag(bool follow = false);
  std::int32_t GetFolderMarker();
  virtual bool IsReadOnly();
  bool IsHidden();
  void SetReadOnly(bool value, int mode);
  // Hidden means a leading dot here, which no attribute can set: mode 0 is refused.
  void SetHidden(bool value, int mode);
  bool GetTypeColor(COLORREF& out);
  // The window colour the type colours are mixed with: read on the user-interface thread
  // (SetWindowColor from the palette) and kept for the workers.
  static void SetWindowColor(COLORREF colour);
  static COLORREF GetWindowColor();

  // ---- catalog binding
  std::int64_t GetAssetId(int mode);
  std::int64_t GetFolderId(bool follow = false);
  catalog::CDBAssetRec* EnsureFolderId();
  std::int64_t GetFileTypeId(bool follow = false);
  bool LoadDatabaseFields(const std::int64_t* fieldIds, int count, std::uint32_t& mask);
  bool LoadColumns(std::uint32_t mask);
  bool LoadFieldValue(std::int64_t fieldId);
  bool IsCatalogued();
  // The categorised flag as the category manager learnt it from the catalog, in memory only
  // (the catalog counts it itself): a shortcut hands it to its target, an item of an
  // excluded folder keeps none.
  void SetCategorizedFlag(std::int32_t value);
  bool EnsureFileColumns(std::uint32_t mask, int mode);
  bool EnsureImageColumns(std::uint32_t mask, int mode);
  bool ReadFileData();
  void FillFromFindData(const platform::FindData& data);
  void WriteAssetRecord(bool create);
  int UpdateAssetRecord(bool add);
  bool WriteAssetRecordLocked(bool add);
  void MergeAssetRecord(const catalog::CDBAssetRec& source);
  void MarkColumns(std::uint32_t mask);
  void MarkScanComplete();
  bool MarkForRescan();
  void SetExifScanned(std::int32_t value);
  // The raw last-scan date, read without the lock.
  std::uint64_t GetLastScanValue() const { return lastScanValue_.load(std::memory_order_acquire); }
  std::int32_t GetSortOrder(int mode);
  void SetSortOrder(std::int32_t value, bool write);
  void UpdatePath(const std::string& newPath);

  // ---- dates, sizes and dimensions (dir_entry_dates.cpp). Getters copy the held value out
  // in every case and answer whether the read mode could fetch it; setters take the write
  // modes. File times are kept in UTC, as the file system gives them.
  bool GetModifiedTime(catalog::DBDateTime& out, int mode);
  bool GetCreatedTime(catalog::DBDateTime& out, int mode);
  bool GetAccessedTime(catalog::DBDateTime& out, int mode);
  // Mode 0 sets the file's own time first: false, and nothing stored, when it cannot be set.
  bool SetModifiedTime(const catalog::DBDateTime& value, int mode);
  bool SetAccessedTime(const catalog::DBDateTime& value, int mode);
  // Linux keeps no birth time that can be set: mode 0 changes the record only and answers
  // false, as a refused file write.
  bool SetCreatedTime(const catalog::DBDateTime& value, int mode);
  // The catalog date; true when one is held.
  bool GetDatabaseTime(catalog::DBDateTime& out, int mode);
  bool SetDatabaseTime(const catalog::DBDateTime& value, int mode);
  // The date the picture was taken, from the catalog or the file's EXIF data; only formats
  // that carry EXIF data have one. Mode 0 writes it into the file first.
  bool GetExifTime(catalog::DBDateTime& out, int mode);
  bool SetExifTime(const catalog::DBDateTime& value, int mode);
  bool GetFileSize(double& out, int mode);
  bool SetFileSize(double value, int mode);
  // Kilobytes rounded up with the locale's grouping and " KB".
  bool GetFileSizeText(std::string& out, int mode);
  bool GetWidth(std::int32_t& out, int mode);
  bool GetHeight(std::int32_t& out, int mode);
  bool GetBitDepth(std::int32_t& out, int mode);
  bool GetPageCount(std::int32_t& out, int mode);
  // The decoder's flag word of the image (4: audio embedded).
  bool GetImageAttributes(std::int32_t& out, int mode);
  // A value other than the held one empties the texts made from it.
  bool SetWidth(std::int32_t value, int mode);
  bool SetHeight(std::int32_t value, int mode);
  bool SetBitDepth(std::int32_t value, int mode);
  bool SetPageCount(std::int32_t value, int mode);
  bool SetAttributes(std::int32_t value, int mode);
  // Reads the image type, size, depth, pages and flag word from the file into the record.
  bool ReadImageAttributes();
  // "640x480x256", "640x480x24b", "3@640x480x24b"; empty (true) while a value is 0.
  bool GetDimensionsText(std::string& out, int mode);
  // Landscape when wider than high, else portrait (a square too).
  bool GetOrientationText(std::string& out, int mode);
  bool GetPixelSizeText(std::string& out, int mode);
  bool GetUncompressedSizeText(std::string& out, int mode);

  // ---- catalog fields (dir_entry_fields.cpp)
  // One client field into `out` by the read modes: the codes the item carries itself (4-33
  // and 61) through their own getters, every other code from the record's field values.
  // False (out left as it was) for a field without a value here.
  bool GetFieldValue(int group, int code, MetadataValue& out, int mode);
  // The value of a field-set field of the field's kind.
  bool GetFieldSetValue(MetadataValue& out, int group, int code, std::int64_t fieldId, int mode);
  // Reads the field from the image file's metadata into the record (write mode 2).
  bool ReadFieldFromFile(int group, int code);
  // The lookup items of the ids into `out`; an empty list answers true and sets nothing.
  bool FillListValue(const catalog::CDBIDVector& ids, MetadataValue& out, int group, int code);
  std::string GetCaption(int mode);
  std::string GetAuthor(int mode);
  std::string GetNotes(int mode);
  std::int32_t GetRating(int mode);
  bool HasRating();
  // Mode 0 and 1 write a catalogued record; a rating also catalogues a file that is not.
  void SetCaption(const std::string& text, int mode);
  void SetAuthor(const std::string& text, int mode);
  void SetNotes(const std::string& text, int mode);
  void SetRating(std::int32_t value, int mode);
  // The names of the asset's categories joined by ", "; false without a catalog row. The
  // category IDs are asked of the catalog once (modes 0 and 1; 2 asks again) and kept; mode 3
  // answers from what is kept, and names always come from the window's category tree.
  bool GetCategoriesText(std::string& out, int mode);
  std::int32_t IsCategorized(bool refresh);
  std::int32_t IsAnnotated();
  // The marks a list cell draws over the item (its categories, embedded audio, metadata and
  // rating) as the item holds them (a shortcut: as its target does). Nothing is asked of the
  // catalog, so a painter may ask it for every cell it draws: the browse loads these columns
  // of a catalogued item and the scan fills them for a new one.
  struct OverlayMarks {
    bool categorised = false;
    bool embeddedAudio = false;
    bool annotated = false;
    std::int32_t rating = 0;
  };
  OverlayMarks GetHeldOverlayMarks();

  // ---- audio annotations (dir_entry_audio.cpp)
  // The sibling ".wav" file of the item (the name's extension replaced, or ".wav" appended
  // to a name without one, in the item's own folder) and whether it exists.
  bool GetAudioFile(std::string& out);
  bool HasAudio(bool refresh);
  bool HasEmbeddedAudio();
  void RefreshAudioState(bool refresh);
  // Copies the annotation (embedded or sibling) to `target`, replacing a file there; a
  // target that is the image itself or its own sibling is refused.
  bool SaveAudioAs(const std::string& target);
  bool DeleteAudio();

  // ---- client fields (dir_entry_fields.cpp)
  // Writes one client field of the metadata model: the columns the item carries itself go
  // to the record, every other code to the record's field values; an unset value clears the
  // field. A lookup-list value whose items are new (id 0, set from a text) has them added to
  // their list first and stores the ids the catalog gave them. Mode 2 changes memory only;
  // modes 0 and 1 also write a catalogued record. False when the field has no place or a
  // new list item could not be added.
  virtual bool SetFieldValue(int group, int code, const MetadataValue& value, int mode);

  // ---- images, thumbnails and icons. The thumbnail operations take a handle of this same
  // item, which the window's thumbnail cache keys and keeps.
  // The image of the item's file: with `fresh` a new image the caller owns; otherwise the
  // image the item keeps for repeated questions (owned by the item). Null when none opens.
  plugins::Image* GetImage(bool fresh, int openFlags);
  bool HasColorProfile();
  // The thumbnail through the window's thumbnail cache (its read modes); a folder answers
  // false unless `foldersToo` is set.
  bool GetThumbnail(const DirEntryRefCountPtr& self, imaging::SharedDib& out, int option, int mode,
                    bool foldersToo);
  // The thumbnail the catalog stores for the item, as a new holder with one reference.
  bool GetStoredThumbnail(const DirEntryRefCountPtr& self, imaging::SharedDib*& out);
  // Stores the image's current page (or the given picture) as the item's thumbnail, adding
  // the catalog row when the item has none, and puts the stored picture into the window's
  // cache when `addToCache` is set. An item excluded from the catalog stores nothing.
  bool StoreThumbnailFromImage(const DirEntryRefCountPtr& self, plugins::Image* image,
                               bool addToCache, int storeOption, int cacheOption);
  bool StoreThumbnail(const DirEntryRefCountPtr& self, imaging::SharedDib* picture, bool addToCache,
                      int storeOption, int cacheOption);
  // Forgets every thumbnail of the item (stored, cached) and its kept image: the file changed.
  void InvalidateThumbnail(const DirEntryRefCountPtr& self);
  // The item's icon and its index in the process's icon list (ItemIconList); the icon is
  // made on the window thread only. Icons are scalable, so both sizes share one index.
  QIcon GetIcon(bool large);
  int GetIconIndex(bool large);

  // ---- what the plug-in hosts ask of an item
  // An integer client field of the item as held in memory (0 when unset): the hidden codes
  // 0 to 3 from the record's columns, every other code through GetFieldValue (a real value
  // cut to an integer).
  virtual std::int32_t GetFieldInt(int field);
  // A new image object of the item, read from the start (an archive member from its
  // archive); empty when the item has no image (a folder, or an item of a kind without one).
  virtual std::shared_ptr<plugins::Image> GetImage();
  // A copy of the item's thumbnail from the window's thumbnail cache (the stored one on a
  // miss); false without one, and for a folder.
  virtual bool GetThumbnail(imaging::Dib& out);
  // Catalog fields as the catalog holds them (dir_entry_fields.cpp). The date is the
  // catalog's file time; false when it holds none. Keywords are the texts of the list.
  virtual std::string GetCaption();
  virtual std::string GetAuthor();
  virtual std::string GetNotes();
  virtual int GetRating();  // 0 (unrated) to 5
  virtual bool GetDatabaseTime(FILETIME& out);
  virtual std::vector<std::string> GetKeywords();
  // Setters write the catalog: false when it did not take the value (an item that is not
  // catalogued keeps no caption, author, notes, date or keywords; a rating catalogues it).
  // Keywords the keyword list lacks join it.
  virtual bool SetCaption(const std::string& text);
  virtual bool SetAuthor(const std::string& text);
  virtual bool SetNotes(const std::string& text);
  virtual bool SetRating(int rating);
  virtual bool SetDatabaseTime(const FILETIME& time);
  virtual bool SetKeywords(const std::vector<std::string>& keywords);

 protected:
  // ---- the record's own state (the image and icon parts of the record use these too)
  platform::SmallRecursiveMutex& RecordLock() const { return recordLock_; }
  catalog::CDBAssetRec& Asset() const { return *asset_; }
  // The image the item keeps open for repeated questions (null until opened); guarded by
  // the record lock.
  std::unique_ptr<plugins::Image> cachedImage_;
  // Icon caches and their locks (taken before the record lock, never while it is held).
  platform::SmallMutex iconIndexLock_;
  platform::SmallMutex iconLock_;
  int iconIndex_ = -1;                            // guarded by iconIndexLock_; -1 not yet known
  std::shared_ptr<QIcon> smallIcon_, largeIcon_;  // guarded by iconLock_

 private:
  // What an item keeps once it is shown or asked: its names for the window, the texts of
  // its date, size and dimension columns and its category IDs as the catalog last gave them
  // (forgotten when the categorised flag changes). Made on first use, so an item of a long
  // listing that is never shown carries one pointer for all of it. Guarded by the record
  // lock; Held() makes it.
  struct HeldTexts {
    std::string displayName, typeName;
    std::string dimensions, orientation, pixelSize, fileSize, uncompressedSize;
    std::optional<std::vector<std::int64_t>> categoryIds;
  };
  HeldTexts& Held();
  void CommonInit();
  void ClearFileSizeText() {
    if (held_) held_->fileSize.clear();
  }
  // Forgets the icons of an item whose type changed; takes the icon locks, so it runs only
  // while the record lock is not held.
  void ResetIconCaches();
  void DeriveParentFolder();
  void SetFullPath(std::string path);
  // The image of the file, opened on first use and kept; null when it does not open.
  plugins::Image* OpenCachedImage();
  void ReadImageTypeFromFile();
  void SetFormatFlagsFromItem(const catalog::CDBLookupListItemRec& item);
  bool RunFileModes(std::uint32_t mask, int mode, bool image);
  std::int64_t LookupAssetId(int mode);
  int SessionUpdate(bool add, bool withFieldValues);
  void PublishLastScan();
  // The rename of UpdatePath under the record lock; true when the type may have changed.
  bool RenameLocked(const std::string& newPath);
  // SetFieldValue of a column the item carries itself.
  bool SetColumnField(int code, const MetadataValue& value, int mode);
  // GetFieldValue of a code the item carries itself; nullopt for another code.
  std::optional<bool> GetColumnField(int group, int code, MetadataValue& out, int mode);
  // The date, size and dimension columns with their read and write modes.
  bool GetTimeColumn(std::uint32_t column, catalog::DBDateTime catalog::CDBAssetFields::*member,
                     catalog::DBDateTime& out, int mode);
  bool StoreTimeColumn(std::uint32_t column, catalog::DBDateTime catalog::CDBAssetFields::*member,
                       const catalog::DBDateTime& value, int mode);
  bool GetImageColumn(std::uint32_t column, std::int32_t catalog::CDBAssetFields::*member,
                      std::int32_t& out, int mode, bool audioCounts);
  bool SetImageColumn(std::uint32_t column, std::int32_t catalog::CDBAssetFields::*member,
                      std::int32_t value, int mode);
  // Write modes 0 and 1 write a catalogued record of an item not excluded; 2 only marks.
  void WriteStoredColumns(int mode);
  // A text made from fetched values, kept in `cache` once made.
  template <class Make>
  bool CachedText(std::string& cache, std::string& out, Make make);
  // The caption, author and notes columns.
  std::string GetUserText(std::uint32_t column, std::string catalog::CDBAssetFields::*member,
                          int mode);
  void SetUserColumn(std::uint32_t column, const std::function<void(catalog::CDBAssetRec&)>& store,
                     int mode, bool create);
  // The annotated flag again after a change the metadata overlay shows.
  void RefreshAnnotatedForOverlay();
  // The record's value of a field-set field, added empty when `add` is set and it is missing.
  catalog::FieldValue* FieldSetSlot(std::int64_t fieldId, int kind, bool add);
  bool AnswerFieldSetValue(const catalog::FieldValue& value, MetadataValue& out, int group,
                           int code, const MetadataField* field);

  static std::atomic<std::int32_t> nextSerial_;

  const std::int32_t serial_;
  FolderPtr ownFolder_;
  ItemHub* hub_ = nullptr;
  FolderPtr parentFolder_;
  std::unique_ptr<catalog::CDBAssetRec> asset_;
  PidlHolder pidl_;
  std::unique_ptr<HeldTexts> held_;
  std::atomic<std::int64_t> typeColor_{-1};
  std::atomic<TriState> nonFolderState_{TriState::kUnknown};
  std::atomic<TriState> shortcutState_{TriState::kUnknown};
  std::atomic<TriState> rootState_{TriState::kUnknown};
  std::atomic<TriState> folderState_{TriState::kUnknown};
  std::atomic<TriState> archiveState_{TriState::kUnknown};
  std::atomic<TriState> mediaState_{TriState::kUnknown};
  std::atomic<TriState> videoState_{TriState::kUnknown};
  std::atomic<TriState> audioState_{TriState::kUnknown};
  std::atomic<TriState> imageState_{TriState::kUnknown};
  std::atomic<TriState> existsState_{TriState::kUnknown};
  std::uint8_t pidlPending_ = 1;
  std::atomic<std::uint8_t> targetPending_{1};
  std::atomic<TriState> exifFormatState_{TriState::kUnknown};
  std::atomic<TriState> mediaPluginState_{TriState::kUnknown};
  DirEntryRefCountPtr shortcutTarget_;
  std::atomic<std::uint64_t> lastScanValue_{0};
  // Small locks: a folder's listing makes an item of each of its files.
  mutable platform::SmallRecursiveMutex recordLock_;
};

// A path in the form the hub keys its items by: one trailing '/' removed, except from "/".
std::string NormalizeItemPath(const std::string& path);
std::string NormalizeItemPath(std::string&& path);
