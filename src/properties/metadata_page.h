#pragma once
// CPropsMetadataDlg: the metadata fields of one picture in the property grid, where the
// editable ones are changed in place. The pane holds two: the full page, the only page of
// the tab "EXIF", listing every group that has a field to show under its header; and the
// summary, the last page of the tab "檔案", a fixed short list without headers in a grid ten
// rows high.
#include <memory>

#include "model/metadata_field.h"
#include "properties/property_grid.h"
#include "properties/property_page.h"

class IBrowser;
class QLabel;

class CPropsMetadataDlg : public CPropertyDialog {
 public:
  static constexpr UINT kTemplate = 145;
  static constexpr UINT kGridId = 1;
  static constexpr UINT kGridMarkerId = 3658;
  static constexpr int kFullMode = 0;
  static constexpr int kSummaryMode = 1;
  static constexpr int kSummaryRows = 10;

  CPropsMetadataDlg(CPropertyPageHost& host, IBrowser* browser, QWidget* parent, int mode);
  ~CPropsMetadataDlg() override;

  bool TestItems(const CDirRefTable& items) override;
  int RefreshFromSelection() override;
  // -1 (fill the pane) for the full page; the summary is its header and ten grid rows high.
  int GetPageHeight() override;
  // Ends an open edit of the grid (committing it) before the pane changes its items.
  void EndInPlaceEdit();
  void OnSelectionEvent(int code) override;

  picora::CPropertyList* GetGrid() const { return grid_; }
  int GetMode() const { return mode_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Walk;
  void WalkNode(CTree::Node* node, Walk& walk);
  void AddGroup(const MetadataFieldTable& table, Walk& walk);
  std::unique_ptr<picora::CPropertyListItem> MakeRow(const MetadataField& field, int group,
                                                     picora::CPropertyListItemHeader* header,
                                                     Walk& walk);

  IBrowser* browser_;
  int mode_;
  picora::CPropertyList* grid_ = nullptr;
  QWidget* marker_ = nullptr;
  std::unique_ptr<MetadataFieldTree> fieldTree_;
};
