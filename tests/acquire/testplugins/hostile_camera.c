/* A camera plug-in whose pictures are named as no camera should name them: a name that
 * climbs out of the folder, one with a separator, one with a control character, and a plain
 * one. Each picture is a few bytes of its own. TestCameraDeletes counts the deletions. With
 * PICORA_TEST_CAMERA_GATE naming a file, a download waits (a minute at most) until that file
 * is there, so a test can act while a copy is in hand. */
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "plugins/plugin_abi.h"

static const DCP_FormatInfoS g_cameras[] = {{0, "Hostile Camera", 0, 0}};
static const PI_PlugInInfoS g_info = {0, 0, "Hostile cameras", 0, 1, g_cameras};
static const char* const g_names[] = {"../x.jpg", "a/b.jpg", "\x01.jpg", "plain.jpg"};
#define PICTURES 4
static uint32_t g_ids[PICTURES] = {1, 2, 3, 4};
static DCP_PictureS g_pictures[PICTURES];
static DCP_DirInfoS g_dir;
static int g_connection;
static int g_deletes;

PI_EXPORT int32_t TestCameraDeletes(void);
int32_t TestCameraDeletes(void) {
  return g_deletes;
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
  *c = &g_connection;
  return 0;
}
int32_t DCP_Disconnect(DCP_HCONNECT c) {
  return c == &g_connection ? 0 : -3;
}
int32_t DCP_GetDirInfo(DCP_HCONNECT c, const uint32_t* oneAndZero, DCP_DirInfoS** dir) {
  if (c != &g_connection || oneAndZero[0] != 1) return -3;
  for (int i = 0; i < PICTURES; ++i) {
    memset(&g_pictures[i], 0, sizeof g_pictures[i]);
    g_pictures[i].size = (uint32_t)(16 + i);
    g_pictures[i].name = g_names[i];
  }
  g_dir.count = PICTURES;
  g_dir.ids = g_ids;
  g_dir.pictures = g_pictures;
  *dir = &g_dir;
  return 0;
}
int32_t DCP_FreeDirInfo(DCP_DirInfoS* dir) {
  return dir == &g_dir ? 0 : -3;
}
int32_t DCP_FreeFileInfo(DCP_FileInfoS* info) {
  (void)info;
  return 0;
}
int32_t DCP_GetFileInfo(DCP_HCONNECT c, uint32_t id, uint32_t one, DCP_FileInfoS** info) {
  (void)c, (void)id, (void)one, (void)info;
  return -1; /* no previews */
}
static void WaitForGate(void) {
  const char* gate = getenv("PICORA_TEST_CAMERA_GATE");
  if (!gate || !*gate) return;
  const struct timespec step = {0, 10 * 1000 * 1000};
  for (int i = 0; i < 6000 && access(gate, F_OK) != 0; ++i) nanosleep(&step, NULL);
}

int32_t DCP_GetFile(DCP_HCONNECT c, uint32_t id, const DCP_TransferS* transfer) {
  if (c != &g_connection || id < 1 || id > PICTURES || !transfer || !transfer->buffer) return -3;
  WaitForGate();
  memset(transfer->buffer, 'a' + (int)id, 16 + id - 1);
  if (transfer->progress) transfer->progress(transfer->progressContext, 1, 1);
  return 0;
}
int32_t DCP_DeleteFile(DCP_HCONNECT c, uint32_t id) {
  if (c != &g_connection || id < 1 || id > PICTURES) return -3;
  ++g_deletes;
  return 0;
}
