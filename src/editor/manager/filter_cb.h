#pragma once
// IFilterCB: how every filter group and filter page reaches the editor. The edit manager
// implements it. The slots keep their order, the four unnamed ones included.
#include "editor/manager/filter_info.h"
#include "editor/tools/edit_view_tool.h"
#include "imaging/dib.h"

class IHostAppCB;

namespace editor {

class FilterCatalogue;

class IFilterCB {
 public:
  // 0: the settings changed; previews follow (force renders even when the last one covers).
  virtual int OnSettingsChanged(int force) = 0;
  // 1: unnamed; answers 1.
  virtual int Reserved1(int argument) = 0;
  // 2: unnamed; no effect.
  virtual void Reserved2(int first, int second) = 0;
  // 3: the image; with for8bit, the 24-bit form of a 64-bit or 16-bit grey image.
  virtual imaging::Dib* GetImage(int for8bit) = 0;
  // 4-6: the editing tool of the edit view.
  virtual int SelectTool(ToolGuid guid) = 0;
  virtual CEditViewTool* GetTool() = 0;
  virtual void ReleaseTool() = 0;
  // 7: a page that became current states its flags.
  virtual void SetFilterState(FilterInfo info, int loadPresets) = 0;
  virtual void SavePresets() = 0;
  // 9: applies the open group to the whole image as an undo step of the host.
  virtual int Apply(int keepEditing) = 0;
  // 10: the edit view shows the image again.
  virtual void RefreshView() = 0;
  virtual void SetAcceleratorId(int id) = 0;
  virtual int GetAcceleratorId() = 0;
  // 13: unnamed; answers 0.
  virtual int Reserved13() = 0;
  virtual int GetHostKind() = 0;
  virtual imaging::DibHistogram* GetHistogram(const imaging::Dib* dib) = 0;
  virtual void SavePreviewBarState() = 0;
  virtual void RestorePreviewBarState() = 0;
  virtual void SetOwner(void* owner) = 0;
  virtual void* GetOwner() = 0;
  // 20: opens the group by name at `page` (-1: the group's own choice).
  virtual int OpenFilter(const char* name, int page) = 0;
  virtual void SetSinglePageMode(int single, int keepBar) = 0;
  virtual IHostAppCB* GetHost() = 0;
  virtual FilterCatalogue* GetFilterCatalogue() = 0;
  virtual int GetExtendedEffects() = 0;
  virtual void SelectViewOrEditTab(int edit) = 0;
  // 26: unnamed; answers 0.
  virtual int Reserved26() = 0;

 protected:
  ~IFilterCB() = default;  // the manager is never deleted through this interface
};

}  // namespace editor
