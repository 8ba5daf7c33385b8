/*
 * Turns a double-click in an icon list of effects into a request to the editor. The combo's text
 * picks the catalogue groups that fill the list, and the clicked item's title leads back to its
 * catalogue entry. ChooseEffect records that entry as a category and page index, then queues
 * either OpenFilter or Apply. Render later reads the recorded pair to pick the imaging routine, so
 * ChooseEffect has to run before Render can produce an image.
 */
#include "editor/filters/pages/effects_browser_dlg.h"

#include <QListWidget>
#include <QTimer>
#include <algorithm>

#include "editor/catalogue/filter_catalogue.h"
#include "editor/manager/filter_cb.h"
#include "imaging/colour/adjust.h"
#include "imaging/colour/convolve.h"
#include "platform/text_case.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/dialog_template.h"

namespace editor {

namespace {

constexpr const char* kIconListClass = "EffectsIconList";

void RegisterIconList() {
  // The template is built for each page object, but the class name needs registering just once.
  if (ui::IsControlClassRegistered(kIconListClass)) return;
  ui::RegisterControlClass(kIconListClass, [](QWidget* parent, const ui::ControlTemplate&) {
    auto* view = new QListWidget(parent);
    view->setViewMode(QListView::IconMode);
    view->setIconSize(QSize(32, 32));
    view->setGridSize(QSize(CEffectsBrowserDlg::kGridWidth, CEffectsBrowserDlg::kGridHeight));
    view->setMovement(QListView::Static);
    view->setResizeMode(QListView::Adjust);
    view->setWordWrap(true);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSortingEnabled(true);
    return static_cast<QWidget*>(view);
  });
}

ui::DialogTemplate BrowserTemplate() {
  RegisterIconList();
  using namespace ui::tpl;
  using D = CEffectsBrowserDlg;
  // CBS_SORT lets the combo reorder its entries, so positions in it say nothing about the order of
  // adding. Code here finds entries by text instead.
  return Template(D::kTemplateId)
      .Child()
      .Row(DropList(D::kCategoryCombo).Style(ui::CBS_SORT).Stretch())
      .Row(Custom(D::kEffectList, kIconListClass).Stretch().Lines(12));
}

// The categories the page shows: in the combo's order of adding, and in the all-effects order.
constexpr int kComboCategories[] = {kFilterGroupArtistic,     kFilterGroupEdges,
                                    kFilterGroupEffectsColor, kFilterGroupDistort,
                                    kFilterGroupLight,        kFilterGroupUserDefined};
constexpr int kAllCategories[] = {kFilterGroupDistort,      kFilterGroupArtistic,
                                  kFilterGroupEdges,        kFilterGroupUserDefined,
                                  kFilterGroupEffectsColor, kFilterGroupLight};

}  // namespace

CEffectsBrowserDlg::CEffectsBrowserDlg(IFilterCB* editorCallback)
    : CBuiltPage({26624, 12900, {40}}, BrowserTemplate()), editor(editorCallback) {
  infoFlags = 4;
  infoOptions = 1;
}

const ui::MessageMap& CEffectsBrowserDlg::BaseMap() {
  using D = CEffectsBrowserDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kCategoryCombo, ui::CBN_SELCHANGE, &D::OnCategoryChanged);
  return map;
}

// Null when there is neither a constructor callback nor a host, or when the callback has no
// catalogue; callers test for it.
FilterCatalogue* CEffectsBrowserDlg::Catalogue() const {
  IFilterCB* cb = Editor();
  return cb ? cb->GetFilterCatalogue() : nullptr;
}

std::string CEffectsBrowserDlg::GetDescription(int forHistory) {
  // The undo step names the effect that ran.
  if (forHistory && !ranEffect.empty()) return ranEffect;
  return resources::LoadString(26624);
}

bool CEffectsBrowserDlg::OnInitDialog() {
  CListedPage::OnInitDialog();
  allEffects = resources::LoadString(kAllEffectsText);
  // Stays null if the control is missing or is no QListWidget, which is why the fill methods test
  // it.
  list = qobject_cast<QListWidget*>(GetDlgItem(kEffectList));
  if (list) {
    QObject::connect(list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
      if (item && item->isSelected()) ChooseEffect(item->text().toStdString());
    });
  }
  FillCombo();
  // The page starts on every effect: the combo sorts, and in another language the
  // all-effects text need not come first.
  if (auto* combo = GetDlgItem<ui::ComboBox>(kCategoryCombo))
    combo->SetCurSel(std::max(0, combo->FindStringExact(-1, allEffects)));
  FillList();
  // Opening the page changes nothing yet. IsModified reports 1 only after ChooseEffect has picked
  // an effect that runs at once.
  runFlag = 0;
  return true;
}

void CEffectsBrowserDlg::FillCombo() {
  auto* combo = GetDlgItem<ui::ComboBox>(kCategoryCombo);
  if (!combo) return;
  combo->ResetContent();
  if (list) list->clear();
  if (combo->FindStringExact(-1, allEffects) < 0) combo->AddString(allEffects);
  // Without a catalogue the combo offers just the all-effects text, and FillList leaves the list
  // empty.
  if (FilterCatalogue* catalogue = Catalogue())
    for (int code : kComboCategories)
      if (FilterCatalogueGroup* group = catalogue->GetGroup(code)) combo->AddString(group->title);
}

void CEffectsBrowserDlg::FillList() {
  if (!list) return;
  list->clear();
  auto* combo = GetDlgItem<ui::ComboBox>(kCategoryCombo);
  FilterCatalogue* catalogue = Catalogue();
  if (!combo || !catalogue || combo->GetCurSel() < 0) return;
  auto add = [this](FilterCatalogueGroup* group) {
    if (!group) return;
    for (FilterCatalogueEntry& page : group->pages) {
      auto* item = new QListWidgetItem(page.GetIcon(), QString::fromStdString(page.title));
      item->setData(Qt::UserRole, page.pageIndex);
      list->addItem(item);
    }
  };
  const std::string chosen = combo->GetLBText(combo->GetCurSel());
  if (!platform::EqualsNoCase(chosen, allEffects)) {
    add(catalogue->FindGroupByTitle(chosen));
  } else {
    for (int code : kAllCategories) add(catalogue->GetGroup(code));
  }
  // Sorting by title mixes the categories, so the order of kAllCategories does not show in the
  // list.
  list->sortItems(Qt::AscendingOrder);
}

void CEffectsBrowserDlg::OnCategoryChanged() {
  FillList();
}

// The lookup goes by title, and the group is then found through the entry's groupTitle. Every
// failing lookup returns before category, entry or the run state change, so an unknown title
// leaves the previous choice intact.
bool CEffectsBrowserDlg::ChooseEffect(const std::string& text) {
  FilterCatalogue* catalogue = Catalogue();
  IFilterCB* cb = Editor();
  if (!catalogue || !cb) return false;
  FilterCatalogueEntry* page = catalogue->FindPage(text);
  if (!page) return false;
  FilterCatalogueGroup* group = catalogue->FindGroupByTitle(page->groupTitle);
  if (!group) return false;
  category = group->code;
  entry = page->pageIndex;
  // Opening a group or applying closes this one, and this page with it: the editor is asked
  // once the double-click has returned.
  if (page->opensDialog) {
    // The name is copied into a string that the lambda owns, so the pointer given to OpenFilter
    // stays valid when the timer fires. With this page as the timer's context, the call is dropped
    // if the page is destroyed first.
    const std::string name = FilterCatalogue::GetGroupName(group->code);
    const int tab = page->pageIndex;
    QTimer::singleShot(0, this, [cb, name, tab] { cb->OpenFilter(name.c_str(), tab); });
  } else {
    // Both are set before Apply is queued, so that IsModified and GetDescription already answer
    // for this effect when the editor asks.
    runFlag = 1;
    ranEffect = page->title;
    QTimer::singleShot(0, this, [cb] { cb->Apply(0); });
  }
  return true;
}

// The numbers are catalogue page indexes within a group, so they must change together with the
// catalogue's. For example, category kFilterGroupEffectsColor with entry 3 runs the sepia routine.
// Any other pair, including the initial -1 and -1, returns null.
imaging::Dib* CEffectsBrowserDlg::Render(const PageRender& run) {
  imaging::Dib* out = nullptr;
  if (category == kFilterGroupEdges && entry == 0)
    out = imaging::EdgeDetectDib(run.source, run.progress, run.context);
  else if (category == kFilterGroupEffectsColor && entry == 2)
    out = imaging::NegativeDib(run.source, run.progress, run.context);
  else if (category == kFilterGroupEffectsColor && entry == 3)
    out = imaging::SepiaDib(run.source, 8, 24, run.progress, run.context);
  else if (category == kFilterGroupArtistic && entry == 12)
    out = imaging::CrosshatchDib(run.source, run.progress, run.context);
  else if (category == kFilterGroupArtistic && entry == 13)
    out = imaging::PencilDrawingDib(run.source, run.progress, run.context);
  return out;
}

}  // namespace editor
