/*
 * Runs a modal dialog that plays, records, trims, cuts and saves the WAVE sound belonging to a
 * picture. The current sound exists twice: as the file at workingPath_ and as a buffer in sound_.
 * Edits read the buffer, write a file and reload through LoadWorkingSound. A recording goes
 * straight into the working file while the buffer still holds the earlier sound, and StopRecording
 * then joins the two. A timer moves the playback slider and drains captured bytes. OnOK can write
 * the result beside or into the picture before Close releases the devices and deletes the
 * temporary files.
 */
#include "properties/audio/audio_editor.h"

#include <unistd.h>

#include <QStandardPaths>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "foundation/controls/progress_dialog.h"
#include "frames/audio_editor.h"
#include "frames/help_file.h"
#include "model/virtual_folder.h"
#include "platform/folders.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "properties/audio/adpcm_converter.h"
#include "properties/audio/mac_slider.h"
#include "properties/audio/sound.h"
#include "properties/audio/sound_device.h"
#include "resources/strings.h"
#include "ui/common_dialogs.h"
#include "ui/controls/buttons.h"
#include "ui/controls/combo_box.h"
#include "ui/controls/slider.h"
#include "ui/dialog_template.h"
#include "ui/help.h"
#include "ui/message_box.h"
#include "ui/wait_cursor.h"

namespace fs = std::filesystem;
namespace ar = audio_recording;
using foundation::S_OK;
using resources::LoadString;

namespace {

constexpr UINT kTimerId = 6;
// The editor's pulse: playback positions and draining the capture ring.
constexpr UINT kTimerMs = 40;
constexpr UINT kHelpTopic = 200;
// Highest slider position. Sliders and the progress bar run from 0 to kLast, and ar::OffsetOf and
// ar::PositionOf translate between such a position and a byte offset, using the step from GetStep.
constexpr int kLast = ar::kPositions - 1;

// Strings.
constexpr UINT kNoFormats = 1265, kFilter = 1266, kNoSound = 1267, kCaptionPrefix = 1268;
constexpr UINT kPause = 1269, kSaveTitle = 1270, kCannotCreateWave = 1271, kOpenTitle = 1272;
constexpr UINT kReading = 1273, kNoBuffer = 1274, kCaptureError = 1275, kApplyQuestion = 1276;
constexpr UINT kPlay = 1277, kWideMix = 1278, kSixteenIntoEight = 1279, kEightIntoSixteen = 1280;
constexpr UINT kLayoutDiffers = 1281, kLayoutQuestion = 1282, kUnsupported = 1284;
constexpr UINT kBackToFourBit = 1285, kEmbedText = 1287, kEmbedTitle = 1288, kEmbedFailed = 1289;
constexpr UINT kInsertAtEnd = 1290, kTrimEqual = 1291, kTrimTooSmall = 1292, kCutEqual = 1293;
constexpr UINT kCutWhole = 1294, kCutTooSmall = 1295, kCannotOpenWave = 1296;
constexpr UINT kCannotAppend = 1297, kCannotInsert = 1298, kFourBitFailed = 27800;

// The process-wide folders of Browse and of the save dialog, and the chosen capture device.
std::string& LastBrowseFolder() {
  // Lives as long as the process, so the next editor starts where the last one browsed. Empty
  // until a sound has been loaded.
  static std::string folder;
  return folder;
}
std::string& LastSaveFolder() {
  static std::string folder;
  return folder;
}
std::string& ChosenDevice() {
  // Empty until OnDeviceChosen stores an id. InitSound hands it to Open in either case.
  static std::string id;
  return id;
}
std::vector<ar::CaptureDeviceInfo>& DeviceTable() {
  // The device box stores indexes into this table as item data, so the table and the box must be
  // refilled together, as FillDeviceBox does.
  static std::vector<ar::CaptureDeviceInfo> table;
  return table;
}

std::string FolderOf(const std::string& path) {
  return fs::path(path).parent_path().string();
}
std::string NameOf(const std::string& path) {
  return fs::path(path).filename().string();
}
// Any count other than 1 reads as "Stereo", which fits the one- and two-channel formats the
// messages describe.
const char* ChannelName(WORD channels) {
  return channels == 1 ? "Mono" : "Stereo";
}

// The sound file's name beside a picture, or the name of a recording derived from it.
std::string WithWavExtension(const std::string& name) {
  // Cuts at the last dot: "a.b.jpg" gives "a.b.wav", and "photo" without a dot gives "photo.wav".
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".wav";
}

// A WAVE file's bytes and format, read whole.
bool ReadWave(const std::string& path, WaveFormat* format, std::vector<BYTE>* bytes) {
  // Fails when the file does not open, has no format, does not fit in memory or delivers fewer
  // bytes than its stated size. Callers must not use the outputs after false, because the format
  // may already be filled in by then.
  CWaveStream stream;
  if (stream.Open(path, nullptr, CWaveStream::kRead) != S_OK || !stream.GetFormat()) return false;
  *format = *stream.GetFormat();
  try {
    bytes->resize(stream.GetSize());
  } catch (const std::bad_alloc&) {
    return false;
  }
  // A short read counts as failure, so a truncated file is not mixed or inserted with a tail of
  // zero bytes.
  DWORD read = 0;
  return stream.Read(bytes->data(), DWORD(bytes->size()), &read) == S_OK && read == bytes->size();
}

// Layout of the dialog. The three sliders share the range 0 to kLast, so their positions can be
// compared directly, as OnTimer does with the end marker.
ui::DialogTemplate AudioEditorTemplate() {
  using namespace ui::tpl;
  using D = CDlgAudioEditor;
  return Template(D::kTemplate, "編輯音效")
      .MinWidth(60)
      .Row(Label("無檔案載入。", D::kFileLabelId).Stretch(), Push(D::kBrowseId, "瀏覽(&B)..."))
      .Row(Slider(D::kStartMarkerId).Range(0, kLast).Stretch())
      .Row(Slider(D::kPositionId).Range(0, kLast).Stretch())
      .Row(Slider(D::kEndMarkerId).Range(0, kLast).Stretch())
      .Row(Push(D::kPlayId, "播放(&P)"), Push(D::kStopId, "停止(&S)"),
           Check(D::kUseMarkersId, "使用標記(&U)"), Label("播放中: 0 of 0 ", D::kTimeId).Stretch())
      .Row(Group("錄音")
               .Row(DropList(D::kDeviceBoxId).Stretch(), DropList(D::kFormatBoxId).Stretch())
               .Row(Radio(D::kOverwriteId, "覆寫(&O)").Group(),
                    Radio(D::kInsertId, "插入使用開始標記(&I)"),
                    Radio(D::kReplaceId, "取代音效檔案(&L)"))
               .Row(Radio(D::kMixId, "混音(&X)"), Radio(D::kAppendId, "附加至音效檔案(&N)"))
               .Row(Check(D::kRecordId, "錄音(&R)"), Progress(D::kProgressId).Stretch()))
      .Row(Push(D::kSaveAsId, "另存為(&A)..."), Push(D::kTrimId, "裁斷(&T)"),
           Push(D::kCutId, "剪輯(&C)"), Stretch())
      .Buttons({ui::IDOK, ui::IDCANCEL, ui::IDHELP});
}

}  // namespace

// ---------------------------------------------------------------- construction

CDlgAudioEditor::CDlgAudioEditor(std::string itemName, std::string itemFolder,
                                 std::string workingPath, QWidget* parent)
    : ui::Dialog(AudioEditorTemplate(), parent),
      itemName_(std::move(itemName)),
      itemFolder_(std::move(itemFolder)),
      workingPath_(std::move(workingPath)),
      callerTemporary_(workingPath_) {
  // Slider() fetches these three ids as CMyMacSliderCtrl, so each has to be created as that class.
  // An id added to one place needs adding to the other.
  for (UINT id : {kStartMarkerId, kPositionId, kEndMarkerId})
    SetControlClass(id, [](QWidget* p, const ui::ControlTemplate&) -> QWidget* {
      return new CMyMacSliderCtrl(p);
    });
}

// Also runs after Close has done the same work. Both calls reset what they release, so the second
// round finds nothing left to do.
CDlgAudioEditor::~CDlgAudioEditor() {
  ReleaseSound();
  DeleteTemporaries();
}

const ui::MessageMap& CDlgAudioEditor::BaseMap() {
  using D = CDlgAudioEditor;
  // Built once on first use and chained to the base dialog's map, so messages not listed here
  // still reach ui::Dialog. A new button needs an entry here as well as in the template.
  static const auto map = ui::MessageMap::For<D>(ui::Dialog::BaseMap())
                              .Notify(kBrowseId, ui::BN_CLICKED, &D::OnBrowse)
                              .Notify(kPlayId, ui::BN_CLICKED, &D::OnPlay)
                              .Notify(kStopId, ui::BN_CLICKED, &D::OnStop)
                              .Notify(kUseMarkersId, ui::BN_CLICKED, &D::OnUseMarkers)
                              .Notify(kRecordId, ui::BN_CLICKED, &D::OnRecord)
                              .Notify(kSaveAsId, ui::BN_CLICKED, &D::OnSaveAs)
                              .Notify(kTrimId, ui::BN_CLICKED, &D::OnTrim)
                              .Notify(kCutId, ui::BN_CLICKED, &D::OnCut)
                              .Notify(kOverwriteId, ui::BN_CLICKED, &D::OnOverwriteMode)
                              .Notify(kInsertId, ui::BN_CLICKED, &D::OnInsertMode)
                              .Notify(kReplaceId, ui::BN_CLICKED, &D::OnReplaceMode)
                              .Notify(kMixId, ui::BN_CLICKED, &D::OnMixMode)
                              .Notify(kAppendId, ui::BN_CLICKED, &D::OnAppendMode)
                              .Notify(kDeviceBoxId, ui::CBN_SELCHANGE, &D::OnDeviceChosen)
                              .Notify(kFormatBoxId, ui::CBN_SELCHANGE, &D::OnFormatChosen)
                              .Command(UINT(ui::IDHELP), &D::OnHelpButton)
                              .Message(ui::WM_HSCROLL, &D::OnHScroll)
                              .Timer(&D::OnTimer);
  return map;
}

CMyMacSliderCtrl* CDlgAudioEditor::Slider(UINT id) const {
  return GetDlgItem<CMyMacSliderCtrl>(id);
}

ui::ComboBox* CDlgAudioEditor::Box(UINT id) const {
  return GetDlgItem<ui::ComboBox>(id);
}

void CDlgAudioEditor::Message(UINT textId, UINT type) {
  ui::MessageBox(this, LoadString(textId), {}, type);
}

// ---------------------------------------------------------------- opening

bool CDlgAudioEditor::OnInitDialog() {
  ui::Dialog::OnInitDialog();
  // The order matters: ProbeFormats asks capture_, which InitSound opens, and the format box must
  // be filled before the default capture format can be read from it.
  if (!InitSound()) {
    Message(kNoSound, ui::MB_ICONERROR);
    Close(ui::IDCANCEL);
    return true;
  }
  ProbeFormats();
  ui::ComboBox* formats = Box(kFormatBoxId);
  if (formats->GetCount() == 0) {
    Message(kNoFormats, ui::MB_ICONERROR);
    Close(ui::IDCANCEL);
    return true;
  }
  // The item data holds the input format's index, not its row; see ProbeFormats. A sound loaded
  // further down replaces this default with its own format.
  captureFormat_ = ar::InputFormat(int(formats->GetItemData(formats->GetCurSel())));
  Slider(kEndMarkerId)->SetPos(kLast);
  Slider(kStartMarkerId)->SetPos(0);
  CMyMacSliderCtrl* position = Slider(kPositionId);
  position->SetPos(0);
  position->SetTicFreq(5);
  position->SetSelection(0, kLast);
  auto* progress = GetDlgItem<ui::ProgressCtrl>(kProgressId);
  progress->SetRange32(0, kLast);
  progress->SetPos(0);
  progress->SetStep(1);
  OnMode(kReplaceId);
  EnableDlgItem(kTrimId, false);
  EnableDlgItem(kCutId, false);
  setWindowTitle(QString::fromStdString(LoadString(kCaptionPrefix) + " " + itemName_));

  // These controls need a loaded sound. They stay disabled for an item without one until a
  // recording or a browsed file supplies it.
  for (UINT id : {kPlayId, kStopId, kAppendId, kInsertId, kPositionId, kSaveAsId})
    EnableDlgItem(id, false);
  if (!workingPath_.empty()) {
    // Accepts PCM (tag 1) with 8 or 16 bits and other tags with 4 bits. PCM with 24 bits is
    // refused here, and a 4-bit tag the converter does not know is refused by ConvertToPcm below.
    WaveAdpcmConverter::PcmFormat format;
    const int read = WaveAdpcmConverter::ReadPcmFormat(workingPath_, &format);
    const bool pcm = format.formatTag == 1;
    if (read != 0 || (pcm && format.bitsPerSample != 8 && format.bitsPerSample != 16) ||
        (!pcm && format.bitsPerSample != 4)) {
      Message(kUnsupported, ui::MB_OK);
      Close(ui::IDCANCEL);
      return true;
    }
    // Playback and editing work on PCM, so a 4-bit sound is expanded into a temporary file that
    // becomes the working file. fromFourBit_ makes ApplyToItem offer the way back to 4 bits.
    if (!pcm) {
      const std::string derived = DerivedPath();
      if (derived.empty() || WaveAdpcmConverter::ConvertToPcm(workingPath_, derived) !=
                                 WaveAdpcmConverter::kConverted) {
        Message(kUnsupported, ui::MB_OK);
        Close(ui::IDCANCEL);
        return true;
      }
      workingPath_ = derived;
      fromFourBit_ = true;
    }
    // A sound that fails to load does not end the dialog. The file label shows the error and the
    // user can still record or browse.
    if (LoadWorkingSound(workingPath_) == 0) {
      SelectFormatOf(*GetSoundFormat());
      captureFormat_ = *GetSoundFormat();
      for (UINT id : {kAppendId, kInsertId, kPositionId, kSaveAsId}) EnableDlgItem(id, true);
    }
  }
  // Comes after loading so that the capture sizes follow the loaded sound's format rather than the
  // default one.
  if (!CreateCaptureBuffer(captureFormat_)) {
    Message(kNoBuffer, ui::MB_ICONERROR);
    Close(ui::IDCANCEL);
    return true;
  }
  SetTimer(kTimerId, kTimerMs);
  return true;
}

// Opens playback first, then capture on the chosen device. FillDeviceBox runs in between because
// it refreshes the device table. On false the caller closes the dialog, and ReleaseSound copes
// with whichever half was opened.
bool CDlgAudioEditor::InitSound() {
  device_ = std::make_unique<CSoundDevice>();
  if (device_->Initialize(this, 2, 2, 22050, 16) != S_OK) {
    device_.reset();
    return false;
  }
  FillDeviceBox();
  capture_ = ar::Capture().Open(ChosenDevice());
  return capture_ != nullptr;
}

// Goes from user to owner: the sound goes before the device that created it, and capture stops
// before the writer is closed. Each pointer is tested, so this works after a partly failed
// InitSound and when called twice. Bytes still in the capture ring are not written; StopRecording
// drains them when they matter.
void CDlgAudioEditor::ReleaseSound() {
  if (sound_) sound_->Stop();
  sound_.reset();
  if (capture_) capture_->Stop();
  if (writer_) writer_->Close();
  writer_.reset();
  capture_.reset();
  if (device_) device_->Release();
  device_.reset();
}

void CDlgAudioEditor::FillDeviceBox() {
  ui::ComboBox* box = Box(kDeviceBoxId);
  // Read before ResetContent clears the selection. With nothing selected GetCurSel is negative,
  // and the first entry is taken.
  const int selected = std::max(0, box->GetCurSel());
  box->ResetContent();
  DeviceTable() = ar::Capture().Devices();
  // Caps the table itself rather than just the box, so the stored indexes and the table keep the
  // same bounds.
  if (DeviceTable().size() > ar::kMaxCaptureDevices) DeviceTable().resize(ar::kMaxCaptureDevices);
  for (std::size_t i = 0; i < DeviceTable().size(); ++i) {
    const int at = box->AddString(DeviceTable()[i].description);
    box->SetItemData(at, i);
  }
  box->SetCurSel(selected < box->GetCount() ? selected : 0);
}

void CDlgAudioEditor::ProbeFormats() {
  ui::WaitCursor wait;
  ui::ComboBox* box = Box(kFormatBoxId);
  box->ResetContent();
  for (int i = 0; i < ar::kInputFormatCount; ++i) {
    // Unsupported formats get no row, so row and format index can differ: if formats 0 and 1 are
    // refused and 2 is accepted, row 0 carries item data 2. Read the item data, not the row.
    supported_[std::size_t(i)] = capture_ && capture_->IsFormatSupported(ar::InputFormat(i));
    if (!supported_[std::size_t(i)]) continue;
    const int at = box->AddString(ar::FormatText(ar::InputFormat(i)));
    box->SetItemData(at, std::uintptr_t(i));
  }
  if (box->GetCount() > 0) box->SetCurSel(0);
}

// Allocates nothing: it records the format and the sizes that StartRecording later passes to
// Start. The ring holds kPositions blocks of notifySize_ bytes. A missing device or a zero byte
// rate leaves the earlier values alone, whereas a format refused by the last test has already been
// stored.
bool CDlgAudioEditor::CreateCaptureBuffer(const WaveFormat& format) {
  if (!capture_ || format.avgBytesPerSec == 0) return false;
  captureFormat_ = format;
  notifySize_ = ar::NotifySize(format);
  captureSize_ = notifySize_ * ar::kPositions;
  return capture_->IsFormatSupported(format);
}

// Matches by the displayed text, so both sides must come from ar::FormatText. Without a match the
// selection stays as it was. This changes just the box; callers update captureFormat_ themselves.
void CDlgAudioEditor::SelectFormatOf(const WaveFormat& format) {
  ui::ComboBox* box = Box(kFormatBoxId);
  const int at = box->FindStringExact(-1, ar::FormatText(format));
  if (at >= 0) box->SetCurSel(at);
}

void CDlgAudioEditor::OnDeviceChosen() {
  ui::ComboBox* box = Box(kDeviceBoxId);
  const int at = box->GetCurSel();
  if (at < 0) return;
  const std::size_t index = box->GetItemData(at);
  // The default input's entry has no id of its own: choosing it changes nothing.
  if (index >= DeviceTable().size() || DeviceTable()[index].id.empty()) return;
  ChosenDevice() = DeviceTable()[index].id;
  // Everything made on the old devices is dropped before InitSound builds new ones. No writer can
  // be open at this point, because StartRecording disables the device box.
  if (sound_) sound_->Stop();
  sound_.reset();
  capture_.reset();
  device_.reset();
  if (!InitSound()) {
    Message(kNoSound, ui::MB_ICONERROR);
    Close(ui::IDCANCEL);
    return;
  }
  // The playback buffer went with the old device, so the sound is read again from its file. The
  // formats are probed again because the new input may support others.
  if (!workingPath_.empty()) LoadWorkingSound(workingPath_);
  ProbeFormats();
  ui::ComboBox* formats = Box(kFormatBoxId);
  if (formats->GetCount() > 0)
    CreateCaptureBuffer(ar::InputFormat(int(formats->GetItemData(formats->GetCurSel()))));
}

void CDlgAudioEditor::OnFormatChosen() {
  ui::ComboBox* box = Box(kFormatBoxId);
  const int at = box->GetCurSel();
  if (at >= 0) CreateCaptureBuffer(ar::InputFormat(int(box->GetItemData(at))));
}

// ---------------------------------------------------------------- the sound

DWORD CDlgAudioEditor::GetSoundSize() const {
  return sound_ ? sound_->GetBufferBytes(0) : 0;
}

// Bytes per slider position for the current sound. It changes whenever another sound is loaded, so
// a position kept across a reload denotes a different byte.
DWORD CDlgAudioEditor::GetStep() const {
  return ar::StepOf(GetSoundSize());
}

// The pointer belongs to the stream inside sound_ and dies with it. Copy the format before
// resetting sound_, as InsertRecording does.
const WaveFormat* CDlgAudioEditor::GetSoundFormat() const {
  return sound_ && sound_->GetStream() ? sound_->GetStream()->GetFormat() : nullptr;
}

// Copies the buffer while it is locked and returns the copy, so the caller may change the bytes or
// release the sound afterwards. Empty when no buffer exists.
std::vector<BYTE> CDlgAudioEditor::GetSoundBytes() const {
  if (!sound_ || !sound_->GetBuffer(0)) return {};
  SoundBuffer* buffer = sound_->GetBuffer(0);
  const BYTE* bytes = buffer->Lock();
  std::vector<BYTE> out(bytes, bytes + buffer->GetSize());
  buffer->Unlock();
  return out;
}

bool CDlgAudioEditor::IsPlaying() const {
  return sound_ && sound_->IsPlaying();
}

// Replaces the sound in memory with the file at path: 0 on success, -1 on failure. The old sound
// is released before the new one is created, so after a failure no sound is loaded and Play stays
// disabled. It does not change workingPath_; callers do that.
int CDlgAudioEditor::LoadWorkingSound(const std::string& path) {
  if (sound_) {
    sound_->Stop();
    sound_->Rewind();
  }
  EnableDlgItem(kPlayId, false);
  EnableDlgItem(kStopId, false);
  SetDlgItemText(kFileLabelId, LoadString(kReading));
  SetDlgItemText(kFileLabelId, "");
  sound_.reset();
  if (!device_ || device_->CreateSound(&sound_, path, 0, 0, 1) != S_OK) {
    sound_.reset();
    SetDlgItemText(kFileLabelId, LoadString(kNoBuffer));
    return -1;
  }
  UpdateTime(true);
  ShowFileLabel(path);
  SetButtonsReady();
  // This is often the temporary folder, since working files live there. LoadSound puts the user's
  // own folder back after browsing.
  LastBrowseFolder() = FolderOf(path);
  return 0;
}

// Loads the given path, or asks for a file when it is empty. Returns -2 when the user cancels, -1
// on failure and 0 on success.
int CDlgAudioEditor::LoadSound(const std::string& path) {
  if (!path.empty()) return LoadWorkingSound(path);
  ui::FileDialog dialog(true, "wav", {}, ui::OFN_FILEMUSTEXIST | ui::OFN_HIDEREADONLY,
                        LoadString(kFilter), this);
  dialog.SetTitle(LoadString(kOpenTitle));
  // LoadWorkingSound may have left the temporary folder here. The tests below then fall back to
  // the item's folder and, if that is empty, to the user's music folder.
  std::string folder = LastBrowseFolder();
  // The private temporary folder holds only the editor's own copies.
  if (folder.empty() || folder.find("Temp") != std::string::npos ||
      (!platform::GetTempPath().empty() &&
       fs::path(folder + "/") == fs::path(platform::GetTempPath())))
    folder = itemFolder_;
  if (folder.empty())
    folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation).toStdString();
  dialog.SetInitialFolder(folder);
  if (dialog.DoModal() != ui::IDOK) return -2;
  const std::string chosen = dialog.GetPathName();
  // A copy of our own, under a name nobody else can have: the chosen file is never touched.
  const std::string copy = MakeTemporary(fs::path(chosen).stem().string());
  if (copy.empty()) return -1;
  WaveAdpcmConverter::PcmFormat format;
  bool ok = WaveAdpcmConverter::ReadPcmFormat(chosen, &format) == 0;
  // A 4-bit source is expanded straight into the copy, while any other readable format is copied
  // unchanged and left for LoadWorkingSound to accept or refuse.
  if (ok && format.formatTag != 1 && format.bitsPerSample == 4) {
    ok = WaveAdpcmConverter::ConvertToPcm(chosen, copy) == WaveAdpcmConverter::kConverted;
  } else if (ok) {
    // MakeTemporary has already created an empty file under this name, so copy_file would fail
    // without overwrite_existing. The error_code overload reports trouble as false instead of
    // throwing.
    std::error_code ec;
    ok = fs::copy_file(chosen, copy, fs::copy_options::overwrite_existing, ec);
  }
  if (!ok) {
    SetDlgItemText(kFileLabelId, LoadString(kNoBuffer));
    return -1;
  }
  // Set after the copy is complete, so a failed conversion or copy leaves the working path on the
  // previous sound.
  workingPath_ = copy;
  const int result = LoadWorkingSound(copy);
  if (result == 0) LastBrowseFolder() = FolderOf(chosen);
  return result;
}

void CDlgAudioEditor::ShowFileLabel(const std::string& path) {
  const std::string name = NameOf(path);
  SetDlgItemText(kFileLabelId, itemName_.empty() ? name : itemName_ + " (" + name + ")");
}

// The idle state of the buttons. Also called from OnTimer when playback has ended by itself, which
// is why it tests sound_ instead of assuming one.
void CDlgAudioEditor::SetButtonsReady() {
  EnableDlgItem(kStopId, false);
  EnableDlgItem(kRecordId, true);
  EnableDlgItem(kPlayId, sound_ != nullptr);
  EnableDlgItem(kBrowseId, true);
  SetDlgItemText(kPlayId, LoadString(kPlay));
  if (QWidget* play = GetDlgItem(kPlayId); play && play->isEnabled()) play->setFocus();
}

// Record and Browse are disabled while playing, because both would replace the working sound under
// the running buffer.
void CDlgAudioEditor::SetButtonsPlaying() {
  EnableDlgItem(kStopId, true);
  EnableDlgItem(kPlayId, true);
  SetDlgItemText(kPlayId, LoadString(kPause));
  EnableDlgItem(kRecordId, false);
  EnableDlgItem(kBrowseId, false);
  if (QWidget* stop = GetDlgItem(kStopId)) stop->setFocus();
}

// Takes the position from the buffer's play cursor when asked and possible, otherwise from the
// position slider. With false, the slider must therefore be set before the call, as OnStop does.
void CDlgAudioEditor::UpdateTime(bool fromPlayCursor) {
  const WaveFormat* format = GetSoundFormat();
  const DWORD size = GetSoundSize();
  DWORD at = 0;
  if (fromPlayCursor && sound_ && sound_->GetBuffer(0))
    at = sound_->GetBuffer(0)->GetCurrentPosition();
  else
    at = ar::OffsetOf(Slider(kPositionId)->GetPos(), GetStep());
  std::string text;
  ar::TimeText(size, format ? format->avgBytesPerSec : 0, at, &text);
  SetDlgItemText(kTimeId, text);
}

// ---------------------------------------------------------------- playing

void CDlgAudioEditor::OnPlay() {
  if (!sound_) return;
  SoundBuffer* buffer = sound_->GetBuffer(0);
  // One button, three cases: a playing sound is paused, a paused one resumes at the buffer's own
  // position, and an idle one is positioned first and then started.
  if (sound_->IsPlaying()) {
    sound_->Stop();
    paused_ = true;
    SetDlgItemText(kPlayId, LoadString(kPlay));
    return;
  }
  if (!paused_) {
    CMyMacSliderCtrl* position = Slider(kPositionId);
    int start = position->GetPos();
    if (useMarkers_) {
      start = Slider(kStartMarkerId)->GetPos();
      position->SetPos(start);
    }
    // A slider left at the right end would start with nothing to play, so playback begins again
    // from the start.
    if (start >= kLast) start = 0;
    buffer->SetCurrentPosition(ar::OffsetOf(start, GetStep()));
  }
  if (sound_->Play(0, 0) == S_OK) {
    paused_ = false;
    SetButtonsPlaying();
  }
}

void CDlgAudioEditor::OnStop() {
  if (!sound_) return;
  sound_->Stop();
  sound_->Rewind();
  // Clearing paused_ makes the next OnPlay choose its start anew instead of resuming.
  paused_ = false;
  Slider(kPositionId)->SetPos(0);
  UpdateTime(false);
  SetButtonsReady();
}

LRESULT CDlgAudioEditor::OnHScroll(WPARAM wParam, LPARAM lParam) {
  // The message carries the sending slider in lParam, the scroll code in the low word of wParam
  // and the position in the high word. Moves of the marker sliders are ignored here; their
  // positions are read when needed.
  auto* from = reinterpret_cast<QWidget*>(lParam);
  if (from != GetDlgItem(kPositionId) || !sound_) return 0;
  const int code = LOWORD(wParam);
  const int position = std::clamp(int(HIWORD(wParam)), 0, kLast);
  SoundBuffer* buffer = sound_->GetBuffer(0);
  const bool wasPlaying = sound_->IsPlaying();
  // During playback the buffer moves when the slider is released, not at each step of the drag, so
  // the sound does not jump along with the mouse. When idle, the intermediate codes move it at
  // once. After a pause, releasing the slider also drops the pause, so the next Play starts from
  // the slider or the start marker.
  if (code == ui::SB_THUMBPOSITION || code == ui::SB_ENDSCROLL) {
    if (wasPlaying || paused_) {
      buffer->SetCurrentPosition(ar::OffsetOf(position, GetStep()));
      paused_ = false;
    }
  } else if (!wasPlaying) {
    buffer->SetCurrentPosition(ar::OffsetOf(position, GetStep()));
  }
  UpdateTime(false);
  return 0;
}

void CDlgAudioEditor::OnTimer(UINT id) {
  // A tick that arrives after Close must not touch the released sound.
  if (id != kTimerId || closed_) return;
  if (sound_ && sound_->IsPlaying()) {
    const DWORD step = GetStep();
    const DWORD at = sound_->GetBuffer(0)->GetCurrentPosition();
    // The step is 0 when no bytes are loaded, so it is tested before PositionOf uses it. The
    // result is moved one position on and held at kLast.
    int position = step ? std::min(kLast, ar::PositionOf(at, step) + 1) : 0;
    std::string text;
    const WaveFormat* format = GetSoundFormat();
    const bool end = ar::TimeText(GetSoundSize(), format ? format->avgBytesPerSec : 0, at, &text);
    SetDlgItemText(kTimeId, text);
    if (end) position = kLast;
    Slider(kPositionId)->SetPos(position);
    const int endMarker = Slider(kEndMarkerId)->GetPos();
    // The end marker stops playback if it is not left of the start marker. With start 60 and end
    // 40, for example, the sound plays on to its end.
    if (useMarkers_ && position >= endMarker && endMarker >= Slider(kStartMarkerId)->GetPos()) {
      sound_->Stop();
      SetDlgItemText(kPlayId, LoadString(kPlay));
    }
  } else if (recording_) {
    if (Drain(false) > 0) {
      // The length of a recording is not known in advance, so the bar shows activity: one step for
      // each tick that delivered data, then back to 0 at the end.
      auto* progress = GetDlgItem<ui::ProgressCtrl>(kProgressId);
      if (progress->GetPos() > kLast - 1)
        progress->SetPos(0);
      else
        progress->StepIt();
    }
  }
  // Stop is still enabled although nothing plays or is paused, so playback ran out or reached the
  // end marker. This is where the buttons return to their idle state.
  if (QWidget* stop = GetDlgItem(kStopId); stop && stop->isEnabled() && !IsPlaying() && !paused_)
    SetButtonsReady();
}

// ---------------------------------------------------------------- recording

bool CDlgAudioEditor::FormatsAllowCombining() {
  const WaveFormat* sound = GetSoundFormat();
  if (!sound || GetSoundSize() == 0 || !capture_) return false;
  switch (ar::CheckFormats(*sound, captureFormat_)) {
    case ar::FormatCheck::kAccept:
      return true;
    case ar::FormatCheck::kEightIntoSixteen:
      Message(kEightIntoSixteen, ui::MB_OK);
      return false;
    case ar::FormatCheck::kSixteenIntoEight:
      Message(kSixteenIntoEight, ui::MB_OK);
      return false;
    case ar::FormatCheck::kWideSamples:
      Message(kWideMix, ui::MB_OK);
      return false;
    case ar::FormatCheck::kLayoutDiffers:
      break;
  }
  char first[256], second[256];
  // The loaded texts serve as printf formats. The first must take rate, channel name, rate,
  // channel name, and the second rate, channel name, in this order; a changed resource string has
  // to keep it.
  std::snprintf(first, sizeof first, LoadString(kLayoutDiffers).c_str(),
                unsigned(sound->samplesPerSec), ChannelName(sound->channels),
                unsigned(captureFormat_.samplesPerSec), ChannelName(captureFormat_.channels));
  std::snprintf(second, sizeof second, LoadString(kLayoutQuestion).c_str(),
                unsigned(sound->samplesPerSec), ChannelName(sound->channels));
  // Bytes of another rate or channel count would play at the wrong speed or as noise: the
  // recording is never combined; Yes picks the sound's own format for the next try.
  if (ui::MessageBox(this, std::string(first) + second, {}, ui::MB_YESNO) == ui::IDYES) {
    ui::ComboBox* box = Box(kFormatBoxId);
    box->setFocus();
    SelectFormatOf(*sound);
    OnFormatChosen();
  }
  return false;
}

void CDlgAudioEditor::OnRecord() {
  // The flag flips first and then picks the action. StartRecording sets it back to false when it
  // cannot start.
  recording_ = !recording_;
  if (recording_)
    StartRecording();
  else
    StopRecording(true);
}

void CDlgAudioEditor::StartRecording() {
  EnableDlgItem(kSaveAsId, true);
  ui::WaitCursor wait;
  // Checked before the working file is opened for writing, so a refused combination leaves that
  // file intact. Replace needs no check because nothing is joined.
  if (mode_ != Mode::kReplace && !FormatsAllowCombining()) {
    recording_ = false;
    CheckDlgButton(kRecordId, 0);
    return;
  }
  EnableDlgItem(kRecordId, false);
  if (workingPath_.empty()) workingPath_ = DerivedPath();
  // Creating the writer overwrites the working file with the new recording. From here until
  // StopRecording the earlier sound exists in sound_ alone, so sound_ must not be released in
  // between.
  writer_ = std::make_unique<CWaveStream>();
  if (workingPath_.empty() ||
      writer_->Open(workingPath_, &captureFormat_, CWaveStream::kCreate) != S_OK) {
    SetDlgItemText(kFileLabelId, LoadString(kCannotCreateWave));
    writer_.reset();
    recording_ = false;
    Message(kCannotOpenWave, ui::MB_OK);
    Close(ui::IDCANCEL);
    return;
  }
  recordedBytes_ = 0;
  if (!capture_ || !capture_->Start(captureFormat_, captureSize_)) {
    writer_->Close();
    writer_.reset();
    recording_ = false;
    Message(kCaptureError, ui::MB_ICONERROR);
    Close(kCaptureFailed);
    return;
  }
  // Device and format stay locked while recording, since the file's header and the capture ring
  // were both set up with the present captureFormat_.
  for (UINT id : {kDeviceBoxId, kFormatBoxId, kBrowseId, kPlayId}) EnableDlgItem(id, false);
  EnableDlgItem(kRecordId, true);
  setCursor(Qt::CrossCursor);
}

// Moves captured bytes from the ring into the working file and returns how many were read. The
// timer passes false to take whole notification blocks; StopRecording passes true for the
// remainder.
DWORD CDlgAudioEditor::Drain(bool all) {
  if (!capture_ || !writer_) return 0;
  DWORD available = capture_->Available();
  // With 10000 bytes waiting and blocks of 4096, 10000 % 4096 = 1808 stays in the ring and 8192
  // are written. The lower bound of 1 avoids dividing by zero when no block size is set.
  if (!all) available -= available % std::max<DWORD>(1, notifySize_);
  if (available == 0) return 0;
  std::vector<BYTE> bytes(available);
  const DWORD got = capture_->Read(bytes.data(), available);
  DWORD written = 0;
  writer_->Write(got, bytes.data(), &written);
  recordedBytes_ += written;
  return got;
}

void CDlgAudioEditor::StopRecording(bool combine) {
  recording_ = false;
  CheckDlgButton(kRecordId, 0);
  unsetCursor();
  for (UINT id : {kDeviceBoxId, kFormatBoxId, kBrowseId, kPlayId}) EnableDlgItem(id, true);
  if (!writer_) return;
  // The order is fixed: stop the input, drain what is left, then close the file. Draining earlier
  // could miss the last bytes, and after the close there would be nowhere to write them.
  const bool stopped = capture_ && capture_->Stop();
  Drain(true);
  const bool closed = writer_->Close() == S_OK;
  writer_.reset();
  // OnCancel passes false. The file has been closed properly by now and the joining is skipped.
  if (!combine) return;
  if (!stopped || !closed) {
    Message(kCaptureError, ui::MB_ICONERROR);
    Close(kCaptureFailed);
    return;
  }
  // The recording is in the working file; the sound in memory still holds what was before.
  const std::string recorded = workingPath_;
  DWORD insertedAt = 0;
  bool inserted = false;
  // Without an earlier sound the recording stands as it is, whatever the mode. The same holds for
  // kReplace, as the working file already contains nothing else.
  if (sound_ && GetSoundSize() > 0) {
    switch (mode_) {
      case Mode::kAppend:
        if (AppendRecording(recorded) != 0) Message(kCannotAppend, ui::MB_OK);
        break;
      case Mode::kInsert: {
        DWORD start = 0, end = 0;
        // MarkerRange is asked just for whether markers are in use; the insert place is the start
        // marker, or the beginning of the sound without markers.
        insertedAt = MarkerRange(&start, &end)
                         ? ar::OffsetOf(Slider(kStartMarkerId)->GetPos(), GetStep())
                         : 0;
        if (InsertRecording(recorded, insertedAt) != 0)
          Message(kCannotInsert, ui::MB_OK);
        else
          inserted = true;
        break;
      }
      case Mode::kMix:
        MixRecording(recorded, false);
        break;
      case Mode::kOverwrite:
        MixRecording(recorded, true);
        break;
      case Mode::kReplace:
        break;
    }
  }
  GetDlgItem<ui::ProgressCtrl>(kProgressId)->SetPos(0);
  Slider(kPositionId)->SetPos(0);
  changed_ = true;
  // The file now holds the joined sound while memory holds the old one, or none after an insert,
  // so it is loaded again.
  LoadWorkingSound(workingPath_);
  // Puts the start marker back on the inserted part. The longer sound may have a larger step, so
  // the position is computed afresh from the byte offset, with the same rounding InsertRecording
  // applies: 1001 becomes 1002.
  if (inserted)
    Slider(kStartMarkerId)->SetPos(ar::PositionOf(insertedAt + (insertedAt & 1), GetStep()));
  if (sound_)
    for (UINT id : {kPositionId, kAppendId, kInsertId, kSaveAsId}) EnableDlgItem(id, true);
  setFocus();
}

// False means markers are off and leaves both outputs untouched, so callers set them to the whole
// sound first. The sliders are independent, so start may be greater than end.
bool CDlgAudioEditor::MarkerRange(DWORD* start, DWORD* end) const {
  if (!useMarkers_) return false;
  const DWORD step = GetStep();
  *start = ar::OffsetOf(Slider(kStartMarkerId)->GetPos(), step);
  *end = ar::OffsetOf(Slider(kEndMarkerId)->GetPos(), step);
  return true;
}

int CDlgAudioEditor::AppendRecording(const std::string& recorded) {
  return InsertRecording(recorded, GetSoundSize());
}

// Writes the old sound with the recording spliced in at offset to the working file. An offset
// equal to the sound's size means append. Returns 0, or a negative code when there is nothing to
// join, the sample layouts differ or a file operation fails.
int CDlgAudioEditor::InsertRecording(const std::string& recorded, DWORD offset) {
  const bool append = offset == GetSoundSize();
  if (!sound_ || !device_) return -1;
  const DWORD size = GetSoundSize();
  if (size == 0) return -2;
  if (recorded.empty()) return -3;
  if (!append && offset >= size) {
    Message(kInsertAtEnd, ui::MB_OK);
    return -1;
  }
  WaveFormat format;
  std::vector<BYTE> recording;
  // The recording sits in the same file that is rewritten below, so it must be in memory
  // completely before the write.
  if (!ReadWave(recorded, &format, &recording)) return -1;
  if (recording.empty()) return -4;
  const WaveFormat soundFormat = *GetSoundFormat();
  if (!ar::SameSampleLayout(soundFormat, format)) return -7;
  const std::vector<BYTE> bytes = GetSoundBytes();
  // An odd offset moves up by one so that a 16-bit sample is not split: 5 becomes 6. The limit
  // keeps an append to a sound of 1001 bytes at 1001 instead of 1002.
  offset = std::min<DWORD>(offset + (offset & 1), size);
  // Format and bytes were copied above because this releases their source. The caller has to load
  // the working file again afterwards.
  sound_.reset();
  // The spans refer to bytes, which must outlive the write. For 1000 bytes, offset 400 and a
  // recording of 200, the parts are 400 + 200 + 600 = 1200 bytes.
  const std::span<const BYTE> all(bytes);
  if (ar::WriteWaveFile(workingPath_, soundFormat,
                        {all.first(offset), std::span<const BYTE>(recording), all.subspan(offset)},
                        DurabilityOf(workingPath_)) != S_OK) {
    SetDlgItemText(kFileLabelId, LoadString(kNoBuffer));
    return -1;
  }
  ShowFileLabel(workingPath_);
  EnableDlgItem(kRecordId, true);
  return 0;
}

// Mixes the recording into a copy of the sound, or lays it over the sound when overwrite is set,
// and writes the result to the working file. Unlike InsertRecording it keeps sound_, which holds
// the old bytes until the caller reloads.
int CDlgAudioEditor::MixRecording(const std::string& recorded, bool overwrite) {
  if (!sound_) return -1;
  if (GetSoundSize() == 0) return -2;
  if (recorded.empty()) return -3;
  WaveFormat format;
  std::vector<BYTE> recording;
  if (!ReadWave(recorded, &format, &recording)) return -1;
  if (recording.empty()) return -4;
  std::vector<BYTE> bytes = GetSoundBytes();
  // The whole sound unless markers are in use; the end is then limited to the bytes that exist.
  DWORD start = 0, end = DWORD(bytes.size());
  if (MarkerRange(&start, &end)) end = std::min<DWORD>(end, DWORD(bytes.size()));
  const WaveFormat soundFormat = *GetSoundFormat();
  const int mixed = ar::MixInto(bytes, soundFormat, recording, format, start, end, overwrite);
  if (mixed != 0) return mixed;
  sound_->Stop();
  if (ar::WriteWaveFile(workingPath_, soundFormat, {std::span<const BYTE>(bytes)},
                        DurabilityOf(workingPath_)) != S_OK) {
    SetDlgItemText(kFileLabelId, LoadString(kNoBuffer));
    return -1;
  }
  return 0;
}

// ---------------------------------------------------------------- saving, trimming, cutting

int CDlgAudioEditor::SaveRange(const std::string& path, long long start, long long end, bool cut) {
  // Writes part of the sound in memory to path, or to a file the user picks when path is empty.
  // With cut false the range is what stays, with cut true it is what goes; callers pass 0, 0 and
  // false for the whole sound. Returns -2 on cancel, -3 without a sound, -4 for an empty one and
  // -1 when writing fails.
  std::string target = path;
  if (target.empty()) {
    ui::FileDialog dialog(false, "wav", {}, ui::OFN_HIDEREADONLY | ui::OFN_OVERWRITEPROMPT,
                          LoadString(kFilter), this);
    dialog.SetTitle(LoadString(kSaveTitle));
    std::string folder = LastSaveFolder();
    if (folder.empty())
      folder = QStandardPaths::writableLocation(QStandardPaths::MusicLocation).toStdString();
    dialog.SetInitialFolder(folder);
    if (dialog.DoModal() != ui::IDOK) return -2;
    target = dialog.GetPathName();
    // A file the user chose is the user's: it stays when the editor closes.
    workingPath_ = target;
  }
  if (!sound_) return -3;
  sound_->Stop();
  SoundBuffer* buffer = sound_->GetBuffer(0);
  if (!buffer || buffer->GetSize() == 0) return -4;
  // Straight from the sound's own memory: a long sound is not copied first.
  const std::span<const BYTE> all(buffer->Lock(), buffer->GetSize());
  const foundation::HRESULT hr =
      ar::SaveRange(target, *GetSoundFormat(), all, start, end, cut, DurabilityOf(target));
  // Unlocked before the result is looked at, so a failed write does not leave the buffer locked.
  buffer->Unlock();
  if (hr != S_OK) {
    SetDlgItemText(kFileLabelId, LoadString(kNoBuffer));
    return -1;
  }
  ShowFileLabel(target);
  EnableDlgItem(kRecordId, true);
  LastSaveFolder() = FolderOf(target);
  return 0;
}

void CDlgAudioEditor::OnSaveAs() {
  if (SaveRange({}, 0, 0, false) != 0 || recording_) return;
  changed_ = true;
  // SaveRange has made the chosen file the working file, so the editor goes on with what was
  // actually written there.
  LoadWorkingSound(workingPath_);
  Slider(kPositionId)->SetPos(0);
}

void CDlgAudioEditor::OnTrim() {
  const DWORD size = GetSoundSize();
  DWORD start = 0, end = size;
  bool equal = false;
  if (MarkerRange(&start, &end) && start == end) {
    Message(kTrimEqual, ui::MB_OK);
    // Remembers that a message was shown. The range becomes the whole sound, the difference below
    // is 0, and the flag keeps the second message from following the first.
    equal = true;
    start = 0;
    end = size;
  }
  // Markers may stand in either order, so the distance is taken without sign; an unsigned
  // subtraction the wrong way round would wrap.
  const DWORD span = start > end ? start - end : end - start;
  // A trim has to remove at least 256 bytes. Of 10000 bytes, keeping 9800 removes 200 and is
  // refused, while keeping 9000 removes 1000 and is written.
  if (size - span >= 256) {
    if (SaveRange(workingPath_, start, end, false) != 0 || recording_) return;
    changed_ = true;
    LoadWorkingSound(workingPath_);
    Slider(kPositionId)->SetPos(0);
    Slider(kStartMarkerId)->SetPos(0);
    Slider(kEndMarkerId)->SetPos(kLast);
  } else if (!equal) {
    Message(kTrimTooSmall, ui::MB_OK);
  }
}

void CDlgAudioEditor::OnCut() {
  const DWORD size = GetSoundSize();
  DWORD start = 0, end = size;
  if (MarkerRange(&start, &end)) {
    if (start == end) {
      Message(kCutEqual, ui::MB_OK);
      return;
    }
    // The markers enclose everything, so a cut would leave no sound.
    if (Slider(kStartMarkerId)->GetPos() == 0 && Slider(kEndMarkerId)->GetPos() > kLast - 1) {
      Message(kCutWhole, ui::MB_OK);
      return;
    }
  }
  const DWORD span = start > end ? start - end : end - start;
  // Here the test concerns what remains: at least 256 bytes must be left after the cut.
  if (size - span >= 256) {
    if (SaveRange(workingPath_, start, end, true) != 0 || recording_) return;
    changed_ = true;
    const int endMarker = Slider(kEndMarkerId)->GetPos();
    LoadWorkingSound(workingPath_);
    Slider(kPositionId)->SetPos(0);
    Slider(kStartMarkerId)->SetPos(endMarker);
  } else {
    Message(kCutTooSmall, ui::MB_OK);
  }
}

// ---------------------------------------------------------------- other controls

void CDlgAudioEditor::OnBrowse() {
  Slider(kPositionId)->SetPos(0);
  changed_ = true;
  // After a cancelled or failed choice the format box and the capture settings stay as they were.
  if (LoadSound({}) != 0) return;
  for (UINT id : {kPlayId, kAppendId, kInsertId, kPositionId, kSaveAsId}) EnableDlgItem(id, true);
  SelectFormatOf(*GetSoundFormat());
  // Capture follows the new sound's format, so that a recording can be joined to it without a
  // format question.
  CreateCaptureBuffer(*GetSoundFormat());
}

void CDlgAudioEditor::OnUseMarkers() {
  useMarkers_ = IsDlgButtonChecked(kUseMarkersId) != 0;
  // Trim and Cut need a range, so they are available while markers are in use.
  EnableDlgItem(kTrimId, useMarkers_);
  EnableDlgItem(kCutId, useMarkers_);
}

// The one place that sets mode_. It keeps the radio buttons and the mode in step, also when called
// from OnInitDialog without a click. The default branch covers kReplaceId.
void CDlgAudioEditor::OnMode(UINT id) {
  CheckRadioButton(kOverwriteId, kAppendId, id);
  switch (id) {
    case kOverwriteId:
      mode_ = Mode::kOverwrite;
      break;
    case kInsertId:
      mode_ = Mode::kInsert;
      break;
    case kMixId:
      mode_ = Mode::kMix;
      break;
    case kAppendId:
      mode_ = Mode::kAppend;
      break;
    default:
      mode_ = Mode::kReplace;
      break;
  }
  for (UINT other : {kOverwriteId, kInsertId, kReplaceId, kMixId, kAppendId})
    CheckDlgButton(other, other == id ? 1 : 0);
}

void CDlgAudioEditor::OnOverwriteMode() {
  OnMode(kOverwriteId);
}
void CDlgAudioEditor::OnInsertMode() {
  OnMode(kInsertId);
}
void CDlgAudioEditor::OnReplaceMode() {
  OnMode(kReplaceId);
}
void CDlgAudioEditor::OnMixMode() {
  OnMode(kMixId);
}
void CDlgAudioEditor::OnAppendMode() {
  OnMode(kAppendId);
}

void CDlgAudioEditor::OnHelpButton() {
  ui::HtmlHelp(this, app::kHelpFileName, ui::HH_HELP_CONTEXT, kHelpTopic);
}

// ---------------------------------------------------------------- files of the editor

std::string CDlgAudioEditor::MakeTemporary(const std::string& stem) {
  // Creates an empty file with a unique name and registers it for deletion; returns an empty
  // string on failure. The stem "photo" gives "photo-XXXXXX.wav" in the temporary folder, with the
  // six X replaced.
  std::string folder = platform::GetTempPath();
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  std::string name = folder + (stem.empty() ? "Image" : stem) + "-XXXXXX.wav";
  // The 4 is the length of ".wav", which mkstemps must leave alone behind the X's. The two have to
  // change together.
  const int fd = ::mkstemps(name.data(), 4);
  if (fd < 0) return {};
  ::close(fd);
  temporaries_.push_back(name);
  return name;
}

ar::Durability CDlgAudioEditor::DurabilityOf(const std::string& path) const {
  // The editor's own temporary files and the one the caller passed in count as working copies. Any
  // other path, such as a chosen file or the sound beside the picture, gets kOnDisk.
  const bool working = !path.empty() && (path == callerTemporary_ ||
                                         std::find(temporaries_.begin(), temporaries_.end(),
                                                   path) != temporaries_.end());
  return working ? ar::Durability::kWorkingCopy : ar::Durability::kOnDisk;
}

std::string CDlgAudioEditor::DerivedPath() {
  // A name of the editor's own in the private temporary folder, never an older file's.
  const std::string name = itemName_.empty() ? "Image.wav" : WithWavExtension(itemName_);
  return MakeTemporary(fs::path(name).stem().string());
}

// callerTemporary_ keeps the constructor's path even after workingPath_ has moved to another file,
// so it is removed here too. A file chosen in the save dialog is in neither place and therefore
// survives.
void CDlgAudioEditor::DeleteTemporaries() {
  for (const std::string& path : temporaries_) std::remove(path.c_str());
  temporaries_.clear();
  if (!callerTemporary_.empty()) std::remove(callerTemporary_.c_str());
  callerTemporary_.clear();
}

// The common way out for success, cancel and errors; closed_ makes a second call harmless.
// Afterwards the sound and devices are gone, so callers return at once. Files are deleted after
// ReleaseSound because the writer may still have one open.
void CDlgAudioEditor::Close(int result) {
  if (closed_) return;
  closed_ = true;
  KillTimer(kTimerId);
  ReleaseSound();
  DeleteTemporaries();
  EndDialog(result);
}

// ---------------------------------------------------------------- OK and Cancel

void CDlgAudioEditor::OnOK() {
  if (recording_) StopRecording(true);
  // StopRecording may have failed and closed the dialog already, in which case there is no sound
  // left to ask about.
  if (closed_) return;
  if (changed_) {
    const int answer = ui::MessageBox(this, LoadString(kApplyQuestion), {}, ui::MB_YESNOCANCEL);
    // Cancel returns to the editor with the edit intact; a recording that was running has been
    // joined by then.
    if (answer == ui::IDCANCEL) return;
    if (answer == ui::IDYES && sound_) {
      if (itemName_.empty())
        SaveRange({}, 0, 0, false);
      else
        ApplyToItem();
    }
  }
  Close(ui::IDOK);
}

void CDlgAudioEditor::ApplyToItem() {
  // For "a.jpg" the sound goes to "a.wav" in the same folder. If the picture's format can carry
  // audio, that file is then embedded and removed; otherwise it remains as the result.
  const std::string image = (fs::path(itemFolder_) / itemName_).string();
  const std::string sibling = (fs::path(itemFolder_) / WithWavExtension(itemName_)).string();
  bool written = false;
  if (fromFourBit_ &&
      ui::MessageBox(this, LoadString(kBackToFourBit), {}, ui::MB_YESNO) == ui::IDYES) {
    // The whole sound to the working file first; the converter writes the sibling whole or
    // leaves it as it was.
    if (SaveRange(workingPath_, 0, 0, false) == 0 &&
        ar::RunFourBitConverter(workingPath_, sibling) == 0) {
      written = true;
    } else {
      // The edit is kept as 16-bit sound rather than lost.
      written = SaveRange(sibling, 0, 0, false) == 0;
      Message(written ? kFourBitFailed : kNoBuffer, ui::MB_ICONWARNING);
    }
  } else {
    written = SaveRange(sibling, 0, 0, false) == 0;
    if (!written) Message(kNoBuffer, ui::MB_ICONERROR);
  }
  // Only a sibling just written is embedded or deleted.
  if (!written || !plugins::CanWriteAudio(image.c_str())) return;
  foundation::ProgressDialog progress;
  progress.Create(this, 0, false);
  progress.SetTitleFromId(kEmbedTitle);
  progress.SetTextFromId(kEmbedText);
  // The lambda captures nothing so that it can serve as a plain function pointer. The dialog
  // travels through the context argument and must stay alive until the call returns.
  const int result = plugins::WriteAudioToFile(
      image.c_str(), 0, sibling.c_str(),
      [](void* context, int32_t done, int32_t total) -> int32_t {
        return foundation::ProgressDialog::ProgressProc(imaging::DibProgressContext(context), done,
                                                        total);
      },
      &progress);
  progress.Destroy();
  // The separate file goes once the picture holds the sound. After a failed embed it stays, so the
  // edit is not lost.
  if (result == 0)
    std::remove(sibling.c_str());
  else
    Message(kEmbedFailed, ui::MB_ICONWARNING);
}

void CDlgAudioEditor::OnCancel() {
  // Stops the input and closes the file before Close deletes the temporaries.
  if (recording_) StopRecording(false);
  Close(ui::IDCANCEL);
}

// ---------------------------------------------------------------- EditItemAudio

int EditItemAudio(const DirEntryRefCountPtr& item, const std::string& temporaryPath,
                  QWidget* parent) {
  std::string working, name, folder;
  if (item) {
    // When the item has no audio or it cannot be saved, working stays empty and the editor opens
    // without a sound.
    if ((item->HasEmbeddedAudio() || item->HasAudio(true)) && !temporaryPath.empty() &&
        item->SaveAudioAs(temporaryPath))
      working = temporaryPath;
    const std::string path = item->GetPath();
    name = NameOf(path);
    if (const FolderPtr parentFolder = item->GetParentFolder())
      folder = parentFolder->GetPath();
    else
      folder = FolderOf(path);
  }
  int result = 0;
  {
    // The inner scope destroys the editor, and with it any open sound or file, before the
    // temporary path is removed below.
    CDlgAudioEditor editor(name, folder, working, parent);
    result = editor.DoModal();
  }
  // The editor deletes this file itself if it was given the path. This covers the case where
  // saving the item's audio failed and left something behind.
  if (!temporaryPath.empty()) std::remove(temporaryPath.c_str());
  // 1 means the dialog was left with OK, even if the user declined to apply the changes. Cancel
  // and a capture failure give 0.
  return result == ui::IDOK ? 1 : 0;
}

namespace {

// Adapter that offers the free function EditItemAudio through the AudioAnnotationEditor interface
// and brings the item up to date afterwards.
class PropertiesAudioEditor : public AudioAnnotationEditor {
 public:
  int EditItemAudio(const DirEntryRefCountPtr& item, const std::string& temporaryPath,
                    QWidget* parent) override {
    // The leading :: is needed: without it the name would find this method and call itself without
    // end.
    const int result = ::EditItemAudio(item, temporaryPath, parent);
    if (result && item) {
      // The picture may now carry the audio inside it, or no longer.
      std::string local;
      if (item->GetLocalPath(local, false, nullptr, 0)) {
        plugins::Image image(local.c_str());
        if (image.EnsureOpen()) item->SetAttributes(std::int32_t(image.GetImageFlags()), 1);
      }
    }
    // Runs after a cancel as well, so the item's audio state is looked up again whatever happened.
    if (item) item->RefreshAudioState(true);
    return result;
  }
};

}  // namespace

void RegisterAudioEditor() {
  // The slot keeps a plain pointer, so the object is static and outlives this call. Calling this
  // again stores the same address.
  static PropertiesAudioEditor editor;
  AudioAnnotationEditorSlot() = &editor;
}
