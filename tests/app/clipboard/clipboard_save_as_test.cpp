// Saving the clipboard's picture: the file is written in the format chosen, and that format
// is offered first the next time.
#include "app/clipboard_save_as.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "app/settings/options.h"
#include "platform/registry.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "test_env.h"
#include "ui/message_box.h"

namespace picora::test {
namespace {

namespace fs = std::filesystem;

// Call this before the code that opens the dialog: a modal dialog blocks its caller in a nested
// event loop, and the timer keeps firing inside that loop until a visible file dialog turns up.
void WhenDialogShows(std::function<void(QFileDialog*)> drive) {
  auto* timer = new QTimer;
  timer->setInterval(5);
  QObject::connect(timer, &QTimer::timeout, [timer, drive] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      auto* dialog = qobject_cast<QFileDialog*>(w);
      if (!dialog || !dialog->isVisible()) continue;
      // Stopped before drive runs, so an event loop inside drive cannot start it a second time.
      timer->stop();
      // Deleted later, not at once, because this code runs inside the timer's own signal and its
      // closure still holds drive.
      timer->deleteLater();
      drive(dialog);
      return;
    }
  });
  timer->start();
}

class ClipboardSaveAs : public ::testing::Test {
 protected:
  void SetUp() override {
    manager_ = std::make_unique<plugins::PlugInManager>(&store_);
    plugins::InitRecord record;
    record.applicationFolder = ExecutableDir().string();
    record.quiet = true;
    manager_->Initialize(record);
    manager_->RegisterPlugIns(-1);
    // The image class keeps a plain pointer to the manager, so TearDown clears it before the
    // fixture's members are destroyed.
    plugins::Image::SetPlugInManager(manager_.get());
    dir_ = MakeTempDir("clipsave");
    // Answering Yes to every message box keeps a prompt from blocking the test.
    ui::SetMessageBoxHook([](const ui::MessageBoxRequest&) { return ui::IDYES; });
  }
  void TearDown() override {
    ui::SetMessageBoxHook(nullptr);
    // The remembered format is stored under this key; left behind, it would make the next run's
    // first filter differ from JPG.
    platform::RegDeleteTree(platform::HKEY_CURRENT_USER, key_.c_str());
    plugins::Image::SetPlugInManager(nullptr);
  }

  // Declared before the manager that points to it, so it is destroyed after it.
  plugins::MemorySettingsStore store_;
  std::unique_ptr<plugins::PlugInManager> manager_;
  fs::path dir_;
  const std::string key_ = "Software\\Zav Systems\\Picora\\ClipboardTest";
};

TEST_F(ClipboardSaveAs, WritesThePictureAndRemembersTheFormat) {
  QImage picture(7, 5, QImage::Format_RGB32);
  picture.fill(QColor(200, 30, 60));
  QGuiApplication::clipboard()->setImage(picture);

  std::string firstFilter, chosen;
  WhenDialogShows([&](QFileDialog* d) {
    firstFilter = d->selectedNameFilter().toStdString();
    auto* combo = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
    const int png = combo->findText(QStringLiteral("(*.png)"), Qt::MatchEndsWith);
    combo->setCurrentIndex(png);
    // Setting the index from code does not emit these two signals, which Qt sends for a user's
    // choice, so they are emitted by hand.
    emit combo->activated(png);
    emit combo->textActivated(combo->itemText(png));
    d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))
        ->setText(QString::fromStdString((dir_ / "pasted.png").string()));
    // QFileDialog declares accept as protected; through the base class it is public and still
    // reaches the file dialog's override.
    static_cast<QDialog*>(d)->accept();
  });
  ASSERT_TRUE(app::SaveClipboardImageAs(nullptr, key_, dir_.string(), "pasted", chosen));
  EXPECT_EQ(firstFilter, "JPG - JPEG File Interchange Format (*.jpg)");
  EXPECT_EQ(chosen, (dir_ / "pasted.png").string());
  const QImage written(QString::fromStdString(chosen), "PNG");
  ASSERT_EQ(written.size(), picture.size());
  // PNG is lossless, so the colour must match exactly.
  EXPECT_EQ(written.pixelColor(3, 2), QColor(200, 30, 60));
  {
    // A second options object over the same key shows that the choice was stored there.
    app::COptions options(key_);
    auto group = options.GetFileOperationOptions();
    EXPECT_EQ(uint32_t(group.Access()->saveClipFormatID), PI_FORMAT_ID('P', 'N', 'G', 0));
  }

  // The next time PNG is offered first; Cancel writes nothing and keeps the answer empty.
  std::string secondFilter, none;
  WhenDialogShows([&](QFileDialog* d) {
    secondFilter = d->selectedNameFilter().toStdString();
    d->reject();
  });
  EXPECT_FALSE(app::SaveClipboardImageAs(nullptr, key_, dir_.string(), "", none));
  EXPECT_EQ(secondFilter, "PNG - Portable Network Graphics (*.png)");
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace picora::test
