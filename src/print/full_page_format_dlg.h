#pragma once
// CFullPageFormatDlg: the full-page layout's list of print sizes (the fixed ones, fit to
// page, the image's own size and the user's own sizes), with exactly one entry checked: the
// size the pages are laid out in. CAddCustomFormat asks for a new size.
#include <string>
#include <vector>

#include "print/print_formats.h"
#include "ui/dialog.h"

namespace ui {
class ListCtrl;
}

namespace print {

class CPrintDlg;

inline constexpr UINT IDD_FULL_PAGE_FORMAT = 13003;
inline constexpr UINT IDD_ADD_CUSTOM_FORMAT = 13006;
inline constexpr UINT IDC_SIZE_LIST = 13144;
inline constexpr UINT IDC_SIZE_REMOVE = 13145;
inline constexpr UINT IDC_SIZE_ADD = 13146;
inline constexpr UINT IDC_SIZE_GROUP = 13147;
inline constexpr UINT IDC_CUSTOM_WIDTH = 13161;
inline constexpr UINT IDC_CUSTOM_HEIGHT = 13162;
inline constexpr UINT IDC_CUSTOM_WIDTH_LIMIT = 13163;
inline constexpr UINT IDC_CUSTOM_HEIGHT_LIMIT = 13164;
inline constexpr UINT IDC_CUSTOM_UNIT = 13165;
inline constexpr UINT IDC_CUSTOM_ADD = 13025;

struct PrintSizeEntry {
  int kind = kSizeFitToPage;
  float width = 0;
  float height = 0;
};

// The text of a sized entry: inches and whole millimetres, height first.
std::string PrintSizeText(float height, float width);

class CFullPageFormatDlg : public ui::Dialog {
 public:
  explicit CFullPageFormatDlg(CPrintDlg& owner);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnCancel() override {}  // the page lives as long as the print dialog

  // Height and width of the selected entry; false (both untouched) when none is selected.
  bool GetSelectedSize(float& height, float& width) const;
  void SelectKind(int kind);
  int AddSize(float height, float width, int kind);
  int FindSize(float height, float width) const;
  void SelectIndex(int index, bool force);
  void LoadCustomSizes();
  void StoreCustomSizes();
  // Fills the list again from the record (after Reset).
  void Reload();

  int GetSelection() const { return selected_; }
  const std::vector<PrintSizeEntry>& Entries() const { return entries_; }

 private:
  ui::ListCtrl* List() const;
  void FillList();
  void OnItemChanged(ui::NotifyHeader& header, LRESULT& result);
  void OnRemove();
  void OnAdd();

  CPrintDlg& owner_;
  std::vector<PrintSizeEntry> entries_;
  int selected_ = -1;
  int quiet_ = 0;  // inside our own check and selection changes
  bool initialised_ = false;
};

class CAddCustomFormat : public ui::Dialog {
 public:
  // `inches`: the unit the dialog starts in.
  CAddCustomFormat(const std::string& helpFile, bool inches, QWidget* parent);

  static ui::DialogTemplate Template();
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;

  // Width and height in inches; answers the result flag.
  bool GetSize(float& width, float& height) const;
  void SetUnit(bool inches, bool force);
  bool IsInches() const { return inches_; }
  float Width() const { return width_; }
  float Height() const { return height_; }

 private:
  float Maximum() const { return inches_ ? 120.0f : 3048.0f; }
  float StartValue() const { return inches_ ? 1.0f : 10.0f; }
  void ShowValues();
  void OnUnitChanged();
  void OnWidthChanged();
  void OnHeightChanged();
  void CheckTyped(UINT id, float& value);
  bool CheckOnAdd(UINT id, float& value);
  void OnAddButton();
  LRESULT OnHelpRequest(WPARAM, LPARAM info);

  std::string helpFile_;
  float width_ = 1.0f;
  float height_ = 1.0f;
  bool inches_ = true;
  bool result_ = false;
  int quiet_ = 0;
};

}  // namespace print
