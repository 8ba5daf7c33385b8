#pragma once
// The filter pages of the groups, each with its fixed facts: title, help topic and the
// DibPixelFormat codes it is meant to take. A page is admitted to its group only once it
// overrides SupportsFormat, that is once it is built; until then its group offers the pages
// that are.
#include <initializer_list>
#include <string>
#include <vector>

#include "editor/filters/tab_filter_page.h"

namespace editor {

// What every page of the list knows of itself.
struct PageFacts {
  UINT titleId;
  int helpId;
  std::initializer_list<int> formats;  // empty: any format
};

class CListedPage : public CTabFilterPage {
 public:
  CListedPage(const PageFacts& facts, ui::DialogTemplate pageTemplate);

  int Initialize(FilterInfo* info, IFilterCB* host) override;
  // The title (forHistory 0) as its undo step's text too.
  std::string GetDescription(int forHistory) override;
  int GetHelpId() override { return helpId; }

 protected:
  // Whether `format` is one the page is meant to take; a built page answers SupportsFormat
  // with it.
  int Listed(int format) const;
  // The flags and options the page states when it becomes current.
  std::uint32_t infoFlags = 0;
  std::uint32_t infoOptions = 0;

 private:
  UINT titleId;
  int helpId;
  std::vector<int> formats;
};

#define PICORA_LISTED_PAGE(Class)    \
  class Class : public CListedPage { \
   public:                           \
    Class();                         \
  };

// COLOR
PICORA_LISTED_PAGE(CColorHSLDlg)
PICORA_LISTED_PAGE(CColorRGBDlg)
PICORA_LISTED_PAGE(CColorCastDlg)
PICORA_LISTED_PAGE(CColorAutoDlg)
// EXPOSURE: every page is built (exposure_auto_dlg.h, exposure_brightness_dlg.h,
// exposure_levels_dlg.h, curves_dlg.h)
// SHARPNESS
PICORA_LISTED_PAGE(CSharpnessSimpleDlg)
PICORA_LISTED_PAGE(CSharpnessUnsharpMaskDlg)
PICORA_LISTED_PAGE(CSharpnessBlurDlg)
// NOISE
PICORA_LISTED_PAGE(CNoiseRemoveDlg)
PICORA_LISTED_PAGE(CNoiseAddDlg)
// EFFECTS, ROTATE, RESIZE, REDEYE, CROP, BUBBLETEXT
PICORA_LISTED_PAGE(CEffectsBrowserDlg)
PICORA_LISTED_PAGE(CRotateAngleDlg)
PICORA_LISTED_PAGE(CFlipDlg)
PICORA_LISTED_PAGE(CResizeDlg)
PICORA_LISTED_PAGE(CRedeyeDlg)
PICORA_LISTED_PAGE(CCropDlg)
PICORA_LISTED_PAGE(CBubbleTextDlg)
// USER_DEFINED and the edge effects of ARTISTIC
PICORA_LISTED_PAGE(CUserDefinedConvolutionDlg)
PICORA_LISTED_PAGE(CWindDlg)
PICORA_LISTED_PAGE(CFurryEdgesDlg)
PICORA_LISTED_PAGE(CColoredEdgesDlg)

#undef PICORA_LISTED_PAGE

}  // namespace editor
