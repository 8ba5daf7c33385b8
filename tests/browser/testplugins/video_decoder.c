/* A decoder that reads the first frame of test videos, for the view filter's tests: its one
 * format carries the video flag, so a file of it is both media and a picture a decoder
 * reads. Files start with "VID1", then width and height bytes; the frame is grey 80. */
#include <stdlib.h>
#include <string.h>

#include "plugins/plugin_abi.h"

#define VIDEO_FORMAT PI_FORMAT_ID('V', 'I', 'D', '1')
#define VIDEO_FLAG 0x04u

static const PI_HostInfoS* g_host;
/* The extension field is written "vid\0": with the literal's own terminator it ends in two zero
   bytes. */
static const IDP_FormatInfoS g_formats[] = {
    {VIDEO_FLAG, VIDEO_FORMAT, "Test videos", "VID", "vid\0", "VID", 0x00224466u, 0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Video test decoder", 0, 1, g_formats};

typedef struct {
  int width, height;
} Frame;

int32_t IDP_Init(const PI_HostInfoS* host) {
  /* IDP_PageDecode allocates through this pointer, so IDP_Init has to run before a page is
     decoded. */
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
  /* The size is tested first, so bytes 0 to 5 exist before they are read. A file of exactly six
     bytes is enough. */
  if (request->size < 6 || memcmp(request->data, "VID1", 4) != 0) return IDP_ERR_FORMAT;
  /* Zero sizes are refused here, which leaves 1 to 255 for both width and height in the later
     calls. */
  if (request->data[4] == 0 || request->data[5] == 0) return IDP_ERR_FORMAT;
  /* The frame is the image handle: it belongs to the caller until IDP_CloseImage frees it. */
  Frame* f = calloc(1, sizeof *f);
  if (!f) return IDP_ERR_FORMAT;
  f->width = request->data[4];
  f->height = request->data[5];
  *image = f;
  return 0;
}

int32_t IDP_CloseImage(IDP_HIMAGE image) {
  free(image);
  return 0;
}

int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  const Frame* f = image;
  memset(info, 0, sizeof *info);
  info->formatId = VIDEO_FORMAT;
  info->width = f->width;
  info->height = f->height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  info->pageCount = 1;
  return 0;
}

int32_t IDP_GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  const Frame* f = image;
  if (page != 0) return IDP_ERR_NO_PAGE;
  memset(info, 0, sizeof *info);
  info->flags = IDP_PAGE_GRAY;
  info->width = f->width;
  info->height = f->height;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  return 0;
}

int32_t IDP_PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_PageOutputS* output) {
  const Frame* f = image;
  if (params->page != 0) return IDP_ERR_NO_PAGE;
  /* Rows of a DIB are padded to four bytes: a width of 5 gives (5 + 3) / 4 * 4 = 8. */
  const size_t stride = ((size_t)f->width + 3) / 4 * 4;
  const size_t bytes = sizeof(PI_BITMAPINFOHEADER) + 256 * sizeof(PI_RGBQUAD) + stride * f->height;
  uint8_t* block = g_host->hostAlloc(bytes);
  if (!block) return IDP_ERR_FORMAT;
  PI_BITMAPINFOHEADER* h = (PI_BITMAPINFOHEADER*)block;
  memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = f->width;
  /* A negative height marks the rows as stored from the top down. */
  h->biHeight = -f->height;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biClrUsed = 256;
  PI_RGBQUAD* table = (PI_RGBQUAD*)(block + sizeof *h);
  /* Entry i is grey i, so the pixel index 80 shows as grey 80. */
  for (int i = 0; i < 256; ++i) {
    table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = (uint8_t)i;
    table[i].rgbReserved = 0;
  }
  /* The pixels start right after the 256 palette entries, and the fill covers the row padding too. */
  memset(table + 256, 80, stride * f->height);
  /* The block goes to the caller through output; IDP_CloseImage releases just the frame. */
  output->dib = block;
  return 0;
}
