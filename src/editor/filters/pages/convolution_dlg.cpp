/*
 * Lets the user type a 7 by 7 grid of whole-number weights with a divisor and a bias, or pick a
 * built-in kernel, and convolves the picture with it. The member kernel is the working state:
 * typing flows from the grid into it through CollectKernel, while presets and stored settings are
 * put into it first and then shown by ShowKernel. Render and Serialize read kernel, not the
 * controls. While code fills the fields, suppress keeps their change notices from being taken for
 * typing.
 */
#include "editor/filters/pages/convolution_dlg.h"

#include <QBoxLayout>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "editor/document/command_document.h"
#include "editor/document/settings_blob.h"
#include "editor/filters/support_controls.h"
#include "imaging/effects/effect.h"
#include "imaging/pixel_format.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/edit.h"

namespace editor {

namespace {

constexpr UINT kIdsDivisor = 28179;
constexpr UINT kIdsBias = 28180;
constexpr UINT kIdsClear = 28181;
constexpr UINT kIdsBuiltIn = 28182;
constexpr UINT kIdsSize = 28184;
// Bounds the kernel record in both directions: the text Serialize writes and the buffer
// ReadSettings reads into.
constexpr int kTextBytes = 1024;
// Pixels between two cells of the grid.
constexpr int kCellSpacing = 2;

ui::DialogTemplate ConvolutionTemplate() {
  using namespace ui::tpl;
  using D = CUserDefinedConvolutionDlg;
  ui::DialogTemplate t = Template(D::kTemplateId).Child();
  t.Row(Stretch());  // the presets bar's place
  t.Row(Label(resources::LoadString(kIdsBuiltIn)), DropList(D::kPresetList).Stretch());
  // Three characters a cell (a weight such as "-12"): seven of them fit the edit panel.
  for (int r = 0; r < 7; ++r) {
    std::vector<ui::ControlTemplate> row;
    // The ids run on without gaps, row by row, which lets one NotifyRange cover the grid and lets
    // CollectKernel walk it with a single index.
    for (int c = 0; c < 7; ++c) row.push_back(Edit(D::kFirstCell + UINT(7 * r + c)).Chars(3));
    t.rows.push_back(std::move(row));
  }
  t.Row(Label(resources::LoadString(kIdsDivisor)), Edit(D::kDivisor).Chars(6),
        Label(resources::LoadString(kIdsBias)), Edit(D::kBias).Chars(6), Stretch());
  t.Row(Label(resources::LoadString(kIdsSize)), Label("", D::kSizeText), Stretch(),
        Push(D::kClear, resources::LoadString(kIdsClear)));
  t.Row(Stretch());
  return t;
}

// Row 3, column 3, the centre, is kFirstCell + 24.
UINT CellId(int row, int column) {
  return CUserDefinedConvolutionDlg::kFirstCell + UINT(7 * row + column);
}

}  // namespace

// Runs the effect on a 24-bit copy when the source is 256-level grey and turns the result back to
// grey; other formats go straight to the effect. The caller owns the returned image, and null
// means there was no source or a step failed.
imaging::Dib* RunThroughColour(const imaging::Dib* source,
                               const std::function<imaging::Dib*(const imaging::Dib*)>& effect) {
  if (!source) return nullptr;
  if (source->GetPixelFormat() != imaging::kFormatGrey256) return effect(source);
  std::unique_ptr<imaging::Dib> colour(imaging::ConvertDibFormat(source, imaging::kFormatRgb24));
  if (!colour || colour.get() == source) {
    // If the conversion handed back the source itself, it belongs to the caller, so the pointer is
    // released rather than deleted.
    colour.release();
    return nullptr;
  }
  std::unique_ptr<imaging::Dib> done(effect(colour.get()));
  if (!done) return nullptr;
  imaging::Dib* grey = imaging::ConvertDibFormat(done.get(), imaging::kFormatGrey256);
  // When no conversion was needed, grey and done are one image; ownership is passed on, as done
  // would otherwise delete the image being returned.
  if (grey == done.get()) return done.release();
  return grey;
}

// Maps list positions to preset ids: position 8 holds id 16, not 8. Ids 0 to 32 each appear once.
const std::vector<int>& CUserDefinedConvolutionDlg::BuiltInOrder() {
  static const std::vector<int> order = {0,  1,  2,  3,  4,  5,  6,  7,  16, 17, 18,
                                         19, 22, 23, 25, 26, 27, 29, 30, 31, 8,  9,
                                         10, 11, 12, 20, 21, 13, 14, 15, 24, 28, 32};
  return order;
}

CUserDefinedConvolutionDlg::CUserDefinedConvolutionDlg()
    : CBuiltPage({26764, 12922, {40, 72}}, ConvolutionTemplate()) {
  infoFlags = 7;
  infoOptions = 7;
}

const ui::MessageMap& CUserDefinedConvolutionDlg::BaseMap() {
  using D = CUserDefinedConvolutionDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .NotifyRange(kFirstCell, kLastCell, ui::EN_CHANGE, &D::OnCellChanged)
                              .Notify(kDivisor, ui::EN_CHANGE, &D::OnDivisorOrBias)
                              .Notify(kBias, ui::EN_CHANGE, &D::OnDivisorOrBias)
                              .Command(kClear, &D::OnClear)
                              .Notify(kPresetList, ui::CBN_SELCHANGE, &D::OnPresetChosen);
  return map;
}

bool CUserDefinedConvolutionDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  // The grid's seven columns stand close together, as one table, so that it fits the
  // editor's panel.
  if (auto* rows = qobject_cast<QBoxLayout*>(layout()))
    for (int i = 0; i < rows->count(); ++i)
      if (QLayout* row = rows->itemAt(i)->layout())
        for (int r = 0; r < 7; ++r)
          if (row->indexOf(GetDlgItem(CellId(r, 0))) >= 0) row->setSpacing(kCellSpacing);
  if (auto* list = GetDlgItem<ui::ComboBox>(kPresetList)) {
    LetKernelListNarrow(list);
    imaging::ConvolutionPreset preset;
    for (int id : BuiltInOrder())
      if (imaging::GetConvolutionPreset(&preset, id)) list->AddString(preset.name);
  }
  // The page opens on an empty grid with no list entry selected; whatever kernel held before is
  // replaced.
  ClearKernel();
  if (auto* list = GetDlgItem<ui::ComboBox>(kPresetList)) list->SetCurSel(-1);
  SettingsChanged();
  return true;
}

// Finds the smallest centred square that holds the non-zero weights. A weight at row 2, column 5
// is 1 and 2 steps from the centre, so the size is 2 * 2 + 1 = 5. A lone centre weight gives 1,
// and an empty grid gives 0.
int CUserDefinedConvolutionDlg::KernelSizeOf(const int cells[49]) {
  int size = 0;
  for (int r = 0; r < 7; ++r)
    for (int c = 0; c < 7; ++c)
      if (cells[7 * r + c] != 0)
        size = std::max(size, 2 * std::max(std::abs(r - 3), std::abs(c - 3)) + 1);
  return size;
}

void CUserDefinedConvolutionDlg::CollectKernel() {
  if (!IsCreated()) return;
  int cells[49] = {};
  // atoi reads an empty cell, or one holding just a minus sign, as 0, so half-typed input does no
  // more than count as no weight.
  for (int i = 0; i < 49; ++i) cells[i] = std::atoi(GetDlgItemText(kFirstCell + UINT(i)).c_str());
  const int size = KernelSizeOf(cells);
  std::fill(std::begin(kernel.kernel), std::end(kernel.kernel), 0);
  // Sizes above 0 are odd, so the margin is even on both sides. For size 3 it is 2: the weights
  // come from rows and columns 2 to 4, packed three to a row, and grid cell 24 lands at kernel
  // index 4.
  const int a = (7 - size) / 2;
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c) kernel.kernel[size * r + c] = cells[7 * (a + r) + a + c];
  kernel.size = size;
  kernel.divisor = std::atoi(GetDlgItemText(kDivisor).c_str());
  kernel.bias = std::atoi(GetDlgItemText(kBias).c_str());
  SetDlgItemText(kSizeText, std::to_string(size) + "x" + std::to_string(size));
}

// Writes kernel into the fields, then reads it back so that the size matches the weights shown.
// Without a window it does nothing and kernel stays as it was set.
void CUserDefinedConvolutionDlg::ShowKernel() {
  if (!IsCreated()) return;
  // Without this, the first cell written would set off CollectKernel, which would overwrite the
  // kernel still being copied out.
  suppress = true;
  for (UINT id = kFirstCell; id <= kLastCell; ++id) SetDlgItemText(id, "0");
  // Holds the size to the grid, so the cell ids computed below stay within its 49 cells. Smaller
  // kernels are centred: size 3 starts at row and column 2.
  const int size = std::clamp(kernel.size, 0, 7);
  const int a = (7 - size) / 2;
  for (int r = 0; r < size; ++r)
    for (int c = 0; c < size; ++c)
      SetDlgItemText(CellId(a + r, a + c), std::to_string(kernel.kernel[size * r + c]));
  SetDlgItemText(kDivisor, std::to_string(kernel.divisor));
  SetDlgItemText(kBias, std::to_string(kernel.bias));
  suppress = false;
  // Outer rings of zeros shrink the size.
  const std::string name = kernel.name;
  CollectKernel();
  std::snprintf(kernel.name, sizeof(kernel.name), "%s", name.c_str());
  SettingsChanged();
}

void CUserDefinedConvolutionDlg::ClearKernel() {
  // The name goes too, so a preset's name does not cling to a cleared kernel.
  kernel = imaging::ConvolutionPreset{};
  if (!IsCreated()) return;
  suppress = true;
  for (UINT id = kFirstCell; id <= kLastCell; ++id) SetDlgItemText(id, "0");
  SetDlgItemText(kDivisor, "1");
  SetDlgItemText(kBias, "0");
  suppress = false;
  CollectKernel();
  SettingsChanged();
}

// The id of the changed cell is not needed: one weight can change the size and with it the packing
// of the whole kernel, so everything is collected again.
void CUserDefinedConvolutionDlg::OnCellChanged(UINT) {
  if (suppress) return;
  CollectKernel();
  SettingsChanged();
}

void CUserDefinedConvolutionDlg::OnDivisorOrBias() {
  if (suppress) return;
  // These two numbers have no effect on size or packing, so the grid is not read again.
  kernel.divisor = std::atoi(GetDlgItemText(kDivisor).c_str());
  kernel.bias = std::atoi(GetDlgItemText(kBias).c_str());
  SettingsChanged();
}

void CUserDefinedConvolutionDlg::OnClear() {
  ClearKernel();
  if (auto* list = GetDlgItem<ui::ComboBox>(kPresetList)) list->SetCurSel(-1);
}

void CUserDefinedConvolutionDlg::OnPresetChosen() {
  auto* list = GetDlgItem<ui::ComboBox>(kPresetList);
  const int chosen = list ? list->GetCurSel() : -1;
  // Leaves the kernel alone when nothing is selected, and keeps the index within BuiltInOrder.
  if (chosen < 0 || chosen >= int(BuiltInOrder().size())) return;
  // Cleared first, so that nothing of the former kernel remains beside what the preset fills in.
  ClearKernel();
  imaging::GetConvolutionPreset(&kernel, BuiltInOrder()[std::size_t(chosen)]);
  ShowKernel();
}

// The selection follows the name in kernel, not its weights; ShowKernel keeps that name when it
// collects the grid again.
void CUserDefinedConvolutionDlg::SelectListEntryByName() {
  auto* list = GetDlgItem<ui::ComboBox>(kPresetList);
  if (!list) return;
  list->SetCurSel(list->FindStringExact(-1, kernel.name));
}

imaging::Dib* CUserDefinedConvolutionDlg::Render(const PageRender& run) {
  // Size 0 means the grid holds no weights, so there is nothing to convolve with and the picture
  // comes back as a copy.
  if (kernel.size == 0) return UnchangedCopy(*run.source);
  // The run works on its own copy, so a change to the page during it cannot mix two kernels.
  const imaging::ConvolutionPreset k = kernel;
  return RunThroughColour(run.source, [&](const imaging::Dib* image) {
    return imaging::ConvolveDib(image, k.kernel, k.size, k.divisor, k.bias, run.progress,
                                run.context);
  });
}

void CUserDefinedConvolutionDlg::Serialize(std::string* text) {
  if (!text) return;
  CommandDocument document;
  document.Create(kCommand);
  std::string record = imaging::FormatKernelRecord(kernel);
  // Cut to 1023 characters, which leaves room for the closing zero in the buffer ReadSettings
  // uses.
  if (record.size() >= std::size_t(kTextBytes)) record.resize(kTextBytes - 1);
  document.SetStringParameter(kFilterParameter, record.c_str());
  document.Write(text);
}

int CUserDefinedConvolutionDlg::ReadSettings(SettingsBlob* blob) {
  CommandDocument document;
  if (!ParseSettings(blob, &document)) return 0;
  char record[kTextBytes] = {};
  // A document without the kernel parameter is refused before the page changes.
  if (!document.GetStringParameter(kFilterParameter, record, kTextBytes)) return 0;
  // A stored kernel is outside input: one the record cannot hold leaves the page as it was.
  imaging::ConvolutionPreset parsed = kernel;
  if (!imaging::ParseKernelRecord(record, &parsed)) return 0;
  kernel = parsed;
  ShowKernel();
  SelectListEntryByName();
  SettingsChanged();
  return 1;
}

void CUserDefinedConvolutionDlg::GetDefaultPresets(IDefaultConfigListSet* set) {
  CommandDocument document;
  document.Create(kCommand);
  // Stored under the same command and parameter that Serialize uses, so ReadSettings takes the
  // preset like any saved setting.
  document.SetStringParameter(kFilterParameter, kDefaultFilter);
  std::string text;
  document.Write(&text);
  AddDefaultPreset(set, 26765, text);
}

}  // namespace editor
