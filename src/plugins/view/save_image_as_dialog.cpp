/*
 * Carries one save through four ordered steps, choosing the file, checking what the format keeps,
 * preparing the page and writing it, and stops at the first that fails. The dialog writes the
 * user's choices straight into the caller's record, so the later steps read the format, options
 * and profile switch from there. The run object holds what the steps hand on: the format entry,
 * the pixels, the metadata holders and the temporary names. Pixels reach the encoder through one
 * pointer, which refers either to the caller's bitmap or to one made here.
 */
#include "plugins/view/save_image_as_dialog.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "foundation/controls/progress_dialog.h"
#include "foundation/util/format_helpers.h"
#include "foundation/util/path_helpers.h"
#include "foundation/util/window_helpers.h"
#include "imaging/dib.h"
#include "imaging/pixel_format.h"
#include "imaging/resize.h"
#include "plugins/image/encode_session.h"
#include "plugins/image/file_replace.h"
#include "plugins/image/image.h"
#include "plugins/image/metadata.h"
#include "plugins/plugin.h"
#include "plugins/plugin_manager.h"
#include "resources/strings.h"
#include "ui/message_box.h"
#include "ui/string_ids.h"
#include "ui/window.h"

namespace plugins {
namespace {

using imaging::Dib;

constexpr UINT kStringWriteFailed = 3408;
constexpr UINT kStringErrorCaption = 3410;
constexpr UINT kStringLoadFailed = 3411;
constexpr UINT kStringSaveCaption = 3412;
constexpr UINT kStringLoading = 3413;
constexpr UINT kStringAudioLost = 3414;
constexpr UINT kStringProgressTitle = 3415;
constexpr UINT kStringWriting = 3416;
constexpr UINT kStringReadOnly = 3418;
constexpr UINT kStringProfileLost = 3420;
constexpr int kProgressDelayMs = 500;

QString Q(const std::string& text) {
  return QString::fromStdString(text);
}

// The format's entry in its encoder's information; flags 0 when no encoder writes it.
struct FormatEntry {
  IE_PlugIn* encoder = nullptr;
  uint32_t flags = 0;
  std::string extension;  // lower case, without the dot
};

// An unknown format, or a missing plug-in manager, gives an entry with a null encoder, flags 0 and
// an empty extension. Callers can therefore test a flag without testing the encoder first, and
// WithExtension leaves a name alone when given the empty extension.
FormatEntry EntryOf(uint32_t formatId) {
  FormatEntry entry;
  PlugInManager* manager = Image::GetPlugInManager();
  if (!manager || formatId == 0) return entry;
  int index = -1;
  entry.encoder = manager->FindEncoderById(formatId, &index);
  if (!entry.encoder || index < 0) return entry;
  if (const auto info = entry.encoder->Info())
    entry.flags = info->Encoder(size_t(index)).formatFlags;
  manager->GetEncoderExtension(formatId, &entry.extension);
  for (char& c : entry.extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  return entry;
}

// The name with its extension replaced (or added).
std::string WithExtension(const std::string& name, const std::string& extension) {
  if (name.empty() || extension.empty()) return name;
  const size_t slash = name.rfind('/');
  // A dot counts only after the last slash: "/a.b/photo" with "jpg" becomes "/a.b/photo.jpg", and
  // "/a.b/photo.png" becomes the same. Only the last extension goes, so "x.tar.gz" turns into
  // "x.tar.jpg".
  const size_t dot = name.rfind('.');
  const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (hasExtension ? name.substr(0, dot) : name) + "." + extension;
}

std::string FileTitleOf(const std::string& path) {
  return QFileInfo(Q(path)).fileName().toStdString();
}

// Judges by the mode bits alone: a regular file of mode 0444 is read-only, one of 0644 is not. A
// name that does not exist yet fails stat and gives false, so a new file passes.
bool IsReadOnlyFile(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
         (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// The progress window seen as a plug-in progress function.
int32_t ReportToWindow(void* dialog, int32_t done, int32_t total) {
  // The context must be the ProgressDialog pointer itself, because it is cast back without a
  // check. The return value is handed on unchanged, as that is what the calling plug-in sees.
  return foundation::ProgressDialog::ProgressProc(
      reinterpret_cast<imaging::DibProgressContext>(dialog), done, total);
}

// A private temporary file removed with its holder.
struct TempFile {
  std::string path;
  TempFile() = default;
  // Copying is barred because two holders of one path would both unlink it.
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path.empty()) ::unlink(path.c_str());
  }
};

// ---------------------------------------------------------------------------------------
// The file dialog with the three controls of ours below its own.

class SaveFileDialog : public QFileDialog {
 public:
  SaveFileDialog(SaveImageAsDialog& record, QWidget* parent)
      : QFileDialog(parent), record_(record) {
    // Qt's own dialog is required: a native one has no widget layout, so there would be no grid to
    // put the three controls in and no child widgets to find.
    setOption(QFileDialog::DontUseNativeDialog);
    setOption(QFileDialog::DontConfirmOverwrite);  // asked in accept(), through our boxes
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setSizeGripEnabled(true);

    embed_ = new QCheckBox(QString::fromUtf8("內嵌色彩描述檔(&E)"), this);
    ui::SetControlId(embed_, SaveImageAsDialog::kEmbedProfile);
    profile_ = new QLineEdit(this);
    profile_->setReadOnly(true);
    ui::SetControlId(profile_, SaveImageAsDialog::kProfileName);
    options_ = new QPushButton(QString::fromUtf8("選項(&O)..."), this);
    ui::SetControlId(options_, SaveImageAsDialog::kOptionsButton);
    // Below the file-type row: the button under the dialog's own buttons, the profile name
    // in line with the file-type box.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
      // The row count is read before anything is added, so all three controls land in one new row
      // under the existing ones.
      const int row = grid->rowCount();
      grid->addWidget(embed_, row, 0);
      grid->addWidget(profile_, row, 1);
      grid->addWidget(options_, row, 2);
    }
    for (QWidget* w : {static_cast<QWidget*>(embed_), static_cast<QWidget*>(profile_),
                       static_cast<QWidget*>(options_)})
      w->setFont(font());

    // The controls take their values from the record before the signals are connected, so filling
    // them in does not write back to it.
    embed_->setChecked(record_.embedProfile != 0);
    profile_->setText(Q(record_.profileName));
    UpdateControls();

    connect(this, &QFileDialog::filterSelected, this,
            [this](const QString& f) { OnTypeChange(f); });
    connect(options_, &QPushButton::clicked, this, [this] { OnOptions(); });
    // The choice goes into the record at once, not at OK, so a cancelled dialog leaves the changed
    // value behind.
    connect(embed_, &QCheckBox::toggled, this, [this](bool on) {
      record_.embedProfile = on ? 1 : 0;
      profile_->setEnabled(on);
    });
    // The filter goes on the child widgets that exist now, which include the three added above.
    // Without a help function it is not installed at all, and eventFilter relies on that.
    if (record_.helpFunction) {
      for (QWidget* w : findChildren<QWidget*>()) w->installEventFilter(this);
    }
  }

  void accept() override {
    const QStringList files = selectedFiles();
    if (files.isEmpty()) return;
    const QString chosen = files.front();
    // Only an existing file is asked about. A folder goes on to the base class, which opens it
    // rather than accepting it as the answer.
    if (QFileInfo(chosen).isFile()) {
      std::string text = resources::LoadString(ui::kIdsFileReplace);
      if (const size_t at = text.find("%1"); at != std::string::npos)
        text.replace(at, 2, chosen.toStdString());
      // Returning without calling the base class keeps the dialog open, so answering no lets the
      // user pick another name.
      if (ui::MessageBox(this, text, windowTitle().toStdString(),
                         ui::MB_YESNO | ui::MB_ICONWARNING) != ui::IDYES)
        return;
    }
    QFileDialog::accept();
  }

  // Only positions the dialog; exec is what makes it visible and waits for the answer.
  void Show() { foundation::CenterWindowOnParent(this, parentWidget()); }

  // Hidden and left to be deleted by the event loop (or with its owner, should none run
  // again); the record it was made for may be gone by then, so nothing of it is touched
  // again. A dialog without an owner goes at once: nothing else would take it down.
  void Close() {
    if (!parentWidget()) {
      delete this;
      return;
    }
    // The flag stops the event filter, and the blocked signals stop the three connected handlers.
    // Those are the routes by which a late event could still reach record_ before the deletion
    // happens.
    closed_ = true;
    for (QObject* sender : {static_cast<QObject*>(this), static_cast<QObject*>(embed_),
                            static_cast<QObject*>(options_)})
      sender->blockSignals(true);
    hide();
    deleteLater();
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!closed_ && (event->type() == QEvent::ContextMenu || event->type() == QEvent::WhatsThis) &&
        watched->isWidgetType()) {
      // Calling helpFunction needs no test here, because the constructor installs this filter only
      // when the function is set. Returning true also keeps the widget's own context menu from
      // opening.
      record_.helpFunction(static_cast<QWidget*>(watched), SaveImageAsDialog::kHelpCommand,
                           SaveImageAsDialog::kHelpTable);
      return true;
    }
    return QFileDialog::eventFilter(watched, event);
  }

 private:
  // The options button follows the format's options flag; the profile controls show only
  // for a format that keeps profiles when there is a profile to name.
  void UpdateControls() {
    const FormatEntry entry = EntryOf(record_.formatId);
    options_->setEnabled((entry.flags & IEP_FORMAT_OPTIONS) != 0);
    // The flag comes from the format and the name from the caller, so this must run again whenever
    // formatId changes. The name box is greyed, not hidden, while the check box is off.
    const bool profile = (entry.flags & IEP_FORMAT_PROFILE) && !record_.profileName.empty();
    embed_->setVisible(profile);
    profile_->setVisible(profile);
    profile_->setEnabled(embed_->isChecked());
  }

  void OnTypeChange(const QString& filter) {
    // Takes the first pattern in the filter text: "JPEG (*.jpg *.jpeg)" gives "jpg". That
    // extension then serves both to find the encoder and to rename the file.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("\\*\\.([^\\s)]+)")).match(filter);
    PlugInManager* manager = Image::GetPlugInManager();
    if (!match.hasMatch() || !manager) return;
    const std::string extension = match.captured(1).toLower().toStdString();
    int index = -1;
    IE_PlugIn* encoder = manager->FindEncoderByExtension(extension, &index);
    const auto info = encoder ? encoder->Info() : nullptr;
    // Nothing in the record has changed up to here, so a filter that leads to no encoder keeps the
    // previous format and its options together.
    if (!info || index < 0) return;
    record_.formatId = info->Encoder(size_t(index)).formatId;
    record_.encodeParams.clear();  // options of one format mean nothing to another
    // This is the object name Qt gives the name box inside its own dialog. If no such child is
    // found, the format still changes and only the visible name keeps its old extension.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
      if (!name->text().isEmpty())
        name->setText(Q(WithExtension(name->text().toStdString(), extension)));
    }
    UpdateControls();
  }

  void OnOptions() {
    const FormatEntry entry = EntryOf(record_.formatId);
    if (!(entry.flags & IEP_FORMAT_OPTIONS) || !entry.encoder) return;
    // Stored options are loaded only while there are none in the record, so pressing the button
    // again starts from what the user last set and not from the stored values.
    if (record_.encodeParams.empty())
      record_.encodeParams =
          LoadEncoderOptions(record_.optionsKey, record_.optionsName, record_.formatId);
    entry.encoder->ShowEncodeParamsDialog(
        record_.formatId, this,
        record_.encodeParams.empty() ? nullptr : record_.encodeParams.data());
    // The size test guards the read of the header, and the copy avoids assuming that the buffer is
    // aligned for that structure. Options reach the store only when the header carries the
    // remember flag; otherwise they serve this save alone.
    if (record_.encodeParams.size() >= sizeof(IEP_ParamsHeaderS)) {
      IEP_ParamsHeaderS header{};
      std::memcpy(&header, record_.encodeParams.data(), sizeof header);
      if (header.flags & IEP_PARAMS_REMEMBER)
        SaveEncoderOptions(record_.optionsKey, record_.optionsName, record_.formatId,
                           record_.encodeParams);
    }
  }

  // A reference to the caller's object, which must stay alive until Close has run.
  SaveImageAsDialog& record_;
  bool closed_ = false;
  QCheckBox* embed_;
  QLineEdit* profile_;
  QPushButton* options_;
};

// Lets unique_ptr end the dialog through Close on whichever path ChooseFile returns, instead of
// deleting it on the spot.
struct DeleteLater {
  void operator()(SaveFileDialog* dialog) const { dialog->Close(); }
};

// ---------------------------------------------------------------------------------------
// One run: the working state of the four steps.

class SaveRun {
 public:
  explicit SaveRun(SaveImageAsDialog& record) : r_(record) {}
  // Covers the runs that end between creating the window and Write. After Failed or Write this is
  // a repeated Destroy on the same object, which stays allocated until the run ends.
  ~SaveRun() {
    if (progress_) progress_->Destroy();
  }

  // The order matters: the format is final only after the dialog, the progress window exists only
  // from the third step on, and Write depends on both.
  int Run() {
    if (!ChooseFile()) return 0;
    if (!CheckFormat()) return 0;
    if (!PreparePage()) return 0;
    return Write();
  }

 private:
  // ---- step 1: the file
  bool ChooseFile() {
    // Options left from an earlier Run may belong to another format, so each run starts without
    // any.
    r_.encodeParams.clear();
    // Settles the format before the dialog opens: the caller's if an encoder writes it, else the
    // image's own under the same condition, else JPEG. The proposed name then gets the matching
    // extension.
    if (r_.formatId != 0 && !EntryOf(r_.formatId).encoder) r_.formatId = 0;
    if (r_.formatId == 0) {
      const uint32_t own = r_.image ? r_.image->GetFormatId() : 0;
      r_.formatId = own != 0 && EntryOf(own).encoder ? own : PI_FORMAT_JPG;
    }
    r_.fileName = WithExtension(r_.fileName, EntryOf(r_.formatId).extension);

    PlugInManager* manager = Image::GetPlugInManager();
    if (!manager) return false;
    std::string unused;
    // Only the returned position is wanted here, and it is used as an index into the name filters
    // below. The filter text it also builds is ignored.
    const int selected = manager->BuildSaveFilter(unused, r_.formatId);
    const std::vector<std::string> filters = manager->SaveNameFilters();
    if (filters.empty()) return false;

    // Taking the dialog down joins its folder model's thread and writes its settings, tens of
    // milliseconds between the user's OK and the write: it goes once the save is over.
    const std::unique_ptr<SaveFileDialog, DeleteLater> dialog(new SaveFileDialog(r_, r_.owner));
    dialog->setWindowTitle(
        Q(r_.title.empty() ? resources::LoadString(kStringSaveCaption) : r_.title));
    QStringList names;
    for (const std::string& f : filters) names << Q(f);
    dialog->setNameFilters(names);
    // A position outside the list leaves the dialog on its own default filter.
    if (selected >= 0 && selected < names.size()) dialog->selectNameFilter(names[selected]);
    if (!r_.initialDir.empty()) dialog->setDirectory(Q(r_.initialDir));
    if (!r_.fileName.empty()) dialog->selectFile(Q(r_.fileName));
    dialog->Show();
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty()) return false;
    // From here fileName holds the chosen path, and formatId may have changed too, since
    // OnTypeChange updates it while exec runs.
    r_.fileName = dialog->selectedFiles().front().toStdString();
    fileTitle_ = FileTitleOf(r_.fileName);
    // Tested before anything is written, because a rename over the file depends on the folder's
    // rights and could succeed in spite of the file's own mode.
    if (IsReadOnlyFile(r_.fileName)) {
      ui::MessageBox(r_.owner, kStringReadOnly, kStringSaveCaption, ui::MB_ICONINFORMATION);
      return false;
    }
    return true;
  }

  // ---- step 2: what the format keeps
  bool CheckFormat() {
    // Looked up afresh because the dialog may have changed the format. The later steps use this
    // entry and do not look it up again.
    entry_ = EntryOf(r_.formatId);
    if (!entry_.encoder) return false;
    const bool hasAudio = !r_.audioPath.empty() || (r_.image && r_.image->HasAudio());
    // The question comes only when there is something to lose, and anything but OK ends the run
    // before a file is touched. Audio counts whether it is a separate file or inside the image.
    if (hasAudio && !(entry_.flags & IEP_FORMAT_AUDIO) &&
        ui::MessageBox(r_.owner, kStringAudioLost, kStringSaveCaption,
                       ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDOK)
      return false;
    // An unchecked box means the user has already given up the profile, so no warning follows.
    const bool hasProfile = !r_.profilePath.empty() && r_.embedProfile;
    if (hasProfile && !(entry_.flags & IEP_FORMAT_PROFILE) &&
        ui::MessageBox(r_.owner, kStringProfileLost, kStringSaveCaption,
                       ui::MB_OKCANCEL | ui::MB_ICONWARNING) != ui::IDOK)
      return false;
    multiPage_ = (entry_.flags & IEP_FORMAT_MULTIPAGE) != 0;
    // Covers the user who never opened the options dialog; options set there are kept. If nothing
    // is stored the buffer stays empty and the encoder is passed null.
    if (r_.encodeParams.empty())
      r_.encodeParams = LoadEncoderOptions(r_.optionsKey, r_.optionsName, r_.formatId);
    // An existing file (the source itself among them) is written beside it first and
    // replaced only when the new one is complete.
    if (::access(r_.fileName.c_str(), F_OK) == 0) {
      // An empty tempPath_ is the later sign that the name was free and the encoder writes
      // straight to it.
      tempPath_ = MakeTempNameBeside(r_.fileName, ".Picora");
      if (tempPath_.empty()) {
        ui::MessageBox(r_.owner, kStringWriteFailed, kStringErrorCaption, ui::MB_ICONWARNING);
        return false;
      }
    }
    return true;
  }

  // ---- step 3: the page
  bool PreparePage() {
    // From this point progress_ is never null, so the steps that follow use it without a test.
    progress_ = std::make_unique<foundation::ProgressDialog>();
    progress_->Create(r_.owner, kProgressDelayMs, false);
    progress_->SetTitle(foundation::FormatResString(kStringProgressTitle, fileTitle_.c_str()));
    return r_.image ? PrepareFromImage() : PrepareFromDib();
  }

  bool PrepareFromImage() {
    const char* source = r_.image->GetSourceName();
    progress_->SetText(resources::LoadString(kStringLoading) + " " +
                       FileTitleOf(source ? source : ""));
    // A second image on the same file leaves the caller's own decoded pages alone.
    if (source && *source) {
      own_ = std::make_unique<Image>(source);
      // If the file cannot be opened a second time, the caller's own image serves instead, and its
      // current page then changes.
      if (own_->ReadAllPageInfo() != kImageOk) own_.reset();
    }
    pages_ = own_ ? own_.get() : r_.image;
    if (pages_->SetCurrentPage(r_.page) != kImageOk) return Failed(kStringLoadFailed);
    DecodeParams params;
    // Raw decoding keeps deep pixels at their depth; with 0 the page comes as an ordinary bitmap.
    params.raw = r_.highPrecision ? 1 : 0;
    params.progress = ReportToWindow;
    params.progressContext = progress_.get();
    if (!pages_->DecodePage(params)) return Failed(kStringLoadFailed);
    if (pages_->IsHighPrecision()) progress_->Show();
    // A detached Dib is taken over as it is. Otherwise the page has a plain bitmap, which is
    // turned into a Dib so that the rest of the run deals with one type.
    if (std::unique_ptr<Dib> deep = pages_->DetachPageDib()) {
      prepared_ = std::move(deep);
    } else if (ImagePage* page = pages_->GetPage(); page && page->bitmap) {
      prepared_ = std::make_unique<Dib>();
      prepared_->FromBitmap(page->bitmap.get());
    }
    if (!prepared_ || prepared_->IsEmpty()) return Failed(kStringLoadFailed);
    pixels_ = prepared_.get();

    // What the caller supplies replaces the page's own data entirely; the two are not merged. Both
    // holders are filled before FreePage below.
    Metadata* metadata = r_.metadata ? r_.metadata : pages_->GetMetadata();
    if (metadata) metadata_ = std::make_unique<Metadata>(metadata->Chain());
    MetadataBlockList* blocks = r_.embeddedData ? r_.embeddedData : pages_->GetEmbeddedData();
    if (blocks) embedded_ = std::make_unique<MetadataBlockList>(blocks->Chain());
    if (entry_.flags & IEP_FORMAT_AUDIO) {
      if (!r_.audioPath.empty()) {
        audioPath_ = r_.audioPath;
      } else if (r_.image->HasAudio() && foundation::MakeTempFileName(audio_.path, "zav")) {
        // Audio inside the image is first extracted to a temporary file, since the encoder is
        // given a path. That file belongs to audio_ and so lasts until the run ends, after the
        // encoder has read it.
        if (r_.image->ExtractAudio(audio_.path.c_str())) {
          audioPath_ = audio_.path;
        } else {
          ::unlink(audio_.path.c_str());
          // Clearing the path keeps the holder from unlinking a name that has already been
          // removed.
          audio_.path.clear();
        }
      }
    }
    TakeProfile();
    // The pixels and metadata have their own holders by now, so the decoded page can go before
    // cropping needs more memory.
    pages_->FreePage(r_.page);
    return Crop();
  }

  bool PrepareFromDib() {
    if (r_.dib && !r_.dib->IsEmpty()) {
      // The caller's bitmap is written as it is (a copy of a large one costs as much as a
      // good part of the encoding); only a selection makes a bitmap of its own.
      pixels_ = r_.dib;
      // Pixels of 16 bits a channel bring the progress window up at once, as high-precision pages
      // do in PrepareFromImage.
      const int format = pixels_->GetPixelFormat();
      if (format == imaging::kFormatRgb64 || format == imaging::kFormatGrey16Bit) progress_->Show();
    }
    if (r_.metadata) metadata_ = std::make_unique<Metadata>(r_.metadata->Chain());
    if (r_.embeddedData) embedded_ = std::make_unique<MetadataBlockList>(r_.embeddedData->Chain());
    if (entry_.flags & IEP_FORMAT_AUDIO) audioPath_ = r_.audioPath;
    TakeProfile();
    if (!r_.sourcePath.empty()) {
      // Opened only for its other pages. If it cannot be read, pages_ stays null, and Write then
      // treats the source as having one page and saves just the given bitmap.
      own_ = std::make_unique<Image>(r_.sourcePath.c_str());
      if (own_->ReadAllPageInfo() == kImageOk)
        pages_ = own_.get();
      else
        own_.reset();
    }
    return Crop();
  }

  // Drops a profile the format cannot hold, which is how the user's OK to losing it takes effect.
  // An empty profilePath_ later means that none is attached.
  void TakeProfile() {
    if (r_.embedProfile && (entry_.flags & IEP_FORMAT_PROFILE) && !r_.profilePath.empty())
      profilePath_ = r_.profilePath;
  }

  bool Crop() {
    // Missing pixels are no failure here, as Write reports them. Without a rectangle the whole
    // page is kept.
    if (!pixels_ || !r_.cropRect) return true;
    std::unique_ptr<Dib> cropped(imaging::CropDib(pixels_, *r_.cropRect));
    if (!cropped) return Failed(kStringLoadFailed);
    // pixels_ may point into prepared_, so the old bitmap must not be replaced until CropDib has
    // finished reading it.
    prepared_ = std::move(cropped);
    pixels_ = prepared_.get();
    return true;
  }

  // Takes the progress window down before the message appears, and returns false so that a step
  // can end with its result.
  bool Failed(UINT textId) {
    if (progress_) progress_->Destroy();
    ui::MessageBox(r_.owner, textId, kStringErrorCaption, ui::MB_ICONWARNING);
    return false;
  }

  // ---- step 4: the file
  int Write() {
    if (!pixels_ || pixels_->IsEmpty()) {
      Failed(kStringLoadFailed);
      return 0;
    }
    const int sourcePages = pages_ ? pages_->GetPageCount() : 1;
    // A five-page source saved to a single-page format gives 1, and that one page is the chosen
    // one, whatever its number.
    const int count = multiPage_ ? sourcePages : 1;
    if (count <= 0) return 0;
    progress_->SetText(foundation::FormatResString(kStringWriting, fileTitle_.c_str()));
    progress_->SetPos(0, count);
    const std::string& target = tempPath_.empty() ? r_.fileName : tempPath_;
    EncodeSession session;
    bool written = session.Open(r_.formatId, target.c_str()) == 0;
    for (int i = 0; written && i < count; ++i) {
      // Gives the page its own slice of the bar: the second page of four runs from 1 to 2 out of
      // 4, so the encoder's progress from start to end moves it by a quarter.
      progress_->SetSubRange(i, i + 1, count);
      written = WritePage(session, i, count);
    }
    // Stays at -1 when opening or a page failed, so such a file never gets as far as the
    // replacement.
    int finished = -1;
    if (written) finished = session.Finish(ReportToWindow, progress_.get());
    // The answer is read while the window still exists, because it decides below whether a failure
    // deserves a message.
    const bool cancelled = progress_->IsCancelled();
    progress_->Destroy();
    session.Abort();
    if (finished == 0 && !tempPath_.empty()) {
      // The target may be the very file the pages were read from, so the images let go of it
      // before it is replaced. Without an own_ this closes the caller's image.
      if (pages_) pages_->Close();
      if (own_) own_->Close();
      if (!ReplaceFileWith(tempPath_, r_.fileName)) finished = -5;
    }
    if (!tempPath_.empty()) ::unlink(tempPath_.c_str());  // gone after a replace
    if (finished == 0) return 1;
    // A cancelled save ends quietly, since the user already knows why there is no file.
    if (written && !cancelled)
      ui::MessageBox(r_.owner, kStringWriteFailed, kStringErrorCaption, ui::MB_ICONWARNING);
    return 0;
  }

  bool WritePage(EncodeSession& session, int i, int count) {
    // The chosen page uses the pixels prepared earlier, with crop and supplied metadata. With page
    // 2 of a four-page source, i = 2 takes those, while 0, 1 and 3 are decoded here.
    const bool chosen = count == 1 || i == r_.page || !pages_;
    // Both are declared outside the branch because pixels may point at either one until AddPage
    // returns.
    Dib other;
    std::unique_ptr<Dib> otherDeep;
    const Dib* pixels = pixels_;
    IEP_PageS record{};
    if (chosen) {
      if (metadata_) record.metadata = metadata_->Chain();
      if (embedded_) {
        record.embeddedData = embedded_->Chain();
        record.flags |= IEP_PAGE_EMBEDDED;
      }
    } else {
      // Another page of the source at its own depth, with its own metadata and embedded data.
      if (pages_->SetCurrentPage(i) != kImageOk) return false;
      DecodeParams params;
      params.raw = 1;
      params.progress = ReportToWindow;
      params.progressContext = progress_.get();
      if (!pages_->DecodePage(params)) return false;
      otherDeep = pages_->DetachPageDib();
      if (otherDeep) {
        pixels = otherDeep.get();
      } else if (ImagePage* page = pages_->GetPage(); page && page->bitmap) {
        other.FromBitmap(page->bitmap.get());
        pixels = &other;
      } else {
        return false;
      }
      if (pixels->IsEmpty()) return false;
      if (Metadata* m = pages_->GetMetadata(i)) record.metadata = m->Chain();
      if (MetadataBlockList* b = pages_->GetEmbeddedData(i)) {
        record.embeddedData = b->Chain();
        record.flags |= IEP_PAGE_EMBEDDED;
      }
    }
    // The record only borrows pointers to the pixels, metadata and paths, so their owners must
    // outlive the AddPage call.
    record.header = reinterpret_cast<const PI_BITMAPINFOHEADER*>(pixels->header);
    record.bits = pixels->bits;
    // Audio and profile go with the first page written, even when the chosen page is a later one.
    if (i == 0) {
      if (!audioPath_.empty()) {
        record.audioPath = audioPath_.c_str();
        record.flags |= IEP_PAGE_AUDIO;
      }
      if (!profilePath_.empty()) {
        record.profilePath = profilePath_.c_str();
        record.flags |= IEP_PAGE_PROFILE;
      }
    }
    const int rc =
        session.AddPage(i, 1, &record, r_.encodeParams.empty() ? nullptr : r_.encodeParams.data(),
                        ReportToWindow, progress_.get(), true);
    // Released only after AddPage, so a long document holds one of these extra pages at a time.
    // The chosen page was freed during preparation.
    if (!chosen) pages_->FreePage(i);
    return rc == 0;
  }

  SaveImageAsDialog& r_;
  FormatEntry entry_;
  std::string fileTitle_;
  bool multiPage_ = false;
  std::string tempPath_;
  std::unique_ptr<foundation::ProgressDialog> progress_;
  std::unique_ptr<Image> own_;
  Image* pages_ = nullptr;         // the source of the other pages
  std::unique_ptr<Dib> prepared_;  // a page decoded or cut out here
  const Dib* pixels_ = nullptr;    // what is written: prepared_, or the caller's bitmap
  std::unique_ptr<Metadata> metadata_;
  std::unique_ptr<MetadataBlockList> embedded_;
  TempFile audio_;
  // Either the caller's file or the one extracted into audio_; empty when no audio is written.
  std::string audioPath_;
  std::string profilePath_;
};

}  // namespace

SaveImageAsDialog::SaveImageAsDialog() = default;
SaveImageAsDialog::~SaveImageAsDialog() = default;

// The working state lives only for this call, so the object can be run again; what persists is in
// its public fields.
int SaveImageAsDialog::Run() {
  SaveRun run(*this);
  return run.Run();
}

}  // namespace plugins
