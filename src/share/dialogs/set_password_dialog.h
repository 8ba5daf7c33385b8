#pragma once
// The small dialog that sets a password with its confirmation, for the dynamic-DNS account
// and for a share. It holds the password only in memory: the caller hands it on to the
// secret store or to the catalog, which keeps a hash.
#include <string>

#include "ui/dialog.h"

namespace share {

class COptionsPhotoServerWebserverSetpassDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 253;
  static constexpr UINT kPasswordEdit = 3927, kConfirmEdit = 3928;

  explicit COptionsPhotoServerWebserverSetpassDlg(QWidget* parent);
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  // Stays open with a message while the two texts differ or hold anything but ASCII letters
  // and digits; else the password becomes the text.
  void OnOK() override;

  // In: shown in both fields. Out after OK: the new password; Cancel leaves it as it was.
  std::string password;

 private:
  std::string typed_, confirmation_;
};

}  // namespace share
