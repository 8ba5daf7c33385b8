#pragma once
// CDlgAudioEditor: the audio annotation editor. It plays a picture's annotation, records a
// new one or records into it (overwrite, insert at the start marker, mix, append), trims or
// cuts it between two markers, saves it elsewhere or loads another WAVE file, and on OK
// writes the result beside the picture or into it. It works on temporary copies, so that
// nothing of the item changes before OK. EditItemAudio opens it for an item.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "model/dir_entry.h"
#include "properties/audio/audio_recording.h"
#include "properties/audio/wave_stream.h"
#include "ui/dialog.h"

class CMyMacSliderCtrl;
class CSound;
class CSoundDevice;
namespace ui {
class ComboBox;
class ProgressCtrl;
}  // namespace ui

class CDlgAudioEditor : public ui::Dialog {
 public:
  static constexpr UINT kTemplate = 241;
  enum : UINT {
    kFileLabelId = 3876,
    kBrowseId = 3867,
    kStartMarkerId = 3868,
    kPositionId = 3878,
    kEndMarkerId = 3869,
    kPlayId = 3879,
    kStopId = 3880,
    kUseMarkersId = 3870,
    kTimeId = 3873,
    kDeviceBoxId = 3874,
    kFormatBoxId = 3877,
    kOverwriteId = 3885,
    kInsertId = 3882,
    kReplaceId = 3886,
    kMixId = 3871,
    kAppendId = 3872,
    kRecordId = 3881,
    kSaveAsId = 3875,
    kTrimId = 3883,
    kCutId = 3884,
    kProgressId = 3887,
  };
  enum class Mode { kOverwrite, kInsert, kReplace, kMix, kAppend };
  // The dialog ended by a capture that could not start.
  static constexpr int kCaptureFailed = 3;

  // `workingPath`: the annotation's temporary copy, or empty when the item has none.
  CDlgAudioEditor(std::string itemName, std::string itemFolder, std::string workingPath,
                  QWidget* parent = nullptr);
  ~CDlgAudioEditor() override;

  static const ui::MessageMap& BaseMap();
  const ui::MessageMap& GetMessageMap() const override { return BaseMap(); }

  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;

  // Recording and editing (the results as below: 0 or a negative code).
  int LoadSound(const std::string& path);  // empty: asks with the open dialog
  int AppendRecording(const std::string& recorded);
  int InsertRecording(const std::string& recorded, DWORD offset);
  int MixRecording(const std::string& recorded, bool overwrite);
  int SaveRange(const std::string& path, long long start, long long end, bool cut);

  // What the editor and its callers look at.
  const std::string& GetWorkingPath() const { return workingPath_; }
  bool IsChanged() const { return changed_; }
  bool IsRecording() const { return recording_; }
  // Bytes of the recording under way that reached the working file.
  DWORD GetRecordedBytes() const { return recordedBytes_; }
  bool IsFromFourBit() const { return fromFourBit_; }
  const WaveFormat& GetCaptureFormat() const { return captureFormat_; }
  DWORD GetStep() const;
  DWORD GetSoundSize() const;
  const WaveFormat* GetSoundFormat() const;
  // The sound's bytes as loaded (empty without a sound).
  std::vector<BYTE> GetSoundBytes() const;
  bool IsPlaying() const;

 private:
  // Message handlers.
  void OnBrowse();
  void OnPlay();
  void OnStop();
  void OnUseMarkers();
  void OnMode(UINT id);
  void OnOverwriteMode();
  void OnInsertMode();
  void OnReplaceMode();
  void OnMixMode();
  void OnAppendMode();
  void OnRecord();
  void OnSaveAs();
  void OnTrim();
  void OnCut();
  void OnHelpButton();
  void OnDeviceChosen();
  void OnFormatChosen();
  void OnTimer(UINT id);
  LRESULT OnHScroll(WPARAM wParam, LPARAM lParam);

  // DirectSound's part: the output device, the capture devices and formats.
  bool InitSound();
  void ReleaseSound();
  void FillDeviceBox();
  void ProbeFormats();
  bool CreateCaptureBuffer(const WaveFormat& format);
  void SelectFormatOf(const WaveFormat& format);
  bool FormatsAllowCombining();
  void StartRecording();
  void StopRecording(bool combine);
  DWORD Drain(bool all);

  // Sound and controls.
  int LoadWorkingSound(const std::string& path);
  void SetButtonsReady();
  void SetButtonsPlaying();
  void ShowFileLabel(const std::string& path);
  void UpdateTime(bool fromPlayCursor);
  std::string DerivedPath();
  std::string MakeTemporary(const std::string& stem);
  // A working file of the editor's own or the caller's copy, both in the private temporary
  // folder, is a working copy; a file the user chose is kept on the disk.
  audio_recording::Durability DurabilityOf(const std::string& path) const;
  void DeleteTemporaries();
  bool MarkerRange(DWORD* start, DWORD* end) const;
  void Close(int result);
  // OK's writing beside and into the picture.
  void ApplyToItem();
  void Message(UINT textId, UINT type);

  CMyMacSliderCtrl* Slider(UINT id) const;
  ui::ComboBox* Box(UINT id) const;

  std::string itemName_, itemFolder_;
  std::string workingPath_;
  std::vector<std::string> temporaries_;  // working files this editor made (deleted at the end)
  std::string callerTemporary_;           // the caller's copy of the annotation

  bool useMarkers_ = false;
  Mode mode_ = Mode::kReplace;
  bool changed_ = false;
  bool recording_ = false;
  bool fromFourBit_ = false;
  bool paused_ = false;
  bool closed_ = false;

  std::unique_ptr<CSoundDevice> device_;
  std::unique_ptr<CSound> sound_;
  std::unique_ptr<audio_recording::CaptureStream> capture_;
  std::unique_ptr<CWaveStream> writer_;
  WaveFormat captureFormat_;
  std::array<bool, audio_recording::kInputFormatCount> supported_{};
  DWORD captureSize_ = 0, notifySize_ = 0;
  DWORD recordedBytes_ = 0;
};

// Opens the editor for an item: its annotation (embedded or beside it) is first copied to
// `temporaryPath`, which is deleted when the editor ends. 1 when the editor ended with OK.
int EditItemAudio(const DirEntryRefCountPtr& item, const std::string& temporaryPath,
                  QWidget* parent = nullptr);

// Fills the window contract's slot, so that the browser's and the viewer's audio edit
// commands open the editor.
void RegisterAudioEditor();
