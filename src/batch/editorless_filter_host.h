#pragma once
// The slots of the editor's filter callback that a filter host without the image editor (the
// exposure tool's settings page and the run's windowless worker groups) answers alike: there
// is no apply step, accelerator, preview bar, owner, filter catalogue, extended effect, tab or
// single-page mode to reach. Each host adds what it does with settings, the image, tools and
// the histogram.
#include "editor/manager/filter_cb.h"

namespace batch {

class EditorlessFilterHost : public editor::IFilterCB {
 public:
  void Reserved2(int, int) override {}
  int Apply(int) override { return 0; }
  void RefreshView() override {}
  void SetAcceleratorId(int) override {}
  int GetAcceleratorId() override { return 0; }
  int Reserved13() override { return 0; }
  int GetHostKind() override { return -1; }
  void SavePreviewBarState() override {}
  void RestorePreviewBarState() override {}
  void SetOwner(void*) override {}
  void* GetOwner() override { return nullptr; }
  int OpenFilter(const char*, int) override { return 0; }
  void SetSinglePageMode(int, int) override {}
  IHostAppCB* GetHost() override { return nullptr; }
  editor::FilterCatalogue* GetFilterCatalogue() override { return nullptr; }
  int GetExtendedEffects() override { return 0; }
  void SelectViewOrEditTab(int) override {}
  int Reserved26() override { return 1; }
};

}  // namespace batch
