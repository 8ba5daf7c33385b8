// A pane plug-in for the pane host's tests: TEST_PANE_COUNT panes, each started as a child
// widget of the parent the host gives, counting the notifications it receives.
#include <QEvent>
#include <QWidget>
#include <cstdio>
#include <cstring>

#include "plugins/pane_notify_event.h"
#include "plugins/plugin_abi.h"

#ifndef TEST_PANE_COUNT
#define TEST_PANE_COUNT 1
#endif

namespace {

PXP_PaneS g_paneRecords[TEST_PANE_COUNT];
const void* g_panes[TEST_PANE_COUNT];
PXP_PlugInInfoS g_info = {64, 0, 0, "Host test panes", 0, TEST_PANE_COUNT, g_panes};
PI_HostInfoS g_host{};
PXP_StartS g_start{};
int g_notifications = 0;
uint32_t g_lastMessage = 0;
PXP_NotifyS g_lastRecord{};

class TestPane : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::Type(PXP_NOTIFY_EVENT)) {
      const auto* notify = static_cast<PXP_NotifyEvent*>(event);
      ++g_notifications;
      g_lastMessage = notify->message;
      if (notify->lParam) g_lastRecord = *notify->lParam;
      return true;
    }
    return QWidget::event(event);
  }
};

}  // namespace

extern "C" {

PI_EXPORT const PXP_StartS* TestLastStart(void);
PI_EXPORT int TestNotifications(void);
PI_EXPORT uint32_t TestLastMessage(void);
PI_EXPORT PXP_NotifyS TestLastRecord(void);
PI_EXPORT void TestHostFree(void* block);

const PXP_StartS* TestLastStart(void) {
  return &g_start;
}
int TestNotifications(void) {
  return g_notifications;
}
uint32_t TestLastMessage(void) {
  return g_lastMessage;
}
PXP_NotifyS TestLastRecord(void) {
  return g_lastRecord;
}
void TestHostFree(void* block) {
  g_host.hostFree(block);
}

int32_t PXP_Init(const PI_HostInfoS* host) {
  if (!host) return 1;
  g_host = *host;
  return 0;
}
int32_t PXP_GetPlugInInfo(const void** info) {
  for (int i = 0; i < TEST_PANE_COUNT; ++i) {
    g_paneRecords[i] = PXP_PaneS{};
    g_paneRecords[i].size = sizeof(PXP_PaneS);
    g_paneRecords[i].flags = 4;
    std::snprintf(g_paneRecords[i].name, sizeof g_paneRecords[i].name, "Pane %d", i);
    g_paneRecords[i].iconIndex = 10 + i;
    g_panes[i] = &g_paneRecords[i];
  }
  *info = &g_info;
  return 0;
}
int32_t PXP_StartPane(PXP_StartS* start) {
  g_start = *start;
  if (!start->parent) return -3;
  start->paneWindow = new TestPane(static_cast<QWidget*>(start->parent));
  return 0;
}

}  // extern "C"
