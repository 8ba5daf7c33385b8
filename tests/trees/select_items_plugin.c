/* A command plug-in for the select-items tests: its command asks the host to let the user
 * choose files, with a title, two paths chosen already and the filter "images only", in the
 * record form the test sets; it keeps the host's answer and the block of chosen paths. */
#include <stdlib.h>
#include <string.h>

#include "plugins/plugin_abi.h"

enum { kFullRecord = 0, kOldRecord = 1, kUnterminatedInitial = 2 };

static int g_form = kFullRecord;
static char g_first[4096];
static char g_second[4096];
static int32_t g_answer = 1;
static char* g_paths = NULL;

PI_EXPORT void TestSetRequest(int form, const char* first, const char* second);
PI_EXPORT int32_t TestAnswer(void);
PI_EXPORT char* TestTakePaths(void);
PI_EXPORT int32_t CXP_InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result);

void TestSetRequest(int form, const char* first, const char* second) {
  g_form = form;
  strncpy(g_first, first, sizeof g_first - 1);
  strncpy(g_second, second, sizeof g_second - 1);
}

int32_t TestAnswer(void) {
  return g_answer;
}

char* TestTakePaths(void) {
  char* paths = g_paths;
  g_paths = NULL;
  return paths;
}

int32_t CXP_InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result) {
  const size_t first = strlen(g_first) + 1;
  const size_t second = strlen(g_second) + 1;
  /* The block is allocated to its exact size, so a read past it is caught. */
  const size_t size = first + second + (g_form == kUnterminatedInitial ? 0 : 1);
  char* initial = (char*)malloc(size);
  CXP_SelectRequestS request;
  if (!initial) return -1;
  memcpy(initial, g_first, first);
  memcpy(initial + first, g_second, second);
  if (g_form != kUnterminatedInitial) initial[size - 1] = '\0';
  memset(&request, 0, sizeof request);
  request.field0 =
      g_form == kOldRecord ? (uint32_t)offsetof(CXP_SelectRequestS, title) : sizeof request;
  request.owner = invocation->parent;
  request.title = "挑選圖片";
  request.initial = initial;
  request.initialSize = (uint32_t)size;
  request.filterFlags = CXP_SELECT_IMAGES_ONLY;
  g_answer = invocation->callbacks.selectItems(&request);
  g_paths = request.paths;
  free(initial);
  *result = 0;
  return 0;
}
