/* Grey test pictures for the tests' own decoder plug-ins: one source, built as two
 * plug-ins. Files start with four magic letters, then width and height bytes.
 * - GREY_DECODER_VIDEO: reads the first frame of test videos ("VID1"), for the view filter's
 *   tests; with GREY_DECODER_VIEW as well, its format is shown in the view widget of
 *   view_widget.cpp (the plug-in view's tests). Its one format carries the video flag, so a file of
 * it is both media and a picture a decoder reads; the frame is grey 80.
 * - GREY_DECODER_AUDIO: pictures that carry embedded sound ("AUD1", grey 120); the sound is
 *   two seconds of silence as a WAV file, for the slide show's picture sound.
 * - otherwise: pictures that carry an embedded preview ("PRV1"), for the thumbnail cache
 *   tests. A decode that allows an embedded thumbnail (hint 3) answers the 4 x 3 preview, all
 *   200; any other decode answers the picture itself at its own size, all 50. */
#include <stdlib.h>
#include <string.h>

#include "plugins/plugin_abi.h"

#ifdef GREY_DECODER_VIDEO
#define GREY_MAGIC "VID1"
#define GREY_FORMAT PI_FORMAT_ID('V', 'I', 'D', '1')
#define GREY_PREVIEW 0
#define GREY_LEVEL 80
/* With GREY_DECODER_VIEW (and view_widget.cpp) the videos show in a widget of the plug-in's. */
#ifdef GREY_DECODER_VIEW
#define GREY_VIDEO_FLAGS 0x06u
#else
#define GREY_VIDEO_FLAGS 0x04u
#endif
static const IDP_FormatInfoS g_formats[] = {
    {GREY_VIDEO_FLAGS, GREY_FORMAT, "Test videos", "VID", "vid\0", "VID", 0x00224466u, 0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Video test decoder", 0, 1, g_formats};
#elif defined(GREY_DECODER_AUDIO)
#define GREY_MAGIC "AUD1"
#define GREY_FORMAT PI_FORMAT_ID('A', 'U', 'D', '1')
#define GREY_PREVIEW 0
#define GREY_LEVEL 120
static const IDP_FormatInfoS g_formats[] = {
    {0, GREY_FORMAT, "Sound test pictures", "gau", "gau\0", "GAU", 0x00336699u, 0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Sound test decoder", 0, 1, g_formats};
#else
#define GREY_MAGIC "PRV1"
#define GREY_FORMAT PI_FORMAT_ID('P', 'R', 'V', '1')
#define GREY_PREVIEW 1
#define GREY_LEVEL 50
static const IDP_FormatInfoS g_formats[] = {
    {0, GREY_FORMAT, "Preview test pictures", "prv", "prv\0", "PRV", 0x00654321u, 0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Preview test decoder", 0, 1, g_formats};
#endif

static const PI_HostInfoS* g_host;

typedef struct {
  int width, height;
} Picture;

int32_t IDP_Init(const PI_HostInfoS* host) {
  g_host = host;
  return 0;
}
int32_t IDP_Free(void) {
  return 0;
}
int32_t IDP_GetPlugInInfo(const void** info) {
  *info = &g_info;
  return 0;
}
int32_t IDP_ShowPlugInDialog(void* parent) {
  return parent ? 1 : 0;
}
int32_t IDP_Help(void* parent, uint32_t command, uintptr_t data) {
  return parent || command || data ? 1 : 0;
}
int32_t IDP_GetError(int32_t code, char* buffer, uint32_t size) {
  (void)code, (void)buffer, (void)size;
  return -1;
}

int32_t IDP_OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image) {
  if (request->size < 6 || memcmp(request->data, GREY_MAGIC, 4) != 0) return IDP_ERR_FORMAT;
  if (request->data[4] == 0 || request->data[5] == 0) return IDP_ERR_FORMAT;
  Picture* p = calloc(1, sizeof *p);
  if (!p) return IDP_ERR_FORMAT;
  p->width = request->data[4];
  p->height = request->data[5];
  *image = p;
  return 0;
}

int32_t IDP_CloseImage(IDP_HIMAGE image) {
  free(image);
  return 0;
}

int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  const Picture* p = image;
  memset(info, 0, sizeof *info);
  info->formatId = GREY_FORMAT;
  info->width = p->width;
  info->height = p->height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  info->pageCount = 1;
#ifdef GREY_DECODER_AUDIO
  info->flags = IDP_IMAGE_AUDIO;
#endif
  return 0;
}

int32_t IDP_GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  const Picture* p = image;
  if (page != 0) return IDP_ERR_NO_PAGE;
  memset(info, 0, sizeof *info);
  info->flags = IDP_PAGE_GRAY;
  info->width = p->width;
  info->height = p->height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  return 0;
}

int32_t IDP_PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_PageOutputS* output) {
  const Picture* p = image;
  if (params->page != 0) return IDP_ERR_NO_PAGE;
  const int preview = GREY_PREVIEW && params->hint == 3;
  const int width = preview ? 4 : p->width, height = preview ? 3 : p->height;
  const size_t stride = ((size_t)width + 3) / 4 * 4;
  const size_t bytes = sizeof(PI_BITMAPINFOHEADER) + 256 * sizeof(PI_RGBQUAD) + stride * height;
  uint8_t* block = g_host->hostAlloc(bytes);
  if (!block) return IDP_ERR_FORMAT;
  PI_BITMAPINFOHEADER* h = (PI_BITMAPINFOHEADER*)block;
  memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = width;
  h->biHeight = -height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biClrUsed = 256;
  PI_RGBQUAD* table = (PI_RGBQUAD*)(block + sizeof *h);
  for (int i = 0; i < 256; ++i) {
    table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = (uint8_t)i;
    table[i].rgbReserved = 0;
  }
  memset(table + 256, preview ? 200 : GREY_LEVEL, stride * height);
  output->dib = block;
  return 0;
}

#ifdef GREY_DECODER_AUDIO
#include <stdio.h>

static void PutLe(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = (uint8_t)(value >> (8 * i));
}

/* Two seconds of 8 kHz 8-bit mono silence. */
int32_t IDP_GetAudio(IDP_HIMAGE image, const IDP_ExtractRequestS* request) {
  (void)image;
  enum { kRate = 8000, kSamples = 2 * 8000 };
  uint8_t header[44];
  memcpy(header, "RIFF", 4);
  PutLe(header + 4, 36 + kSamples, 4);
  memcpy(header + 8, "WAVEfmt ", 8);
  PutLe(header + 16, 16, 4);
  PutLe(header + 20, 1, 2);
  PutLe(header + 22, 1, 2);
  PutLe(header + 24, kRate, 4);
  PutLe(header + 28, kRate, 4);
  PutLe(header + 32, 1, 2);
  PutLe(header + 34, 8, 2);
  memcpy(header + 36, "data", 4);
  PutLe(header + 40, kSamples, 4);
  FILE* file = request && request->path ? fopen(request->path, "wb") : NULL;
  if (!file) return IDP_ERR_FORMAT;
  fwrite(header, 1, sizeof header, file);
  for (int i = 0; i < kSamples; ++i) fputc(128, file);
  return fclose(file) == 0 ? 0 : IDP_ERR_FORMAT;
}
#endif
