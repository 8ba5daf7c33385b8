#pragma once
// CPropsImageDlg: the second page of the tab "檔案", for one picture: its size in pixels and
// megapixels, its file size, its colour depth (greyscale and black-and-white told apart), its
// page count and its embedded colour profile.
#include "properties/property_page.h"

class CPropsImageDlg : public CPropertyDialog {
 public:
  static constexpr UINT kTemplate = 143;
  enum : UINT {
    kDimensionsId = 3332,
    kDepthId = 3333,
    kFileSizeId = 3334,
    kPagesId = 3335,
    kProfileId = 3660,
  };

  CPropsImageDlg(CPropertyPageHost& host, QWidget* parent);

  bool TestItems(const CDirRefTable& items) override;
  int RefreshFromSelection() override;

  // The depth text for bits per pixel and the greyscale answer.
  static std::string DepthText(int bits, bool greyscale);

 private:
  std::string ProfileText(const DirEntryRefCountPtr& item, plugins::Image* image);

  QLineEdit* dimensions_;
  QLineEdit* depth_;
  QLineEdit* fileSize_;
  QLineEdit* pages_;
  QLineEdit* profile_;
};
