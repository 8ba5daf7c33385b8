#pragma once
// The fifteen filter groups the editor opens by factory key: thin sheets whose constructors
// build their pages and admit those that take the image's DibPixelFormat.
#include "editor/filters/pages/bubble_text_dlg.h"
#include "editor/filters/pages/colour_pages.h"
#include "editor/filters/pages/convolution_dlg.h"
#include "editor/filters/pages/crop_dlg.h"
#include "editor/filters/pages/curves_dlg.h"
#include "editor/filters/pages/effect_edge_pages.h"
#include "editor/filters/pages/effects_browser_dlg.h"
#include "editor/filters/pages/exposure_auto_dlg.h"
#include "editor/filters/pages/exposure_brightness_dlg.h"
#include "editor/filters/pages/exposure_levels_dlg.h"
#include "editor/filters/pages/flip_rotate_pages.h"
#include "editor/filters/pages/noise_pages.h"
#include "editor/filters/pages/page_classes.h"
#include "editor/filters/pages/redeye_dlg.h"
#include "editor/filters/pages/resize_dlg.h"
#include "editor/filters/pages/sharpness_pages.h"
#include "editor/filters/pages/slider_pages.h"
#include "editor/filters/tab_filter_sheet.h"

namespace editor {

class FilterGroupTable;

class CColorDlg : public CTabFilterSheet {
 public:
  explicit CColorDlg(int format);

 private:
  CColorHSLDlg hsl;
  CColorRGBDlg rgb;
  CColorCastDlg cast;
  CColorAutoDlg autoColor;
};

class CExposureDlg : public CTabFilterSheet {
 public:
  explicit CExposureDlg(int format);

 private:
  CExposureAutoDlg autoExposure;
  CExposureBrightnessDlg brightness;
  CExposureLevelsDlg levels;
  CCurvesDlg curves;
};

class CSharpnessDlg : public CTabFilterSheet {
 public:
  explicit CSharpnessDlg(int format);
  // 100 % with the preview bar open: sharpness is judged pixel by pixel.
  int GetDefaultZoom() override { return 17; }
  int GetDefaultPreviewBarState() override { return 1; }

 private:
  CSharpnessSimpleDlg simple;
  CSharpnessUnsharpMaskDlg unsharpMask;
  CSharpnessBlurDlg blur;
};

class CNoiseDlg : public CTabFilterSheet {
 public:
  explicit CNoiseDlg(int format);
  int GetDefaultZoom() override { return 17; }
  int GetDefaultPreviewBarState() override { return 1; }

 private:
  CNoiseRemoveDlg remove;
  CNoiseAddDlg add;
};

class CEffectsBrowserDlgParent : public CTabFilterSheet {
 public:
  CEffectsBrowserDlgParent(int format, IFilterCB* editor);

 private:
  CEffectsBrowserDlg effects;
};

class CRotateDlg : public CTabFilterSheet {
 public:
  explicit CRotateDlg(int format);

 private:
  CRotateAngleDlg angle;
  CFlipDlg flip;
};

class CResizeDlgParent : public CTabFilterSheet {
 public:
  CResizeDlgParent(int format, int outputFormat);

 private:
  CResizeDlg resize;
};

class CRedEyeDlgParent : public CTabFilterSheet {
 public:
  explicit CRedEyeDlgParent(int format);

 private:
  CRedeyeDlg redeye;
};

class CCropDlgParent : public CTabFilterSheet {
 public:
  CCropDlgParent(int format, int outputFormat);

 private:
  CCropDlg crop;
};

class CBubbleTextDlgParent : public CTabFilterSheet {
 public:
  explicit CBubbleTextDlgParent(int format);

 private:
  CBubbleTextDlg bubble;
};

// The slider-page groups: their pages come with the slider page.
class CDistortDlg : public CTabFilterSheet {
 public:
  explicit CDistortDlg(int format);

 private:
  SliderPageList pages;
};

class CArtisticDlg : public CTabFilterSheet {
 public:
  // The editor is the host from the start: the group asks its effect catalogue.
  CArtisticDlg(int format, IFilterCB* editor);

 private:
  SliderPageList pages;
  CColoredEdgesDlg coloredEdges;
  CFurryEdgesDlg furryEdges;
  CWindDlg wind;
};

class CUserDefinedDlg : public CTabFilterSheet {
 public:
  explicit CUserDefinedDlg(int format);

 private:
  CUserDefinedConvolutionDlg convolution;
};

class CEffectsColorDlg : public CTabFilterSheet {
 public:
  explicit CEffectsColorDlg(int format);

 private:
  SliderPageList pages;
};

class CLightDlg : public CTabFilterSheet {
 public:
  explicit CLightDlg(int format);

 private:
  SliderPageList pages;
};

// Puts the fifteen groups into `table` under their factory keys.
void InstallFilterGroups(FilterGroupTable& table);

// The program's editor opens these groups: every table made from now on starts with them.
void RegisterFilterGroups();

}  // namespace editor
