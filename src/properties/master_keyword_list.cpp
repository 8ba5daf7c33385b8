/*
 * Edits the keyword list on screen while recording each accepted add, rename and removal in log_,
 * and replays that log against the catalog on OK. The rows change at once, the catalog only in
 * Apply. A row and its log entries share one id holder, kept in holders_ by row pointer; it is 0
 * for a new keyword until its add has been applied. editing_ is above zero while the dialog
 * changes rows itself, so that itemChanged is taken for a user's edit only when it is one.
 */
#include "properties/master_keyword_list.h"

#include <QLineEdit>
#include <QPushButton>
#include <QString>

#include "browse/metadata_manager.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/window.h"

namespace {

constexpr UINT kAlreadyAdded = 1086;
constexpr UINT kSeparatorsRefused = 1536;
constexpr UINT kEmptyRename = 643;
constexpr UINT kAlreadyExists = 642;
constexpr UINT kUpdateFailed = 27700;
constexpr UINT kPropertiesCaption = 988;
// Holds the row's last accepted text. When itemChanged arrives the row already shows the new text,
// so this is the only place a refused rename can be restored from.
constexpr int kOldTextRole = Qt::UserRole + 1;

// Passes the calls on to the window's metadata manager; without a manager every call fails and
// GetKeywords leaves the list empty.
class ManagerKeywordCatalog : public KeywordCatalog {
 public:
  explicit ManagerKeywordCatalog(DataManager* hub) : manager_(MetadataManagerOf(hub)) {}
  bool GetKeywords(std::vector<catalog::CDBLookupListItemRec>& out) override {
    out.clear();
    return manager_ && manager_->GetKeywordItems(out);
  }
  bool Add(const std::string& text, std::int64_t& id) override {
    std::int64_t made = 0;
    // The id goes through a local variable so that `id` keeps its value on failure. An id of 0
    // counts as failure, because 0 marks a keyword the catalog does not have yet.
    if (!manager_ || !manager_->AddKeyword(text, &made) || made == 0) return false;
    id = made;
    return true;
  }
  bool Delete(std::int64_t id) override {
    return manager_ && id != 0 && manager_->DeleteLookupListItem(id);
  }
  bool Rename(std::int64_t id, const std::string& text) override {
    return manager_ && id != 0 && manager_->ReplaceLookupListItem(id, text);
  }

 private:
  CMetadataManager* manager_;
};

ui::DialogTemplate MasterListTemplate() {
  using namespace ui::tpl;
  ui::DialogTemplate t = Template(CMasterKeywordPickerDialog::kTemplate, "關鍵字清單組態");
  ui::ControlTemplate buttons = Column();
  buttons.rows = {{Push(CMasterKeywordPickerDialog::kRenameId, "更名(&N)").Disabled()},
                  {Push(CMasterKeywordPickerDialog::kRemoveId, "移除(&R)").Disabled()},
                  {Stretch()}};
  t.Row(Label("新增關鍵字(&N):"))
      .Row(Edit(CMasterKeywordPickerDialog::kNewKeywordId).Chars(24),
           DefPush(CMasterKeywordPickerDialog::kAddId, "新增(&A)").Disabled())
      .Row(List(CMasterKeywordPickerDialog::kListId).Lines(12).Chars(24), buttons)
      .Buttons({ui::IDOK, ui::IDCANCEL});
  return t;
}

}  // namespace

std::unique_ptr<KeywordCatalog> MakeKeywordCatalog(DataManager* hub) {
  return std::make_unique<ManagerKeywordCatalog>(hub);
}

std::string KeywordEntryText(const catalog::CDBLookupListItemRec& entry) {
  return entry.value.empty() ? entry.key : entry.value;
}

bool HasKeywordSeparator(const std::string& text) {
  // The separators are ASCII characters, and in UTF-8 their bytes never occur inside a multi-byte
  // character, so a search by bytes is exact.
  return text.find_first_of(",; ") != std::string::npos;
}

CMasterKeywordPickerDialog::CMasterKeywordPickerDialog(DataManager* hub, QWidget* parent)
    : ui::Dialog(MasterListTemplate(), parent), hub_(hub), catalog_(MakeKeywordCatalog(hub)) {
  SetControlClass(kListId, [this](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    list_ = new QListWidget(p);
    list_->setSortingEnabled(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Of the view's own triggers only the edit key starts a label edit; a double click does not.
    // The rename button opens the editor through OnRename.
    list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    return list_;
  });
  SetControlClass(kNewKeywordId, [](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
    return new QLineEdit(p);
  });
}

CMasterKeywordPickerDialog::~CMasterKeywordPickerDialog() = default;

QLineEdit* CMasterKeywordPickerDialog::GetNewKeywordEdit() const {
  return qobject_cast<QLineEdit*>(GetDlgItem(kNewKeywordId));
}

bool CMasterKeywordPickerDialog::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  std::vector<catalog::CDBLookupListItemRec> keywords;
  catalog_->GetKeywords(keywords);
  for (const catalog::CDBLookupListItemRec& entry : keywords)
    AddRow(KeywordEntryText(entry), std::make_shared<std::int64_t>(entry.id));
  if (QLineEdit* edit = GetNewKeywordEdit())
    QObject::connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
      EnableDlgItem(kAddId, !text.trimmed().isEmpty());
    });
  auto click = [this](UINT id, void (CMasterKeywordPickerDialog::*handler)()) {
    if (auto* button = qobject_cast<QPushButton*>(GetDlgItem(id)))
      QObject::connect(button, &QPushButton::clicked, this,
                       [this, handler] { (this->*handler)(); });
  };
  click(kAddId, &CMasterKeywordPickerDialog::OnAdd);
  click(kRenameId, &CMasterKeywordPickerDialog::OnRename);
  click(kRemoveId, &CMasterKeywordPickerDialog::OnRemove);
  if (list_) {
    QObject::connect(list_, &QListWidget::itemSelectionChanged, this, [this] { EnableButtons(); });
    // The signal comes for any data change of a row, not only for typed text, hence the check of
    // editing_.
    QObject::connect(list_, &QListWidget::itemChanged, this, [this](QListWidgetItem* row) {
      if (!editing_) OnEndLabelEdit(row, row->text().toStdString());
    });
  }
  return true;
}

void CMasterKeywordPickerDialog::AddRow(const std::string& text, std::shared_ptr<std::int64_t> id) {
  if (!list_) return;
  ++editing_;
  auto* row = new QListWidgetItem(QString::fromStdString(text));
  row->setFlags(row->flags() | Qt::ItemIsEditable);
  row->setData(kOldTextRole, row->text());
  list_->addItem(row);
  // The map is keyed by address, so an entry must go before its row is deleted, as OnRemove does;
  // a later row could get the same address.
  holders_[row] = std::move(id);
  --editing_;
}

void CMasterKeywordPickerDialog::EnableButtons() {
  const bool any = list_ && !list_->selectedItems().isEmpty();
  EnableDlgItem(kRemoveId, any);
  EnableDlgItem(kRenameId, any);
}

void CMasterKeywordPickerDialog::OnAdd() {
  QLineEdit* edit = GetNewKeywordEdit();
  if (!edit || !list_) return;
  const QString text = edit->text().trimmed();
  if (text.isEmpty()) return;
  const std::string bytes = text.toStdString();
  // MatchFixedString ignores case, so "Cat" is refused when "cat" is listed.
  if (!list_->findItems(text, Qt::MatchFixedString).isEmpty()) {
    ui::MessageBox(this, kAlreadyAdded, kPropertiesCaption, ui::MB_ICONEXCLAMATION);
  } else if (HasKeywordSeparator(bytes)) {
    ui::MessageBox(this, kSeparatorsRefused, kPropertiesCaption, ui::MB_ICONEXCLAMATION);
  } else {
    // The log entry and the row get the same holder. Adding "sea" and renaming it to "ocean" logs
    // two steps; Apply lets the add write the new id, say 41, into the holder, and the rename then
    // reads 41 from it.
    auto holder = std::make_shared<std::int64_t>(0);
    log_.push_back({CUpdateOperation::kAdd, holder, bytes});
    AddRow(bytes, holder);
    list_->clearSelection();
    // Sorting has placed the new row somewhere in the list, so it is looked up by its text. The
    // duplicate check above ensures that no other row matches.
    const QList<QListWidgetItem*> made =
        list_->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!made.isEmpty()) {
      list_->setCurrentItem(made.front());
      made.front()->setSelected(true);
      list_->scrollToItem(made.front());
    }
  }
  edit->clear();
  edit->setFocus();
  EnableDlgItem(kAddId, false);
}

void CMasterKeywordPickerDialog::OnRename() {
  if (!list_) return;
  const QList<QListWidgetItem*> selected = list_->selectedItems();
  if (selected.isEmpty()) return;
  // The first selected row in list order.
  QListWidgetItem* first = selected.front();
  for (QListWidgetItem* row : selected)
    if (list_->row(row) < list_->row(first)) first = row;
  list_->setFocus();
  // This only opens the editor. The typed text arrives later through itemChanged, which calls
  // OnEndLabelEdit.
  list_->editItem(first);
}

bool CMasterKeywordPickerDialog::OnEndLabelEdit(QListWidgetItem* row, const std::string& text) {
  if (!row || !list_) return false;
  const QString before = row->data(kOldTextRole).toString();
  const QString after = QString::fromStdString(text);
  // Puts the old text back and logs nothing. Without the guard, setText would raise itemChanged
  // and come back here as if the user had typed the old text.
  auto reject = [&] {
    ++editing_;
    row->setText(before);
    --editing_;
    return false;
  };
  if (after.isEmpty()) {
    ui::MessageBox(this, kEmptyRename, kPropertiesCaption, ui::MB_ICONEXCLAMATION);
    return reject();
  }
  // A change of case alone counts as no change: "cat" retyped as "Cat" returns to "cat" without a
  // message.
  if (after.compare(before, Qt::CaseInsensitive) == 0) return reject();
  // The row itself usually shows the new text already and is then among the matches, so it has to
  // be left out.
  for (QListWidgetItem* other : list_->findItems(after, Qt::MatchFixedString))
    if (other != row) {
      ui::MessageBox(this, kAlreadyExists, kPropertiesCaption, ui::MB_ICONEXCLAMATION);
      return reject();
    }
  // The keyword field splits its text at separators: a name holding one could not be kept
  // on an item through it, so a rename obeys the rule of the add.
  if (HasKeywordSeparator(text)) {
    ui::MessageBox(this, kSeparatorsRefused, kPropertiesCaption, ui::MB_ICONEXCLAMATION);
    return reject();
  }
  const auto holder = holders_.find(row);
  if (holder == holders_.end()) return reject();
  // The later steps rely on this order: the log gets the rename first, then the old-text role
  // moves on, so that the next refused edit returns to this name.
  log_.push_back({CUpdateOperation::kRename, holder->second, text});
  ++editing_;
  row->setText(after);
  row->setData(kOldTextRole, after);
  --editing_;
  return true;
}

void CMasterKeywordPickerDialog::OnRemove() {
  if (!list_) return;
  int last = -1;
  for (int i = 0; i < list_->count();) {
    QListWidgetItem* row = list_->item(i);
    if (!row->isSelected()) {
      ++i;
      continue;
    }
    const auto holder = holders_.find(row);
    if (holder != holders_.end()) {
      // The log entry keeps its own share of the holder, so the id outlives both the map entry and
      // the row. Removing a keyword added in this session logs a delete after its add, and both
      // are applied.
      log_.push_back({CUpdateOperation::kDelete, holder->second, {}});
      holders_.erase(holder);
    }
    delete list_->takeItem(i);
    last = i;
  }
  if (last < 0 || list_->count() == 0) {
    EnableButtons();
    return;
  }
  // `last` is the index the last removed row had, now held by the row after it; the minimum covers
  // a removal at the end of the list.
  QListWidgetItem* next = list_->item(std::min(last, list_->count() - 1));
  list_->setCurrentItem(next);
  next->setSelected(true);
  EnableButtons();
}

// Runs the log in order and stops at the first failure. If the second of three steps fails,
// applied_ is 1, the first step stays in the catalog and the third is not tried.
bool CMasterKeywordPickerDialog::Apply() {
  applied_ = 0;
  for (const CUpdateOperation& step : log_) {
    bool ok = false;
    switch (step.kind) {
      case CUpdateOperation::kAdd:
        // Add writes the new id into the shared holder, which is how the later steps of the same
        // keyword get it.
        ok = catalog_->Add(step.text, *step.id);
        break;
      case CUpdateOperation::kDelete:
        // A holder still at 0 names no catalog entry, so the step fails without a call to the
        // catalog.
        ok = *step.id != 0 && catalog_->Delete(*step.id);
        break;
      case CUpdateOperation::kRename:
        ok = *step.id != 0 && catalog_->Rename(*step.id, step.text);
        break;
      default:
        break;
    }
    if (!ok) return false;
    // Adds are left out because a new keyword alters no entry that existed before.
    if (step.kind != CUpdateOperation::kAdd) changed_ = 1;
    ++applied_;
  }
  return true;
}

void CMasterKeywordPickerDialog::OnOK() {
  ui::Dialog::OnOK();
  // The dialog is closed; a failed step stops the log, so nothing acts on a keyword whose
  // add did not take, and the user learns that the rest was not done.
  if (!Apply()) ui::MessageBox(parentWidget(), kUpdateFailed, kPropertiesCaption, ui::MB_ICONERROR);
}
