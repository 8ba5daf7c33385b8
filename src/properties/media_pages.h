#pragma once
// The sound and video pages of the tab "檔案", each for one item: the audio annotation of a
// picture in an embedded player (CPropsAudioDlg), the facts of an audio file
// (CPropsMediaAudioDlg) and of a video file (CPropsMediaVideoDlg).
#include <memory>
#include <string>
#include <vector>

#include "properties/property_page.h"

class CMediaPlayer2;

class CPropsAudioDlg : public CPropertyDialog {
 public:
  static constexpr UINT kTemplate = 144;
  // Space between the page's edge and the player it makes.
  static constexpr int kPlayerInset = 7;

  CPropsAudioDlg(CPropertyPageHost& host, QWidget* parent);
  ~CPropsAudioDlg() override;

  bool TestItems(const CDirRefTable& items) override;
  int RefreshFromSelection() override;

  CMediaPlayer2* GetPlayer() const { return player_.get(); }
  // The page's temporary sound file (".wav" alone when none could be made).
  const std::string& GetSoundFile() const { return soundFile_; }
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DestroyPlayer();

  int RefreshOnce();

  std::unique_ptr<CMediaPlayer2> player_;
  std::string soundFile_;
  bool refreshing_ = false, refreshAgain_ = false;
};

// A page of read-only facts of one media item, read from the item's media fields.
class CPropsMediaDlg : public CPropertyDialog {
 public:
  struct Field {
    std::string label;
    int code;  // client field of the media group
    UINT id;   // control id
  };

  CPropsMediaDlg(UINT templateId, const std::string& header, std::vector<Field> fields,
                 CPropertyPageHost& host, QWidget* parent);
  int RefreshFromSelection() override;

 protected:
  // Whether the item is of the page's kind.
  virtual bool IsOfKind(const DirEntryRefCountPtr& item) const = 0;
  bool TestItems(const CDirRefTable& items) override;

 private:
  std::vector<Field> fields_;
  std::vector<QLineEdit*> edits_;
};

class CPropsMediaAudioDlg : public CPropsMediaDlg {
 public:
  static constexpr UINT kTemplate = 152;
  enum : UINT {
    kLengthId = 3357,
    kChannelsId = 3358,
    kSamplesId = 3361,
    kBitsId = 3367,
    kArtistId = 3364,
    kTitleId = 3619,
    kAlbumId = 3368,
    kNotesId = 3369,
  };
  CPropsMediaAudioDlg(CPropertyPageHost& host, QWidget* parent);

 protected:
  bool IsOfKind(const DirEntryRefCountPtr& item) const override;
};

class CPropsMediaVideoDlg : public CPropsMediaDlg {
 public:
  static constexpr UINT kTemplate = 153;
  enum : UINT {
    kLengthId = 3357,
    kChannelsId = 3358,
    kFrameRateId = 3359,
    kSamplesId = 3361,
    kBitsId = 3363,
  };
  CPropsMediaVideoDlg(CPropertyPageHost& host, QWidget* parent);

 protected:
  bool IsOfKind(const DirEntryRefCountPtr& item) const override;
};

// Makes the audio page's temporary sound file, "PicoraAudio-XXXXXX.wav" in the private
// temporary folder; empty when it cannot be made.
std::string MakeAnnotationSoundFile();
