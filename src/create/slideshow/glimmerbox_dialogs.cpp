/*
 * Runs the small modal dialogs that edit one slide's sound, caption and transition, plus the file
 * dialog that previews a sound before it is chosen. The sound and caption dialogs copy fields out
 * of the record in OnInitDialog, work on their own members and write back in OnOK, so cancelling
 * leaves the record as it was. The transition dialog never sees a record: its caller sets
 * `transition` before DoModal and reads it back, with `applyToAll`, after IDOK. In the file dialog
 * a change of the current file sets a timer, and its expiry hands the path to the player.
 */
#include "create/slideshow/glimmerbox_dialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QVBoxLayout>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "browse/metadata_manager.h"
#include "browse/metadata_utility.h"
#include "create/slideshow/glimmerbox_pages.h"
#include "create/slideshow/glimmerbox_wizard.h"
#include "create/slideshow/picture_lists.h"
#include "foundation/util/path_helpers.h"
#include "frames/picker_dialogs.h"
#include "frames/slide_show.h"
#include "model/data_manager.h"
#include "platform/folders.h"
#include "properties/audio/media_player.h"
#include "resources/strings.h"
#include "ui/controls/edit.h"
#include "ui/controls/list_box.h"
#include "ui/data_exchange.h"
#include "ui/message_box.h"

namespace create {

namespace {

constexpr UINT kStringNotSound = 10081;
constexpr UINT kStringNone = 1542;
constexpr UINT kStringRandom = 1543;
constexpr UINT kStringFrame = 1544;
constexpr UINT kStringHorizontalWipe = 10405;
constexpr UINT kStringFlash = 10406;
constexpr const char* kSoundFilter = "Audio Files|*.wav;*.wma;*.mp3||";

// The error_code overload makes an unreadable or malformed path count as "not there" instead of
// throwing. A folder gives false too, since only regular files pass.
bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// A RIFF file of the WAVE form: the kind the sound dialog offers first, which no decoder
// plug-in claims.
bool IsWaveFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  char head[12] = {};
  // A file shorter than 12 bytes fails the read and so is no WAVE file. Bytes 4 to 7 hold the RIFF
  // size, which is why the form name is compared at offset 8.
  if (!in.read(head, sizeof head)) return false;
  return std::memcmp(head, "RIFF", 4) == 0 && std::memcmp(head + 8, "WAVE", 4) == 0;
}

}  // namespace

// The content test comes before the hub lookup, so a WAVE file passes whatever the hub makes of
// it; other formats pass only if the hub's item for the path says it is audio. Without a hub the
// answer is false even for a WAVE file.
bool IsSoundFile(DataManager* hub, const std::string& path) {
  if (!FileExists(path) || !hub) return false;
  if (IsWaveFile(path)) return true;
  const DirEntryRefCountPtr item = hub->GetItem(path);
  return item && item->IsAudio();
}

void InsertMetadataTags(ui::Dialog& dialog, DataManager* hub, UINT editId) {
  PickerDialogs* pickers = PickerDialogsSlot();
  CMetadataManager* manager = MetadataManagerOf(hub);
  auto* edit = dialog.GetDlgItem<ui::Edit>(editId);
  if (!pickers || !manager || !edit) return;
  std::vector<int> groups, tags;
  // Cancelling the picker returns here, before the edit or the focus is touched.
  if (pickers->RunFieldPicker(hub, &dialog, 0, 0, groups, tags) != ui::IDOK) return;
  const std::string tokens = CMetadataUtility::BuildTemplateTokens(*manager, groups, tags);
  // A multi-line edit is backed by a QPlainTextEdit, whose insertPlainText replaces any selection
  // and can be undone in one step; an edit without one goes through ReplaceSel.
  if (QPlainTextEdit* text = edit->textEdit())
    text->insertPlainText(QString::fromStdString(tokens));
  else
    edit->ReplaceSel(tokens);
  dialog.GotoDlgCtrl(edit);
}

// ================================================================ the sound-file dialog

CAudioFileDialogSub::CAudioFileDialogSub(QWidget* parent)
    : ui::Dialog(ui::tpl::Template(kTemplateId).Child(), parent) {}

CAudioFileDialogSub::~CAudioFileDialogSub() {
  // Whatever plays stops and lets go of its file before the dialog goes.
  if (player_) player_->SetFileName({});
}

const ui::MessageMap& CAudioFileDialogSub::GetMessageMap() const {
  static const auto map = ui::MessageMap::For<CAudioFileDialogSub>(ui::Dialog::BaseMap())
                              .Timer(&CAudioFileDialogSub::OnTimer);
  return map;
}

bool CAudioFileDialogSub::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  player_ = new CMediaPlayer2(this);
  ui::SetControlId(player_, kPlayerId);
  player_->SetProperty24(false);
  player_->SetProperty1021(false);
  player_->SetProperty1018(true);
  player_->SetProperty1017(false);
  auto* layout = new QVBoxLayout;
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(player_);
  if (QLayout* old = this->layout()) {
    // A box layout that the template already made takes the player as a nested layout. Any other
    // kind cannot, so the new layout is dropped; the player survives that, because a QLayout does
    // not own its widgets and the player is a child of this dialog.
    if (auto* box = qobject_cast<QBoxLayout*>(old))
      box->addLayout(layout);
    else
      delete layout;
  } else {
    setLayout(layout);
  }
  return true;
}

// Only the latest path is kept, so moving quickly over ten files within the delay loads just the
// tenth into the player.
void CAudioFileDialogSub::OnSelChange(const std::string& path) {
  pending_ = path;
  SetTimer(kPreviewTimer, kPreviewDelayMs);
}

void CAudioFileDialogSub::OnTimer(UINT id) {
  if (id != kPreviewTimer) return;
  // The timer would keep firing; killing it on the first tick makes each selection change load its
  // file once.
  KillTimer(kPreviewTimer);
  if (!player_) return;
  // The choice goes by extension alone, without opening the file. Anything else, a folder for
  // instance, sends an empty name, which stops the sound that was playing for the previous file.
  const bool sound = foundation::HasExtension(pending_, "wav") ||
                     foundation::HasExtension(pending_, "mp3") ||
                     foundation::HasExtension(pending_, "wma");
  player_->SetFileName(sound ? pending_ : std::string());
}

CAudioFileDialog::CAudioFileDialog(bool open, const std::string& defaultExt,
                                   const std::string& fileName, DWORD flags,
                                   const std::string& filter, QWidget* owner)
    : ui::FileDialog(open, defaultExt, fileName, flags, filter, owner) {
  // The callback receives the Qt dialog once it exists. The preview goes into a new row below the
  // existing ones, across all columns; this relies on the dialog having a grid layout, as Qt's own
  // file dialog does and a native one does not.
  SetExtension([](QFileDialog& dialog) {
    CAudioFileDialogSub* preview = MakePreview(&dialog);
    if (!preview) return;
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
      grid->addWidget(preview, grid->rowCount(), 0, 1, grid->columnCount());
    // The preview is the context object of the connection, so Qt drops the connection when the
    // preview is destroyed and the captured pointer is not used after that.
    QObject::connect(&dialog, &QFileDialog::currentChanged, preview,
                     [preview](const QString& path) { preview->OnSelChange(path.toStdString()); });
  });
}

// On success `parent` owns the preview through the Qt object tree and the caller must not delete
// it. If Create fails, the half-made dialog is deleted here and the result is null.
CAudioFileDialogSub* CAudioFileDialog::MakePreview(QWidget* parent) {
  auto* preview = new CAudioFileDialogSub(parent);
  if (!preview->Create(parent)) {
    delete preview;
    return nullptr;
  }
  preview->show();
  return preview;
}

bool BrowseForSoundFile(QWidget* owner, std::string& folder, std::string& chosen) {
  std::error_code ec;
  // `folder` is corrected before the dialog opens, so it may have changed even when the user
  // cancels; `chosen` is written only on IDOK.
  if (folder.empty() || !std::filesystem::exists(folder, ec))
    folder = platform::GetUserFolder(platform::UserFolder::kDocuments);
  CAudioFileDialog dialog(true, "wav", {},
                          ui::OFN_HIDEREADONLY | ui::OFN_NOCHANGEDIR | ui::OFN_PATHMUSTEXIST |
                              ui::OFN_FILEMUSTEXIST | ui::OFN_EXPLORER,
                          kSoundFilter, owner);
  dialog.SetInitialFolder(folder);
  if (dialog.DoModal() != ui::IDOK) return false;
  chosen = dialog.GetPathName();
  folder = dialog.GetFolderPath();
  return true;
}

// ================================================================ sound

namespace {

ui::DialogTemplate AudioTemplate() {
  using namespace ui::tpl;
  using D = CGlimmerboxAudioDlg;
  return Template(D::kTemplateId, "音效")
      .Row(Group("音效來源")
               .Row(Radio(D::kNone, "無(&N)").Group())
               .Row(Radio(D::kFile, "檔案(&F):"), Edit(D::kPath).Chars(30).Stretch(),
                    Push(D::kBrowse, "瀏覽(&B)..."))
               .Row(Radio(D::kEmbedded, "內嵌或關聯的(&E)"))
               .Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CGlimmerboxAudioDlg::CGlimmerboxAudioDlg(QWidget* owner, CGlimmerboxFile* record, DataManager* hub)
    : ui::Dialog(AudioTemplate(), owner), record_(record), hub_(hub) {}

const ui::MessageMap& CGlimmerboxAudioDlg::GetMessageMap() const {
  using D = CGlimmerboxAudioDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kNone, ui::BN_CLICKED, &D::OnSourceClicked)
                              .Notify(kFile, ui::BN_CLICKED, &D::OnSourceClicked)
                              .Notify(kEmbedded, ui::BN_CLICKED, &D::OnSourceClicked)
                              .Command(kBrowse, &D::OnBrowse)
                              .Message(ui::WM_HELP, &D::OnHelp);
  return map;
}

// This runs in both directions: loading turns source_ into a radio index, saving turns the index
// back. For example, kImageSound (1) selects index 2, the embedded radio, and reading index 0 back
// gives kNoSound (-1). Reordering the radios in AudioTemplate would break this mapping.
void CGlimmerboxAudioDlg::DoDataExchange(ui::DataExchange& dx) {
  // The radios stand in the order none, file, embedded: -1, 0, 1.
  int index = source_ + 1;
  dx.Radio(kNone, index);
  source_ = index - 1;
  dx.Text(kPath, path_);
}

bool CGlimmerboxAudioDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (record_) {
    source_ = record_->audioSource;
    path_ = record_->audioFile;
  }
  // The value becomes a radio index, so anything outside -1 to 1 would point past the three
  // buttons.
  source_ = std::clamp(source_, -1, 1);
  // The embedded choice can be picked only when the record's item carries sound inside itself.
  const bool embedded = record_ && record_->item && record_->item->HasEmbeddedAudio();
  EnableDlgItem(kEmbedded, embedded);
  UpdateData(false);
  // Creating the dialog sends no click, so the path edit and the browse button have to be matched
  // to the loaded source by hand.
  EnableFile(source_ == CGlimmerboxFile::kSoundFile);
  return true;
}

void CGlimmerboxAudioDlg::EnableFile(bool on) {
  EnableDlgItem(kPath, on);
  EnableDlgItem(kBrowse, on);
}

// All three radios report here, and the state is read from the file radio rather than from
// source_, which changes only when UpdateData(true) runs.
void CGlimmerboxAudioDlg::OnSourceClicked() {
  EnableFile(IsDlgButtonChecked(kFile) != 0);
}

void CGlimmerboxAudioDlg::OnBrowse() {
  // Being static, the folder is shared by all instances of this dialog, so browsing for the next
  // slide's sound starts where the last one was found. It starts empty, which BrowseForSoundFile
  // turns into the documents folder.
  static std::string folder;  // kept for the process
  std::string chosen;
  if (BrowseForSoundFile(this, folder, chosen)) SetDlgItemText(kPath, chosen);
}

void CGlimmerboxAudioDlg::OnOK() {
  if (!UpdateData(true)) return;
  // The path is checked only when the file radio is chosen; with the other two, whatever the edit
  // holds is accepted. Returning without EndDialog keeps the dialog open so that the user can
  // correct the path.
  if (source_ == CGlimmerboxFile::kSoundFile && !IsSoundFile(hub_, path_)) {
    ui::MessageBox(this, resources::LoadStringWith(kStringNotSound, {path_}), std::string(),
                   ui::MB_OK | ui::MB_ICONERROR);
    return;
  }
  if (record_) {
    // Both fields are stored whatever the source, so a path typed earlier is still there if the
    // user later switches back to the file radio.
    record_->audioSource = source_;
    record_->audioFile = path_;
  }
  EndDialog(ui::IDOK);
}

LRESULT CGlimmerboxAudioDlg::OnHelp(WPARAM, LPARAM info) {
  // The list holds pairs of control id and help id, ended by a pair of zeros.
  return ShowGlimmerboxHelp(this, info, {kNone, 6553, kFile, 6551, kEmbedded, 6552, 0, 0});
}

// ================================================================ caption

namespace {

ui::DialogTemplate CaptionTemplate() {
  using namespace ui::tpl;
  using D = CGlimmerboxCaptionDlg;
  return Template(D::kTemplateId, "標題")
      .Row(Label("文字(&T):"))
      .Row(Edit(D::kText, ui::ES_MULTILINE | ui::ES_WANTRETURN).Lines(4).Chars(40).Stretch())
      .Row(Push(D::kInsert, "插入圖元標示(&I)..."), Stretch())
      .Row(Check(D::kApplyToAll, "全部套用(&A)"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

}  // namespace

CGlimmerboxCaptionDlg::CGlimmerboxCaptionDlg(QWidget* owner, CGlimmerboxFile* record,
                                             DataManager* hub, CGlimmerboxFileTable* files)
    : ui::Dialog(CaptionTemplate(), owner), record_(record), hub_(hub), files_(files) {}

const ui::MessageMap& CGlimmerboxCaptionDlg::GetMessageMap() const {
  using D = CGlimmerboxCaptionDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Command(kInsert, &D::OnInsert)
                              .Message(ui::WM_HELP, &D::OnHelp);
  return map;
}

void CGlimmerboxCaptionDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.Text(kText, text_);
  dx.Check(kApplyToAll, applyToAll_);
}

bool CGlimmerboxCaptionDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  if (record_) text_ = record_->caption;
  UpdateData(false);
  return true;
}

void CGlimmerboxCaptionDlg::OnInsert() {
  InsertMetadataTags(*this, hub_, kText);
}

void CGlimmerboxCaptionDlg::OnOK() {
  if (!UpdateData(true)) return;
  // With the box ticked the text goes to the records in the table, null slots skipped, and record_
  // gets it only as one of them. Without a table the tick has no effect and only record_ changes.
  if (applyToAll_ && files_) {
    for (int i = 0; i < files_->GetCount(); ++i)
      if (CGlimmerboxFile* file = files_->GetAt(i)) file->caption = text_;
  } else if (record_) {
    record_->caption = text_;
  }
  EndDialog(ui::IDOK);
}

LRESULT CGlimmerboxCaptionDlg::OnHelp(WPARAM, LPARAM info) {
  return ShowGlimmerboxHelp(this, info, {kText, 6541, kInsert, 6542, kApplyToAll, 6543, 0, 0});
}

// ================================================================ transition

namespace {

ui::DialogTemplate TransitionTemplate() {
  using namespace ui::tpl;
  using D = CGlimmerboxTransitionDlg;
  return Template(D::kTemplateId, "轉場效果")
      .Row(Group("已選取").Row(List(D::kList).Lines(8).Chars(20).Stretch()).Stretch(),
           Column()
               .Row(Label("預覽:"))
               .Row(Custom(D::kPreviewBox, "GlimmerboxPreviewBox").Stretch())
               .Stretch())
      .Row(Check(D::kApplyToAll, "套用全部"))
      .Buttons({ui::IDOK, ui::IDCANCEL});
}

QWidget* MakePreviewBox(QWidget* parent, const ui::ControlTemplate&) {
  auto* box = new QWidget(parent);
  box->setMinimumSize(200, 150);
  box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  return box;
}

}  // namespace

CGlimmerboxTransitionDlg::CGlimmerboxTransitionDlg(QWidget* owner, int set)
    : ui::Dialog(TransitionTemplate(), owner), set_(set) {
  // The factory has to be registered before the controls are built from the template, which names
  // the class "GlimmerboxPreviewBox"; the constructor is early enough.
  SetControlClass(kPreviewBox, MakePreviewBox);
}

// Defaulted here and not in the header, because the unique_ptr needs the complete
// TransitionPreview to delete it, and the header only declares that class.
CGlimmerboxTransitionDlg::~CGlimmerboxTransitionDlg() = default;

const ui::MessageMap& CGlimmerboxTransitionDlg::GetMessageMap() const {
  using D = CGlimmerboxTransitionDlg;
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kList, ui::LBN_SELCHANGE, &D::OnSelChange)
                              .Message(ui::WM_HELP, &D::OnHelp);
  return map;
}

// Each row carries its transition number as item data, so the list order is free to differ from
// the numbering. The cast through intptr_t keeps the sign: -2 is stored as a huge unsigned value
// and comes back as -2 when the readers cast it the same way.
void CGlimmerboxTransitionDlg::Add(int number, const std::string& text) {
  auto* list = GetDlgItem<ui::ListBox>(kList);
  if (!list) return;
  const int row = list->AddString(text);
  list->SetItemData(row, std::uintptr_t(std::intptr_t(number)));
  names_[number] = text;
}

bool CGlimmerboxTransitionDlg::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  SlideShows* shows = SlideShowsSlot();
  // The preview takes the place of its box.
  if (QWidget* box = GetDlgItem(kPreviewBox); box && shows) {
    // The preview is created with the box's parent and geometry and starts on the incoming
    // `transition`. It also takes over the box's minimum size, since the layout would otherwise be
    // free to shrink it.
    preview_ = shows->CreateTransitionPreview(box->parentWidget(), box->geometry(), kPreviewId,
                                              transition);
    if (preview_ && preview_->Widget()) {
      preview_->Widget()->setMinimumSize(box->minimumSize());
      ReplacePlaceholder(box, preview_->Widget());
    }
  }
  if (shows) engineNames_ = shows->GetTransitionNames();
  // Looks up a name by engine number. A number past the end gives an empty string, so the row is
  // still added, only without text, when the engine is absent or has fewer transitions.
  const auto engine = [this](int number) {
    return number >= 0 && number < int(engineNames_.size()) ? engineNames_[std::size_t(number)]
                                                            : std::string();
  };
  // "None" (-1) comes first and "random" (-2) last in all three sets. The Flash list therefore
  // runs -1, 2, 0, 4, 9, 7, -2 and the PDF list -1, 0, 1, 8, 3, 2, -2.
  Add(-1, resources::LoadString(kStringNone));
  switch (set_) {
    case kSlideShow:
      for (int i = 0; i < int(engineNames_.size()); ++i) Add(i, engineNames_[std::size_t(i)]);
      break;
    case kFlash:
      for (const int number : {2, 0, 4, 9, 7}) Add(number, engine(number));
      break;
    case kPdf:
      Add(0, engine(0));
      Add(1, engine(1));
      Add(8, resources::LoadString(kStringFrame));
      Add(3, resources::LoadString(kStringHorizontalWipe));
      Add(2, resources::LoadString(kStringFlash));
      break;
  }
  Add(-2, resources::LoadString(kStringRandom));
  // names_ must be filled by now. A transition this set does not offer falls back to "none": 5 in
  // the Flash list selects -1, while `transition` itself stays 5 until OK.
  SelectTransition(names_.count(transition) ? transition : -1);
  UpdateData(false);
  return true;
}

std::vector<int> CGlimmerboxTransitionDlg::ListedTransitions() const {
  std::vector<int> numbers;
  if (auto* list = GetDlgItem<ui::ListBox>(kList))
    for (int i = 0; i < list->GetCount(); ++i)
      numbers.push_back(int(std::intptr_t(list->GetItemData(i))));
  return numbers;
}

// Positions in ListedTransitions equal list rows, so the index found is the row to select. A
// number not listed leaves the selection as it is. OnSelChange is called directly so that the
// preview follows a selection made by code.
void CGlimmerboxTransitionDlg::SelectTransition(int number) {
  const std::vector<int> numbers = ListedTransitions();
  auto* list = GetDlgItem<ui::ListBox>(kList);
  for (int i = 0; list && i < int(numbers.size()); ++i)
    if (numbers[std::size_t(i)] == number) list->SetCurSel(i);
  OnSelChange();
}

// "None" and "random" are in names_ with their list texts, but the test for negative numbers comes
// first, so both give an empty name.
std::string CGlimmerboxTransitionDlg::GetTransitionName(int number) const {
  if (number < 0) return {};
  const auto found = names_.find(number);
  return found == names_.end() ? std::string() : found->second;
}

void CGlimmerboxTransitionDlg::OnSelChange() {
  auto* list = GetDlgItem<ui::ListBox>(kList);
  const int row = list ? list->GetCurSel() : -1;
  if (row < 0 || !preview_) return;
  preview_->SetTransition(int(std::intptr_t(list->GetItemData(row))));
}

void CGlimmerboxTransitionDlg::OnOK() {
  auto* list = GetDlgItem<ui::ListBox>(kList);
  const int row = list ? list->GetCurSel() : -1;
  // With no row selected, the number passed in by the caller is kept.
  if (row >= 0) transition = int(std::intptr_t(list->GetItemData(row)));
  applyToAll = IsDlgButtonChecked(kApplyToAll) ? 1 : 0;
  EndDialog(ui::IDOK);
}

LRESULT CGlimmerboxTransitionDlg::OnHelp(WPARAM, LPARAM info) {
  return ShowGlimmerboxHelp(this, info, {kPreviewId, 6531, kApplyToAll, 6532, 0, 0});
}

}  // namespace create
