/*
 * Builds the quick-search group, keeps its choices in the search options and turns what was typed
 * into a search request. The constructor registers factories for the special controls, so the
 * pointers to the choice buttons and the link are usable only once the dialog exists; OnInitDialog
 * then fills the controls and restores the stored state. The choices are written back when a
 * request is filled and again on destruction, while the search type is stored at once on every
 * change. Starting a search, updating the groups and syncing with the browser are posted to the
 * search window, not done here.
 */
#include "panes/search/search_quick_dlg.h"

#include <QLineEdit>

#include "app/settings/browser_options.h"
#include "browse/metadata_manager.h"
#include "foundation/controls/icon_controls.h"
#include "foundation/controls/my_hyperlink.h"
#include "foundation/util/window_helpers.h"
#include "frames/browser.h"
#include "model/database_session.h"
#include "panes/search/search_messages.h"
#include "resources/strings.h"
#include "ui/controls/combo_box.h"
#include "ui/draw.h"
#include "ui/icons.h"

namespace {

constexpr UINT kSyncTip = 1326;
// The strings of the text choices, in choice order, and the bit of "SearchQuickFlags" that
// keeps each.
constexpr UINT kTextChoiceStrings[] = {1213, 1214, 1215, 1217, 1216, 1218, 1379};
// Bit 6 is skipped because kImagesOnlyBit keeps the images-only choice in the same number, so
// choice 6 (kFolders) goes to bit 7. This table, the string table and TextChoice share one index
// order and must change together.
constexpr int kTextChoiceBits[] = {0, 1, 2, 3, 4, 5, 7};
constexpr UINT kImagesOnlyString = 1212;
constexpr int kImagesOnlyBit = 6;
// Client fields of group 2 the quick text is looked for in.
constexpr int kTextGroup = 2;
constexpr int kCaptionField = 19;
constexpr int kNotesField = 20;
constexpr int kKeywordsField = 22;
constexpr std::int32_t kOperatorEqual = 1;

ui::DialogTemplate QuickTemplate() {
  using namespace ui::tpl;
  // The two Push entries and the last label only hold places: the constructor replaces them by id
  // with choice buttons and a hyperlink.
  return Template(CSearchQuickDlg::kTemplateId)
      .Child()
      .Row(Label("搜尋資料夾或檔案名為:", CSearchQuickDlg::kNameLabelId).Stretch())
      .Row(DropDown(CSearchQuickDlg::kNameId).Stretch(), Push(CSearchQuickDlg::kNameOptionsId, ""))
      .Row(Label("包括下列文字: ", CSearchQuickDlg::kTextLabelId).Stretch())
      .Row(DropDown(CSearchQuickDlg::kTextId).Stretch(), Push(CSearchQuickDlg::kTextOptionsId, ""))
      .Row(Label("在...搜尋:", CSearchQuickDlg::kScopeLabelId).Stretch())
      .Row(Radio(CSearchQuickDlg::kWholeCatalogId, "整個資料庫(&E)").Group().Stretch())
      .Row(Radio(CSearchQuickDlg::kChosenScopeId, "指定資料夾和類別").Stretch())
      .Row(Label("與瀏覽窗格同步", CSearchQuickDlg::kSyncLinkId).Stretch());
}

// Runs of blanks count as one separator; nothing is made of the words themselves.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t i = 0;
  // "red  car " gives "red" and "car": after "car" the scan skips the last blank, start and end
  // meet at the end of the text, and the length test keeps an empty word out. Only the space
  // character separates; a tab stays inside its word.
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    std::size_t end = i;
    while (end < text.size() && text[end] != ' ') ++end;
    if (end > i) words.push_back(text.substr(i, end - i));
    i = end;
  }
  return words;
}

}  // namespace

CSearchQuickDlg::CSearchQuickDlg(IBrowser* host, QWidget* searchWnd, QWidget* parent)
    : CSearchGroupDlg(QuickTemplate(), host, searchWnd, parent) {
  SetControlClass(kTextOptionsId, ChoiceButton(textOptions_));
  SetControlClass(kNameOptionsId, ChoiceButton(nameOptions_));
  // The factory records the link as it creates it. OnInitDialog and SetSearchType use syncLink_
  // without a null test, so neither may run before the controls are created.
  SetControlClass(kSyncLinkId, [this](QWidget* p, const ui::ControlTemplate& t) -> QWidget* {
    syncLink_ = new foundation::CMyHyperLink(t.text, p);
    return syncLink_;
  });
}

CSearchQuickDlg::~CSearchQuickDlg() {
  // A dialog that was never created has no choices to save, and storing then would have nothing to
  // read.
  if (IsCreated()) StoreChoices();
}

const ui::MessageMap& CSearchQuickDlg::GetMessageMap() const {
  static const auto map =
      ui::MessageMap::For<CSearchQuickDlg>(CSearchGroupDlg::BaseMap())
          .Notify(kWholeCatalogId, ui::BN_CLICKED, &CSearchQuickDlg::OnWholeCatalog)
          .Notify(kChosenScopeId, ui::BN_CLICKED, &CSearchQuickDlg::OnChosenScope)
          .Message(foundation::WM_HYPERLINK_CLICKED, &CSearchQuickDlg::OnSyncLink);
  return map;
}

ui::ComboBox* CSearchQuickDlg::TextBox() const {
  return GetDlgItem<ui::ComboBox>(kTextId);
}

ui::ComboBox* CSearchQuickDlg::NameBox() const {
  return GetDlgItem<ui::ComboBox>(kNameId);
}

bool CSearchQuickDlg::OnInitDialog() {
  CResizingDialog::OnInitDialog();
  LayOutGroup({kNameLabelId, kNameId, kTextLabelId, kTextId, kScopeLabelId, kWholeCatalogId,
               kChosenScopeId, kSyncLinkId},
              {kNameOptionsId, kTextOptionsId});
  // The choices must be added before LoadChoices runs, because it sets their values by index.
  for (std::size_t i = 0; i < std::size(kTextChoiceStrings); ++i)
    textOptions_->AddChoice(resources::LoadString(kTextChoiceStrings[i]), 0);
  nameOptions_->AddChoice(resources::LoadString(kImagesOnlyString), 0);
  foundation::LoadComboHistory(TextBox(), app::kRegistryRoot, kTextHistory);
  foundation::LoadComboHistory(NameBox(), app::kRegistryRoot, kNameHistory);
  NameBox()->LimitText(kNameLimit);
  // Enter in either box starts a search.
  for (ui::ComboBox* box : {TextBox(), NameBox()})
    if (QLineEdit* edit = box->lineEdit())
      QObject::connect(edit, &QLineEdit::returnPressed, this, [this] { OnOK(); });
  LoadChoices();
  syncLink_->SetNotifyParent(true);
  syncLink_->SetToolTipText(resources::LoadString(kSyncTip));
  syncLink_->SetHoverColor(ui::GetSysColor(ui::COLOR_HOTLIGHT));
  // Comes after the controls are set up, since SetSearchType touches the radio buttons and the
  // link. It also posts the group update, so the search window is told of the restored type too.
  SetSearchType(options_ ? options_->GetSearchOptions().Access()->searchType : 0);
  return true;
}

void CSearchQuickDlg::OnOK() {
  PostToSearchWnd(WM_SEARCH_COMMAND, kSearchStart);
}

void CSearchQuickDlg::LoadChoices() {
  // Without options the default 93 (64 + 16 + 8 + 4 + 1) sets bits 0, 2, 3, 4 and 6: all words,
  // caption, keywords, notes and images only.
  const int flags = options_ ? options_->GetSearchOptions().Access()->quickFlags : 93;
  for (std::size_t i = 0; i < std::size(kTextChoiceBits); ++i)
    textOptions_->SetChoiceValue(int(i), (flags >> kTextChoiceBits[i]) & 1);
  nameOptions_->SetChoiceValue(0, (flags >> kImagesOnlyBit) & 1);
}

void CSearchQuickDlg::StoreChoices() {
  // The count test keeps a dialog whose choices are not yet added from overwriting the stored
  // flags with 0.
  if (!options_ || !textOptions_ || textOptions_->GetChoiceCount() == 0) return;
  // The number is rebuilt from 0, so a choice switched off loses its bit. With only folders and
  // images only chosen it becomes 128 + 64 = 192.
  int flags = 0;
  for (std::size_t i = 0; i < std::size(kTextChoiceBits); ++i)
    if (textOptions_->GetChoiceValue(int(i))) flags |= 1 << kTextChoiceBits[i];
  if (nameOptions_->GetChoiceValue(0)) flags |= 1 << kImagesOnlyBit;
  options_->GetSearchOptions().Access()->quickFlags = flags;
}

void CSearchQuickDlg::SetSearchType(int type) {
  // Any nonzero type counts as 1, so the stored value, the radio buttons and the link's enabled
  // state agree on two cases.
  searchType_ = type ? 1 : 0;
  if (options_) options_->GetSearchOptions().Access()->searchType = searchType_;
  CheckRadioButton(kWholeCatalogId, kChosenScopeId, searchType_ ? kChosenScopeId : kWholeCatalogId);
  syncLink_->setEnabled(searchType_ == 1);
  syncLink_->update();
  PostToSearchWnd(WM_SEARCH_UPDATE_GROUPS, 0);
}

void CSearchQuickDlg::OnWholeCatalog() {
  SetSearchType(0);
}

void CSearchQuickDlg::OnChosenScope() {
  SetSearchType(1);
}

LRESULT CSearchQuickDlg::OnSyncLink(WPARAM, LPARAM) {
  PostToSearchWnd(WM_SEARCH_SYNC_BROWSER, 0);
  return 0;
}

void CSearchQuickDlg::ClearTexts() {
  // Drops the list selection as well as the text. The choices, the search type and the saved
  // histories are left alone.
  TextBox()->SetCurSel(-1);
  TextBox()->SetWindowText({});
  NameBox()->SetCurSel(-1);
  NameBox()->SetWindowText({});
}

void CSearchQuickDlg::FillRequest(CSearchRecord& request) {
  // Both texts are read before the histories are saved, so nothing the save does to the boxes can
  // alter this request. The name is cut to the limit here as well as in the box.
  const std::string text = TextBox()->GetWindowText();
  const std::string name = NameBox()->GetWindowText().substr(0, kNameLimit);
  foundation::SaveComboHistory(TextBox(), true, kHistoryLimit, 0, app::kRegistryRoot, kTextHistory);
  foundation::SaveComboHistory(NameBox(), true, kHistoryLimit, 0, app::kRegistryRoot, kNameHistory);
  // Flags are only added, never cleared, so bits the caller has already set survive.
  if (searchType_ == 0) request.flags |= kSearchRequestWholeCatalog;
  StoreChoices();
  if (textOptions_->GetChoiceValue(kAllWords)) request.flags |= kSearchRequestAllWords;
  if (textOptions_->GetChoiceValue(kOnlyAllWords)) request.flags |= kSearchRequestOnlyAllWords;
  AddTextWords(request, text);
  request.namePatterns = name;
  if (nameOptions_->GetChoiceValue(0)) AddImagesOnlyPhrase(request);
}

void CSearchQuickDlg::AddTextWords(CSearchRecord& request, const std::string& text) {
  const std::vector<std::string> words = SplitWords(text);
  // With no words the request's text fields stay untouched: no field is looked up and
  // kSearchRequestText is not added here.
  if (words.empty()) return;
  request.searchWords.insert(request.searchWords.end(), words.begin(), words.end());
  // Reset first, so that 0 means no keyword field unless the lookup below finds one.
  request.lookupFieldId = 0;
  CMetadataManager* metadata = MetadataManagerOf(host_ ? host_->GetDataManager() : nullptr);
  // Without a metadata manager each lookup fails and no field id is added. The id variable is
  // shared by the lookups, so it may be read only after a success.
  const auto lookUp = [&](int field, std::int64_t& id) {
    return metadata && metadata->GetFieldSetFieldId(kTextGroup, field, id);
  };
  std::int64_t id = 0;
  if (textOptions_->GetChoiceValue(kCaption)) {
    if (lookUp(kCaptionField, id)) request.textFieldIds.push_back(id);
    // Set by the choice itself, whether or not the field was found.
    request.flags |= kSearchRequestText;
  }
  if (textOptions_->GetChoiceValue(kKeywords)) {
    // Keywords go into their own member, apart from the caption and notes ids that are collected
    // in textFieldIds.
    if (lookUp(kKeywordsField, id)) request.lookupFieldId = id;
    request.flags |= kSearchRequestText;
  }
  if (textOptions_->GetChoiceValue(kNotes)) {
    if (lookUp(kNotesField, id)) request.textFieldIds.push_back(id);
    request.flags |= kSearchRequestText;
  }
  if (textOptions_->GetChoiceValue(kCategories))
    request.flags |= kSearchRequestText | kSearchRequestTextCategories;
  if (textOptions_->GetChoiceValue(kFolders))
    request.flags |= kSearchRequestText | kSearchRequestTextFolders;
}

void CSearchQuickDlg::AddImagesOnlyPhrase(CSearchRecord& request) {
  DataManager* hub = host_ ? host_->GetDataManager() : nullptr;
  CDatabaseSession* session = hub ? hub->GetDatabase() : nullptr;
  // Without an open database there is no type id to compare with, so the request is left without
  // this condition.
  if (!session) return;
  // Only the low 32 bits of the id are written: 0x100000005 would give the phrase value "5".
  const auto type = std::uint32_t(session->GetImageAssetTypeId() & 0xFFFFFFFFu);
  request.phrases.emplace_back("AssetTypeID", kOperatorEqual, std::to_string(type));
}
