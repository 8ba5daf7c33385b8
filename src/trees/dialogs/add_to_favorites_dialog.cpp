/*
 * Asks for the name of a shortcut to a folder or file and keeps the resulting file name for the
 * caller. OnInitDialog works out the target path and fills in a proposed name; OnNameChanged then
 * keeps the OK button in step with the text. OnOK checks the trimmed name and adds the link suffix
 * before it closes the dialog.
 */
#include "trees/dialogs/add_to_favorites_dialog.h"

#include <QFileInfo>
#include <QString>
#include <cctype>

#include "foundation/util/path_helpers.h"
#include "model/virtual_folder.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/static.h"
#include "ui/message_box.h"

namespace {

constexpr std::string_view kForbidden = "\\/:*?\"<>|";
constexpr std::string_view kLinkSuffix = ".lnk";

ui::DialogTemplate FavoritesTemplate() {
  using namespace ui::tpl;
  return Template(CAddToFavoritesDlg::kTemplateId, "新增至我的最愛")
      .Row(Image(CAddToFavoritesDlg::kIconId),
           Label("<target>", CAddToFavoritesDlg::kTargetId).Style(ui::SS_PATHELLIPSIS).Stretch())
      .Row(Line())
      .Row(Label("捷徑名(&S):"), Edit(CAddToFavoritesDlg::kNameId).Chars(32).Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL})
      .MinWidth(48);
}

// The suffix must be given in lower case, as only the text is lowered: "Trip.LNK" matches ".lnk".
// The length test keeps the index subtraction from wrapping below zero.
bool EndsWithNoCase(const std::string& text, std::string_view suffix) {
  if (text.size() < suffix.size()) return false;
  for (std::size_t i = 0; i < suffix.size(); ++i) {
    const char c = text[text.size() - suffix.size() + i];
    // The cast matters for bytes above 127, which may be negative as char and are then not valid
    // for tolower.
    if (std::tolower(static_cast<unsigned char>(c)) != suffix[i]) return false;
  }
  return true;
}

std::string Trimmed(const std::string& text) {
  return QString::fromStdString(text).trimmed().toStdString();
}

}  // namespace

CAddToFavoritesDlg::CAddToFavoritesDlg(IBrowser* host, QWidget* owner, DirEntryRefCountPtr item)
    : ui::Dialog(FavoritesTemplate(), owner), host_(host), item_(std::move(item)) {}

const ui::MessageMap& CAddToFavoritesDlg::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CAddToFavoritesDlg>(ui::Dialog::BaseMap())
                              .Notify(kNameId, ui::EN_CHANGE, &CAddToFavoritesDlg::OnNameChanged);
  return map;
}

// For a file, "C:/Docs/report.v2.txt" gives "report.v2", as only the last extension goes; a folder
// called "Trip 2.5" keeps its full name.
std::string CAddToFavoritesDlg::ProposedName(const std::string& target, bool isFolder) {
  const QFileInfo info(QString::fromStdString(target));
  // A folder's name is its title whole; a file's loses its extension.
  std::string name = (isFolder ? info.fileName() : info.completeBaseName()).toStdString();
  // A root has no name of its own: its path stands for it.
  if (name.empty()) name = target;
  // Comes after the root fallback, whose path holds such characters: "C:/" ends up as "C".
  std::erase_if(name, [](char c) { return kForbidden.find(c) != std::string_view::npos; });
  return name;
}

// The name is kept as typed: a dot in it ("Trip 2.5") is part of the name, not an extension
// to be replaced.
std::string CAddToFavoritesDlg::ShortcutFileName(const std::string& name) {
  return EndsWithNoCase(name, kLinkSuffix) ? name : name + std::string(kLinkSuffix);
}

bool CAddToFavoritesDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  bool isFolder = false;
  if (item_) {
    FolderPtr folder = item_->IsFolder() ? item_->GetFolder() : FolderPtr();
    isFolder = folder != nullptr;
    target_ = folder ? folder->GetPath() : item_->GetPath();
    GetDlgItem<ui::Static>(kIconId)->SetIcon(item_->GetIcon(true), 32);
  }
  SetDlgItemText(kTargetId, target_);
  SetDlgItemText(kNameId, ProposedName(target_, isFolder));
  // Called directly so that OK has the right state from the start, whether or not setting the text
  // raises a change notification.
  OnNameChanged();
  return true;
}

void CAddToFavoritesDlg::OnNameChanged() {
  EnableDlgItem(ui::IDOK, !Trimmed(GetDlgItemText(kNameId)).empty());
}

void CAddToFavoritesDlg::OnOK() {
  const std::string name = Trimmed(GetDlgItemText(kNameId));
  if (name.empty()) return;
  // The name is tested without the suffix. On failure the dialog stays open with the typed text,
  // and shortcutName_ is left as it was.
  if (!foundation::ValidateFileName(nullptr, name)) {
    ui::MessageBox(this, resources::LoadString(kForbiddenNameText), windowTitle().toStdString(),
                   ui::MB_OK | ui::MB_ICONWARNING);
    return;
  }
  shortcutName_ = ShortcutFileName(name);
  EndDialog(ui::IDOK);
}
