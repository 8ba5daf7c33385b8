#pragma once
// The comparison-text settings: CDlgComparePropsMain holds two CDlgComparePropSetup pages on
// a tab control, one for the texts under the comparator's panes and one for the captions of
// its thumbnails. A page chooses the fixed values (name, size, dimensions, type, date), the
// metadata template (typed, or built from the field picker) and whether metadata values carry
// their field names.
#include "platform/wintypes.h"
#include "ui/dialog.h"
#include "viewer/comparator/compare_text.h"

class DataManager;

namespace ui {
class TabCtrl;
}  // namespace ui

namespace viewer {

inline constexpr UINT IDD_COMPARE_PROP_SETUP = 191;
inline constexpr UINT IDD_COMPARE_PROPS = 199;
inline constexpr UINT IDC_COMPARE_TABS = 3691;
inline constexpr UINT IDC_CMP_SHOW_NAME = 3647;
inline constexpr UINT IDC_CMP_SHOW_SIZE = 3649;
inline constexpr UINT IDC_CMP_SHOW_DIMS = 3650;
inline constexpr UINT IDC_CMP_SHOW_TYPE = 3463;
inline constexpr UINT IDC_CMP_SHOW_DATE = 3652;
inline constexpr UINT IDC_CMP_PICK_FIELDS = 3653;
inline constexpr UINT IDC_CMP_CLEAR = 3706;
inline constexpr UINT IDC_CMP_TEMPLATE = 3655;
inline constexpr UINT IDC_CMP_FIELD_NAMES = 3486;

class CDlgComparePropSetup : public ui::Dialog {
 public:
  CDlgComparePropSetup(DataManager* dataManager, QWidget* parent);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;

  // Takes the switches and the template a record holds (showMetadata is not the page's).
  void SetSettings(const CompareTextSettings& settings);
  // Writes the page's switches and template into a record, keeping its showMetadata.
  void GetSettings(CompareTextSettings& settings) const;
  // Copies the controls into the members.
  void ReadControls();

 private:
  void OnPickFields();
  void OnClear();
  void OnTemplateChanged();

  DataManager* dataManager_;
  std::string template_;
  int show_[5] = {1, 1, 1, 1, 1};
  int fieldNames_ = 0;
};

class CDlgComparePropsMain : public ui::Dialog {
 public:
  CDlgComparePropsMain(DataManager* dataManager, QWidget* parent);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  void SetImageSettings(const CompareTextSettings& settings) { image_ = settings; }
  void SetThumbnailSettings(const CompareTextSettings& settings) { thumbnail_ = settings; }
  const CompareTextSettings& GetImageSettings() const { return image_; }
  const CompareTextSettings& GetThumbnailSettings() const { return thumbnail_; }
  CDlgComparePropSetup* GetImagePage() const { return imagePage_; }
  CDlgComparePropSetup* GetThumbnailPage() const { return thumbnailPage_; }
  ui::TabCtrl* GetTabs() const;

  // Reads the pages back into the records: mask 2 the image page, 4 the thumbnail page.
  void ReadPages(int mask);

 private:
  void OnTabChange(ui::NotifyHeader&, LRESULT& result);
  void ShowPage(int index);

  CDlgComparePropSetup* imagePage_;
  CDlgComparePropSetup* thumbnailPage_;
  // The comparator's defaults until the caller sets its own.
  CompareTextSettings thumbnail_{{}, 1, 0, 0, 0, 0, 0, 1};
  CompareTextSettings image_{{}, 1, 1, 1, 1, 1, 0, 1};
};

}  // namespace viewer
