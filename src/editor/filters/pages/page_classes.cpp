#include "editor/filters/pages/page_classes.h"

#include <algorithm>
#include <cstring>

#include "platform/utf8.h"
#include "resources/strings.h"

namespace editor {

namespace {

ui::DialogTemplate PageTemplate() {
  return ui::tpl::Template(0).Child();
}

}  // namespace

CListedPage::CListedPage(const PageFacts& facts, ui::DialogTemplate pageTemplate)
    : CTabFilterPage(std::move(pageTemplate)),
      titleId(facts.titleId),
      helpId(facts.helpId),
      formats(facts.formats) {}

int CListedPage::Initialize(FilterInfo* info, IFilterCB* newHost) {
  CTabFilterPage::Initialize(info, newHost);
  FillInfo(info, infoFlags, infoOptions, titleId);
  return 1;
}

std::string CListedPage::GetDescription(int /*forHistory*/) {
  return resources::LoadString(titleId);
}

int CListedPage::Listed(int format) const {
  return formats.empty() || std::find(formats.begin(), formats.end(), format) != formats.end() ? 1
                                                                                               : 0;
}

// The list: title string, help topic, the formats each page is meant to take (40 24-bit
// colour, 48 64-bit colour, 72 8-bit grey, 80 16-bit grey; none listed: any).
CColorHSLDlg::CColorHSLDlg() : CListedPage({26635, 12220, {40, 48}}, PageTemplate()) {}
CColorRGBDlg::CColorRGBDlg() : CListedPage({26634, 12230, {40, 48}}, PageTemplate()) {}
CColorCastDlg::CColorCastDlg() : CListedPage({26636, 12210, {40, 48}}, PageTemplate()) {}
CColorAutoDlg::CColorAutoDlg() : CListedPage({26637, 12200, {40}}, PageTemplate()) {}
CSharpnessSimpleDlg::CSharpnessSimpleDlg()
    : CListedPage({26626, 12400, {40, 48, 80}}, PageTemplate()) {}
CSharpnessUnsharpMaskDlg::CSharpnessUnsharpMaskDlg()
    : CListedPage({26630, 12410, {40, 48}}, PageTemplate()) {}
CSharpnessBlurDlg::CSharpnessBlurDlg() : CListedPage({26639, 12420, {40}}, PageTemplate()) {}
CNoiseRemoveDlg::CNoiseRemoveDlg() : CListedPage({26650, 12500, {40}}, PageTemplate()) {}
CNoiseAddDlg::CNoiseAddDlg() : CListedPage({26629, 12510, {40}}, PageTemplate()) {}
CEffectsBrowserDlg::CEffectsBrowserDlg() : CListedPage({26624, 12900, {40}}, PageTemplate()) {}
CRotateAngleDlg::CRotateAngleDlg() : CListedPage({26628, 12800, {}}, PageTemplate()) {}
CFlipDlg::CFlipDlg() : CListedPage({26647, 12850, {}}, PageTemplate()) {}
CResizeDlg::CResizeDlg() : CListedPage({26627, 12600, {}}, PageTemplate()) {}
CRedeyeDlg::CRedeyeDlg() : CListedPage({26621, 12300, {40, 48}}, PageTemplate()) {}
CCropDlg::CCropDlg() : CListedPage({26623, 12700, {}}, PageTemplate()) {}
CBubbleTextDlg::CBubbleTextDlg() : CListedPage({26651, 2900, {40}}, PageTemplate()) {}
CUserDefinedConvolutionDlg::CUserDefinedConvolutionDlg()
    : CListedPage({26764, 12922, {40, 72}}, PageTemplate()) {}
CWindDlg::CWindDlg() : CListedPage({26752, 0, {40, 72}}, PageTemplate()) {}
CFurryEdgesDlg::CFurryEdgesDlg() : CListedPage({26766, 0, {40, 72}}, PageTemplate()) {}
CColoredEdgesDlg::CColoredEdgesDlg() : CListedPage({26748, 0, {40, 72}}, PageTemplate()) {}

}  // namespace editor
