#include "properties/media_pages.h"

#include <QGridLayout>
#include <QResizeEvent>
#include <cstdio>
#include <filesystem>

#include "model/metadata_value.h"
#include "platform/folders.h"
#include "properties/audio/media_player.h"

namespace {

namespace fs = std::filesystem;

// The media fields live in this metadata group; they are read from the catalog, else the file.
constexpr int kMediaGroup = 5;
constexpr int kReadCatalogOrFile = 0;

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(path, ec);
}

}  // namespace

std::string MakeAnnotationSoundFile() {
  return platform::MakeTempFile("PicoraAudio-", ".wav");
}

// ---------------------------------------------------------------- the audio annotation page

CPropsAudioDlg::CPropsAudioDlg(CPropertyPageHost& host, QWidget* parent)
    : CPropertyDialog(kTemplate, host, parent) {
  soundFile_ = MakeAnnotationSoundFile();
  if (soundFile_.empty()) soundFile_ = ".wav";  // nothing can be played then
}

CPropsAudioDlg::~CPropsAudioDlg() {
  DestroyPlayer();
  if (soundFile_ != ".wav") std::remove(soundFile_.c_str());
}

QSize CPropsAudioDlg::sizeHint() const {
  // 35 dialog units: room for the player's controls inside the page's margin.
  return {QWidget::sizeHint().width(), 60};
}

bool CPropsAudioDlg::TestItems(const CDirRefTable& items) {
  if (items.size() != 1 || !items.front()) return false;
  const DirEntryRefCountPtr& item = items.front();
  return item->HasEmbeddedAudio() || item->HasAudio(false);
}

void CPropsAudioDlg::DestroyPlayer() {
  if (!player_) return;
  player_->SetFileName("");
  player_.reset();
}

int CPropsAudioDlg::RefreshFromSelection() {
  // Letting go of the sound runs the event loop, in which the selection may change and ask
  // for another refresh: that one runs after this one, never inside it.
  if (refreshing_) {
    refreshAgain_ = true;
    return 0;
  }
  int shown = 0;
  refreshing_ = true;
  do {
    refreshAgain_ = false;
    shown = RefreshOnce();
  } while (refreshAgain_);
  refreshing_ = false;
  return shown;
}

int CPropsAudioDlg::RefreshOnce() {
  // The player lets go of the file before it is deleted (SetFileName waits for that).
  if (player_) player_->SetFileName("");
  if (soundFile_ != ".wav") std::remove(soundFile_.c_str());
  CDirRefTable items;
  Host().CopyItems(items);
  // Where the page does not apply, nothing plays and nothing holds the sound.
  if (!TestItems(items)) {
    DestroyPlayer();
    return 0;
  }
  const DirEntryRefCountPtr& item = items.front();
  if (!player_) {
    player_ = std::make_unique<CMediaPlayer2>(this);
    player_->setGeometry(rect().adjusted(kPlayerInset, kPlayerInset, -kPlayerInset, -kPlayerInset));
    player_->SetProperty24(false);
    player_->SetProperty1021(false);
    player_->SetProperty1018(true);
    player_->SetProperty1017(false);
    player_->show();
  }
  if (soundFile_ != ".wav" && item->SaveAudioAs(soundFile_) && Exists(soundFile_))
    player_->SetFileName(soundFile_);
  return 1;
}

void CPropsAudioDlg::resizeEvent(QResizeEvent* event) {
  CPropertyDialog::resizeEvent(event);
  if (player_) player_->setGeometry(rect());
}

// ---------------------------------------------------------------- the media fact pages

CPropsMediaDlg::CPropsMediaDlg(UINT templateId, const std::string& header,
                               std::vector<Field> fields, CPropertyPageHost& host, QWidget* parent)
    : CPropertyDialog(templateId, host, parent), fields_(std::move(fields)) {
  QGridLayout* grid = MakeLayout(header);
  int row = 0;
  for (const Field& field : fields_) edits_.push_back(AddField(grid, row++, field.label, field.id));
}

bool CPropsMediaDlg::TestItems(const CDirRefTable& items) {
  return items.size() == 1 && items.front() && IsOfKind(items.front());
}

int CPropsMediaDlg::RefreshFromSelection() {
  for (QLineEdit* edit : edits_) edit->clear();
  CDirRefTable items;
  Host().CopyItems(items);
  if (!TestItems(items)) return 0;
  const DirEntryRefCountPtr& item = items.front();
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    MetadataValue value;
    std::string text;
    // A field the format does not report stays empty.
    if (item->GetFieldValue(kMediaGroup, fields_[i].code, value, kReadCatalogOrFile))
      value.FormatExifValue(text);
    edits_[i]->setText(QString::fromStdString(text));
  }
  return 1;
}

CPropsMediaAudioDlg::CPropsMediaAudioDlg(CPropertyPageHost& host, QWidget* parent)
    : CPropsMediaDlg(kTemplate, "音效屬性",
                     {{"長度:", 143, kLengthId},
                      {"頻道:", 145, kChannelsId},
                      {"樣本/秒:", 146, kSamplesId},
                      {"位元數/樣本:", 147, kBitsId},
                      {"演唱人:", 148, kArtistId},
                      {"標題:", 149, kTitleId},
                      {"專輯:", 150, kAlbumId},
                      {"備註:", 151, kNotesId}},
                     host, parent) {}

bool CPropsMediaAudioDlg::IsOfKind(const DirEntryRefCountPtr& item) const {
  return item->IsAudio();
}

CPropsMediaVideoDlg::CPropsMediaVideoDlg(CPropertyPageHost& host, QWidget* parent)
    : CPropsMediaDlg(kTemplate, "視訊屬性",
                     {{"長度:", 143, kLengthId},
                      {"頻道:", 145, kChannelsId},
                      {"畫格速率:", 144, kFrameRateId},
                      {"樣本/秒:", 146, kSamplesId},
                      {"位元數/樣本:", 147, kBitsId}},
                     host, parent) {}

bool CPropsMediaVideoDlg::IsOfKind(const DirEntryRefCountPtr& item) const {
  return item->IsVideo();
}
