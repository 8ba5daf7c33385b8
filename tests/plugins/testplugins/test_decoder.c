/* A small decoder for the host tests. It reads files that start with "TST1": the next two
 * bytes are width and height, then grey pixels. Variants built from this source:
 *   TEST_CRASH_OPEN    faults inside IDP_OpenImage when the data starts with "CRASH", reads
 *                      nothing else
 *   TEST_CRASH_INFO    opens "CRASH" data, then faults inside IDP_GetImageInfo
 *   TEST_NO_PAGEDECODE lacks a required entry
 *   TEST_INIT_FAILS    refuses to initialise
 *   TEST_FORMAT_ID     the format id it reports (default 'TST1')
 *   TEST_RECORD_UNLOAD appends "free" when its Free entry runs and "unloaded" when the
 *                      library leaves the process to the file $PICORA_TEST_UNLOAD_LOG       */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "plugins/plugin_abi.h"

#ifndef TEST_FORMAT_ID
#define TEST_FORMAT_ID PI_FORMAT_ID('T', 'S', 'T', '1')
#endif

static const PI_HostInfoS* g_host;
static const IDP_FormatInfoS g_formats[] = {
    {0, TEST_FORMAT_ID, "Test pictures", "tst", "tst\0test\0", "TST", 0x00123456u, 0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Test decoder", 0, 1, g_formats};

typedef struct {
  int width, height;
  const uint8_t* pixels;
} TestImage;

int32_t IDP_Init(const PI_HostInfoS* host) {
  g_host = host;
#ifdef TEST_INIT_FAILS
  return 1;
#else
  return 0;
#endif
}

#ifdef TEST_RECORD_UNLOAD
static void Record(const char* what) {
  const char* log = getenv("PICORA_TEST_UNLOAD_LOG");
  FILE* f = log ? fopen(log, "a") : NULL;
  if (!f) return;
  fprintf(f, "%s\n", what);
  fclose(f);
}

__attribute__((destructor)) static void RecordUnload(void) {
  Record("unloaded");
}
#endif

int32_t IDP_Free(void) {
#ifdef TEST_RECORD_UNLOAD
  Record("free");
#endif
  return 0;
}

int32_t IDP_GetPlugInInfo(const void** info) {
  *info = &g_info;
  return 0;
}

/* How often the settings dialog was asked for (read by the settings-sheet tests). */
static int32_t g_dialogs;
PI_EXPORT int32_t TestDialogCount(void);
int32_t TestDialogCount(void) {
  return g_dialogs;
}

int32_t IDP_ShowPlugInDialog(void* parent) {
  ++g_dialogs;
  return parent ? 1 : 0;
}
int32_t IDP_Help(void* parent, uint32_t command, uintptr_t data) {
  return parent || command || data ? 1 : 0;
}

int32_t IDP_GetError(int32_t code, char* buffer, uint32_t size) {
  if (code != -1000 || size < 32) return -1;
  strcpy(buffer, "the test decoder's own trouble");
  return 0;
}

volatile int* g_nowhere; /* stays null: reading through it faults */

int32_t IDP_OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image) {
  if (request->size >= 5 && memcmp(request->data, "CRASH", 5) == 0) {
#if defined(TEST_CRASH_OPEN)
    return *g_nowhere;
#elif defined(TEST_CRASH_INFO)
    TestImage* crashing = calloc(1, sizeof *crashing);
    *image = crashing;
    return 0;
#else
    return IDP_ERR_FORMAT;
#endif
  }
#ifdef TEST_CRASH_OPEN
  return IDP_ERR_FORMAT; /* it reads nothing at all */
#endif
  if (request->size < 6 || memcmp(request->data, "TST1", 4) != 0) return IDP_ERR_FORMAT;
  TestImage* t = calloc(1, sizeof *t);
  t->width = request->data[4];
  t->height = request->data[5];
  t->pixels = request->data + 6;
  if (request->size < 6u + (uint64_t)t->width * t->height) {
    free(t);
    return -1000;
  }
  *image = t;
  return 0;
}

int32_t IDP_CloseImage(IDP_HIMAGE image) {
  free(image);
  return 0;
}

int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  const TestImage* t = image;
#ifdef TEST_CRASH_INFO
  if (t->width == 0) return *g_nowhere;
#endif
  memset(info, 0, sizeof *info);
  info->formatId = TEST_FORMAT_ID;
  info->width = t->width;
  info->height = t->height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  info->pageCount = 1;
  return 0;
}

int32_t IDP_GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  const TestImage* t = image;
  if (page != 0) return IDP_ERR_NO_PAGE;
  memset(info, 0, sizeof *info);
  info->flags = IDP_PAGE_GRAY;
  info->width = t->width;
  info->height = t->height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  return 0;
}

#ifndef TEST_NO_PAGEDECODE
int32_t IDP_PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_PageOutputS* output) {
  const TestImage* t = image;
  if (params->page != 0) return IDP_ERR_NO_PAGE;
  const size_t stride = ((size_t)t->width + 3) / 4 * 4;
  const size_t bytes = sizeof(PI_BITMAPINFOHEADER) + 256 * sizeof(PI_RGBQUAD) + stride * t->height;
  uint8_t* block = g_host->hostAlloc(bytes);
  PI_BITMAPINFOHEADER* h = (PI_BITMAPINFOHEADER*)block;
  memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = t->width;
  h->biHeight = -t->height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biClrUsed = 256;
  PI_RGBQUAD* table = (PI_RGBQUAD*)(block + sizeof *h);
  for (int i = 0; i < 256; ++i) table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = (uint8_t)i;
  uint8_t* bits = (uint8_t*)(table + 256);
  for (int y = 0; y < t->height; ++y) memcpy(bits + stride * y, t->pixels + t->width * y, t->width);
  output->dib = block;
  return 0;
}
#endif
