// A command plug-in with one command in the short record form (the bytes after it are not
// zero) and a pane plug-in with one pane; both keep what the host handed them for the tests
// to read through the Test* exports.
#include <QWidget>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

namespace {

uint8_t g_commandBlock[sizeof(CXP_CommandS)];
PI_PlugInInfoS g_commandInfo = {0, 0, "Test commands", 0, 1, g_commandBlock};
int32_t g_answer = 0;
uint32_t g_result = 0;
CXP_InvocationS g_invocation{};
std::vector<std::string> g_paths;
std::vector<CXP_ItemS> g_items;

struct PaneRecord {
  uint32_t size;
  uint32_t kind;
};
const PaneRecord g_pane = {sizeof(PaneRecord), 1};
const void* const g_panes[] = {&g_pane};
const PXP_PlugInInfoS g_paneInfo = {64, 0, 0, "Test panes", 0, 1, g_panes};
PXP_StartS g_start{};

}  // namespace

extern "C" {

PI_EXPORT void TestSetCommandAnswer(int32_t answer, uint32_t result);
PI_EXPORT const CXP_InvocationS* TestLastInvocation(void);
PI_EXPORT const CXP_ItemS* TestLastItem(uint32_t index);
PI_EXPORT const char* TestLastItemPath(uint32_t index);
PI_EXPORT const PXP_StartS* TestLastStart(void);

void TestSetCommandAnswer(int32_t answer, uint32_t result) {
  g_answer = answer;
  g_result = result;
}
const CXP_InvocationS* TestLastInvocation(void) {
  return &g_invocation;
}
const CXP_ItemS* TestLastItem(uint32_t index) {
  return index < g_items.size() ? &g_items[index] : nullptr;
}
const char* TestLastItemPath(uint32_t index) {
  return index < g_paths.size() ? g_paths[index].c_str() : nullptr;
}
const PXP_StartS* TestLastStart(void) {
  return &g_start;
}

int32_t CXP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t CXP_GetPlugInInfo(const void** info) {
  std::memset(g_commandBlock, 0xAB, sizeof g_commandBlock);
  CXP_CommandS command{};
  command.flags = 0;  // the short form
  std::strcpy(command.name, "Test command");
  command.value = 7;
  std::memcpy(g_commandBlock, &command, CXP_COMMAND_SHORT_SIZE);
  *info = &g_commandInfo;
  return 0;
}
int32_t CXP_InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result) {
  g_invocation = *invocation;
  g_items.assign(invocation->items, invocation->items + invocation->itemCount);
  g_paths.clear();
  for (const CXP_ItemS& item : g_items) g_paths.emplace_back(item.path ? item.path : "");
  if (*result != 0) return CXP_ERR_PARAM;  // the host zeroes it
  *result = g_result;
  return g_answer;
}

int32_t PXP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t PXP_GetPlugInInfo(const void** info) {
  *info = &g_paneInfo;
  return 0;
}
int32_t PXP_StartPane(PXP_StartS* start) {
  g_start = *start;
  if (!start->parent) return -3;
  start->paneWindow = new QWidget(static_cast<QWidget*>(start->parent));
  return 0;
}

}  // extern "C"
