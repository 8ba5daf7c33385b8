#pragma once
// The questions the fault handling asks the user. The default answers without a window (no
// quarantine, plug-in left enabled) and only traces; the application installs one that shows
// the message box and the error dialog on the user-interface thread, and tests install one
// that records the questions and answers as told.
#include <string>

namespace plugins {

class PlugIn;

struct FaultDialogAnswer {
  bool disable = false;      // "是(&Y)": disable the plug-in
  bool permanently = false;  // "永遠停用(&P)" was ticked
};

class FaultPrompts {
 public:
  virtual ~FaultPrompts() = default;
  // The message box "Unrecoverable Plug-in Error": true for Yes.
  virtual bool AskQuarantine(const std::string& caption, const std::string& text) = 0;
  // The error dialog about a plug-in that faulted.
  virtual FaultDialogAnswer ShowFaultDialog(PlugIn& plugIn, const std::string& message) = 0;
};

class SilentFaultPrompts : public FaultPrompts {
 public:
  bool AskQuarantine(const std::string&, const std::string&) override { return false; }
  FaultDialogAnswer ShowFaultDialog(PlugIn&, const std::string&) override { return {}; }
};

}  // namespace plugins
