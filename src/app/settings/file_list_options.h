#pragma once
// CFileListOptions: what the browser's file list shows and how: view style, the details
// view's columns (kept in the "Columns" sub-key), caption lines of the tiles and thumbnail
// views, the sort field, which kinds of files are listed and the dates given when
// cataloguing.
#include <span>
#include <vector>

#include "app/settings/options_template.h"
#include "browse/column_info.h"
#include "platform/datetime.h"

namespace app {

class CFileListOptions : public COptionsTemplate {
 public:
  explicit CFileListOptions(const std::string& keyPath = kRegistryRoot);
  ~CFileListOptions() override;

  void Load() override;
  void Save() override;
  void SetDefaults() override;

  int GetThumbsModeItemCount() const { return thumbsCount_; }
  int GetTilesModeItemCount() const { return tilesCount_; }
  int GetThumbsLineCount() const { return thumbsTextLines_; }

  void GetSortField(int* group, int* tag) const;
  void SetSortField(const int& group, int tag);
  bool GetUserSortField(int* group, int* tag) const;
  void SetUserSortField(const int& group, int tag);
  bool HasUserSortField() const { return userSortSet_; }

  // The caller's table gets the record pointers without owning them.
  void GetColumns(browse::ColumnInfoTable& out) const { out = columns_; }
  // Takes copies of the records (the caller's table keeps its own); the order becomes the
  // identity and every width 100.
  void SetColumns(const browse::ColumnInfoTable& columns);
  void GetColumnTag(int i, int* tag) const;
  void GetColumnGroup(int i, int* group) const;
  int GetColumnWidth(int i) const;
  void SetColumnWidth(int i, int width);
  void SetColumnOrder(const int* order);
  const std::vector<int>& GetColumnOrder() const { return order_; }
  bool GetSortColumnIndex(int* index);

  void GetTilesLines(browse::CTilesInfoTable& out) const { out = tiles_; }
  void SetTilesLines(const browse::CTilesInfoTable& lines);
  void GetTilesLineTag(int i, int* tag) const;
  void GetTilesLineGroup(int i, int* group) const;
  int GetTilesLineCount(int i) const;
  void GetThumbsLines(browse::CTilesInfoTable& out) const { out = thumbs_; }
  void SetThumbsLines(const browse::CTilesInfoTable& lines);
  void GetThumbsLineTag(int i, int* tag) const;
  void GetThumbsLineGroup(int i, int* group) const;
  int GetThumbsLineCount(int i) const;

  // Stored counts beyond this are damage, not settings.
  static constexpr int kMaxStoredCount = 256;

  int highlightSortColumn = 1;
  int sortReverse = 0;
  int showInfoTips = 1;
  int showGrid = 0;
  int fullRowSelect = 1;
  int filmstripMode = 0;
  int previewVisible = 1;
  int groupArchives = 0;
  int autoSelectNewFiles = 1;
  int autoRefresh = 1;
  int listStyle = 0;
  int clickToRename = 1;
  int useEmbeddedThumbnails = 1;
  int highlightStyle = 2;
  int customSortActive = 0;  // never stored
  int columnAutoWidth = 0;
  int showAllFiles = 1;
  int showImageFiles = 1;
  int showMediaFiles = 1;
  int showArchiveFiles = 1;
  int showFolders = 1;
  int showHiddenFiles = 1;
  int importExifMetadata = 1;
  int dateMode = 0;
  FILETIME specificDate{};
  int dateCatMode = 0;
  FILETIME catSpecificDate{};

  // A stored number: the name it is read by, the name it is written by (one registry value:
  // names compare without case), the default a load gives and the reset (kKeep: unchanged).
  static constexpr DWORD kKeep = 0xFFFFFFFFu;
  struct Value {
    const char* readName;
    const char* writeName;
    int& (*field)(CFileListOptions&);
    DWORD defaultValue;
    DWORD resetValue;
  };
  static std::span<const Value> Values();  // declaration order
  // The main key's numbers and dates, by the name each order uses.
  static std::span<const char* const> LoadOrder();
  static std::span<const char* const> SaveOrder();

 private:
  void LoadLines(const foundation::RegKey& key, const char* prefix, browse::CTilesInfoTable& lines,
                 int& count, int* textLines);
  void SaveLines(foundation::RegKey& key, const char* prefix, const browse::CTilesInfoTable& lines,
                 int count);
  void LoadColumns();
  void SaveColumns();
  void LoadDate(const foundation::RegKey& key, const char* name, FILETIME& field);

  browse::ColumnInfoTable columns_;
  std::vector<int> order_;
  std::vector<int> widths_;
  browse::CTilesInfoTable tiles_;
  int tilesCount_ = -1;
  browse::CTilesInfoTable thumbs_;
  int thumbsCount_ = -1;
  int thumbsTextLines_ = 0;
  int sortTag_ = -1;
  int sortGroup_ = -1;
  int userSortTag_ = -1;
  int userSortGroup_ = -1;
  bool userSortSet_ = false;
  bool sortColumnKnown_ = false;
  int sortColumnIndex_ = -1;
};

}  // namespace app
