/* An archive plug-in that serves two members from memory ("one.txt" and the folder "dir")
 * with only the required entries, so the host has to extract through AMP_FileDecode alone.
 * TEST_CLAIMS_TOO_MUCH adds incremental extraction whose step claims more bytes than the
 * member has; TEST_STALLS one whose step never delivers anything. TEST_FLOODS extracts into
 * files too, writing far more than the member's listed size while the host lets it go on. */
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "plugins/plugin_abi.h"

static const AMP_FormatInfoS g_formats[] = {
    {AMP_FORMAT_READ, PI_FORMAT_ID('F', 'A', 'K', 'E'), "Fake archive", "FAKE", "fake\0", "FAKE", 0,
     0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Fake archives", 0, 1, g_formats};
static const char g_content[] = "hello from the fake archive";
static AMP_FileInfoS g_members[2];

int32_t AMP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t AMP_GetPlugInInfo(const void** info) {
  *info = &g_info;
  return 0;
}
int32_t AMP_OpenArchive(const AMP_OpenRequestS* request, AMP_HARCHIVE* archive) {
  memset(g_members, 0, sizeof g_members);
  g_members[0].size = sizeof g_content - 1;
  strcpy(g_members[0].name, "one.txt");
  g_members[1].flags = AMP_FILE_FOLDER;
  strcpy(g_members[1].name, "dir");
  *archive = (void*)request->path;
  return 0;
}
int32_t AMP_CloseArchive(AMP_HARCHIVE archive, void* zeroed12) {
  return archive && zeroed12 ? 0 : -5;
}
int32_t AMP_GetArchiveInfo(AMP_HARCHIVE archive, AMP_ArchiveInfoS* info) {
  (void)archive;
  info->count = 2;
  info->files = g_members;
  return 0;
}
int32_t AMP_FileDecode(AMP_HARCHIVE a, const AMP_FileInfoS* m, const AMP_ExtractTargetS* t) {
  (void)a;
  if (strcmp(m->name, "one.txt") != 0) return AMP_ERR_NO_MEMBER;
#ifdef TEST_FLOODS
  if (t->path) {
    static char block[1 << 16];
    const int fd = open(t->path, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return AMP_ERR_OUTPUT;
    for (int i = 1; i <= 1024; ++i) { /* 64 MiB at most, should the host never stop it */
      if (write(fd, block, sizeof block) != (ssize_t)sizeof block) break;
      if (t->progress && t->progress(t->progressContext, i, 1024) == 0) {
        close(fd);
        return AMP_ERR_CANCELLED;
      }
    }
    close(fd);
    return 0;
  }
#endif
  if (!t->buffer) return AMP_ERR_NOT_IMPLEMENTED;
  memcpy(t->buffer, g_content, m->size < sizeof g_content - 1 ? m->size : sizeof g_content - 1);
  return 0;
}

#if defined(TEST_CLAIMS_TOO_MUCH) || defined(TEST_STALLS)
static int g_decode;
int32_t AMP_FileDecodeStart(AMP_HARCHIVE a, AMP_HDECODE* d, const AMP_FileInfoS* m,
                            const AMP_ExtractTargetS* t) {
  (void)a, (void)m, (void)t;
  *d = &g_decode;
  return 0;
}
int32_t AMP_FileDecodeStep(AMP_HDECODE d, AMP_ExtractStatusS* status) {
  (void)d;
#ifdef TEST_CLAIMS_TOO_MUCH
  status->delivered = 1u << 30;
#else
  status->delivered = 0;
#endif
  return 0;
}
int32_t AMP_FileDecodeStop(AMP_HDECODE d) {
  return d ? 0 : -5;
}
#endif
