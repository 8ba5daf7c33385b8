#pragma once
// CEditMgr: the heart of the viewer's edit mode. It owns the open filter group, hands it the
// image, renders its previews into the edit view and the preview bar's "after" view from
// timer 1 of the filter host, turns a confirmed result into an undo step of the host and
// routes the editing tools to the edit view. Filter groups and pages reach it through
// IFilterCB; the viewer through the operations below and IHostAppCB.
//
// Re-entrancy: a render or an apply pumps the event queue from its progress callback, so a
// click on Done, Cancel, another group, Undo or Redo, the viewer's Reset or SetImage, and the
// owner letting the manager go can all arrive while the group's Apply is on the stack. Those
// requests raise `cancelled` and wait: the latest of each kind is kept, in the order they
// came, and one posted continuation runs them once the render or apply has returned. Nothing
// a running render uses is freed below it.
#include <QPointer>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "editor/edit_view_manager.h"
#include "editor/manager/edit_panel_seams.h"
#include "editor/manager/filter_base.h"
#include "editor/manager/filter_cb.h"
#include "editor/manager/render_cache_record.h"
#include "editor/views/edit_dib_view.h"

class QObject;
class QWidget;

namespace editor {

class CCachedScaledImageFactory;
class CLayerList;
class CLayerView;
class FilterCatalogue;

// The description texts the manager takes from a group: 300 bytes with the terminating NUL.
inline constexpr std::size_t kDescriptionBytes = 300;

// The progress callback of renders and applies; `context` is the manager.
int EditProgressCallback(imaging::DibProgressContext context, int done, int total);

class CEditMgr : public IFilterCB {
 public:
  // Grace period of a preview render before the host and the event queue are asked.
  static constexpr std::chrono::milliseconds kProgressGrace{150};

  CEditMgr();
  CEditMgr(const CEditMgr&) = delete;
  CEditMgr& operator=(const CEditMgr&) = delete;

  // Lets the manager go: at once when idle, else once the running render has returned.
  void Release();
  struct Deleter {
    void operator()(CEditMgr* manager) const { manager->Release(); }
  };

  // ---- IFilterCB
  int OnSettingsChanged(int force) override;
  int Reserved1(int) override { return 1; }
  void Reserved2(int, int) override {}
  imaging::Dib* GetImage(int for8bit) override;
  int SelectTool(ToolGuid guid) override;
  CEditViewTool* GetTool() override;
  void ReleaseTool() override;
  void SetFilterState(FilterInfo state, int loadPresets) override;
  void SavePresets() override;
  int Apply(int keepEditing) override;
  void RefreshView() override;
  void SetAcceleratorId(int id) override { acceleratorId = id; }
  int GetAcceleratorId() override { return acceleratorId; }
  int Reserved13() override { return 0; }
  int GetHostKind() override { return hostKind; }
  imaging::DibHistogram* GetHistogram(const imaging::Dib* dib) override;
  void SavePreviewBarState() override;
  void RestorePreviewBarState() override;
  void SetOwner(void* value) override { owner = value; }
  void* GetOwner() override { return owner; }
  int OpenFilter(const char* name, int page) override;
  void SetSinglePageMode(int single, int keepBar) override;
  IHostAppCB* GetHost() override { return host; }
  FilterCatalogue* GetFilterCatalogue() override { return catalogue.get(); }
  int GetExtendedEffects() override { return 0; }
  void SelectViewOrEditTab(int edit) override;
  int Reserved26() override { return 0; }

  // ---- set-up and image
  int Attach(CEditDIBView* view, IEditPanel* editPanel, IEditPreviewBar* bar, IHostAppCB* hostApp,
             int kind);
  int SetImage(imaging::Dib* newImage);
  // The format id of the file the image came from (0: none); CROP and RESIZE are made with it.
  void SetOutputFormat(int formatId) { outputFormat = formatId; }
  int GetOutputFormat() const { return outputFormat; }
  int Reset();
  // False while a render or an apply runs: the caller closes later (the request is posted).
  bool CanClose();
  bool IsBusy() const { return busy != 0 || inApply != 0; }

  // ---- groups
  int CloseFilter();
  std::unique_ptr<IFilterBase> CreateFilter(const char* name);
  // Whether the named group takes images of `format`; 0 quietly for a group not installed.
  int IsFilterSupported(const char* name, int format);
  IFilterBase* GetFilter() const { return filter.get(); }
  const FilterInfo& GetInfo() const { return info; }

  // ---- previews
  void UpdatePreview(int edit, int bar, int invalidate, int force);
  void RefreshPreview(int edit, int bar) { UpdatePreview(edit, bar, 1, 0); }
  // The source rectangle a render of `view` would use (right and bottom exclusive).
  RECT ComputeRenderRect(CLayerView* view, int visibleOnly);
  void RenderFilter(CLayerView* view, int visibleOnly);
  void OnPreviewTimer();
  void SetPreviewBarVisible(int on);
  int IsPreviewBarOffered() const { return previewBarOffered; }
  void OnPreviewBarShown(int shown);

  // ---- history and zoom, through the host
  void Undo();
  void Redo();
  int GetUndoCount();
  bool CanRedo();
  std::string GetUndoDescription();
  std::string GetRedoDescription();
  int GetPreviewBarZoom();
  int SetPreviewBarZoom(int level);

  // ---- tools and help
  void AddToolLayer();
  void RemoveToolLayer();
  CLayerList* GetToolLayers() const { return toolLayers.get(); }
  void SetHelpFilePath(const std::string& path) { helpFilePath = path; }
  std::string GetHelpFilePath() const { return helpFilePath; }

  // ---- state that the filter host and the tests read
  CEditDIBView* GetEditView() const { return editView; }
  IEditPreviewBar* GetPreviewBar() const { return previewBar; }
  imaging::Dib* GetCurrentImage() const { return image; }
  const RenderCacheRecord& GetLastEditRender() const { return lastEditRender; }
  const RenderCacheRecord& GetLastBarRender() const { return lastBarRender; }
  CCachedScaledImageFactory* GetScaler() const { return scaler.get(); }
  int IsCancelled() const { return cancelled; }

  // ---- fields, in this order
  QWidget* captionWindow = nullptr;
  QPointer<CEditDIBView> editView;
  IEditPanel* panel = nullptr;
  IEditPreviewBar* previewBar = nullptr;
  IFilterHostDlg* filterDlg = nullptr;
  IGroupSelectionPage* selectionDlg = nullptr;
  IGroupSelectionPage* altSelectionDlg = nullptr;
  std::unique_ptr<IFilterBase> filter;
  FilterInfo info;
  IHostAppCB* host = nullptr;
  int pendingBar = 1;
  int pendingEdit = 1;
  std::unique_ptr<CCachedScaledImageFactory> scaler;
  imaging::Dib* image = nullptr;
  std::unique_ptr<imaging::Dib> image24;
  int cancelled = 0;
  int busy = 0;
  int timerPeriod = 10;
  std::chrono::steady_clock::time_point startTick{};
  int askHost = 1;
  int singlePage = 0;
  int singlePageBar = 1;
  int previewBarOffered = 0;
  int imageFormat = 0;
  int outputFormat = 0;
  RenderCacheRecord lastEditRender;
  RenderCacheRecord lastBarRender;
  std::unique_ptr<CLayerList> toolLayers;
  int acceleratorId = 0;
  int hostKind = 0;
  std::string helpFilePath;
  imaging::DibHistogram histFull;
  imaging::DibHistogram histA, histB;
  int histToggle = 0;
  void* owner = nullptr;
  std::unique_ptr<FilterCatalogue> catalogue;

 protected:
  // Through Release (or Deleter) only, so that no render is running below.
  virtual ~CEditMgr();

 private:
  friend int EditProgressCallback(imaging::DibProgressContext, int, int);

  // The views reach the manager through this.
  class ViewLink : public IEditViewManager {
   public:
    explicit ViewLink(CEditMgr* m) : manager(m) {}
    void UpdatePreview(int edit, int bar, int invalidate, int force) override {
      manager->UpdatePreview(edit, bar, invalidate, force);
    }
    IHostAppCB* GetHost() override { return manager->host; }
    imaging::Dib* GetEditImage(int for8bit) override { return manager->GetImage(for8bit); }
    void AddToolLayer() override { manager->AddToolLayer(); }
    void RemoveToolLayer() override { manager->RemoveToolLayer(); }
    CLayerList* GetToolLayers() override { return manager->GetToolLayers(); }
    CEditMgr* manager;
  };

  // A request that waits for the running render or apply.
  enum class RequestKind { kCloseFilter, kOpenFilter, kApply, kSetImage, kReset, kUndo, kRedo };
  struct Request {
    RequestKind kind;
    std::string name;
    int number = 0;  // page of OpenFilter, keepEditing of Apply
    imaging::Dib* image = nullptr;
  };

  CEditDIBView* AfterView() const;
  CEditDIBView* BeforeView() const;
  // Deletes the tool layer list, if any, without showing the image again.
  void DropToolLayers();
  // SavePresets, the group's window destroyed, the group deleted; no host call.
  void DestroyFilter();
  int ShowFilter(const char* name, int page);
  void HidePreviewBarOffer();
  // The filter's description for the host, cut to kDescriptionBytes.
  std::string Description(int flag) const;
  void ClearResults();
  void FreeHistograms();
  // The host's progress at the preview's pace, then the event queue; 0 to stop.
  int Progress(int done, int total);
  // Tells the filter host whether a run that pumps the event queue is on the stack.
  void ShowBusy(int on);

  // ---- deferred requests
  // True when the request must wait (it is then queued and the running work cancelled).
  bool Defer(Request request);
  void PostContinuation();
  void RunDeferred();

  ViewLink viewLink{this};
  // The preview bar's views as Attach found them; either may go before the manager.
  QPointer<CEditDIBView> beforeView, afterView;
  std::unique_ptr<CEditViewTool> tool;
  std::string openName;  // the open group's name
  int inApply = 0;
  std::vector<Request> deferred;
  int releaseRequested = 0;
  int continuationPosted = 0;
  int busyShown = 0;
  // The context of the posted continuation: it goes with the manager.
  std::unique_ptr<QObject> postTarget;
};

}  // namespace editor
