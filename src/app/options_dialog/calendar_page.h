#pragma once
// The calendar page of the Options dialog: which date places items on the calendar, whether
// the file list's filters apply, the first day of the week and the clock format.
#include "app/options_dialog/options_dlg_template.h"

namespace app {

class COptionsCalendarDlg : public COptionsDlgTemplate {
 public:
  static constexpr UINT kPageId = 131;
  static constexpr UINT kTitleId = 1012;
  static constexpr UINT kDatabaseDateId = 3150;
  static constexpr UINT kExifDateId = 3151;
  static constexpr UINT kModifiedDateId = 3152;
  static constexpr UINT kCreatedDateId = 3153;
  static constexpr UINT kFileListFiltersId = 3281;
  static constexpr UINT kMediaOnlyId = 3282;
  static constexpr UINT kStartOfWeekId = 3149;
  static constexpr UINT k12HourId = 3154;
  static constexpr UINT k24HourId = 3157;
  static constexpr DWORD kChangeBit = 0x2;

  // The metadata field (group, tag) each date-type radio stands for.
  struct DateField {
    UINT radio;
    int group;
    int tag;
  };
  static constexpr DateField kDateFields[] = {{kDatabaseDateId, 2, 18},
                                              {kExifDateId, 8, 61},
                                              {kModifiedDateId, 1, 10},
                                              {kCreatedDateId, 1, 11}};

  explicit COptionsCalendarDlg(const OptionsPageContext& context);

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  void Load() override;
  void Save() override;
  void SetDefaults() override;

 private:
  void OnDateType(UINT id);
  void OnFilter(UINT id);
  void OnStartOfWeek();
  void ShowMembers();

  int startOfWeek_ = 0, group_ = 1, tag_ = 11, filters_ = 0, clock24_ = 0;
};

}  // namespace app
