#pragma once
// The event a pane plug-in's window receives when the browser's current item changed: the
// notification message number the pane was started with and the record {8, 3}. Header-only,
// so that a plug-in, which links the same Qt, reads it without linking the host.
#include <QEvent>
#include <cstdint>

#include "plugins/plugin_abi.h"

class PXP_NotifyEvent : public QEvent {
 public:
  PXP_NotifyEvent(uint32_t message, const PXP_NotifyS* record)
      : QEvent(QEvent::Type(PXP_NOTIFY_EVENT)), message(message), lParam(record) {}

  uint32_t message;
  uintptr_t wParam = 0;
  const PXP_NotifyS* lParam;
};
