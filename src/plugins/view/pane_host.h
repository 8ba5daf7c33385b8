#pragma once
// Starting a pane of a pane-extension plug-in inside a parent widget: the pane window the
// plug-in makes fills the parent's client area and follows it when the parent is resized.
#include <QWidget>

#include "plugins/command_invocation.h"

namespace plugins {

// The pane window, shown and fitted to `parent`; null when the plug-in cannot be loaded or
// does not start the pane (the pane area stays empty). `host` goes to the plug-in as the
// start record's host.
QWidget* StartPlugInPane(PX_PlugIn* plugIn, uint32_t pane, QWidget* parent, uint32_t identifier,
                         const PaneCallbacks& callbacks, void* host = nullptr);

}  // namespace plugins
