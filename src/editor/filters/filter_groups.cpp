/*
 * Builds the editor's filter sheets and makes them available by key. A sheet holds its pages, as
 * plain members or in a list of pointers, and its constructor offers them to AdmitPage with the
 * image's pixel format. Small templates wrap those constructors as factory functions with the
 * signatures the table takes, and InstallFilterGroups stores one per key, so a sheet and its pages
 * come into being only when its factory is called. RegisterFilterGroups hands that installer to
 * FilterGroupTable as its default.
 */
#include "editor/filters/filter_groups.h"

#include <memory>

#include "editor/catalogue/filter_catalogue.h"
#include "editor/manager/filter_cb.h"
#include "editor/manager/filter_group_table.h"

namespace editor {

CColorDlg::CColorDlg(int format) : CTabFilterSheet("Color") {
  for (CTabFilterPage* page :
       {static_cast<CTabFilterPage*>(&hsl), static_cast<CTabFilterPage*>(&rgb),
        static_cast<CTabFilterPage*>(&cast), static_cast<CTabFilterPage*>(&autoColor)})
    AdmitPage(page, format);
}

CExposureDlg::CExposureDlg(int format) : CTabFilterSheet("Exposure") {
  for (CTabFilterPage* page :
       {static_cast<CTabFilterPage*>(&autoExposure), static_cast<CTabFilterPage*>(&brightness),
        static_cast<CTabFilterPage*>(&levels), static_cast<CTabFilterPage*>(&curves)})
    AdmitPage(page, format);
}

CSharpnessDlg::CSharpnessDlg(int format) : CTabFilterSheet("Sharpness") {
  for (CTabFilterPage* page :
       {static_cast<CTabFilterPage*>(&simple), static_cast<CTabFilterPage*>(&unsharpMask),
        static_cast<CTabFilterPage*>(&blur)})
    AdmitPage(page, format);
}

CNoiseDlg::CNoiseDlg(int format) : CTabFilterSheet("Noise") {
  AdmitPage(&remove, format);
  AdmitPage(&add, format);
}

CEffectsBrowserDlgParent::CEffectsBrowserDlgParent(int format, IFilterCB* editor)
    : CTabFilterSheet("Effects"), effects(editor) {
  AdmitPage(&effects, format);
}

CRotateDlg::CRotateDlg(int format) : CTabFilterSheet("Rotate/Flip") {
  AdmitPage(&angle, format);
  AdmitPage(&flip, format);
}

CResizeDlgParent::CResizeDlgParent(int format, int outputFormat) : CTabFilterSheet("Resize") {
  AdmitPage(&resize, format);
  resize.SetEncoderFormat(std::uint32_t(outputFormat));
}

CRedEyeDlgParent::CRedEyeDlgParent(int format) : CTabFilterSheet("Red Eye") {
  AdmitPage(&redeye, format);
}

CCropDlgParent::CCropDlgParent(int format, int outputFormat) : CTabFilterSheet("Crop") {
  AdmitPage(&crop, format);
  crop.SetEncoderFormat(std::uint32_t(outputFormat));
}

CBubbleTextDlgParent::CBubbleTextDlgParent(int format) : CTabFilterSheet("Add Text") {
  AdmitPage(&bubble, format);
}

CDistortDlg::CDistortDlg(int format) : CTabFilterSheet("Distort"), pages(MakeDistortPages()) {
  // The list keeps ownership and AdmitPage gets a plain pointer, so `pages` must not drop an entry
  // while the sheet uses it.
  for (auto& page : pages) AdmitPage(page.get(), format);
}

CArtisticDlg::CArtisticDlg(int format, IFilterCB* editor) : CTabFilterSheet("Artistic") {
  callback_ = editor;
  // Creates a slider page, leaves it owned by `pages` and returns a plain pointer to it. A later
  // push_back may move the owning pointers but not the pages themselves, so earlier results stay
  // valid.
  auto slider = [this](int code) -> CTabFilterPage* {
    pages.push_back(MakeSliderPage(code));
    return pages.back().get();
  };
  // A braced list is evaluated from left to right, so the slider pages are created in the order
  // shown, with the member pages slotted in between them and at the end.
  const std::vector<CTabFilterPage*> order = {
      slider(kEffectBlinds),         slider(kEffectContours),
      slider(kEffectSmudge),         &coloredEdges,
      slider(kEffectEmboss),         &furryEdges,
      slider(kEffectOilPaint),       slider(kEffectPixelExplosion),
      slider(kEffectDiffuseTiles),   slider(kEffectSheetMetal),
      slider(kEffectTopographicMap), &wind};
  // Only the effects the editor's catalogue lists are offered; without a catalogue (a host
  // other than the editor) every page that takes the format is.
  FilterCatalogue* catalogue = editor ? editor->GetFilterCatalogue() : nullptr;
  // The lookup goes by GetDescription(0), so that text has to match what the catalogue knows the
  // page by. A page that is passed over is still owned by the sheet, just not admitted.
  for (CTabFilterPage* page : order)
    if (!catalogue || catalogue->FindPage(page->GetDescription(0))) AdmitPage(page, format);
}

CUserDefinedDlg::CUserDefinedDlg(int format) : CTabFilterSheet("UserDefined") {
  AdmitPage(&convolution, format);
}

CEffectsColorDlg::CEffectsColorDlg(int format)
    : CTabFilterSheet("Effects Color"), pages(MakeEffectsColorPages()) {
  for (auto& page : pages) AdmitPage(page.get(), format);
}

CLightDlg::CLightDlg(int format) : CTabFilterSheet("Light"), pages(MakeLightPages()) {
  for (auto& page : pages) AdmitPage(page.get(), format);
}

namespace {

// Needs a Group that can be built from the format alone; the editor argument is dropped.
template <class Group>
FilterGroupTable::Constructor ByFormat() {
  return [](int format, IFilterCB*) -> std::unique_ptr<IFilterBase> {
    return std::make_unique<Group>(format);
  };
}

template <class Group>
FilterGroupTable::Constructor WithEditor() {
  return [](int format, IFilterCB* editor) -> std::unique_ptr<IFilterBase> {
    return std::make_unique<Group>(format, editor);
  };
}

// CROP and RESIZE get the format id of the picture's file, for their file-size estimates.
template <class Group>
FilterGroupTable::OutputFormatConstructor WithOutputFormat() {
  // Both arguments are plain ints, so swapping them would still compile: the image's pixel format
  // comes first, the file's format id second.
  return [](int format, int outputFormat) -> std::unique_ptr<IFilterBase> {
    return std::make_unique<Group>(format, outputFormat);
  };
}

}  // namespace

void InstallFilterGroups(FilterGroupTable& table) {
  table.Install("COLOR", ByFormat<CColorDlg>());
  table.Install("EXPOSURE", ByFormat<CExposureDlg>());
  table.Install("SHARPNESS", ByFormat<CSharpnessDlg>());
  table.Install("NOISE", ByFormat<CNoiseDlg>());
  table.Install("EFFECTS", WithEditor<CEffectsBrowserDlgParent>());
  table.Install("ROTATE", ByFormat<CRotateDlg>());
  // RESIZE and CROP go through a separate call because their factories take a second int where the
  // others take the editor.
  table.InstallWithOutputFormat("RESIZE", WithOutputFormat<CResizeDlgParent>());
  table.Install("REDEYE", ByFormat<CRedEyeDlgParent>());
  table.InstallWithOutputFormat("CROP", WithOutputFormat<CCropDlgParent>());
  table.Install("BUBBLETEXT", ByFormat<CBubbleTextDlgParent>());
  table.Install("DISTORT", ByFormat<CDistortDlg>());
  table.Install("ARTISTIC", WithEditor<CArtisticDlg>());
  table.Install("USER_DEFINED", ByFormat<CUserDefinedDlg>());
  table.Install("EFFECTS_COLOR", ByFormat<CEffectsColorDlg>());
  table.Install("LIGHT", ByFormat<CLightDlg>());
}

void RegisterFilterGroups() {
  FilterGroupTable::SetDefaults(&InstallFilterGroups);
}

}  // namespace editor
