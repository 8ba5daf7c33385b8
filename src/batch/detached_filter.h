#pragma once
// A filter group's settings and pages away from the dialog the user works in. A snapshot is
// taken from the hosted group on the user-interface thread (which page, and that page's
// settings document); a detached group is a second instance of the same group, without a
// window, whose page reads only such a snapshot and never a control. Workers each take a
// detached group of their own from a pool, so no two threads drive one group, and the group
// on the wizard page is never driven by a worker at all.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "batch/editorless_filter_host.h"
#include "imaging/dib.h"

namespace editor {
class CTabFilterSheet;
class IFilterBase;
class SettingsBlob;
}  // namespace editor

namespace batch {

// One set of filter settings: the group's page and that page's settings document (the
// bytes of a SettingsBlob, NUL included).
struct FilterSnapshot {
  int page = -1;  // -1: no settings
  std::string data;

  bool IsEmpty() const { return page < 0; }
  // The settings of the group's current page (user-interface thread).
  static FilterSnapshot Take(editor::IFilterBase& group);
  static FilterSnapshot FromBlob(int page, const editor::SettingsBlob& blob);
  void ToBlob(editor::SettingsBlob& blob) const;
  bool operator==(const FilterSnapshot& other) const = default;
};

// Makes the filter group of `name` for 24-bit images: the editor's factory when it has the
// group installed, else the Exposure group itself. Null for a name the tool does not host.
std::unique_ptr<editor::IFilterBase> MakeFilterGroup(const std::string& name);

// The page index of the group's selected tab (-1 when none).
int CurrentPageIndex(editor::IFilterBase& group);

// A windowless instance of a group, serving its pages as their host (host kind -1): the
// image is the one being filtered, its histogram computed for it.
class DetachedFilterGroup : private EditorlessFilterHost {
 public:
  // User-interface thread: the pages are widgets, made and destroyed there.
  explicit DetachedFilterGroup(const std::string& name);
  ~DetachedFilterGroup();
  DetachedFilterGroup(const DetachedFilterGroup&) = delete;
  DetachedFilterGroup& operator=(const DetachedFilterGroup&) = delete;

  bool IsValid() const { return sheet_ != nullptr; }
  // The filter of `settings` over `source`; null when the settings are empty or unreadable,
  // the page fails or `progress` answered 0. `histogramSource` (null: `source`) is the image
  // whose histogram the page is given. Any thread, one at a time.
  std::unique_ptr<imaging::Dib> Apply(const FilterSnapshot& settings, const imaging::Dib& source,
                                      imaging::DibProgressProc progress,
                                      imaging::DibProgressContext context, bool preview);

 private:
  // ---- IFilterCB: what a windowless group answers beyond any host without the editor.
  int OnSettingsChanged(int) override { return 1; }
  int Reserved1(int) override { return 1; }
  imaging::Dib* GetImage(int) override { return const_cast<imaging::Dib*>(image_); }
  int SelectTool(editor::ToolGuid) override { return 0; }
  editor::CEditViewTool* GetTool() override { return nullptr; }
  void ReleaseTool() override {}
  void SetFilterState(editor::FilterInfo, int) override {}
  void SavePresets() override {}
  imaging::DibHistogram* GetHistogram(const imaging::Dib* dib) override;

  std::unique_ptr<editor::IFilterBase> group_;
  editor::CTabFilterSheet* sheet_ = nullptr;
  const imaging::Dib* image_ = nullptr;
  imaging::DibHistogram histogram_;
  const imaging::Dib* histogramOf_ = nullptr;
};

// Detached groups for the workers of one run, made before it on the user-interface thread.
class DetachedFilterPool {
 public:
  DetachedFilterPool(const std::string& name, int count);
  // A free group, waiting for one; returned with Release.
  DetachedFilterGroup* Acquire();
  void Release(DetachedFilterGroup* group);
  bool IsValid() const { return !groups_.empty() && groups_.front()->IsValid(); }

 private:
  std::vector<std::unique_ptr<DetachedFilterGroup>> groups_;
  std::vector<DetachedFilterGroup*> free_;
  std::mutex lock_;
  std::condition_variable returned_;
};

}  // namespace batch
