#pragma once
// The master keyword list: the catalog's keyword lookup list, the keywords that can be given
// to items. CMasterKeywordPickerDialog (dialog 105, "關鍵字清單組態") edits it: additions,
// renames and removals are logged in the order made and applied to the catalog on OK only;
// Cancel leaves the catalog untouched. A keyword never contains a separator of the keyword
// field (comma, semicolon, space), whether added or renamed, so the field can always list it.
#include <QListWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "catalog/storage/records.h"
#include "ui/dialog.h"

class DataManager;
class QLineEdit;

// The catalog calls the keyword dialogs make; MakeKeywordCatalog gives the window's metadata
// manager's. Ids are whole 64-bit catalog ids.
class KeywordCatalog {
 public:
  virtual ~KeywordCatalog() = default;
  virtual bool GetKeywords(std::vector<catalog::CDBLookupListItemRec>& out) = 0;
  // The new keyword's id into `id`; false (id untouched) when the catalog did not add it.
  virtual bool Add(const std::string& text, std::int64_t& id) = 0;
  virtual bool Delete(std::int64_t id) = 0;
  virtual bool Rename(std::int64_t id, const std::string& text) = 0;
};
std::unique_ptr<KeywordCatalog> MakeKeywordCatalog(DataManager* hub);

// The text of a keyword entry: its value, else its key.
std::string KeywordEntryText(const catalog::CDBLookupListItemRec& entry);
// Whether the text holds a comma, a semicolon or a space.
bool HasKeywordSeparator(const std::string& text);

class CMasterKeywordPickerDialog : public ui::Dialog {
 public:
  enum : UINT {
    kTemplate = 105,
    kRenameId = 3022,
    kAddId = 3023,
    kListId = 3024,
    kRemoveId = 3018,
    kNewKeywordId = 3019,
  };
  struct CUpdateOperation {
    enum Kind { kAdd = 0, kDelete = 1, kRename = 2 };
    int kind = kAdd;
    // Shared by the log entries and the row of one keyword: an added keyword's holder gets
    // its id when the add is applied, so a later rename or delete of it finds it.
    std::shared_ptr<std::int64_t> id;
    std::string text;
  };

  CMasterKeywordPickerDialog(DataManager* hub, QWidget* parent);
  ~CMasterKeywordPickerDialog() override;
  // Replaces the catalog the dialog reads and writes (tests).
  void SetCatalog(std::unique_ptr<KeywordCatalog> catalog) { catalog_ = std::move(catalog); }

  bool OnInitDialog() override;
  void OnOK() override;

  // A rename or a delete was applied.
  int GetChanged() const { return changed_; }
  const std::vector<CUpdateOperation>& GetLog() const { return log_; }
  // How many log entries the last OK applied.
  std::size_t GetAppliedCount() const { return applied_; }

  // The user's actions, as the buttons and the list run them.
  void OnAdd();
  void OnRename();
  void OnRemove();
  // The end of a label edit of `row` with `text`: true when the new text is taken.
  bool OnEndLabelEdit(QListWidgetItem* row, const std::string& text);
  QListWidget* GetList() const { return list_; }
  QLineEdit* GetNewKeywordEdit() const;

 private:
  void EnableButtons();
  void AddRow(const std::string& text, std::shared_ptr<std::int64_t> id);
  bool Apply();

  DataManager* hub_;
  std::unique_ptr<KeywordCatalog> catalog_;
  QListWidget* list_ = nullptr;
  std::map<const QListWidgetItem*, std::shared_ptr<std::int64_t>> holders_;
  std::vector<CUpdateOperation> log_;
  int changed_ = 0;
  std::size_t applied_ = 0;
  int editing_ = 0;
};
