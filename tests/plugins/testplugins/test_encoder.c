/* A small encoder for the saving tests. It writes 24-bit pages as a plain dump ("TSE", width,
 * height, rows) and can be told through the environment to misbehave:
 *   PICORA_TEST_ENCODER_FAIL=write   the write fails half-way (-5), leaving a partial file
 *   PICORA_TEST_ENCODER_FAIL=cancel  the write stops half-way as if cancelled (-7)
 *   PICORA_TEST_ENCODER_PARAMS=n     the options block is said to be n bytes
 * Built once with multi-page entries (ie_multi) and once without IEP_ImageEncodeStart
 * (ie_single, TEST_SINGLE_PAGE). */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/plugin_abi.h"

#ifdef TEST_SINGLE_PAGE
#define TEST_ID PI_FORMAT_ID('T', 'S', 'E', '1')
#define TEST_EXT "tse"
#define TEST_FLAGS 0
#else
#define TEST_ID PI_FORMAT_ID('T', 'S', 'E', '2')
#define TEST_EXT "tsm"
#define TEST_FLAGS (IEP_FORMAT_MULTIPAGE | IEP_FORMAT_OPTIONS)
#endif

static const IEP_FormatInfoS g_formats[] = {
    {TEST_FLAGS, TEST_ID, "Test dump", "TSE", TEST_EXT},
};
static const PI_PlugInInfoS g_info = {0, 0, "Test encoder", 0, 1, g_formats};

static int Failing(const char* what) {
  const char* mode = getenv("PICORA_TEST_ENCODER_FAIL");
  return mode && strcmp(mode, what) == 0;
}

int32_t IEP_Init(const PI_HostInfoS* host) {
  return host ? 0 : 1;
}
int32_t IEP_GetPlugInInfo(const void** info) {
  *info = &g_info;
  return 0;
}
int32_t IEP_GetDefaultEncodeParams(uint32_t id, uint32_t* size, void* buffer) {
  const char* said = getenv("PICORA_TEST_ENCODER_PARAMS");
  const uint32_t n = said ? (uint32_t)strtoul(said, NULL, 10) : 8;
  if (id != TEST_ID || !size) return IEP_ERR_PARAM;
  if (!buffer) {
    *size = n;
    return 0;
  }
  memset(buffer, 0, *size);
  if (*size >= 4) memcpy(buffer, &n, 4);
  return 0;
}
int32_t IEP_GetValidPixelFormats(uint32_t id, const void* params, uint32_t* count,
                                 uint32_t* formats) {
  (void)params;
  if (id != TEST_ID || !count || *count < 1) return IEP_ERR_PARAM;
  formats[0] = 40;
  *count = 1;
  return 0;
}

/* Appends the page to an open file: -5 or -7 half-way when told to fail. */
static int32_t WritePage(FILE* f, const IEP_PageS* page, const IEP_ProgressS* progress) {
  if (!page || !page->header || !page->bits || page->pixelFormat != 40) return IEP_ERR_PARAM;
  const int32_t w = page->header->biWidth;
  const int32_t h = page->header->biHeight < 0 ? -page->header->biHeight : page->header->biHeight;
  const size_t stride = ((size_t)w * 3 + 3) & ~(size_t)3;
  fwrite("TSE", 1, 3, f);
  fwrite(&w, 4, 1, f);
  fwrite(&h, 4, 1, f);
  for (int32_t y = 0; y < h; ++y) {
    if (y == h / 2) {
      if (Failing("write")) return IEP_ERR_WRITE;
      if (Failing("cancel")) return IEP_ERR_CANCELLED;
    }
    if (fwrite((const uint8_t*)page->bits + stride * (size_t)y, 1, stride, f) != stride)
      return IEP_ERR_WRITE;
    if (progress && progress->function && !progress->function(progress->context, y + 1, h))
      return IEP_ERR_CANCELLED;
  }
  return 0;
}

int32_t IEP_ImageEncode(const IEP_TargetS* target, const void* params,
                        const IEP_PagePositionS* position, const IEP_PageS* page,
                        const IEP_ProgressS* progress) {
  (void)params;
  (void)position;
  if (!target || target->formatId != TEST_ID) return IEP_ERR_PARAM;
  FILE* f = fopen(target->path, "wb");
  if (!f) return IEP_ERR_WRITE;
  const int32_t rc = WritePage(f, page, progress);
  return fclose(f) == 0 ? rc : IEP_ERR_WRITE;
}

#ifndef TEST_SINGLE_PAGE
int32_t IEP_ImageEncodeStart(uint32_t one, const IEP_TargetS* target,
                             const IEP_PagePositionS* position, IEP_HENCODE* handle) {
  (void)one;
  (void)position;
  if (!target || target->formatId != TEST_ID || !handle) return IEP_ERR_PARAM;
  FILE* f = fopen(target->path, "wb");
  *handle = f;
  return f ? 0 : IEP_ERR_WRITE;
}
int32_t IEP_ImageEncodePage(IEP_HENCODE handle, int32_t index, const void* params,
                            const IEP_PageS* page, const IEP_ProgressS* progress) {
  (void)index;
  (void)params;
  return handle ? WritePage((FILE*)handle, page, progress) : IEP_ERR_PARAM;
}
int32_t IEP_ImageEncodeFinish(IEP_HENCODE handle, const IEP_ProgressS* progress) {
  (void)progress;
  return handle && fclose((FILE*)handle) == 0 ? 0 : IEP_ERR_WRITE;
}
#endif
