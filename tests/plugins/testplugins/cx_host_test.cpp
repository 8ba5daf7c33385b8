// A command plug-in for the command host's tests: TEST_COMMAND_COUNT commands (the first
// one flags TEST_COMMAND_FLAGS), each handing the invocation to an action the test installs,
// so the test calls the host's callbacks from inside a running command as a plug-in would.
// Without an action a command returns at once. When TEST_CX_RUN_LOG names a file, each run
// adds its command value and the items' paths to it, for tests that cannot reach the library
// the host loaded (the host may load and let go of it around the call).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plugins/plugin_abi.h"

#ifndef TEST_COMMAND_COUNT
#define TEST_COMMAND_COUNT 1
#endif
#ifndef TEST_COMMAND_FLAGS
#define TEST_COMMAND_FLAGS CXP_COMMAND_LONG
#endif
// The requirement words of the first and the other commands, and the one image type the
// others accept (0: none listed).
#ifndef TEST_FIRST_SELECTION
#define TEST_FIRST_SELECTION 4
#endif
#ifndef TEST_OTHER_SELECTION
#define TEST_OTHER_SELECTION 0
#endif
#ifndef TEST_OTHER_TYPE
#define TEST_OTHER_TYPE 0
#endif

namespace {

CXP_CommandS g_commands[TEST_COMMAND_COUNT];
PI_PlugInInfoS g_info = {0, 0, "Host test commands", 0, TEST_COMMAND_COUNT, g_commands};
PI_HostInfoS g_host{};
int32_t (*g_action)(const CXP_InvocationS*, void*) = nullptr;
void* g_actionContext = nullptr;
int g_invocations = 0;
std::vector<std::string> g_paths;
std::vector<CXP_ItemS> g_items;

}  // namespace

extern "C" {

PI_EXPORT void TestSetAction(int32_t (*action)(const CXP_InvocationS*, void*), void* context);
PI_EXPORT int TestInvocations(void);
PI_EXPORT const CXP_ItemS* TestLastItem(uint32_t index);
PI_EXPORT const char* TestLastItemPath(uint32_t index);
PI_EXPORT void TestHostFree(void* block);

void TestSetAction(int32_t (*action)(const CXP_InvocationS*, void*), void* context) {
  g_action = action;
  g_actionContext = context;
}
int TestInvocations(void) {
  return g_invocations;
}
const CXP_ItemS* TestLastItem(uint32_t index) {
  return index < g_items.size() ? &g_items[index] : nullptr;
}
const char* TestLastItemPath(uint32_t index) {
  return index < g_paths.size() ? g_paths[index].c_str() : nullptr;
}
// Blocks the host hands out are released the way a plug-in must: through the host record.
void TestHostFree(void* block) {
  g_host.hostFree(block);
}

int32_t CXP_Init(const PI_HostInfoS* host) {
  if (!host) return 1;
  g_host = *host;
  return 0;
}
int32_t CXP_GetPlugInInfo(const void** info) {
  for (int i = 0; i < TEST_COMMAND_COUNT; ++i) {
    g_commands[i] = CXP_CommandS{};
    g_commands[i].flags = i == 0 ? TEST_COMMAND_FLAGS : CXP_COMMAND_LONG;
    std::snprintf(g_commands[i].name, sizeof g_commands[i].name, "Command %d", i);
    g_commands[i].value = uint32_t(i + 1);
    g_commands[i].selection = i == 0 ? TEST_FIRST_SELECTION : TEST_OTHER_SELECTION;
    if (i > 0) g_commands[i].types[0] = TEST_OTHER_TYPE;
  }
  *info = &g_info;
  return 0;
}
int32_t CXP_InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result) {
  ++g_invocations;
  g_items.assign(invocation->items, invocation->items + invocation->itemCount);
  g_paths.clear();
  for (const CXP_ItemS& item : g_items) g_paths.emplace_back(item.path ? item.path : "");
  if (const char* log = std::getenv("TEST_CX_RUN_LOG"); log && *log) {
    if (std::FILE* file = std::fopen(log, "a")) {
      std::fprintf(file, "command %u\n", unsigned(invocation->command));
      for (const std::string& path : g_paths) std::fprintf(file, "%s\n", path.c_str());
      std::fclose(file);
    }
  }
  if (!g_action) return 0;
  *result = 1;
  return g_action(invocation, g_actionContext);
}

}  // extern "C"
