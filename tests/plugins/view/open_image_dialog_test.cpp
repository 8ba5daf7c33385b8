// The open-image dialog, headless: the dialog is driven from a timer inside its own event
// loop, as a user would drive it; the preview panel against the bundled codec.
#include "plugins/view/open_image_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>

#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/image_view.h"
#include "test_env.h"
#include "ui/window.h"
#include "view_fixture.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;
using plugins::Image;
using plugins::OpenImageDialog;
using plugins::OpenImagePreview;

// Runs `drive` on the dialog once it runs; the dialog is left to `drive` to close.
void WhenShown(const std::function<void(QFileDialog&, OpenImagePreview&)>& drive) {
  QTimer::singleShot(0, [drive] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The panel is no QObject class of its own: found by its C++ type.
    OpenImagePreview* preview = nullptr;
    for (QWidget* w : dialog->findChildren<QWidget*>())
      if (!preview) preview = dynamic_cast<OpenImagePreview*>(w);
    ASSERT_NE(preview, nullptr);
    drive(*dialog, *preview);
  });
}

QString Field(const OpenImagePreview& preview, unsigned id) {
  auto* label = qobject_cast<QLabel*>(ui::FindControl(&preview, id));
  return label ? label->text() : QStringLiteral("<none>");
}

class OpenDialog : public ::testing::Test {
 protected:
  OpenDialog() : manager_(&store_) {
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_.Initialize(record);
    // Every kind a file dialog lists. Camera drivers are left out: none opens from a file
    // dialog, and they load libraries with thread-local storage late, which the leak
    // checker of a sanitizer build fails to walk at exit.
    manager_.RegisterPlugIns(PI_KIND_ALL & ~plugins::kCamera);
    Image::SetPlugInManager(&manager_);
  }
  ~OpenDialog() override { Image::SetPlugInManager(nullptr); }

  static std::string Path(const char* name) { return DataPath(std::string("plugins/") + name); }

  plugins::MemorySettingsStore store_;
  plugins::PlugInManager manager_;
};

TEST_F(OpenDialog, CancelAnswersFalseAndReportsThePreviewBox) {
  for (const bool start : {false, true}) {
    OpenImageDialog dialog;
    dialog.showPreview = start;
    WhenShown([](QFileDialog& d, OpenImagePreview& p) {
      auto* box = qobject_cast<QCheckBox*>(ui::FindControl(&p, plugins::kOpenPreviewCheck));
      ASSERT_NE(box, nullptr);
      box->toggle();
      d.reject();
    });
    EXPECT_FALSE(dialog.Run());
    EXPECT_EQ(dialog.showPreview, !start);
    EXPECT_TRUE(dialog.files.empty());
  }
}

TEST_F(OpenDialog, SelectingAFileFillsThePanelAndShowsThePicture) {
  OpenImageDialog dialog;
  dialog.showPreview = true;
  const std::string photo = Path("scaled.jpg");
  WhenShown([&](QFileDialog& d, OpenImagePreview& p) {
    emit d.currentChanged(QString::fromStdString(photo));
    EXPECT_EQ(Field(p, plugins::kOpenFormatValue), "JPG");
    EXPECT_EQ(Field(p, plugins::kOpenWidthValue), "320");
    EXPECT_EQ(Field(p, plugins::kOpenHeightValue), "240");
    EXPECT_EQ(Field(p, plugins::kOpenColoursValue), "Truecolor");
    plugins::ImageView* view = p.GetView();
    EXPECT_TRUE(WaitFor([&] { return !view->IsDecodeThreadRunning(); }));
    ASSERT_TRUE(view->isVisible());
    // Fitted into the frame's room (200 less the frame) and framed one pixel round.
    EXPECT_EQ(view->size(), QSize(198, 149));
    QWidget* frame = ui::FindControl(&p, plugins::kOpenPreviewFrame);
    EXPECT_EQ(frame->size(), QSize(200, 151));
    const QImage shot = Grab(view);
    EXPECT_NE(shot.pixel(10, 10), shot.pixel(180, 130));

    // Something that is no image empties the fields and hides the frame.
    emit d.currentChanged(QString::fromStdString(Path("text.png")));
    EXPECT_EQ(Field(p, plugins::kOpenFormatValue), "");
    EXPECT_EQ(Field(p, plugins::kOpenWidthValue), "");
    EXPECT_FALSE(frame->isVisible());
    d.reject();
  });
  EXPECT_FALSE(dialog.Run());
}

TEST_F(OpenDialog, AQuotedPathPreviewsAndTheSameFileDoesNotReload) {
  OpenImageDialog dialog;
  dialog.showPreview = true;
  const std::string photo = Path("photo.jpg");
  WhenShown([&](QFileDialog& d, OpenImagePreview& p) {
    emit d.currentChanged(QString::fromStdString("\"" + photo + "\""));
    EXPECT_EQ(p.GetPreviewPath(), photo);
    EXPECT_EQ(Field(p, plugins::kOpenWidthValue), "48");
    const std::shared_ptr<Image> first = p.GetView()->GetImage();
    ASSERT_NE(first, nullptr);
    emit d.currentChanged(QString::fromStdString(photo));
    EXPECT_EQ(p.GetView()->GetImage(), first);
    d.reject();
  });
  EXPECT_FALSE(dialog.Run());
}

TEST_F(OpenDialog, NamesDifferingInCaseAreDifferentFiles) {
  const fs::path folder = MakeTempDir("case");
  fs::copy_file(Path("photo.jpg"), folder / "a.jpg");
  fs::copy_file(Path("scaled.jpg"), folder / "A.jpg");
  OpenImageDialog dialog;
  dialog.showPreview = true;
  WhenShown([&](QFileDialog& d, OpenImagePreview& p) {
    emit d.currentChanged(QString::fromStdString((folder / "a.jpg").string()));
    EXPECT_EQ(Field(p, plugins::kOpenWidthValue), "48");
    emit d.currentChanged(QString::fromStdString((folder / "A.jpg").string()));
    EXPECT_EQ(Field(p, plugins::kOpenWidthValue), "320");
    d.reject();
  });
  dialog.Run();
}

TEST_F(OpenDialog, ChoosingAFileAnswersItsPathAndRemembersItsFolder) {
  const fs::path folder = MakeTempDir("chosen");
  fs::copy_file(Path("photo.jpg"), folder / "b.jpg");
  OpenImageDialog dialog;
  dialog.initialDir = folder.string();
  dialog.filterChoice = 2;
  WhenShown([](QFileDialog& d, OpenImagePreview&) {
    d.selectFile(QStringLiteral("b.jpg"));
    auto* buttons = d.findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    buttons->button(QDialogButtonBox::Open)->click();
  });
  ASSERT_TRUE(dialog.Run());
  EXPECT_EQ(dialog.files, std::vector<std::string>{(folder / "b.jpg").string()});
  EXPECT_FALSE(dialog.notImage);
  EXPECT_EQ(dialog.filterChoice, 0);  // started on all files
  EXPECT_EQ(OpenImageDialog::RememberedFolder(), folder.string());

  // The next dialog given no folder starts there.
  OpenImageDialog next;
  QString shownIn;
  WhenShown([&](QFileDialog& d, OpenImagePreview&) {
    shownIn = d.directory().absolutePath();
    d.reject();
  });
  next.Run();
  EXPECT_EQ(shownIn.toStdString(), folder.string());
  // The process's working folder was never changed.
  EXPECT_NE(fs::current_path(), folder);
}

TEST_F(OpenDialog, ANonImageAmongTheChosenIsLeftOut) {
  OpenImageDialog dialog;
  const QStringList chosen{QString::fromStdString(Path("text.png")),
                           QString::fromStdString(Path("photo.jpg"))};
  EXPECT_TRUE(dialog.AcceptFiles(chosen));
  EXPECT_EQ(dialog.files, std::vector<std::string>{Path("photo.jpg")});
  EXPECT_TRUE(dialog.notImage);

  OpenImageDialog none;
  EXPECT_FALSE(none.AcceptFiles({QString::fromStdString(Path("text.png"))}));
  EXPECT_TRUE(none.notImage);
}

TEST_F(OpenDialog, SequencesAreTakenAsTheyAreAndAtMostTenThousandFiles) {
  OpenImageDialog dialog;
  dialog.allowSequences = true;
  QStringList chosen;
  for (int i = 0; i <= plugins::kMaxOpenFiles; ++i)
    chosen << QStringLiteral("/nowhere/s%1.AIS").arg(i);
  EXPECT_TRUE(dialog.AcceptFiles(chosen));
  ASSERT_EQ(dialog.files.size(), size_t(plugins::kMaxOpenFiles));
  EXPECT_EQ(dialog.files.front(), "/nowhere/s0.AIS");
  EXPECT_EQ(dialog.files.back(), "/nowhere/s9999.AIS");
  EXPECT_FALSE(dialog.notImage);
  // Without sequences a sequence file must open as an image.
  OpenImageDialog plain;
  EXPECT_FALSE(plain.AcceptFiles({QStringLiteral("/nowhere/s.ais")}));
  EXPECT_TRUE(plain.notImage);
}

TEST_F(OpenDialog, TheFilters) {
  OpenImageDialog dialog;
  int combined = 0, sequence = 0;
  QStringList filters = dialog.BuildFilters(&combined, &sequence);
  ASSERT_GE(filters.size(), 3);
  EXPECT_EQ(filters[0], QString::fromUtf8("所有檔案 (*.*)"));
  EXPECT_EQ(combined, 1);
  EXPECT_TRUE(filters[1].contains("*.jpg"));
  EXPECT_EQ(sequence, -1);
  EXPECT_EQ(filters.mid(2).size(), qsizetype(manager_.OpenNameFilters(true).size()));

  dialog.allowSequences = true;
  filters = dialog.BuildFilters(&combined, &sequence);
  EXPECT_EQ(sequence, 2);
  EXPECT_EQ(filters[2], QString::fromUtf8("圖像序列(*.AIS)"));

  // Starting on the sequence filter without sequences starts on all files.
  OpenImageDialog start;
  start.filterChoice = 1;
  QString selected;
  WhenShown([&](QFileDialog& d, OpenImagePreview&) {
    selected = d.selectedNameFilter();
    d.reject();
  });
  start.Run();
  EXPECT_EQ(selected, QString::fromUtf8("所有檔案 (*.*)"));
}

TEST(OpenDialogFilters, ACombinedFilterOverTheLimitIsLeftOut) {
  // Forty decoders of two extensions each: far more than the combined filter may hold.
  const fs::path folder = MakeTempDir("apl");
  for (int i = 0; i < 40; ++i)
    fs::copy_file(fs::path(PICORA_TEST_PLUGIN_DIR) / "id_good.apl",
                  folder / ("id_good" + std::to_string(i) + ".apl"));
  plugins::MemorySettingsStore store;
  store.Key(plugins::kSettingsKeyPath)->SetString("PIFolderV2", folder.string());
  plugins::PlugInManager manager(&store);
  plugins::InitRecord record;
  record.applicationFolder = MakeTempDir("app").string();
  record.quiet = true;
  manager.Initialize(record);
  manager.RegisterPlugIns(-1);
  Image::SetPlugInManager(&manager);
  OpenImageDialog dialog;
  int combined = 0, sequence = 0;
  const QStringList filters = dialog.BuildFilters(&combined, &sequence);
  EXPECT_EQ(combined, -1);
  EXPECT_EQ(filters.size(), 1 + 40);
  // An initial choice of the combined filter starts on all files.
  QString selected;
  WhenShown([&](QFileDialog& d, OpenImagePreview&) {
    selected = d.selectedNameFilter();
    d.reject();
  });
  dialog.Run();
  EXPECT_EQ(selected, QString::fromUtf8("所有檔案 (*.*)"));
  Image::SetPlugInManager(nullptr);
}

}  // namespace
}  // namespace picora::test
