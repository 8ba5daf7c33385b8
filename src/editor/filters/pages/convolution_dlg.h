#pragma once
// The User Defined group's page: an integer kernel of up to 7 x 7 typed into a grid, with a
// divisor and a bias, or one of the built-in kernels; the image is convolved with it. The
// settings carry the kernel as one line of text "name,size,v1,...,divisor,bias".
#include <functional>
#include <string>
#include <vector>

#include "editor/filters/pages/page_classes.h"
#include "imaging/colour/convolve.h"

namespace editor {

// Runs `effect` on a 24-bit form of an 8-bit grey source and answers the result as 8-bit
// grey again; other sources go to `effect` as they are. The kernel routines step three bytes
// per pixel and would read a grey row wrongly.
imaging::Dib* RunThroughColour(const imaging::Dib* source,
                               const std::function<imaging::Dib*(const imaging::Dib*)>& effect);

class CUserDefinedConvolutionDlg : public CBuiltPage<CUserDefinedConvolutionDlg> {
 public:
  static constexpr UINT kTemplateId = 26034;
  static constexpr UINT kFirstCell = 26513;  // row r, column c: kFirstCell + 7 r + c
  static constexpr UINT kLastCell = kFirstCell + 48;
  static constexpr UINT kDivisor = 26501;
  static constexpr UINT kBias = 26502;
  static constexpr UINT kClear = 26503;
  static constexpr UINT kSizeText = 26504;
  static constexpr UINT kPresetList = 26481;
  static constexpr const char* kCommand = "UserDefinedConvolution";
  static constexpr const char* kFilterParameter = "Filter";
  static constexpr const char* kDefaultFilter = "Sobel North 3x3,3,-1,-2,-1,0,0,0,1,2,1,1,0";
  // The built-in kernels by id, in list order.
  static const std::vector<int>& BuiltInOrder();

  CUserDefinedConvolutionDlg();
  static const ui::MessageMap& BaseMap();

  imaging::Dib* Render(const PageRender& run) override;
  int ReadSettings(SettingsBlob* blob) override;
  void GetDefaultPresets(IDefaultConfigListSet* set) override;
  void Serialize(std::string* text) override;

  // The grid: the record shown, the record read back from the edits, all cleared.
  void ShowKernel();
  void CollectKernel();
  void ClearKernel();
  const imaging::ConvolutionPreset& GetKernel() const { return kernel; }
  // The size of the smallest centred square holding every non-zero cell of a 7 x 7 grid.
  static int KernelSizeOf(const int cells[49]);

 protected:
  bool OnInitDialog() override;

 private:
  void OnCellChanged(UINT id);
  void OnDivisorOrBias();
  void OnClear();
  void OnPresetChosen();
  void SelectListEntryByName();

  imaging::ConvolutionPreset kernel;
  bool suppress = false;
};

}  // namespace editor
