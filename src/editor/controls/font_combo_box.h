#pragma once
// CFontComboBox: the font-name list of the text-bubble page, filled with the screen's font
// families, each item drawn in its own typeface. The item data is the font type: 4 for a
// scalable (outline) font, 1 for a bitmap font.
#include <string>

#include "ui/controls/combo_box.h"

namespace editor {

inline constexpr std::uintptr_t kRasterFontType = 1;
inline constexpr std::uintptr_t kTrueTypeFontType = 4;
inline constexpr int kFontItemHeight = 20;

class CFontComboBox : public ui::ComboBox {
 public:
  explicit CFontComboBox(QWidget* parent = nullptr);

  void FillFonts();
  // The selected face name; empty when nothing is selected.
  std::string GetSelectedFont() const;
  // Selects the first face whose name begins with `name` (without case); its index or CB_ERR.
  int SelectFont(const std::string& name);

 protected:
  void DrawItem(ui::DRAWITEMSTRUCT& item) override;
  void MeasureItem(ui::MEASUREITEMSTRUCT& item) override;
};

}  // namespace editor
