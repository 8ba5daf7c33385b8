/* A decoder of grey test pictures that carry an embedded preview, for the thumbnail cache
 * tests. Files start with "PRV1", then width and height bytes. A decode that allows an
 * embedded thumbnail (hint 3) answers the 4 x 3 preview, all 200; any other decode answers
 * the picture itself at its own size, all 50.                                              */
#include <stdlib.h>
#include <string.h>

#include "plugins/plugin_abi.h"

#define PREVIEW_FORMAT PI_FORMAT_ID('P', 'R', 'V', '1')

/* Set by IDP_Init and needed by IDP_PageDecode, so init has to come before the first decode. */
static const PI_HostInfoS* g_host;
static const IDP_FormatInfoS g_formats[] = {
    {0, PREVIEW_FORMAT, "Preview test pictures", "prv", "prv\0", "PRV", 0x00654321u, 0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Preview test decoder", 0, 1, g_formats};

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

/* The handle keeps only the two sides, so later calls never go back to the request's data. On
   failure *image is left unset. */
int32_t IDP_OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image) {
  /* The size test comes first because it guards the reads of bytes 4 and 5 below. */
  if (request->size < 6 || memcmp(request->data, "PRV1", 4) != 0) return IDP_ERR_FORMAT;
  if (request->data[4] == 0 || request->data[5] == 0) return IDP_ERR_FORMAT;
  Picture* p = calloc(1, sizeof *p);
  if (!p) return IDP_ERR_FORMAT;
  p->width = request->data[4];
  p->height = request->data[5];
  *image = p;
  return 0;
}

/* Frees the handle only; decoded blocks come from the host's allocator and are separate from it. */
int32_t IDP_CloseImage(IDP_HIMAGE image) {
  free(image);
  return 0;
}

/* Reports the picture's own size, even though a decode with hint 3 answers a smaller bitmap. */
int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  const Picture* p = image;
  memset(info, 0, sizeof *info);
  info->formatId = PREVIEW_FORMAT;
  info->width = p->width;
  info->height = p->height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  info->pageCount = 1;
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
  const int preview = params->hint == 3;
  const int width = preview ? 4 : p->width, height = preview ? 3 : p->height;
  /* DIB rows are padded to a multiple of four bytes: a width of 33 takes 36, while 4 and 40 stay
     as they are. */
  const size_t stride = ((size_t)width + 3) / 4 * 4;
  const size_t bytes = sizeof(PI_BITMAPINFOHEADER) + 256 * sizeof(PI_RGBQUAD) + stride * height;
  /* The finished block is handed over through output->dib and not freed here, hence the host's
     allocator. */
  uint8_t* block = g_host->hostAlloc(bytes);
  if (!block) return IDP_ERR_FORMAT;
  PI_BITMAPINFOHEADER* h = (PI_BITMAPINFOHEADER*)block;
  memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = width;
  /* A negative height marks the rows as stored top down. */
  h->biHeight = -height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biClrUsed = 256;
  PI_RGBQUAD* table = (PI_RGBQUAD*)(block + sizeof *h);
  /* An identity grey ramp, so pixel index 200 shows as grey 200. */
  for (int i = 0; i < 256; ++i) {
    table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = (uint8_t)i;
    table[i].rgbReserved = 0;
  }
  /* The pixels start right after the 256 table entries; the fill covers row padding too, 4 x 3 =
     12 bytes for the preview. */
  memset(table + 256, preview ? 200 : 50, stride * height);
  output->dib = block;
  return 0;
}
