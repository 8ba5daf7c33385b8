#pragma once
// The block list of the photo web server: the IPv4 addresses it refuses, in sorted order.
// The address field takes only the characters of a dotted address; Add refuses a text that is
// not a whole IPv4 address, so nothing malformed is saved. Entries of other forms already
// stored are listed as they are and can be removed.
#include <memory>
#include <string>
#include <vector>

#include "ui/dialog.h"

namespace ui {
class ListBox;
}  // namespace ui

namespace share {

class DenyListEdit;

class COptionsPhotoServerRestrictionsDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 254;
  static constexpr UINT kAddressEdit = 3930, kListId = 3931;
  static constexpr UINT kAddButton = 3932, kRemoveButton = 3933;

  explicit COptionsPhotoServerRestrictionsDlg(QWidget* parent);
  ~COptionsPhotoServerRestrictionsDlg() override;
  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  void OnOK() override;

  // In: the stored entries. Out after OK: the list's entries in its order.
  std::vector<std::string> deniedAddresses;
  // After OK: an entry was added or removed (the caller then offers a restart).
  bool changed = false;

  void OnAdd();
  void OnRemove();

 private:
  ui::ListBox* List() const;
  void ShowEntries(int selection);

  std::unique_ptr<DenyListEdit> edit_;
};

}  // namespace share
