#pragma once
// The replace confirmation: when a copy or move finds the incoming file's name taken in the
// target folder, this modal dialog shows the existing file (the target, left) beside the
// incoming one (the source, right): folders and names, sizes and times, and when either is an
// image, two live previews with their image facts (dialog 221; otherwise the small dialog 220).
// A line says in words how the two differ and colours mark the differing facts. The user
// replaces, skips, renames the incoming file, deletes either file, aborts the operation, and
// may apply the answer to every later collision of the same operation.
#include <QFrame>
#include <memory>
#include <string>

#include "model/dir_entry.h"
#include "plugins/view/image_view.h"
#include "ui/dialog.h"

class DataManager;
class QMenu;
namespace app {
class COptions;
}
namespace plugins {
class Image;
}
namespace ui {
class Static;
}

namespace trees {

// The answers of the dialog.
inline constexpr int kReplaceAbort = 2;
inline constexpr int kReplaceReplace = 3745;
inline constexpr int kReplaceSkip = 3746;
inline constexpr int kReplaceRenameIncoming = 3749;

class ReplaceConfirmation;

// A preview of one side: the selection can be drawn and resized, a click inside it zooms both
// previews to it, and with "MoveCopyScrollUnison" moving one scrolls its partner alike.
class MCImageView : public plugins::ImageView {
 public:
  MCImageView(QWidget* box, ReplaceConfirmation* dialog, app::COptions* options);
  void SetPartner(MCImageView* partner) { partner_ = partner; }
  MCImageView* GetPartner() const { return partner_; }
  QWidget* GetBox() const { return box_; }

  void OnMouseMove(int x, int y, UINT keys) override;
  void OnClickInSelection() override;

 private:
  QWidget* box_;
  ReplaceConfirmation* dialog_;
  app::COptions* options_;
  MCImageView* partner_ = nullptr;
};

class ReplaceConfirmation : public ui::Dialog {
 public:
  static constexpr UINT kLargeTemplateId = 221;
  static constexpr UINT kSmallTemplateId = 220;
  // Controls (target on the left, source on the right).
  static constexpr UINT kDeleteSourceId = 3747;
  static constexpr UINT kDeleteTargetId = 3748;
  static constexpr UINT kRenameIncomingId = 3749;
  static constexpr UINT kRenameExistingId = 3750;
  static constexpr UINT kIncomingNameId = 3751;
  static constexpr UINT kTargetNameId = 3752;
  static constexpr UINT kSourceNameId = 3753;
  static constexpr UINT kTargetFolderId = 3754;
  static constexpr UINT kTargetFactsId = 3755;
  static constexpr UINT kSourceFolderId = 3756;
  static constexpr UINT kSourceFactsId = 3757;
  static constexpr UINT kApplyToAllId = 3758;
  static constexpr UINT kDifferenceId = 3759;
  static constexpr UINT kExistingNameId = 3760;
  static constexpr UINT kTargetImageFactsId = 3761;
  static constexpr UINT kTargetBoxId = 3762;
  static constexpr UINT kZoomOutId = 3763;
  static constexpr UINT kZoomInId = 3764;
  static constexpr UINT kZoomFitId = 3765;
  static constexpr UINT kOptionsMenuId = 3766;
  static constexpr UINT kSourceBoxId = 3767;
  static constexpr UINT kSourceImageFactsId = 3768;
  static constexpr UINT kNoImagesId = 3769;
  static constexpr UINT kThumbnailsId = 3770;
  static constexpr UINT kActualSizeId = 3771;
  static constexpr UINT kScrollUnisonId = 3772;
  static constexpr UINT kShowTimer = 1;
  static constexpr UINT kShowDelayMs = 30;
  static constexpr UINT WM_PREVIEW_CHANGED = 1123;
  static constexpr double kZoomStep = 1.4142135623730951;
  static constexpr double kMaxZoom = 100.0;
  static constexpr double kMinZoom = 0.01;

  // `proposedPath` holds the target folder on entry; the dialog appends the proposed free
  // name (`proposedName`) to it, and a rename writes the user's name there. `existingName`
  // is the name found taken in the folder; `sourcePath` is where the incoming bytes are read.
  // The images are the two files opened (null for a side that is no image); with neither the
  // small dialog is used.
  ReplaceConfirmation(QWidget* owner, const DirEntryRefCountPtr& source,
                      const std::string& sourcePath, std::string& proposedPath,
                      const std::string& existingName, const std::string& proposedName,
                      std::shared_ptr<plugins::Image> targetImage,
                      std::shared_ptr<plugins::Image> sourceImage, DataManager* hub,
                      app::COptions* options);
  ~ReplaceConfirmation() override;

  bool OnInitDialog() override;
  void OnOK() override {}
  void OnCancel() override;
  const ui::MessageMap& GetMessageMap() const override;

  // ---- state that the views, the caller and tests read
  UINT GetTemplateId() const { return templateId_; }
  bool GetApplyToAll() const { return applyToAll_ != 0; }
  const std::string& GetTargetPath() const { return targetPath_; }
  const std::string& GetSourcePath() const { return sourcePath_; }
  MCImageView* GetTargetView() const { return targetView_; }
  MCImageView* GetSourceView() const { return sourceView_; }
  app::COptions* GetOptions() const { return options_; }
  // The background colour of a colour label (invalid while it has none).
  QColor GetLabelColour(UINT id) const;

  // ---- operations of the previews
  void LayoutPreviews();
  void ShowPreviews();
  void ZoomBy(double factor);
  void ZoomToSelection(MCImageView* clicked);
  void UpdateZoomButtons();

 private:
  void Compare();
  void SplitPathInto(const std::string& path, UINT folderId, UINT nameId);
  void SetLabelColour(UINT id, const QColor& colour);
  std::string FileFacts(const DirEntryRefCountPtr& item, double& size, std::uint64_t& modified);
  std::string CompareMetadata();
  void EndWith(int result);

  LRESULT OnPreviewChanged(WPARAM, LPARAM);
  LRESULT OnHelp(WPARAM, LPARAM info);
  LRESULT OnContextMenu(WPARAM widget, LPARAM);
  void OnTimer(UINT id);
  void OnReplace() { EndWith(kReplaceReplace); }
  void OnSkip() { EndWith(kReplaceSkip); }
  void OnAbort() { EndWith(kReplaceAbort); }
  void OnHelpButton();
  void OnApplyToAll();
  void OnRenameIncoming();
  void OnDeleteSource() { DeleteSide(true); }
  void OnDeleteTarget() { DeleteSide(false); }
  void DeleteSide(bool source);
  void OnZoomIn() { ZoomBy(kZoomStep); }
  void OnZoomOut() { ZoomBy(1.0 / kZoomStep); }
  void OnZoomFit();
  void OnOptionsMenu();
  void OnShowImages(UINT id);
  void OnScrollUnison();
  void OnIncomingNameFocus();

  DirEntryRefCountPtr source_;
  std::string& proposedPath_;
  std::string sourcePath_;
  std::string targetPath_;
  std::string proposedName_;
  MCImageView* targetView_ = nullptr;
  MCImageView* sourceView_ = nullptr;
  std::shared_ptr<plugins::Image> targetImage_;
  std::shared_ptr<plugins::Image> sourceImage_;
  int applyToAll_ = 0;
  QMenu* optionsMenu_ = nullptr;
  UINT templateId_ = kSmallTemplateId;
  DataManager* hub_;
  app::COptions* options_;
};

// Asks about one collision: the dialog's answer (kReplaceAbort, kReplaceReplace, kReplaceSkip
// or kReplaceRenameIncoming); with kReplaceRenameIncoming `proposedPath` holds the full path
// under the new name. The apply-to-all box comes back through `applyToAll` when given.
int ShowReplaceConfirmation(QWidget* owner, DirEntryRefCountPtr source, std::string& proposedPath,
                            const std::string& existingName, const std::string& proposedName,
                            int* applyToAll, DataManager* hub, app::COptions* options);

}  // namespace trees
