#pragma once
// The Artistic group's edge-driven pages: wind streaks colour along edges in one direction,
// furry edges grows fur along them, coloured edges draws them in a colour, optionally on a
// blurred copy. The pages hold the effect's parameters, pick the edge (and blur) kernel from
// the built-in kernels and make random seeds; the image library does the pixels.
#include <string>
#include <vector>

#include "editor/filters/pages/page_classes.h"
#include "editor/filters/support_controls.h"
#include "imaging/colour/convolve.h"

namespace editor {

// The edge kernels all three pages offer, by kernel id in list order.
const std::vector<int>& EdgeKernelOrder();
// The blur kernels of the coloured-edges page, by kernel id in list order.
const std::vector<int>& BlurKernelOrder();

// What the wind and furry-edges pages share: sliders, an edge kernel list, two colours each
// with a "use the image's colours" box, a direction dial and a random seed.
class CEdgeStreakPage : public CBuiltPage<CEdgeStreakPage> {
 public:
  struct Ids {
    UINT templateId;
    UINT sliders[4];  // 0 when unused
    UINT kernelList;
    UINT backgroundCheck, backgroundPicker;
    UINT colourCheck, colourPicker;
    UINT anglePlace;
    UINT seedButton, seedEdit;
  };
  struct SliderSetup {
    UINT captionId;
    int minimum, maximum, initial;
  };
  // The settings, named as the documents name them.
  struct Values {
    int sliders[4] = {};
    int kernelId = 0;
    int useImageBackground = 1;
    COLORREF background = 0;
    int useImageColour = 0;
    COLORREF colour = 0;
    int angle = 0;
    int seed = 0;
  };

  // The names of the settings that differ between the two pages' documents.
  struct Names {
    const char* sliders[4];  // null when unused
    const char* colourFlag;
    const char* colour;
  };
  using DocumentOf = std::string (*)(const Values& values);

  // `names` and `document` name the settings as the page's documents name them.
  CEdgeStreakPage(const PageFacts& facts, const Ids& ids, std::vector<SliderSetup> setups,
                  const Values& initial, UINT colourCaptionId, const Names& names,
                  DocumentOf document);
  static const ui::MessageMap& BaseMap();

  int ReadSettings(SettingsBlob* blob) override;
  void Serialize(std::string* text) override;

  const Values& GetValues();
  // Takes `values` (sliders held to their ranges, the seed to 0..999) and shows them.
  void SetValues(const Values& values);
  // The kernel of the list's chosen entry (the stored id before the window exists).
  imaging::ConvolutionPreset GetKernel() const;
  CAngleCtrlWrapper& GetAngleWrapper() { return angleWrapper; }
  const Ids& GetIds() const { return ids; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnSliderChanged(WPARAM, LPARAM);
  LRESULT OnAngleChanged(WPARAM, LPARAM lParam);
  void OnAngleEdit();
  void OnPickerChanged(WPARAM, LPARAM);
  void OnControl(UINT id);
  void OnKernelChosen();
  void OnSeedButton();
  void OnSeedEdit();
  void ShowValues();

  Ids ids;
  std::vector<SliderSetup> setups;
  Values values;
  UINT colourCaptionId;
  Names names;
  DocumentOf document;
  CAngleCtrlWrapper angleWrapper;
  bool showing = false;
};

class CWindDlg : public CEdgeStreakPage {
 public:
  static constexpr const char* kCommand = "Wind";
  enum Slider { kStrength = 0, kThreshold = 1, kChanceOfWind = 2 };

  CWindDlg();
  imaging::Dib* Render(const PageRender& run) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  static std::string Document(const Values& v);
};

class CFurryEdgesDlg : public CEdgeStreakPage {
 public:
  static constexpr const char* kCommand = "FurryEdges";
  enum Slider { kFrequency = 0, kThreshold = 1, kFurLength = 2, kVariance = 3 };

  CFurryEdgesDlg();
  imaging::Dib* Render(const PageRender& run) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  static std::string Document(const Values& v);
  // The routine's direction: the dial's angle turned by -90 degrees.
  static int RoutineAngle(int angle) { return angle - 90 < 0 ? angle - 90 + 360 : angle - 90; }
};

class CColoredEdgesDlg : public CBuiltPage<CColoredEdgesDlg> {
 public:
  static constexpr UINT kTemplateId = 26032;
  static constexpr UINT kIntensity = 26470;
  static constexpr UINT kPicker = 26303;
  static constexpr UINT kEdgeList = 26304;
  static constexpr UINT kBlurList = 26305;
  static constexpr UINT kUseBlur = 26306;
  static constexpr const char* kCommand = "ColoredEdges";

  CColoredEdgesDlg();
  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;

  int GetIntensity() const { return SliderValue(kIntensity, intensity); }
  int GetEdgePosition() const { return edgePosition; }
  int GetBlurPosition() const { return blurPosition; }

 protected:
  bool OnInitDialog() override;

 private:
  void OnChanged(WPARAM, LPARAM);
  void OnUseBlur();
  void OnLists();
  void Show();

  int intensity = 20;
  COLORREF colour = 0;
  int useBlur = 1;
  int edgePosition = 0;
  int blurPosition = 0;
};

}  // namespace editor
