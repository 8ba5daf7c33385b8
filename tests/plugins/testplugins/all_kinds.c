/* One file with every kind but decoders, each with only its required entries, for the
 * registration tests: an archive plug-in reading "zip", an encoder writing "TST1", a camera
 * plug-in for "Test Camera", a command plug-in with one short command record, one pane. */
#include <string.h>

#include "plugins/plugin_abi.h"

static int32_t Ok(void) {
  return 0;
}

/* Archive */
static const AMP_FormatInfoS g_archiveFormats[] = {
    {AMP_FORMAT_READ, PI_FORMAT_ID('Z', 'I', 'P', 0), "Test archive", "ZIP", "zip\0", "ZIP", 0, 0,
     NULL},
};
static const PI_PlugInInfoS g_archiveInfo = {0, 0, "Test archives", 0, 1, g_archiveFormats};
int32_t AMP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t AMP_GetPlugInInfo(const void** info) {
  *info = &g_archiveInfo;
  return 0;
}
int32_t AMP_OpenArchive(const AMP_OpenRequestS* request, AMP_HARCHIVE* archive) {
  *archive = (void*)request->path;
  return strstr(request->path, "archive") ? 0 : AMP_ERR_FORMAT;
}
int32_t AMP_CloseArchive(AMP_HARCHIVE archive, void* zeroed12) {
  return archive && zeroed12 ? 0 : -5;
}
int32_t AMP_GetArchiveInfo(AMP_HARCHIVE archive, AMP_ArchiveInfoS* info) {
  return archive && info ? Ok() : -5;
}
int32_t AMP_FileDecode(AMP_HARCHIVE a, const AMP_FileInfoS* m, const AMP_ExtractTargetS* t) {
  return a && m && t ? 0 : -5;
}

/* Encoder */
static const IEP_FormatInfoS g_encoderFormats[] = {
    {IEP_FORMAT_OPTIONS, PI_FORMAT_ID('T', 'S', 'T', '1'), "Test pictures", "tst", "TST"},
    {0, PI_FORMAT_ID('A', 'A', 'A', 0), "Another format", "AAA", "aaa"},
};
static const PI_PlugInInfoS g_encoderInfo = {0, 0, "Test encoder", 0, 2, g_encoderFormats};
int32_t IEP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t IEP_GetPlugInInfo(const void** info) {
  *info = &g_encoderInfo;
  return 0;
}
int32_t IEP_GetValidPixelFormats(uint32_t id, const void* p, uint32_t* count, uint32_t* formats) {
  (void)id, (void)p;
  if (*count < 1) return -3;
  formats[0] = 40;
  *count = 1;
  return 0;
}
int32_t IEP_ImageEncode(const IEP_TargetS* t, const void* p, const IEP_PagePositionS* pos,
                        const IEP_PageS* page, const IEP_ProgressS* progress) {
  (void)p, (void)pos, (void)progress;
  return t && page ? 0 : -3;
}

/* Camera */
static const DCP_FormatInfoS g_cameras[] = {{0, "Test Camera", 0, 0}};
static const PI_PlugInInfoS g_cameraInfo = {0, 0, "Test cameras", 0, 1, g_cameras};
int32_t DCP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t DCP_GetPlugInInfo(const void** info) {
  *info = &g_cameraInfo;
  return 0;
}
int32_t DCP_Connect(uint32_t* zero, DCP_HCONNECT* c) {
  *c = zero;
  return 0;
}
int32_t DCP_Disconnect(DCP_HCONNECT c) {
  return c ? 0 : -1;
}
int32_t DCP_GetDirInfo(DCP_HCONNECT c, const uint32_t* v, DCP_DirInfoS** d) {
  return c && v && d ? -1 : -1;
}
int32_t DCP_FreeDirInfo(DCP_DirInfoS* d) {
  return d ? 0 : 0;
}
int32_t DCP_FreeFileInfo(DCP_FileInfoS* i) {
  return i ? 0 : 0;
}
int32_t DCP_GetFileInfo(DCP_HCONNECT c, uint32_t id, uint32_t one, DCP_FileInfoS** i) {
  return c && id && one && i ? -1 : -1;
}
int32_t DCP_GetFile(DCP_HCONNECT c, uint32_t id, const DCP_TransferS* t) {
  return c && id && t ? -1 : -1;
}

/* Command: one record in the short form, with bytes set past its 236 that the host must drop. */
static CXP_CommandS g_commands[1];
static const PI_PlugInInfoS g_commandInfo = {0, 0, "Test commands", 0, 1, g_commands};
int32_t CXP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t CXP_GetPlugInInfo(const void** info) {
  strcpy(g_commands[0].name, "Do the test thing");
  g_commands[0].value = 7;
  g_commands[0].selection = 0x3F;
  *info = &g_commandInfo;
  return 0;
}
int32_t CXP_InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result) {
  *result = invocation->magic == 2047 ? 3 : 0;
  return 0;
}

/* Pane */
static const struct {
  uint32_t size;
  char name[12];
} g_pane = {16, "Test pane"};
static const void* const g_panes[] = {&g_pane};
static const PXP_PlugInInfoS g_paneInfo = {64, 0, 0, "Test panes", 0, 1, g_panes};
int32_t PXP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t PXP_GetPlugInInfo(const void** info) {
  *info = &g_paneInfo;
  return 0;
}
int32_t PXP_StartPane(PXP_StartS* start) {
  return start->magic == 4095 ? 0 : -3;
}

int32_t APL_GetFileVersion(uint32_t version[4]) {
  version[0] = 2, version[1] = 3, version[2] = 4, version[3] = 5;
  return 0;
}
