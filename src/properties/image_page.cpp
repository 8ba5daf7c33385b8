#include "properties/image_page.h"

#include <QGridLayout>

#include "app/settings/color_manager.h"
#include "foundation/util/format_helpers.h"
#include "plugins/image/image.h"
#include "resources/strings.h"

namespace {

constexpr UINT kEmbeddedProfile = 1355;

}  // namespace

CPropsImageDlg::CPropsImageDlg(CPropertyPageHost& host, QWidget* parent)
    : CPropertyDialog(kTemplate, host, parent) {
  QGridLayout* grid = MakeLayout("圖像屬性");
  dimensions_ = MakeField(kDimensionsId);
  depth_ = MakeField(kDepthId);
  fileSize_ = MakeField(kFileSizeId);
  pages_ = MakeField(kPagesId);
  fileSize_->setAlignment(Qt::AlignRight);
  pages_->setAlignment(Qt::AlignRight);
  grid->addWidget(dimensions_, 0, 0);
  grid->addWidget(depth_, 1, 0);
  grid->addWidget(fileSize_, 0, 1);
  grid->addWidget(pages_, 1, 1);
  profile_ = AddField(grid, 2, {}, kProfileId);
}

bool CPropsImageDlg::TestItems(const CDirRefTable& items) {
  if (items.size() != 1 || !items.front()) return false;
  const DirEntryRefCountPtr& item = items.front();
  return item->IsImage() && !item->IsAudio() && !item->IsVideo();
}

std::string CPropsImageDlg::DepthText(int bits, bool greyscale) {
  if (bits == 1 && greyscale) return resources::LoadString(1059);
  return foundation::FormatResString(greyscale ? 1058 : 746, bits);
}

std::string CPropsImageDlg::ProfileText(const DirEntryRefCountPtr& item, plugins::Image* image) {
  if (!image || !item->HasColorProfile()) return {};
  std::string text = resources::LoadString(kEmbeddedProfile);
  // A colour manager bound to no options: only its profile cache and descriptions are used.
  app::CPicoraColorManager colours;
  const std::string file = colours.GetEmbeddedProfileFile(image);
  std::string description;
  if (!file.empty() && app::CPicoraColorManager::GetProfileDescription(file, &description) &&
      !description.empty())
    text = description;
  return text;
}

int CPropsImageDlg::RefreshFromSelection() {
  for (QLineEdit* edit : {dimensions_, depth_, fileSize_, pages_, profile_}) edit->clear();
  CDirRefTable items;
  Host().CopyItems(items);
  if (items.size() != 1 || !items.front() || !items.front()->IsImage()) return 0;
  const DirEntryRefCountPtr& item = items.front();
  std::int32_t width = 0, height = 0, bits = 0, pages = 0;
  item->GetWidth(width, 0);
  item->GetHeight(height, 0);
  item->GetBitDepth(bits, 0);
  item->GetPageCount(pages, 0);
  std::string size;
  item->GetFileSizeText(size, 0);
  dimensions_->setText(QString::fromStdString(
      foundation::FormatResString(745, width, height, double(width) * double(height) * 1e-6)));
  fileSize_->setText(QString::fromStdString(size));
  const std::shared_ptr<plugins::Image> image = item->GetImage();
  profile_->setText(QString::fromStdString(ProfileText(item, image.get())));
  const bool greyscale = image && image->IsGrayscale();
  depth_->setText(QString::fromStdString(DepthText(bits, greyscale)));
  pages_->setText(QString::fromStdString(foundation::FormatResString(747, pages)));
  return 1;
}
