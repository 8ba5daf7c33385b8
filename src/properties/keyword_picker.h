#pragma once
// CKeywordPickerDialog (dialog 104, "關鍵字選取器"): the catalog's keywords for a selection of
// items in two lists, those no selected item has and those at least one has (marked as given
// to all or to some of them). The user moves keywords between the lists, gives partly assigned
// ones to every item, or edits the master list; on OK the items' keyword lists are written.
// ApplyKeywords, which writes them, is shared with the catalog page's keyword field.
#include <QListWidget>
#include <cstdint>
#include <memory>
#include <vector>

#include "catalog/storage/records.h"
#include "model/dir_entry.h"
#include "properties/master_keyword_list.h"
#include "ui/dialog.h"

class DataManager;

// One row of the assigned keywords: the whole 64-bit id, the number of selected items that
// have it, and whether only some have it.
struct AssignedKeyword {
  std::int64_t id = 0;
  int count = 0;
  int partial = 0;
};

// Writes the keyword lists (field 22 of group 2) of the items from the assigned table, each
// keyword copied from the master entry of its id (an id the master list lacks is skipped,
// never written as an empty keyword). One item, or no partial keywords: every item gets the
// whole table. With partial keywords and several items: every item gets the common keywords
// and those partial ones it already has. True when every write took.
bool ApplyKeywords(int partlyAssigned, const CDirRefTable& items,
                   const std::vector<AssignedKeyword>& assigned,
                   const std::vector<catalog::CDBLookupListItemRec>& entries, DataManager* hub);

// The list one item gets: the assigned keywords in table order, each copied from the master
// entry of the same whole id; with `had` (the item's current list) a partial keyword only
// when the item has it already.
std::vector<catalog::CDBLookupListItemRec> KeywordListFor(
    const std::vector<AssignedKeyword>& assigned,
    const std::vector<catalog::CDBLookupListItemRec>& entries,
    const std::vector<catalog::CDBLookupListItemRec>* had);

class CKeywordPickerDialog : public ui::Dialog {
 public:
  enum : UINT {
    kTemplate = 104,
    kAvailableId = 3020,
    kAssignedId = 3021,
    kAssignId = 3025,
    kEditListId = 3026,
    kRemoveId = 3027,
    kAssignAllId = 3453,
  };
  // Item-data roles of the rows: the 64-bit id and the partly-assigned mark (image 1).
  static constexpr int kIdRole = Qt::UserRole;
  static constexpr int kPartialRole = Qt::UserRole + 1;

  CKeywordPickerDialog(DataManager* hub, const CDirRefTable& items, int fieldId, int fieldGroup,
                       QWidget* parent);
  ~CKeywordPickerDialog() override;
  void SetCatalog(std::unique_ptr<KeywordCatalog> catalog) { catalog_ = std::move(catalog); }

  bool OnInitDialog() override;
  void OnOK() override;

  int GetMasterListChanged() const { return masterListChanged_; }
  QListWidget* GetAvailableList() const { return available_; }
  QListWidget* GetAssignedList() const { return assigned_; }

  void OnAssign();
  void OnRemove();
  void OnAssignAll();
  void OnEditList();
  void FillLists();
  // The assigned list as OK writes it: each row's whole id and its partial mark.
  std::vector<AssignedKeyword> AssignedTable() const;

 private:
  void Move(QListWidget* from, QListWidget* to);
  void AddRow(QListWidget* list, const std::string& text, std::int64_t id, int partial);
  void EnableButtons();

  int masterListChanged_ = 0;
  DataManager* hub_;
  CDirRefTable items_;
  int fieldGroup_;
  int fieldId_;
  QListWidget* available_ = nullptr;
  QListWidget* assigned_ = nullptr;
  int partlyAssigned_ = 0;
  std::unique_ptr<KeywordCatalog> catalog_;
};
