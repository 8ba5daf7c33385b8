#pragma once
// IFilterBase: a filter group (one tabbed sheet of filter pages) as the edit manager drives it.
// The slots keep the order the groups implement them in; every slot that speaks for "the
// page" means the page of the selected tab and does nothing (answering 0) without one.
#include <string>

#include "imaging/dib.h"
#include "platform/wintypes.h"

class QWidget;

namespace editor {

class IFilterCB;
class IDefaultConfigListSet;
class CTabFilterPage;
class SettingsBlob;
struct FilterInfo;

class IFilterBase {
 public:
  // 0
  virtual ~IFilterBase() = default;

  // 1: fills flags 6, renderFlags 7 and the group's name, and keeps the callback.
  virtual void Initialize(FilterInfo* info, IFilterCB* callback);
  // 2: creates the group's sheet as a child of `parent`; *window receives it. Answers 1.
  virtual int CreateWindow(QWidget* parent, QWidget** window) = 0;
  // 3: the image the next Apply works on (not owned).
  virtual void SetSourceImage(const imaging::Dib* image) = 0;
  // 4: computes the current page's effect on `rect` (source pixels, right and bottom
  // exclusive) of `source` at the ratio num : den into a new *output the caller owns. Nonzero
  // on success; 0 when it failed or the progress callback answered 0.
  virtual int Apply(const imaging::Dib* source, imaging::Dib** output, RECT* rect, int num, int den,
                    imaging::DibProgressProc progress, imaging::DibProgressContext context,
                    int* previewFlag) = 0;
  // 5: the description of the current page's settings (flag 1: as an undo step's name).
  virtual std::string GetDescription(int flag) = 0;
  // 6: the name the current page's presets are stored under.
  virtual std::string GetPresetKeyName() = 0;
  // 7: the group's name, also its settings key.
  virtual std::string GetName() = 0;
  // 8: the page takes the settings of `blob` (a stored preset: outside input). Answers 1.
  virtual int ReadSettings(SettingsBlob* /*blob*/) { return 0; }
  // 9: the current page's settings as an editor command document.
  virtual void WriteSettings(SettingsBlob* blob) = 0;
  // 10: the page's built-in presets into `set`.
  virtual int GetDefaultPresets(IDefaultConfigListSet* /*set*/) { return 0; }
  // 11-14
  virtual void SelectPage(int /*page*/) {}
  virtual void KeepOnlyCurrentPage() {}
  virtual void ResetToDefaults() {}
  virtual int IsModified() = 0;
  // 15: 0 when no presets are stored under `name`.
  virtual int LoadPresets(const std::string& /*name*/) { return 0; }
  // 16-17
  virtual void SavePresets() {}
  virtual void LoadDefaultPresets() {}
  // 18: whether any page of the group takes images of `format`.
  virtual int SupportsImageFormat(int /*format*/) { return 1; }
  // 19: the pixel format of the image under edit.
  virtual void SetImageFormat(int /*format*/) {}
  // 20: adds the current settings as the preset "上次使用" when the page has presets.
  virtual void RememberLastUsed() {}
  // 21: pages that show a histogram recompute it from `image`.
  virtual void UpdateHistogram(const imaging::Dib* /*image*/) {}
  // 22: whether the current page takes images of `format`.
  virtual int PageSupportsImageFormat(int /*format*/) { return 0; }
  // 23
  virtual int OnImageChanged() { return 0; }
  // 24: the help context id of the current page; 0 when there is none.
  virtual int GetHelpId() { return 0; }
  // 25: 999999: fit.
  virtual int GetDefaultZoom() { return 999999; }
  // 26
  virtual int GetDefaultPreviewBarState() { return 0; }
  // 27: the page of the selected tab; null when the selection lies outside the pages.
  virtual CTabFilterPage* GetCurrentPage() { return nullptr; }

 protected:
  IFilterCB* callback_ = nullptr;
};

}  // namespace editor
