/* A camera plug-in for the faults no real camera driver produces: TEST_NEGATIVE_COUNT lists a
 * negative picture count, TEST_DIR_FAILS fails the listing. Both count their connections and
 * disconnections (TestCameraOpenConnections), so the host's clean-up can be seen. */
#include <stdlib.h>

#include "plugins/plugin_abi.h"

static const DCP_FormatInfoS g_cameras[] = {{0, "Fake Camera", 0, 0}};
static const PI_PlugInInfoS g_info = {0, 0, "Fake cameras", 0, 1, g_cameras};
static int g_open;
static int g_dirs;
static DCP_DirInfoS g_dir;

PI_EXPORT int32_t TestCameraOpenConnections(void);
PI_EXPORT int32_t TestCameraOpenDirs(void);
int32_t TestCameraOpenConnections(void) {
  return g_open;
}
int32_t TestCameraOpenDirs(void) {
  return g_dirs;
}

int32_t DCP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t DCP_GetPlugInInfo(const void** info) {
  *info = &g_info;
  return 0;
}
int32_t DCP_Connect(uint32_t* zero, DCP_HCONNECT* c) {
  if (!zero || *zero != 0) return -3;
  ++g_open;
  *c = &g_open;
  return 0;
}
int32_t DCP_Disconnect(DCP_HCONNECT c) {
  if (c != &g_open) return -3;
  --g_open;
  return 0;
}
int32_t DCP_GetDirInfo(DCP_HCONNECT c, const uint32_t* oneAndZero, DCP_DirInfoS** dir) {
  if (c != &g_open || oneAndZero[0] != 1 || oneAndZero[1] != 0) return -3;
#ifdef TEST_DIR_FAILS
  (void)dir;
  return -1;
#else
  g_dir.count = -5;
  g_dir.ids = NULL;
  g_dir.pictures = NULL;
  ++g_dirs;
  *dir = &g_dir;
  return 0;
#endif
}
int32_t DCP_FreeDirInfo(DCP_DirInfoS* dir) {
  if (dir != &g_dir) return -3;
  --g_dirs;
  return 0;
}
int32_t DCP_FreeFileInfo(DCP_FileInfoS* info) {
  (void)info;
  return 0;
}
int32_t DCP_GetFileInfo(DCP_HCONNECT c, uint32_t id, uint32_t one, DCP_FileInfoS** info) {
  (void)c, (void)id, (void)one, (void)info;
  return -1;
}
int32_t DCP_GetFile(DCP_HCONNECT c, uint32_t id, const DCP_TransferS* transfer) {
  (void)c, (void)id, (void)transfer;
  return -1;
}
