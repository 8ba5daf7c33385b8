#pragma once
// CImageBasketDeleteDialog: what Delete means for the image basket's selected items, taking
// them out of the basket or deleting their files from the disk. The caller hands in the
// remembered choice and stores it back after OK.
#include "ui/dialog.h"

class CImageBasketDeleteDialog : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 10082;
  static constexpr UINT kDeletePermanentlyId = 10085;
  static constexpr UINT kRemoveFromBasketId = 10086;

  // `deleteFromDisk` is read when the dialog opens and written on OK only.
  CImageBasketDeleteDialog(bool* deleteFromDisk, QWidget* parent = nullptr);

  bool OnInitDialog() override;
  void OnOK() override;

 private:
  bool* deleteFromDisk_;
};
