#pragma once
// CCurvesDlg: the Exposure group's tone-curve page. The user edits one curve per channel (RGB,
// red, green, blue) in the curve control; the page keeps every channel's nodes and lookup
// table, has the control turn nodes into tables and hands the four tables to the image
// library's curve routine.
#include <array>
#include <vector>

#include "editor/filters/pages/page_classes.h"
#include "imaging/histogram_data.h"

namespace editor {

class CGradientWindow;

class CCurvesDlg : public CBuiltPage<CCurvesDlg> {
 public:
  static constexpr UINT kTemplateId = 26036;
  static constexpr UINT kChannelCombo = 26492;
  static constexpr UINT kShowHistogram = 26497;
  static constexpr UINT kCurve = 26491;
  static constexpr UINT kVerticalGradient = 26494;
  static constexpr UINT kHorizontalGradient = 26493;
  static constexpr UINT kWarning = 26496;
  static constexpr UINT kResetButton = 26495;
  static constexpr const char* kCommand = "Curves";
  // The curve control's client size: a straight curve runs from (0, kCurveHeight) to
  // (kCurveWidth, 0).
  static constexpr int kCurveWidth = 191, kCurveHeight = 197;
  static constexpr int kMaxNodes = 256;

  enum Channel { kRed = 0, kBlue = 1, kGreen = 2, kRGB = 3 };
  struct Node {
    int x = 0, y = 0;
  };

  CCurvesDlg();

  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  // Stored presets are outside input: a node count outside 2..256, a missing node or one
  // outside the table's levels refuses the whole document and every curve stays.
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;
  void ResetToDefaults() override;
  int IsModified() override;
  void UpdateHistogram(const imaging::Dib* image) override;
  void OnImageChanged() override;

  int GetChannel() const { return channel; }
  int GetTableSize() const { return tableSize; }
  int GetNodeCount(int c) const { return counts[std::size_t(c)]; }
  Node GetNode(int c, int i) const { return nodes[std::size_t(c)][std::size_t(i)]; }
  const int* GetTable(int c) const { return tables[std::size_t(c)].data(); }
  // Replaces channel c's nodes (as the user would by dragging) and stores the channel.
  bool SetCurve(int c, const std::vector<Node>& curve);
  QWidget* Curve() const;

 protected:
  bool OnInitDialog() override;
  // Paints string 26815 ("output") turned by 270 degrees left of the vertical gradient.
  void paintEvent(QPaintEvent* event) override;

 private:
  LRESULT OnCurveChanged(WPARAM, LPARAM);
  void OnChannel();
  void OnShowHistogram();
  void OnWarning() { SettingsChanged(); }
  void OnReset();
  void Reset();
  void StoreChannel(int c);
  void LoadChannel(int c);
  void FillTable(int c);
  // Fills every channel's table at `size` entries, keeping the curve on show.
  void FillTables(int size);
  int ChannelOfCombo() const;
  void TellGradients();
  LRESULT ToCurve(UINT msg, WPARAM wParam = 0, LPARAM lParam = 0) const;

  std::array<int, 4> counts{0, 0, 0, 0};
  std::array<std::array<Node, kMaxNodes>, 4> nodes{};
  std::array<std::vector<int>, 4> tables;
  int tableSize = 256;
  int channel = kRGB;
  int selection = 0;
  int showHistogram = 1;
  int warning = 0;
  imaging::HistogramData histogram;
};

}  // namespace editor
