#pragma once
// OpenImageDialog: choosing image files to open. The file dialog lists the decoders' formats
// (all of them at once, one by one, image sequences when asked, all files) and carries a
// panel with a live preview of the selected file and its format, width, height and colours.
// The chosen files come back as full paths, in the dialog's order; the last folder used is
// remembered for the whole program. The process's working folder is never changed: other
// threads resolve relative paths against it.
//
//   plugins::OpenImageDialog dialog;
//   dialog.owner = this;
//   dialog.multiSelect = true;
//   if (dialog.Run()) Open(dialog.files);
#include <QStringList>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QFileDialog;
class QFrame;
class QLabel;

namespace plugins {

class Image;
class ImageView;

// Control ids of the preview panel.
inline constexpr unsigned kOpenPreviewCheck = 3212;
inline constexpr unsigned kOpenWidthValue = 3213;
inline constexpr unsigned kOpenPreviewFrame = 3214;
inline constexpr unsigned kOpenHeightValue = 3215;
inline constexpr unsigned kOpenColoursValue = 3216;
inline constexpr unsigned kOpenFormatValue = 3217;
inline constexpr unsigned kOpenNewWindowCheck = 3219;

// Files beyond this many are left out of one choice.
inline constexpr int kMaxOpenFiles = 10000;
// A combined filter whose patterns are longer than this is left out of the list.
inline constexpr int kMaxCombinedPatterns = 330;

// The panel beside the file list: what the selected file is, and its picture.
class OpenImagePreview : public QWidget {
 public:
  OpenImagePreview(QWidget* parent, bool showPreview, double gamma, bool offerNewWindow,
                   bool newWindow);
  ~OpenImagePreview() override;

  // The dialog's selection moved to `path` (in double quotes or not).
  void OnSelectionChanged(const QString& path);
  bool IsPreviewOn() const;
  bool IsNewWindowOn() const;
  ImageView* GetView() const { return view_; }
  const std::string& GetPreviewPath() const { return previewPath_; }

 private:
  void OnPreviewToggled(bool on);
  void LayOut();

  double gamma_;
  QCheckBox* previewCheck_;
  QCheckBox* newWindowCheck_;
  QLabel* format_;
  QLabel* width_;
  QLabel* height_;
  QLabel* colours_;
  QWidget* area_;  // the room the picture may take; the frame is centred in it
  QFrame* frame_;
  ImageView* view_;
  std::shared_ptr<Image> image_;
  std::string previewPath_;
};

class OpenImageDialog {
 public:
  OpenImageDialog() = default;

  // ---- in (and out where said) ----
  QWidget* owner = nullptr;
  // In: bit 0 offers the check box "open in a new window"; out: its state.
  int openInNewWindow = 0;
  bool multiSelect = false;
  bool allowSequences = false;
  // In and out: the preview check box.
  bool showPreview = false;
  // In: 0 starts on all image files, 1 on image sequences, else on all files. Out: the
  // chosen filter's index in the list.
  int filterChoice = 0;
  double gamma = 1.0;
  std::string initialDir;   // empty: the folder remembered from the last choice
  std::string initialPath;  // a file to start from: its folder and its name

  // ---- out ----
  std::vector<std::string> files;
  bool notImage = false;  // a chosen file was left out: it is not a readable image

  // Shows the dialog; true when at least one file was chosen.
  bool Run();

  // The dialog's filters in order: all files, all image files (unless too long), image
  // sequences (when allowed), then one per decoder format. `combinedIndex` and
  // `sequenceIndex` receive their places, -1 when not listed.
  QStringList BuildFilters(int* combinedIndex, int* sequenceIndex) const;
  // Takes the chosen paths (at most kMaxOpenFiles) into `files`, leaving out those that are
  // not images (setting notImage), and remembers the first one's folder. True when any.
  bool AcceptFiles(const QStringList& chosen);

  // The folder the next dialog starts in when it is given none.
  static std::string RememberedFolder();
  static void SetRememberedFolder(const std::string& folder);
};

}  // namespace plugins
