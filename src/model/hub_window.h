#pragma once
// The window a hub serves, as the item model sees it: what the hub tells it when items move
// or go, the settings the hub reads through it, and what the catalog's notification handlers
// keep of it. Every window's host interface (IBrowser, in src/frames) is one; the model never
// needs more of a window than this.
#include <string>
#include <vector>

#include "model/item_fwd.h"

class CDBNotificationHandlers;
namespace app {
class COptions;
}  // namespace app
namespace ui {
class FrameWnd;
}  // namespace ui

class HubWindow {
 public:
  // Items that moved under the window (a rename of them or of a folder above them).
  virtual void ItemsChanged(const CDirRefTable& /*items*/) {}
  // Drops the paths (folders with everything below them, or single items) from the scope.
  virtual void RemoveFoldersFromScope(const std::vector<std::string>& /*paths*/) {}
  // The catalog's notification handlers the window registered with (null: no catalog).
  virtual void SetNotificationHandlers(CDBNotificationHandlers* /*handlers*/) {}
  // The window's frame; the handlers post catalog changes to its handle.
  virtual ui::FrameWnd* GetFrameWnd() { return nullptr; }
  // The window's settings; null: the hub's defaults.
  virtual app::COptions* GetOptions() { return nullptr; }

 protected:
  HubWindow() = default;
  // Windows are owned and deleted as what they are, never through this interface.
  ~HubWindow() = default;
};
