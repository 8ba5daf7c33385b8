/*
 * Lets the user pick image files in a Qt file dialog that carries a side panel with a preview and
 * the facts of the current file. Run builds the filters, shows the dialog and passes the choice to
 * AcceptFiles, which keeps the sequence files and the images that open. While the dialog runs,
 * each change of the current file reaches OnSelectionChanged, which opens the image, fills the
 * fields and has LayOut fit the picture into its frame. The folder of the last accepted choice is
 * shared by all dialogs of the process, under a lock.
 */
#include "plugins/view/open_image_dialog.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>
#include <mutex>

#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "platform/thread.h"
#include "plugins/image/image.h"
#include "plugins/plugin_manager.h"
#include "plugins/view/image_view.h"
#include "resources/strings.h"
#include "ui/wait_cursor.h"
#include "ui/window.h"

namespace plugins {
namespace {

constexpr UINT kStringTitle = 3206;
constexpr UINT kStringAllFiles = 3207;
constexpr UINT kStringSequences = 3208;
// The room the preview picture may take.
constexpr int kPreviewSide = 200;

// Guards the string behind Remembered(), which hands out a bare reference: take this lock before
// calling it and keep it while the reference is in use.
std::mutex rememberedLock;
std::string& Remembered() {
  static std::string folder;
  return folder;
}

QString Text(UINT id) {
  return QString::fromStdString(resources::LoadString(id));
}

// The patterns of a Qt name filter: the text inside its last parentheses.
QString PatternsOf(const QString& filter) {
  // For "Images (*.png *.jpg)" this gives "*.png *.jpg". Without a closing parenthesis after the
  // last opening one the answer is empty, and BuildFilters then adds no combined entry.
  const qsizetype open = filter.lastIndexOf(QLatin1Char('('));
  const qsizetype close = filter.lastIndexOf(QLatin1Char(')'));
  return open >= 0 && close > open ? filter.mid(open + 1, close - open - 1) : QString();
}

// The label is made without a parent; adding it to the panel's grid gives it to the panel, which
// then deletes it.
QLabel* ValueField(UINT id, const QString& text) {
  auto* label = new QLabel(text);
  ui::SetControlId(label, id);
  return label;
}

}  // namespace

// ---- the preview panel ---------------------------------------------------------------------

OpenImagePreview::OpenImagePreview(QWidget* parent, bool showPreview, double gamma,
                                   bool offerNewWindow, bool newWindow)
    : QWidget(parent), gamma_(gamma) {
  auto* grid = new QGridLayout(this);
  format_ = ValueField(kOpenFormatValue, QStringLiteral("未知的"));
  width_ = ValueField(kOpenWidthValue, QStringLiteral("n/a"));
  height_ = ValueField(kOpenHeightValue, QStringLiteral("n/a"));
  colours_ = ValueField(kOpenColoursValue, QStringLiteral("n/a"));
  grid->addWidget(new QLabel(QStringLiteral("格式:")), 0, 0);
  grid->addWidget(format_, 0, 1);
  grid->addWidget(new QLabel(QStringLiteral("寬度:")), 1, 0);
  grid->addWidget(width_, 1, 1);
  grid->addWidget(new QLabel(QStringLiteral("高度:")), 2, 0);
  grid->addWidget(height_, 2, 1);
  grid->addWidget(new QLabel(QStringLiteral("色碼:")), 3, 0);
  grid->addWidget(colours_, 3, 1);
  previewCheck_ = new QCheckBox(QStringLiteral("顯示預覽(&P)"));
  ui::SetControlId(previewCheck_, kOpenPreviewCheck);
  previewCheck_->setChecked(showPreview);
  grid->addWidget(previewCheck_, 4, 0, 1, 2);
  // The room keeps its fixed size while the frame inside it shrinks to the picture, so the rows
  // around it do not move with each selection.
  area_ = new QWidget;
  area_->setFixedSize(kPreviewSide, kPreviewSide);
  grid->addWidget(area_, 5, 0, 1, 2);
  // The frame is placed by hand inside its room: it takes the picture's size, centred.
  frame_ = new QFrame(area_);
  frame_->setFrameStyle(QFrame::Box | QFrame::Plain);
  frame_->setGeometry(0, 0, kPreviewSide, kPreviewSide);
  ui::SetControlId(frame_, kOpenPreviewFrame);
  view_ = new ImageView(frame_);
  view_->hide();
  newWindowCheck_ = new QCheckBox(QStringLiteral("在新視窗開啟"));
  ui::SetControlId(newWindowCheck_, kOpenNewWindowCheck);
  newWindowCheck_->setChecked(newWindow);
  newWindowCheck_->setVisible(offerNewWindow);
  grid->addWidget(newWindowCheck_, 6, 0, 1, 2);
  grid->setRowStretch(7, 1);
  // Connected only after the box got its first state and the view exists: setChecked above
  // therefore cannot run LayOut on a half-built panel.
  connect(previewCheck_, &QCheckBox::toggled, this, [this](bool on) { OnPreviewToggled(on); });
  frame_->setVisible(showPreview);
}

OpenImagePreview::~OpenImagePreview() {
  // The view's decode thread works in the image: the view goes first.
  delete view_;
  // Deleting the view also took it out of its parent frame, so Qt does not delete it a second time
  // with the frame.
  view_ = nullptr;
  image_.reset();
}

bool OpenImagePreview::IsPreviewOn() const {
  return previewCheck_->isChecked();
}

bool OpenImagePreview::IsNewWindowOn() const {
  return newWindowCheck_->isChecked();
}

void OpenImagePreview::OnPreviewToggled(bool on) {
  // LayOut has the last word: with the preview on but no picture to show, it hides the frame
  // again.
  frame_->setVisible(on);
  LayOut();
}

// Choosing the current path again does nothing, even when the file could not be read, because the
// failed image is kept too. Quotes are stripped only as a pair, so a lone quote character stays as
// it is.
void OpenImagePreview::OnSelectionChanged(const QString& selected) {
  QString path = selected;
  if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
    path = path.mid(1, path.size() - 2);
  const std::string name = path.toStdString();
  // Names differing only in case are different files here.
  if (image_ && name == previewPath_) return;
  // The view lets go of the old image before the panel drops its own share of it.
  view_->SetImage(nullptr);
  image_.reset();
  view_->hide();
  frame_->update();
  previewPath_ = name;
  image_ = std::make_shared<Image>(name.c_str());
  const bool read = image_->EnsureOpen() && image_->GetFormatId() != PI_FORMAT_UNKNOWN;
  if (read) {
    format_->setText(QString::fromStdString(image_->GetFormatName()));
    width_->setText(QString::number(image_->GetWidth()));
    height_->setText(QString::number(image_->GetHeight()));
    colours_->setText(QString::fromStdString(image_->GetColorDescription()));
  } else {
    format_->clear();
    width_->clear();
    height_->clear();
    colours_->clear();
  }
  LayOut();
  if (read && IsPreviewOn()) view_->show();
}

void OpenImagePreview::LayOut() {
  view_->SetGamma(gamma_);
  view_->SetImage(nullptr);
  const bool on = IsPreviewOn();
  if (image_ && on && image_->GetWidth() > 0 && image_->GetHeight() > 0) {
    view_->SetImage(image_, 0, 0);
    // Two pixels less than the room leave one on each side for the frame's line. A picture shown
    // at 198 by 99 gets a frame of 200 by 101 at (0, 49), with the view at (1, 1) inside it.
    view_->FitToSize(kPreviewSide - 2, kPreviewSide - 2);
    view_->DecodeSteps(0, false);
    view_->StartBackgroundDecode(platform::THREAD_PRIORITY_NORMAL, -1);
    const SIZE shown = view_->GetZoomedSize();
    const int w = std::clamp<int>(shown.cx, 1, kPreviewSide - 2);
    const int h = std::clamp<int>(shown.cy, 1, kPreviewSide - 2);
    frame_->setGeometry((kPreviewSide - (w + 2)) / 2, (kPreviewSide - (h + 2)) / 2, w + 2, h + 2);
    frame_->show();
    view_->setGeometry(1, 1, w, h);
    view_->UpdateScrollRange();
    view_->show();
  } else {
    frame_->hide();
  }
}

// ---- the dialog ----------------------------------------------------------------------------

std::string OpenImageDialog::RememberedFolder() {
  // The answer is a copy made under the lock, so a later change of the folder does not touch it.
  std::lock_guard guard(rememberedLock);
  return Remembered();
}

void OpenImageDialog::SetRememberedFolder(const std::string& folder) {
  std::lock_guard guard(rememberedLock);
  Remembered() = folder;
}

QStringList OpenImageDialog::BuildFilters(int* combinedIndex, int* sequenceIndex) const {
  // The order fixes the indexes: all files is 0, the combined entry 1 when there is one, and the
  // sequences follow at 2, or at 1 without it. An entry left out is answered as -1.
  QStringList filters{Text(kStringAllFiles)};
  int combined = -1, sequence = -1;
  PlugInManager* manager = Image::GetPlugInManager();
  if (manager) {
    const std::vector<std::string> all = manager->OpenNameFilters(false);
    if (!all.empty()) {
      const QString filter = QString::fromStdString(all.front());
      // The limit below is compared with the length of this text in characters, not with the
      // number of patterns.
      const QString patterns = PatternsOf(filter);
      // Beyond this the dialog's own list gets unwieldy: the formats are listed one by one.
      if (!patterns.isEmpty() && patterns.size() <= kMaxCombinedPatterns) {
        combined = int(filters.size());
        filters << filter;
      }
    }
  }
  if (allowSequences) {
    sequence = int(filters.size());
    filters << Text(kStringSequences);
  }
  if (manager)
    for (const std::string& f : manager->OpenNameFilters(true))
      filters << QString::fromStdString(f);
  if (combinedIndex) *combinedIndex = combined;
  if (sequenceIndex) *sequenceIndex = sequence;
  return filters;
}

bool OpenImageDialog::AcceptFiles(const QStringList& chosen) {
  files.clear();
  for (const QString& entry : chosen) {
    // Only accepted files count towards the limit; those refused before do not use it up.
    if (int(files.size()) >= kMaxOpenFiles) break;
    const std::string path = QFileInfo(entry).absoluteFilePath().toStdString();
    // A sequence file is read by whoever opens it; everything else must open as an image.
    const bool sequence = allowSequences && foundation::HasExtension(path, "ais");
    if (!sequence) {
      Image image(path.c_str());
      if (!image.EnsureOpen()) {
        // One refused file does not fail the choice: the flag is set and the rest go on, so it can
        // be set although Run answers true.
        notImage = true;
        continue;
      }
    }
    files.push_back(path);
  }
  if (files.empty()) return false;
  const size_t slash = files.front().find_last_of('/');
  SetRememberedFolder(slash == std::string::npos ? std::string() : files.front().substr(0, slash));
  return true;
}

bool OpenImageDialog::Run() {
  files.clear();
  notImage = false;
  std::string folder, name;
  if (!initialPath.empty()) {
    // An initial path wins over the initial folder, and that over the remembered one.
    // "/pics/a.png" opens "/pics" with "a.png" selected.
    const size_t slash = initialPath.find_last_of('/');
    folder = slash == std::string::npos ? std::string() : initialPath.substr(0, slash);
    name = std::string(foundation::GetFileNamePart(initialPath));
  } else {
    folder = initialDir.empty() ? RememberedFolder() : initialDir;
  }

  // The dialog is told the folder: the process's working folder stays as it is.
  QFileDialog dialog(owner, Text(kStringTitle), QString::fromStdString(folder));
  // The panel is put into the dialog's own layout below, which a native dialog would not offer.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  int combined = -1, sequence = -1;
  const QStringList filters = BuildFilters(&combined, &sequence);
  dialog.setNameFilters(filters);
  const int start = filterChoice == 0 ? combined : filterChoice == 1 ? sequence : 0;
  // A wanted filter that was not built has index -1 and falls back to all files.
  dialog.selectNameFilter(filters.at(start < 0 ? 0 : start));
  if (!name.empty()) dialog.selectFile(QString::fromStdString(name));

  auto* preview =
      new OpenImagePreview(&dialog, showPreview, gamma, (openInNewWindow & 1) != 0, false);
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
    grid->addWidget(preview, 0, grid->columnCount(), grid->rowCount(), 1);
  else if (dialog.layout())
    dialog.layout()->addWidget(preview);
  QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                   [preview](const QString& path) { preview->OnSelectionChanged(path); });
  dialog.adjustSize();
  foundation::CenterWindowOnParent(&dialog, owner);

  const int result = dialog.exec();
  // Read before the result is looked at, so the preview setting is kept after a cancel as well;
  // the filter and new window choices change only on acceptance.
  showPreview = preview->IsPreviewOn();
  if (result != QDialog::Accepted) return false;
  filterChoice = int(filters.indexOf(dialog.selectedNameFilter()));
  bool any;
  {
    ui::WaitCursor wait;
    any = AcceptFiles(dialog.selectedFiles());
  }
  // On the way in, bit 0 says whether the box is offered; on the way out the value says whether it
  // was ticked. A box not offered starts clear and gives 0.
  openInNewWindow = preview->IsNewWindowOn() ? 1 : 0;
  return any;
}

}  // namespace plugins
