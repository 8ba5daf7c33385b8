#pragma once
// IHostAppCB: what the image editor asks of the window that hosts it (the viewer is the only
// host): progress, committing or ending an edit operation, undo and redo through the host's
// history, and its view and edit tabs. Every slot has a harmless default so a host answers
// sensibly while it never enters edit mode.
#include <memory>
#include <string>

#include "imaging/dib.h"

class IHostAppCB {
 public:
  // 1 to go on, 0 when the user cancelled.
  virtual int ReportProgress(int /*ignored*/, int /*done*/, int /*total*/) { return 1; }
  // Answers whether the host is in edit mode.
  virtual int BeginProgress(int /*useDialog*/) { return 0; }
  virtual void EndProgress() {}
  // The host takes the result over: it becomes the newest entry of the host's history.
  virtual void CommitImage(std::unique_ptr<imaging::Dib> /*dib*/, int /*ignored*/,
                           const std::string& /*description*/, int /*keepEditing*/) {}
  virtual void EndEditOperation() {}
  virtual void Undo() {}
  virtual void Redo() {}
  virtual int GetUndoCount() { return 0; }
  virtual bool CanRedo() { return false; }
  virtual std::string GetUndoDescription() { return {}; }
  virtual std::string GetRedoDescription() { return {}; }
  virtual void ShowEditBar(int /*show*/) {}
  virtual void ShowEditTab(const std::string& /*text*/) {}
  virtual void FilterGroupOpened(const std::string& /*name*/) {}
  virtual void SelectEditTab() {}
  virtual void SelectViewTab() {}
  virtual void SetEditTabText(const std::string& /*text*/) {}
  // The edit view's mouse, passed on when the view forwards to its host (the viewer's three
  // panes do): flags are the mouse-message key flags, x and y client pixels of the view.
  virtual void OnViewButtonUp(unsigned /*flags*/, int /*x*/, int /*y*/) {}
  virtual void OnViewButtonDown(unsigned /*flags*/, int /*x*/, int /*y*/) {}
  // A move without an editing tool, only when it differs from the last one.
  virtual void UpdateCursor(unsigned /*flags*/, int /*x*/, int /*y*/) {}
  // The view's cursor request without an editing tool: the hit-test code and the message.
  virtual void OnViewSetCursor(int /*hitTest*/, unsigned /*message*/) {}
  // 100 % is level 17; 999999 when the preview fits the image or is disabled.
  virtual int GetZoomLevel() { return 999999; }
  // Answers 0 (nothing changed) while the preview bar is disabled.
  virtual int SetZoomLevel(int /*level*/) { return 0; }
  // Fits the image to the host's window.
  virtual void FitImage() {}

 protected:
  ~IHostAppCB() = default;  // hosts are never deleted through this base
};
