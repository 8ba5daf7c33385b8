/*
 * Drives the options dialog: it builds a tree of pages from a table, shows the selected page under
 * a header and saves the pages on OK. Each tree item carries a raw pointer to its page, while
 * pages_ owns the pages. Selecting an item first lets the old page validate itself, then creates
 * the new page's window if needed and activates it. OK validates the created pages before saving
 * any of them, and collects their changes in changeMask_. The last active page is remembered in
 * the registry for the next opening.
 */
#include "app/options_dialog/options_dlg.h"

#include <functional>

#include "foundation/registry/reg_key.h"
#include "frames/browser.h"
#include "resources/icons.h"
#include "ui/controls/static.h"
#include "ui/help.h"
#include "ui/icons.h"
#include "ui/message_box.h"
#include "ui/page_host.h"

namespace app {
namespace {

constexpr UINT kPageIconId = 305;

ui::DialogTemplate OptionsTemplate() {
  using namespace ui::tpl;
  auto tree = Tree(COptionsDlg::kTreeId, ui::TVS_HASBUTTONS | ui::TVS_HASLINES |
                                             ui::TVS_LINESATROOT | ui::TVS_SHOWSELALWAYS)
                  .Chars(26)
                  .Lines(22);
  auto pages = Column()
                   .Row(Label("", COptionsDlg::kHeaderId))
                   .Row(Custom(COptionsDlg::kPageAreaId, ui::kPageHostClass).Stretch())
                   .Stretch();
  pages.Chars(60);
  return Template(137, "選項")
      .Row(tree, pages)
      .Row(Push(COptionsDlg::kResetId, "重設成預設值(&R)"), Stretch(), DefPush(ui::IDOK, " 確定"),
           Push(ui::IDCANCEL, "取消"), Push(COptionsDlg::kHelpId, "說明"));
}

}  // namespace

// browser_ stays null when the opener is not a browser, or when the parent does not implement
// IBrowser; pages receive it through their context.
COptionsDlg::COptionsDlg(QWidget* parent, COptions* options, DataManager* dataManager,
                         bool fromBrowser, std::span<const OptionsPageRow> pages)
    : ui::Dialog(OptionsTemplate(), parent),
      options_(options),
      dataManager_(dataManager),
      browser_(fromBrowser ? dynamic_cast<IBrowser*>(parent) : nullptr),
      fromBrowser_(fromBrowser ? 1 : 0),
      table_(pages) {
  // Registered only when the id is unknown, so opening the dialog again does not register it
  // twice.
  if (!resources::FindIcon(kPageIconId))
    resources::RegisterIcon(kPageIconId, {"preferences-system", "⚙", 0x00806040});
}

COptionsDlg::~COptionsDlg() {
  // Page windows live in the page area; take them out before the pages go.
  for (auto& page : pages_)
    if (pageArea_) pageArea_->RemovePage(page.get());
  // The items hold raw page pointers, so they go before pages_.clear() frees the pages.
  if (tree_) tree_->DeleteAllItems();
  pages_.clear();
}

const ui::MessageMap& COptionsDlg::BaseMap() {
  static const auto map = ui::MessageMap::For<COptionsDlg>(ui::Dialog::BaseMap())
                              .Notify(kTreeId, ui::TVN_GETDISPINFO, &COptionsDlg::OnTreeGetDispInfo)
                              .Notify(kTreeId, ui::TVN_SELCHANGING, &COptionsDlg::OnTreeSelChanging)
                              .Notify(kTreeId, ui::TVN_SELCHANGED, &COptionsDlg::OnTreeSelChanged)
                              .Notify(kResetId, ui::BN_CLICKED, &COptionsDlg::OnReset)
                              .Notify(kHelpId, ui::BN_CLICKED, &COptionsDlg::OnHelpButton)
                              .Message(ui::WM_HELP, &COptionsDlg::OnHelp)
                              .Message(ui::WM_CONTEXTMENU, &COptionsDlg::OnContextMenu);
  return map;
}

bool COptionsDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // Both pointers have to be set before InsertPages, because selecting an item there already leads
  // to OnTreeSelChanged, which uses the page area.
  tree_ = GetDlgItem<ui::TreeCtrl>(kTreeId);
  pageArea_ = GetDlgItem<ui::PageHost>(kPageAreaId);
  helpIds_ = MakeHelpIds(GetTemplate());
  SetUpHeader();

  // The tree is given a plain pointer, so the list is kept in a member. Its single icon is index
  // 0, the one InsertPages names for each item.
  images_ = std::make_unique<ui::ImageList>(16, 16);
  images_->Add(ui::LoadIcon(kPageIconId));
  tree_->SetImageList(images_.get(), ui::TVSIL_NORMAL);

  InsertPages();

  // The page set by the opener wins, then the remembered one, then the opener's default; 0 means
  // "none" at each step.
  if (startPage_ == 0) startPage_ = ReadRememberedPage();
  if (startPage_ == 0) startPage_ = DefaultStartPage();
  // InsertPages may already have selected the wanted page; selecting again is needed only when
  // nothing or another page is selected.
  if (!tree_->GetSelectedItem() ||
      PageOf(tree_, tree_->GetSelectedItem())->GetPageId() != startPage_) {
    ui::HTREEITEM item = FindItem(startPage_);
    // A page that is not offered here (dithering on a true-colour screen, a page of another
    // dialog) would leave the dialog without a page: open at the opener's own page instead.
    if (!item) item = FindItem(DefaultStartPage());
    if (item) tree_->SelectItem(item);
  }
  return true;
}

void COptionsDlg::SetUpHeader() {
  auto* header = GetDlgItem(kHeaderId);
  if (!header) return;
  headerFont_ = header->font();
  // Qt reports a pixel size of -1 for a font set in points, so whichever unit is in use gets
  // doubled: 9 points become 18.
  if (headerFont_.pixelSize() > 0)
    headerFont_.setPixelSize(headerFont_.pixelSize() * 2);
  else
    headerFont_.setPointSizeF(headerFont_.pointSizeF() * 2);
  headerFont_.setWeight(QFont::Bold);
  headerFont_.setStyleStrategy(QFont::PreferAntialias);
  header->setFont(headerFont_);
}

void COptionsDlg::InsertPages() {
  const OptionsPageContext context{options_, dataManager_, this, globalOptions_, browser_};
  for (const OptionsPageRow& row : table_) {
    if (!PageOffered(row)) continue;
    ui::HTREEITEM parent = ui::TVI_ROOT;
    if (row.parentPageId != 0) {
      // Only items already inserted can be found, so the table must list a parent before its
      // children. Leaving out a parent leaves out its whole branch.
      parent = FindItem(row.parentPageId);
      if (!parent) continue;  // its parent is not offered either
    }
    std::unique_ptr<COptionsPage> page = row.make(context);
    // A row whose factory gives no page is skipped, and its children with it.
    if (!page) continue;
    COptionsPage* raw = page.get();
    // Moving the owner into the vector does not move the page, so `raw` stays valid for the tree
    // item.
    pages_.push_back(std::move(page));
    ui::HTREEITEM item = tree_->InsertItem(ui::kTextCallback, 0, 0, parent);
    tree_->SetItemData(item, std::uintptr_t(raw));
    if (parent != ui::TVI_ROOT) tree_->Expand(parent, ui::TVE_EXPAND);
    if (startPage_ != 0 && raw->GetPageId() == startPage_) tree_->SelectItem(item);
  }
}

COptionsPage* COptionsDlg::PageOf(const ui::TreeCtrl* tree, ui::HTREEITEM item) {
  return item ? reinterpret_cast<COptionsPage*>(tree->GetItemData(item)) : nullptr;
}

std::vector<ui::HTREEITEM> COptionsDlg::ItemsInTreeOrder() const {
  std::vector<ui::HTREEITEM> items;
  if (!tree_) return items;
  // Visits an item, then its children, then its next sibling: A with child A1, followed by B,
  // gives A, A1, B. A null item ends each level. OnOK and ResetToDefaults work through the pages
  // in this order.
  std::function<void(ui::HTREEITEM)> walk = [&](ui::HTREEITEM item) {
    for (; item; item = tree_->GetNextSiblingItem(item)) {
      items.push_back(item);
      walk(tree_->GetChildItem(item));
    }
  };
  walk(tree_->GetRootItem());
  return items;
}

ui::HTREEITEM COptionsDlg::FindItem(UINT pageId) const {
  for (ui::HTREEITEM item : ItemsInTreeOrder())
    if (PageOf(tree_, item)->GetPageId() == pageId) return item;
  return nullptr;
}

std::vector<COptionsPage*> COptionsDlg::GetPages() const {
  std::vector<COptionsPage*> pages;
  for (ui::HTREEITEM item : ItemsInTreeOrder()) pages.push_back(PageOf(tree_, item));
  return pages;
}

COptionsPage* COptionsDlg::GetPage(UINT pageId) const {
  // An unknown id gives a null item, which PageOf turns into a null page.
  return PageOf(tree_, FindItem(pageId));
}

COptionsPage* COptionsDlg::GetActivePage() const {
  return tree_ ? PageOf(tree_, tree_->GetSelectedItem()) : nullptr;
}

bool COptionsDlg::SelectPage(UINT pageId) {
  ui::HTREEITEM item = FindItem(pageId);
  // SelectItem can be vetoed by OnTreeSelChanging, so success is confirmed by looking at the
  // selection afterwards.
  return item && tree_->SelectItem(item) && tree_->GetSelectedItem() == item;
}

void COptionsDlg::EnsurePageWindow(COptionsPage* page) {
  // A page already in the area is left alone, so its unsaved entries survive switching back and
  // forth.
  if (!page || !pageArea_ || pageArea_->GetPageIndex(page) >= 0) return;
  // Adding builds the page (its initialisation loads it); the area shows only the current.
  pageArea_->AddPage(page);
}

void COptionsDlg::OnTreeGetDispInfo(ui::NotifyHeader& header, LRESULT&) {
  auto& info = static_cast<ui::NMTVDISPINFO&>(header);
  // InsertPages inserts an item before attaching its page, so a text request can find no page yet.
  if (auto* page = reinterpret_cast<COptionsPage*>(info.lParam)) info.text = page->GetTitle();
}

void COptionsDlg::OnTreeSelChanging(ui::NotifyHeader& header, LRESULT& result) {
  // Set while OnOK jumps to a failing page: validating the page being left could show a second
  // message and block the jump.
  if (forcingSelection_) return;
  auto& nm = static_cast<ui::NMTREEVIEW&>(header);
  auto* previous = reinterpret_cast<COptionsPage*>(nm.itemOld.lParam);
  // The user stays on a page whose entries are wrong; it has shown why.
  if (previous && previous->IsCreated() && !previous->Validate()) result = 1;
}

void COptionsDlg::OnTreeSelChanged(ui::NotifyHeader& header, LRESULT&) {
  auto& nm = static_cast<ui::NMTREEVIEW&>(header);
  auto* page = reinterpret_cast<COptionsPage*>(nm.itemNew.lParam);
  if (!page) return;
  // The window has to exist before it can be made the active page.
  EnsurePageWindow(page);
  SetDlgItemText(kHeaderId, page->GetTitle());
  pageArea_->SetActivePage(page);
}

void COptionsDlg::OnOK() {
  // Two passes over one list: the first only validates, so a failure on a late page cannot leave
  // earlier pages already saved.
  const std::vector<ui::HTREEITEM> items = ItemsInTreeOrder();
  for (ui::HTREEITEM item : items) {
    COptionsPage* page = PageOf(tree_, item);
    if (!page->IsCreated() || page->Validate()) continue;
    // The failing page has shown its message; it is shown now and nothing is saved.
    forcingSelection_ = true;
    tree_->SelectItem(item);
    forcingSelection_ = false;
    return;
  }
  WriteRememberedPage();
  bool changed = false;
  for (ui::HTREEITEM item : items) {
    COptionsPage* page = PageOf(tree_, item);
    if (!page->IsCreated()) continue;  // never shown: nothing to save
    // Save works largely from members, so the controls are read into them first.
    page->UpdateData(true);
    page->Save();
    if (page->IsChanged()) {
      // The same mask is handed to each changed page in turn, and the opener reads it through
      // GetChangeMask.
      page->GetChangeFlags(changeMask_);
      changed = true;
    }
  }
  // OK without a change ends as a cancel, so the opener has nothing to store or announce.
  EndDialog(changed ? ui::IDOK : ui::IDCANCEL);
}

void COptionsDlg::OnCancel() {
  // The page is remembered after Cancel too; it is not part of the edited options.
  WriteRememberedPage();
  EndDialog(ui::IDCANCEL);
}

void COptionsDlg::OnReset() {
  ResetToDefaults(true);
}

void COptionsDlg::ResetToDefaults(bool confirm) {
  // Without `confirm` the message box is never reached.
  if (confirm && ui::MessageBox(this, 1047, 0, ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDOK)
    return;
  for (COptionsPage* page : GetPages()) {
    // Defaults are set through controls, so pages not yet shown get their window here. From then
    // on they count as created, and OnOK validates and saves them too.
    EnsurePageWindow(page);
    page->SetDefaults();
    page->UpdateData(false);
  }
}

void COptionsDlg::OnHelpButton() {
  ui::HtmlHelp(nullptr, kOptionsHelpFile, ui::HH_HELP_CONTEXT, kHelpContext);
}

LRESULT COptionsDlg::OnHelp(WPARAM, LPARAM info) {
  const auto* help = reinterpret_cast<const ui::HELPINFO*>(info);
  if (help && help->item) ShowControlHelp(help->item, ui::HH_TP_HELP_WM_HELP, helpIds_, this);
  return 0;
}

LRESULT COptionsDlg::OnContextMenu(WPARAM window, LPARAM point) {
  auto* clicked = reinterpret_cast<QWidget*>(window);
  if (!clicked || !pageArea_) return 0;
  const DWORD packed = DWORD(point);
  // The position is two packed signed 16-bit halves. The cast to short keeps the sign on screens
  // left of or above the main one: 0xFFF6 is -10, not 65526.
  const QPoint global(short(LOWORD(packed)), short(HIWORD(packed)));
  // Help is given only for clicks inside the page area, not for the tree or the buttons.
  if (!pageArea_->rect().contains(pageArea_->mapFromGlobal(global))) return 0;
  if (clicked != this) ShowControlHelp(clicked, ui::HH_TP_HELP_CONTEXTMENU, helpIds_, this);
  return 0;
}

// A missing key, a missing value or a wrong size gives 0, which OnInitDialog takes as "nothing
// remembered". The id may name a page not offered now; OnInitDialog handles that as well.
UINT COptionsDlg::ReadRememberedPage() const {
  foundation::RegKey key;
  if (key.OpenRead(platform::HKEY_CURRENT_USER, kRegistryRoot) != 0) return 0;
  DWORD type = 0;
  DWORD value = 0;
  DWORD size = sizeof(value);
  if (key.QueryValue("LastOptionPage", &type, reinterpret_cast<BYTE*>(&value), &size) != 0 ||
      size != sizeof(value))
    return 0;
  return value;
}

void COptionsDlg::WriteRememberedPage() const {
  const COptionsPage* page = GetActivePage();
  // With no page selected, the earlier entry stays. A registry failure is passed over silently, as
  // it costs only the remembered page.
  if (!page) return;
  foundation::RegKey key;
  if (key.CreateWrite(platform::HKEY_CURRENT_USER, kRegistryRoot) != 0) return;
  key.SetDWORD("LastOptionPage", page->GetPageId());
  key.SetString("LastOptionPageName", page->GetTitle());
}

}  // namespace app
