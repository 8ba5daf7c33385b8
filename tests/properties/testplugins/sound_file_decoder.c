/* A stand-in for the media decoder (built as "DO_Vuzir.azu") that knows WAVE files as audio:
 * it reads their "fmt " and "data" chunks and reports the media fields the Properties pane
 * shows (length in seconds, channels, samples per second, bits per sample), and hands out a
 * small grey picture as their thumbnail. */
#include <stdlib.h>
#include <string.h>

#include "plugins/plugin_abi.h"

/* Both the format table and IDP_GetImageInfo use this id, so an opened image reports the same
   format that the plug-in announces. */
#define SOUND_FORMAT PI_FORMAT_ID('W', 'A', 'V', 'T')

static const IDP_FormatInfoS g_formats[] = {
    {0x08u, SOUND_FORMAT, "Test sound files", "WAV", "wav\0", "WAV", 0x00445566u, 0, NULL},
};
static const PI_PlugInInfoS g_info = {0, 0, "Sound file test decoder", 0, 1, g_formats};
/* Set by IDP_Init and needed by IDP_PageDecode for its allocation, so Init must run first, with a
   host that outlives the decoding. */
static const PI_HostInfoS* g_host;

typedef struct {
  uint32_t channels, rate, bits, seconds;
} Sound;

/* Reads a little-endian number from its highest byte down: 44 AC gives 0xAC, then 0xAC44, which is
   44100. The caller checks that the bytes exist, and more than 4 would shift the upper ones out. */
static uint32_t Le(const uint8_t* p, int bytes) {
  uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | p[i];
  return v;
}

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
  const uint8_t* d = request->data;
  const uint64_t n = request->size;
  /* The length test comes first because the comparisons read up to byte 11. */
  if (n < 12 || memcmp(d, "RIFF", 4) != 0 || memcmp(d + 8, "WAVE", 4) != 0) return IDP_ERR_FORMAT;
  Sound s = {0, 0, 0, 0};
  uint32_t avg = 0, dataSize = 0;
  int haveFormat = 0, haveData = 0;
  /* Each chunk starts with a 4-byte name and a 4-byte size; the loop goes on only while such a
     header fits. */
  for (uint64_t at = 12; at + 8 <= n;) {
    const uint32_t size = Le(d + at + 4, 4);
    /* The last field read ends at at + 23, so both the declared size and the bytes present must
       cover 16 bytes after the header. */
    if (memcmp(d + at, "fmt ", 4) == 0 && size >= 16 && at + 8 + 16 <= n) {
      s.channels = Le(d + at + 10, 2);
      s.rate = Le(d + at + 12, 4);
      avg = Le(d + at + 16, 4);
      s.bits = Le(d + at + 22, 2);
      haveFormat = 1;
    } else if (memcmp(d + at, "data", 4) == 0) {
      /* Only the declared size counts; the samples are never read. */
      dataSize = size;
      haveData = 1;
    }
    /* Chunks are padded to an even length: a size of 5 advances by 8 + 5 + 1 = 14. The 64-bit sum
       keeps a huge size from wrapping. */
    at += 8 + (uint64_t)size + (size & 1);
  }
  /* Refusing an average of 0 also protects the division below. */
  if (!haveFormat || !haveData || avg == 0) return IDP_ERR_FORMAT;
  /* Whole seconds, rounded down: 200000 bytes at 88200 per second give 2. */
  s.seconds = dataSize / avg;
  /* The handle owns this copy until IDP_CloseImage frees it. */
  Sound* made = malloc(sizeof *made);
  if (!made) return IDP_ERR_FORMAT;
  *made = s;
  *image = made;
  return 0;
}

int32_t IDP_CloseImage(IDP_HIMAGE image) {
  free(image);
  return 0;
}

int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info) {
  (void)image;
  memset(info, 0, sizeof *info);
  info->formatId = SOUND_FORMAT;
  info->width = 8;
  info->height = 8;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  info->pageCount = 1;
  return 0;
}

int32_t IDP_GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info) {
  (void)image;
  if (page != 0) return IDP_ERR_NO_PAGE;
  memset(info, 0, sizeof *info);
  /* The host asks for a page's metadata only when the page says it has some. */
  info->flags = IDP_PAGE_GRAY | IDP_PAGE_METADATA;
  info->width = 8;
  info->height = 8;
  info->bitsPerSample = 8;
  info->samplesPerPixel = 1;
  return 0;
}

int32_t IDP_PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params, IDP_PageOutputS* output) {
  (void)image;
  if (params->page != 0) return IDP_ERR_NO_PAGE;
  /* One block holds header, palette and pixels. Rows of 8 bytes are already a multiple of 4, so
     they need no padding. */
  const size_t bytes = sizeof(PI_BITMAPINFOHEADER) + 256 * sizeof(PI_RGBQUAD) + 8 * 8;
  /* Comes from the host's allocator because the block is handed over in output->dib and not freed
     here. */
  uint8_t* block = g_host->hostAlloc(bytes);
  if (!block) return IDP_ERR_FORMAT;
  PI_BITMAPINFOHEADER* h = (PI_BITMAPINFOHEADER*)block;
  memset(h, 0, sizeof *h);
  h->biSize = sizeof *h;
  h->biWidth = 8;
  /* A negative height means that the rows run from top to bottom. */
  h->biHeight = -8;
  h->biPlanes = 1;
  h->biBitCount = 8;
  h->biClrUsed = 256;
  PI_RGBQUAD* table = (PI_RGBQUAD*)(block + sizeof *h);
  /* Entry i is grey i, so the pixel value 90 below shows as grey 90. */
  for (int i = 0; i < 256; ++i) {
    table[i].rgbBlue = table[i].rgbGreen = table[i].rgbRed = (uint8_t)i;
    table[i].rgbReserved = 0;
  }
  memset(table + 256, 90, 64);
  output->dib = block;
  return 0;
}

/* The media fields: 61441 length, 61443 channels, 61444 samples per second, 61445 bits. */
int32_t IDP_GetMetadata(IDP_HIMAGE image, int32_t page, PI_MetadataItemS** list) {
  const Sound* s = image;
  if (page != 0 || !list) return IDP_ERR_NO_PAGE;
  const struct {
    uint16_t tag;
    uint32_t value;
  } fields[] = {{61441, s->seconds}, {61443, s->channels}, {61444, s->rate}, {61445, s->bits}};
  PI_MetadataItemS* head = NULL;
  /* Each item is put in front of the list, so going backwards leaves the tags in ascending order. */
  for (int i = 3; i >= 0; --i) {
    PI_MetadataItemS* item = calloc(1, sizeof *item);
    if (!item) break;
    item->tag = fields[i].tag;
    item->type = PI_TYPE_LONG;
    item->count = 1;
    memcpy(item->value.bytes, &fields[i].value, 4);
    item->next = head;
    head = item;
  }
  *list = head;
  return 0;
}

int32_t IDP_FreeMetadata(PI_MetadataItemS* list) {
  while (list) {
    /* The link is read before its item is freed. */
    PI_MetadataItemS* next = list->next;
    free(list);
    list = next;
  }
  return 0;
}
