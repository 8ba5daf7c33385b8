#pragma once
// CFilterDialog: the first page of the Adjust Exposure wizard. It hosts the editor's filter
// group of the tool (the Exposure group) with the current picture before and after the
// filter, steps through the pictures with Next and Back so each gets settings of its own, or
// takes one set for all, and keeps those settings in the tool. To the group it is what the
// edit manager is elsewhere: its IFilterCB.
//
// Previews are made on a worker from a snapshot of the settings taken here, through a
// windowless group of the page's own; one job runs at a time: a new request asks the running
// job to quit through its token and waits for it before the next starts. The finished images
// come back to the user-interface thread, which alone sets the views and CurrentImage.
#include <atomic>
#include <memory>
#include <string>

#include "batch/control_help.h"
#include "batch/detached_filter.h"
#include "batch/editorless_filter_host.h"
#include "foundation/threads/thread_store.h"
#include "ui/property_sheet.h"

namespace platform {
class Thread;
}  // namespace platform
namespace editor {
class CEditDIBView;
class CEditViewTool;
class IFilterBase;
}  // namespace editor

namespace batch {

class BatchToolExposure;

// The work of one preview job: the picture at `path` (none: `shown` stays) decoded to fit the
// before view's box, in 24-bit colour with `trueColour`, and filtered with `settings` through
// `group`. Both stop once `quit` (may be null) asks; a picture that cannot be read keeps
// `shown`, and a failed filter gives no filtered image.
struct PreviewImages {
  std::shared_ptr<imaging::Dib> decoded;
  std::shared_ptr<imaging::Dib> filtered;
};
PreviewImages RenderFilterPreview(const std::string& path, int boxWidth, int boxHeight,
                                  bool trueColour, const std::shared_ptr<imaging::Dib>& shown,
                                  const FilterSnapshot& settings, DetachedFilterGroup& group,
                                  const foundation::CThreadStore::CQuitThread* quit);

class CFilterDialog : public ui::PropertyPage, public EditorlessFilterHost {
 public:
  static constexpr UINT kTemplateId = 4239;
  static constexpr UINT kGroupPlace = 4278, kBeforeView = 4294, kAfterView = 4300;
  static constexpr UINT kCounterLabel = 4280, kFileLabel = 4281;
  static constexpr UINT kSkipCheck = 4296, kOptionsButton = 4287, kApplyAllCheck = 4293;
  static constexpr UINT kPreviewTimer = 1;
  static constexpr UINT kPreviewDelayMs = 10;

  explicit CFilterDialog(BatchToolExposure& tool);
  ~CFilterDialog() override;

  const ui::MessageMap& GetMessageMap() const override;
  bool OnInitDialog() override;
  bool OnSetActive() override;
  LRESULT OnWizardNext() override;
  LRESULT OnWizardBack() override;
  void DoDataExchange(ui::DataExchange& dx) override;

  // The worker's page of the full picture becomes the source of the histograms the group's
  // pages ask for.
  void SetHistogramSource(const imaging::Dib* dib);

  // Asks the running preview to quit and waits for it.
  void StopPreview();

  // ---- state the tests read
  int CurrentIndex() const { return currentIndex_; }
  int ShownIndex() const { return shownIndex_; }
  bool IsPreviewRunning() const { return liveJobs_.load() > 0; }
  // The most preview jobs that ever ran at once, and how many were started.
  int MostPreviewJobsAtOnce() const { return mostJobs_.load(); }
  int PreviewJobsStarted() const { return jobsStarted_; }
  int PreviewsShown() const { return previewsShown_; }
  editor::IFilterBase* Group() const { return group_.get(); }
  editor::CEditDIBView* BeforeView() const { return before_; }
  editor::CEditDIBView* AfterView() const { return after_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct PreviewResult;

  // ---- IFilterCB
  int OnSettingsChanged(int force) override;
  int Reserved1(int) override { return 0; }
  imaging::Dib* GetImage(int) override;
  int SelectTool(editor::ToolGuid guid) override;
  editor::CEditViewTool* GetTool() override;
  void ReleaseTool() override;
  void SetFilterState(editor::FilterInfo info, int loadPresets) override;
  void SavePresets() override;
  imaging::DibHistogram* GetHistogram(const imaging::Dib* dib) override;

  LRESULT OnHelpInfo(WPARAM, LPARAM info);
  void UpdateButtons();
  void LoadCurrentItem();
  // The group's settings and the skip mark into the current picture's record.
  void StoreCurrentItem();
  void StartPreview(bool reload);
  void OnTimer(UINT id);
  void OnApplyAll();
  void OnOptions();
  void OnHelp();
  void ShowPreview(const std::shared_ptr<PreviewResult>& result);
  void MoveBack();

  BatchToolExposure& tool_;
  std::unique_ptr<editor::IFilterBase> group_;
  QWidget* groupWindow_ = nullptr;
  editor::CEditDIBView* before_ = nullptr;
  editor::CEditDIBView* after_ = nullptr;
  std::unique_ptr<editor::CEditViewTool> editTool_;
  int currentIndex_ = 0;
  int shownIndex_ = -1;
  bool ignoreNextChange_ = true;
  bool suppressPreviews_ = false;
  bool histogramPending_ = false;
  editor::FilterInfo filterInfo_{};
  // The preview job: its worker, its token in the store, and the page's own windowless group.
  foundation::CThreadStore previewThreads_;
  std::shared_ptr<platform::Thread> previewThread_;
  std::unique_ptr<DetachedFilterGroup> previewGroup_;
  std::atomic<int> liveJobs_{0};
  std::atomic<int> mostJobs_{0};
  int jobsStarted_ = 0;
  int previewsShown_ = 0;
  unsigned generation_ = 0;
  std::shared_ptr<imaging::Dib> afterImage_;
  // The histogram the group's pages are given, and the image it was computed for.
  imaging::DibHistogram histogram_;
  const imaging::Dib* histogramOf_ = nullptr;
};

}  // namespace batch
