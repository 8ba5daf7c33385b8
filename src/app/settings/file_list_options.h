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

class CFileListOptions : public COptionsGroup<CFileListOptions> {
 public:
  PICORA_OPTION_GROUP(CFileListOptions);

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

  int highlightSortColumn;
  int sortReverse;
  int showInfoTips;
  int showGrid;
  int fullRowSelect;
  int filmstripMode;
  int previewVisible;
  int groupArchives;
  int autoSelectNewFiles;
  int autoRefresh;
  int listStyle;
  int clickToRename;
  int useEmbeddedThumbnails;
  int highlightStyle;
  int customSortActive = 0;  // never stored
  int columnAutoWidth;
  int showAllFiles;
  int showImageFiles;
  int showMediaFiles;
  int showArchiveFiles;
  int showFolders;
  int showHiddenFiles;
  int importExifMetadata;
  int dateMode;
  FILETIME specificDate{};
  int dateCatMode;
  FILETIME catSpecificDate{};

 private:
  void LoadLines(const foundation::RegKey& key, const char* prefix, browse::CTilesInfoTable& lines,
                 int& count, int* textLines);
  void SaveLines(foundation::RegKey& key, const char* prefix, const browse::CTilesInfoTable& lines,
                 int count);
  void LoadColumns(const foundation::RegKey& key, const char* name);
  void SaveColumns(foundation::RegKey& key, const char* name);
  void LoadTiles(const foundation::RegKey& key, const char* name);
  void SaveTiles(foundation::RegKey& key, const char* name);
  void LoadThumbs(const foundation::RegKey& key, const char* name);
  void SaveThumbs(foundation::RegKey& key, const char* name);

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
