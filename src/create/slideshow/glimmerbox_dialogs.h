#pragma once
// The per-picture dialogs the wizards' picture lists open from their links: the sound of one
// slide (with a file dialog that plays the sound the user points at), its caption (with the
// metadata-field picker), and its transition (with a live preview of it).
#include <QPointer>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "create/slideshow/glimmerbox_file.h"
#include "ui/common_dialogs.h"
#include "ui/dialog.h"

class CMediaPlayer2;
class DataManager;
class TransitionPreview;

namespace create {

// Whether `path` names a sound file the program plays.
bool IsSoundFile(DataManager* hub, const std::string& path);
// The tags of the fields the user picks in the metadata-field picker, put at the caret of the
// dialog's edit `editId` as one step the user can undo; the edit gets the focus.
void InsertMetadataTags(ui::Dialog& dialog, DataManager* hub, UINT editId);

// ---------------------------------------------------------------- the sound-file dialog

// The child dialog (template 185) under the file dialog's own controls that plays the sound
// the user points at, a quarter of a second after the pointing stops.
class CAudioFileDialogSub : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 185;
  static constexpr UINT kPlayerId = 9999;
  static constexpr UINT kPreviewTimer = 187;
  static constexpr UINT kPreviewDelayMs = 250;

  explicit CAudioFileDialogSub(QWidget* parent);
  ~CAudioFileDialogSub() override;
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  // The file under the cursor changed: the preview follows once the timer runs out.
  void OnSelChange(const std::string& path);
  CMediaPlayer2* Player() const { return player_; }

 private:
  void OnTimer(UINT id);

  CMediaPlayer2* player_ = nullptr;
  std::string pending_;
};

// An open dialog for sound files with the preview under it.
class CAudioFileDialog : public ui::FileDialog {
 public:
  CAudioFileDialog(bool open, const std::string& defaultExt, const std::string& fileName,
                   DWORD flags, const std::string& filter, QWidget* owner);
  // The preview the dialog shows, made as a child of `parent`.
  static CAudioFileDialogSub* MakePreview(QWidget* parent);
};

// Lets the user choose a sound file in the dialog above, starting in `folder` (kept for the
// caller's next time, and set to the documents folder whenever it names nothing); true with
// the choice in `chosen`.
bool BrowseForSoundFile(QWidget* owner, std::string& folder, std::string& chosen);

// ---------------------------------------------------------------- sound (dialog 179)

class CGlimmerboxAudioDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 179;
  static constexpr UINT kNone = 3555, kFile = 3546, kEmbedded = 3545;
  static constexpr UINT kPath = 3535, kBrowse = 3347;

  // IDOK: the record was changed.
  CGlimmerboxAudioDlg(QWidget* owner, CGlimmerboxFile* record, DataManager* hub);
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  int GetSource() const { return source_; }
  const std::string& GetPath() const { return path_; }

 private:
  void OnSourceClicked();
  void EnableFile(bool on);
  void OnBrowse();
  LRESULT OnHelp(WPARAM, LPARAM info);

  CGlimmerboxFile* record_;
  DataManager* hub_;
  std::string path_;
  int source_ = CGlimmerboxFile::kSoundFile;
};

// ---------------------------------------------------------------- caption (dialog 180)

class CGlimmerboxCaptionDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 180;
  static constexpr UINT kText = 3445, kInsert = 3544, kApplyToAll = 3459;

  // With "apply to all" ticked, OK gives every record of `files` the text.
  CGlimmerboxCaptionDlg(QWidget* owner, CGlimmerboxFile* record, DataManager* hub,
                        CGlimmerboxFileTable* files);
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  void OnInsert();

 private:
  LRESULT OnHelp(WPARAM, LPARAM info);

  CGlimmerboxFile* record_;
  DataManager* hub_;
  CGlimmerboxFileTable* files_;
  std::string text_;
  int applyToAll_ = 0;
};

// ---------------------------------------------------------------- transition (dialog 182)

class CGlimmerboxTransitionDlg : public ui::Dialog {
 public:
  static constexpr UINT kTemplateId = 182;
  static constexpr UINT kList = 3574, kApplyToAll = 3459, kPreviewBox = 3577, kPreviewId = 220;
  // The transitions offered: the slide-show engine's, the Flash movie's, the PDF file's.
  enum Set : int { kSlideShow = 0, kFlash = 1, kPdf = 2 };

  CGlimmerboxTransitionDlg(QWidget* owner, int set);
  ~CGlimmerboxTransitionDlg() override;
  const ui::MessageMap& GetMessageMap() const override;

  bool OnInitDialog() override;
  void OnOK() override;

  // The text the list shows for a transition number; empty for a negative number or one not
  // listed.
  std::string GetTransitionName(int number) const;
  // The numbers the list offers, in its order.
  std::vector<int> ListedTransitions() const;
  TransitionPreview* Preview() const { return preview_.get(); }
  void SelectTransition(int number);

  int transition = -1;  // in: the record's; out: the chosen one
  int applyToAll = 0;

 private:
  void Add(int number, const std::string& text);
  void OnSelChange();
  LRESULT OnHelp(WPARAM, LPARAM info);

  int set_;
  std::vector<std::string> engineNames_;
  std::map<int, std::string> names_;
  std::unique_ptr<TransitionPreview> preview_;
};

}  // namespace create
