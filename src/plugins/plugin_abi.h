/*
 * The contract between the program and its plug-in files.
 *
 * A plug-in file is an ELF shared object named "*.apl" that exports C functions named by a
 * kind prefix and an entry name ("IDP_OpenImage", "AMP_FileDecode", ...). The host looks each
 * name up with dlsym exactly as written. One file may implement several kinds.
 *
 * Every entry uses the C calling convention and returns a signed 32-bit result: 0 is success,
 * -1 to -999 are the kind's standard codes (texts owned by the host), codes below -999 are the
 * plug-in's own (text from its GetError entry where the kind has one).
 *
 * Records use fixed-width integers and native pointers. Records without pointers keep the
 * byte layout that stored copies of them (the information cache) rely on; a static check at the
 * end of this file pins those sizes. Where a platform object would cross the boundary, it is
 * replaced by a portable form:
 *   - a packed DIB (BITMAPINFOHEADER, colour table, pixels) is one block allocated with the
 *     host's hostAlloc and released by the host with hostFree (see PI_HostInfoS);
 *   - a vector page is SVG text (UTF-8, NUL-terminated) in a block from hostAlloc;
 *   - a parent or view window is a QWidget pointer, a message is a QEvent pointer, both passed
 *     as void* so that this header stays plain C.
 *
 * Plug-in files carry no resources. Icons and the file version come from the optional
 * file-level exports APL_GetIcon and APL_GetFileVersion declared below.
 */
#ifndef PICORA_PLUGINS_PLUGIN_ABI_H
#define PICORA_PLUGINS_PLUGIN_ABI_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define PI_EXPORT __attribute__((visibility("default")))
#else
#define PI_EXPORT
#endif

/* ---------------------------------------------------------------------------------------- */
/* Kinds                                                                                     */

#define PI_KIND_ARCHIVE 0x01 /* AM_PlugIn, "AMP_" */
#define PI_KIND_CAMERA 0x02  /* DC_PlugIn, "DCP_" */
#define PI_KIND_DECODER 0x04 /* ID_PlugIn, "IDP_" */
#define PI_KIND_ENCODER 0x08 /* IE_PlugIn, "IEP_" */
#define PI_KIND_COMMAND 0x10 /* CX_PlugIn, "CXP_" */
#define PI_KIND_PANE 0x20    /* PX_PlugIn, "PXP_" */
#define PI_KIND_ALL (-1)

/* Format ids: up to four letters, first letter in the lowest byte. */
#define PI_FORMAT_ID(a, b, c, d)                                                             \
  ((uint32_t)(uint8_t)(a) | ((uint32_t)(uint8_t)(b) << 8) | ((uint32_t)(uint8_t)(c) << 16) | \
   ((uint32_t)(uint8_t)(d) << 24))
#define PI_FORMAT_UNKNOWN 1u   /* the host's own: no known format */
#define PI_FORMAT_IN_MEMORY 2u /* the host's own: an image built in memory */
#define PI_FORMAT_JPG 4673610u /* 'J','P','G' */

/* ---------------------------------------------------------------------------------------- */
/* Shared records                                                                            */

/* Progress: a result of 0 asks the callee to stop. Decode progress counts to 10000. */
typedef int32_t (*PI_ProgressFn)(void* context, int32_t done, int32_t total);

/* Host-information record, handed to every Init entry; valid while the host's plug-in manager
 * exists. The first 84 bytes are the wire record plug-ins read; the allocator pair follows. */
typedef struct PI_HostInfoS {
  uint32_t hostFlag;    /* 0: the application shell; 1: the image comparator window */
  char companyName[40]; /* NUL-terminated */
  char productName[40]; /* NUL-terminated */
  /* Blocks that pass to the host (packed DIBs, SVG pages) come from hostAlloc; the host frees
   * them with hostFree. Both are safe to call from any thread. */
  void* (*hostAlloc)(size_t size);
  void (*hostFree)(void* block);
} PI_HostInfoS;

/* Information record of the archive, camera, decoder, encoder and command kinds
 * (what GetPlugInInfo returns). The record stays the plug-in's; the host copies it at once. */
typedef struct PI_PlugInInfoS {
  uint32_t header0;     /* not read by the host */
  uint32_t header1;     /* not read by the host */
  char description[40]; /* NUL-terminated */
  int32_t iconIndex;    /* index passed to APL_GetIcon */
  int32_t formatCount;  /* entries in formats */
  const void* formats;  /* the kind's entry records: IDP_FormatInfoS, IEP_FormatInfoS, ... */
} PI_PlugInInfoS;

/* Information record of the pane kind. */
typedef struct PXP_PlugInInfoS {
  uint32_t size;        /* 64 */
  uint32_t field4;      /* not read by the host */
  uint32_t field8;      /* not read by the host */
  char description[40]; /* NUL-terminated */
  int32_t iconIndex;
  int32_t paneCount;
  const void* const* panes; /* paneCount pointers to pane records (first field: own size) */
} PXP_PlugInInfoS;

/* Bitmap header of a packed DIB (little-endian, 40 bytes). biHeight < 0 means top-down rows.
 * biCompression 1000 marks 16-bit greyscale, 1001 64-bit colour (16 bits per channel, B G R A). */
typedef struct PI_BITMAPINFOHEADER {
  uint32_t biSize;
  int32_t biWidth;
  int32_t biHeight;
  uint16_t biPlanes;
  uint16_t biBitCount;
  uint32_t biCompression;
  uint32_t biSizeImage;
  int32_t biXPelsPerMeter;
  int32_t biYPelsPerMeter;
  uint32_t biClrUsed;
  uint32_t biClrImportant;
} PI_BITMAPINFOHEADER;

#define PI_BI_RGB 0u
#define PI_BI_GRAY16 1000u
#define PI_BI_RGB64 1001u

typedef struct PI_RGBQUAD {
  uint8_t rgbBlue;
  uint8_t rgbGreen;
  uint8_t rgbRed;
  uint8_t rgbReserved;
} PI_RGBQUAD;

/* One metadata item (TIFF/EXIF style). A chain of them describes a page's metadata. */
typedef struct PI_MetadataItemS {
  uint16_t tag;   /* TIFF/EXIF tag; GPS tags are 45056 + the GPS tag number */
  uint16_t type;  /* TIFF field type 1..12 */
  uint32_t count; /* number of values */
  union {
    uint8_t bytes[4]; /* the values, left-aligned, when count x type size <= 4 */
    void* pointer;    /* otherwise the values */
  } value;
  struct PI_MetadataItemS* next; /* null at the end */
} PI_MetadataItemS;

/* TIFF field types. */
#define PI_TYPE_BYTE 1
#define PI_TYPE_ASCII 2
#define PI_TYPE_SHORT 3
#define PI_TYPE_LONG 4
#define PI_TYPE_RATIONAL 5
#define PI_TYPE_SBYTE 6
#define PI_TYPE_UNDEFINED 7
#define PI_TYPE_SSHORT 8
#define PI_TYPE_SLONG 9
#define PI_TYPE_SRATIONAL 10
#define PI_TYPE_FLOAT 11
#define PI_TYPE_DOUBLE 12

/* One embedded-data block (40 bytes). Kinds 4 and 5 point to their data; the others hold at
 * most 8 bytes in place. */
typedef struct PI_MetadataBlockS {
  uint32_t id[4]; /* GUID naming the content */
  int32_t kind;
  int32_t size; /* data bytes */
  union {
    uint8_t bytes[8];
    void* pointer;
  } data;
  struct PI_MetadataBlockS* next;
} PI_MetadataBlockS;

#define PI_BLOCK_KIND_HEAP 4
#define PI_BLOCK_KIND_HEAP2 5

/* The block whose first four bytes are the offset of the EXIF maker note from the start of
 * the image's TIFF header: {2c86a9eb-f96e-462c-b207-64c2b577158b}. */
#define PI_BLOCK_ID_MAKERNOTE_OFFSET \
  { 0x2c86a9ebu, 0x462cf96eu, 0xc26407b2u, 0x8b1577b5u }

/* The entries of a camera maker note a decoder has already parsed (a decoder whose metadata
 * library reads the maker's own layout drops the raw note): {5bf2d1bc-8a52-4e22-ae71-30a13ad8209b}.
 * Kind 4. The data is a run of entries, each: maker form (uint8, PI_MAKER_FORM_*), tag (uint16),
 * type (uint16, PI_TYPE_*), count (uint32), then count x the type's size value bytes. Numbers
 * and values are little-endian; nothing is aligned. Canon's camera settings (tag 1) and shot
 * information (tag 4) arrive whole, as SHORT arrays whose first value is the size in bytes. */
#define PI_BLOCK_ID_MAKERNOTE_ENTRIES \
  { 0x5bf2d1bcu, 0x4e228a52u, 0xa13071aeu, 0x9b20d83au }
#define PI_MAKER_FORM_CANON 1
#define PI_MAKER_FORM_CASIO 2
#define PI_MAKER_FORM_OLYMPUS 3
#define PI_MAKER_FORM_NIKON_OLD 4 /* "Nikon\0" and a version 1 directory */
#define PI_MAKER_FORM_NIKON 5     /* a plain directory, or a TIFF block after "Nikon\0" */
#define PI_MAKER_FORM_FUJIFILM 6

/* ---------------------------------------------------------------------------------------- */
/* Decoders ("IDP_")                                                                         */

typedef struct IDP_FormatInfoS {
  uint32_t formatFlags; /* IDP_FORMAT_* */
  uint32_t formatId;
  char description[40];   /* long name */
  char shortName[8];      /* short name ("GIF") */
  const char* extensions; /* "jpg\0jpeg\0\0": never null */
  char typeName[8];       /* third text: copied and cached only */
  uint32_t typeColor;     /* COLORREF with which file lists mark the format */
  uint32_t field72;       /* copied and cached only */
  const char* text;       /* may be null; copied and cached only */
} IDP_FormatInfoS;

#define IDP_FORMAT_FILELIST 0x01 /* read by the file list when an item is activated */
#define IDP_FORMAT_VIEW 0x02     /* shown in a view window the decoder creates */

/* readMore: make at least n bytes from data readable and return non-zero, or return 0 when
 * fewer than n bytes exist; writes the readable count through available when not null. */
typedef int32_t (*IDP_ReadMoreFn)(void* context, uint64_t n, uint64_t* available);

typedef struct IDP_OpenRequestS {
  uint32_t flags;      /* IDP_OPEN_LABEL: name is a label, not a file path */
  const char* name;    /* file path or label; may be null */
  const uint8_t* data; /* the first bytes (all of them for a file) */
  uint64_t size;       /* total bytes */
  IDP_ReadMoreFn readMore;
  void* context; /* first argument of readMore */
} IDP_OpenRequestS;

#define IDP_OPEN_LABEL 0x01

typedef void* IDP_HIMAGE;

typedef struct IDP_ImageInfoS {
  uint32_t flags; /* IDP_IMAGE_* */
  uint32_t formatId;
  int32_t width;
  int32_t height;
  int32_t bitsPerSample;
  int32_t samplesPerPixel;
  int32_t pageCount;
} IDP_ImageInfoS;

#define IDP_IMAGE_MULTIPAGE 0x01
#define IDP_IMAGE_ANIMATION 0x02
#define IDP_IMAGE_AUDIO 0x04
#define IDP_IMAGE_PROFILE 0x20

typedef struct IDP_PageInfoS {
  uint32_t flags; /* IDP_PAGE_* */
  int32_t width;
  int32_t height;
  int32_t bitsPerSample;
  int32_t samplesPerPixel;
  int32_t frameDelay;      /* milliseconds */
  uint8_t decoderData[40]; /* the decoder's own; not read by the host */
} IDP_PageInfoS;

#define IDP_PAGE_GRAY 0x02
#define IDP_PAGE_VECTOR 0x10
#define IDP_PAGE_METADATA 0x20
#define IDP_PAGE_AUDIO 0x80
#define IDP_PAGE_EMBEDDED 0x100
#define IDP_PAGE_PROFILE 0x400

typedef struct IDP_DecodeParamsS {
  uint32_t flags; /* IDP_DECODE_RAW or 0 */
  int32_t page;   /* from 0 */
  uint32_t reserved[4];
  int32_t width;          /* wanted width, 0 = the page's own */
  int32_t height;         /* wanted height, 0 = the page's own */
  int32_t hint;           /* the caller's decoder hint (1 or 3) */
  PI_ProgressFn progress; /* may be null; a result of 0 makes the decoder return -11 */
  void* progressContext;
} IDP_DecodeParamsS;

#define IDP_DECODE_RAW 0x02 /* deliver the page unchanged at its own depth */

/* Whole-page output, zeroed by the host. Both blocks pass to the host (hostFree). */
typedef struct IDP_PageOutputS {
  uint32_t field0;
  void* dib; /* packed DIB from hostAlloc, or null */
  char* svg; /* vector page as SVG text from hostAlloc, or null */
  uint32_t reserved[5];
} IDP_PageOutputS;

/* Band layout, filled by IDP_PageDecodeStart. */
typedef struct IDP_BandLayoutS {
  uint32_t flags; /* IDP_BAND_* */
  uint32_t reserved[4];
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  int32_t colorCount;
  PI_RGBQUAD palette[256];
} IDP_BandLayoutS;

#define IDP_BAND_TOP_DOWN 0x01
#define IDP_BAND_BOTTOM_UP 0x02
#define IDP_BAND_LEFT_RIGHT 0x04
#define IDP_BAND_RIGHT_LEFT 0x08
#define IDP_BAND_ANY_ROW 0x10

/* One band, filled by IDP_PageDecodeStep (zeroed by the host before each call). The pixels of
 * a row band are one row in DIB layout at the band layout's depth. */
typedef struct IDP_BandS {
  uint32_t field0;
  int32_t left, top, right, bottom; /* page coordinates; inside the page and non-empty */
  const void* pixels;               /* never null */
  int32_t rowsDone, rowsTotal;      /* this page */
  int32_t workDone, workTotal;      /* the whole image */
} IDP_BandS;

/* A whole-page decode straight into the host's bitmap (IDP_PageDecodeInto), so that a large
 * page is neither copied nor cleared twice on its way. Once the decoder knows what it will
 * deliver it fills `layout` (flags IDP_BAND_TOP_DOWN, width, height, bitsPerPixel) and calls
 * `prepare`, which returns where the top row goes and sets *rowStep to the signed distance in
 * bytes from a row to the one below it, or returns null to refuse the page (the decoder then
 * fails without writing). The decoder writes the pixel bytes of every row, also those of a
 * failed or cut decode (rows it could not decode become 0), never the padding after them.
 * On return `layout` holds the page's colour table. */
typedef struct IDP_RowTargetS {
  uint8_t* (*prepare)(void* context, const IDP_BandLayoutS* layout, int64_t* rowStep);
  void* context;
  IDP_BandLayoutS layout;
} IDP_RowTargetS;

/* Audio (kind 1) or colour profile (kind 0) request: write it to the file at path. */
typedef struct IDP_ExtractRequestS {
  uint32_t kind;
  const char* path;
  int32_t page;
} IDP_ExtractRequestS;

#define IDP_EXTRACT_PROFILE 0
#define IDP_EXTRACT_AUDIO 1

typedef struct IDP_ViewRequestS {
  uint32_t one; /* 1 */
  uint32_t formatId;
  void* parent; /* QWidget* */
  void* view;   /* out: QWidget*, a child of parent */
} IDP_ViewRequestS;

/* Decoder result codes. */
#define IDP_OK 0
#define IDP_ERR_BUSY (-2)
#define IDP_ERR_PARAM (-3)
#define IDP_ERR_NOT_IMPLEMENTED (-4) /* also the host's missing-entry code */
#define IDP_ERR_TRUNCATED (-5)
#define IDP_ERR_FORMAT (-6)
#define IDP_ERR_CORRUPT (-7) /* also the host's code for a quarantined file */
#define IDP_ERR_TOO_LARGE (-8)
#define IDP_ERR_NO_PAGE (-9)
#define IDP_ERR_NO_BITMAP (-10)
#define IDP_ERR_CANCELLED (-11)
#define IDP_ERR_DISABLED (-14) /* the host's: disabled, not loadable or faulted */

/* ---------------------------------------------------------------------------------------- */
/* Encoders ("IEP_")                                                                         */

typedef struct IEP_FormatInfoS {
  uint32_t formatFlags; /* IEP_FORMAT_* */
  uint32_t formatId;
  char description[40];
  char shortName[8];
  char defaultExtension[12]; /* without dot */
} IEP_FormatInfoS;

#define IEP_FORMAT_OPTIONS 0x01
#define IEP_FORMAT_MULTIPAGE 0x02
#define IEP_FORMAT_AUDIO 0x10
#define IEP_FORMAT_SET_AUDIO 0x40
#define IEP_FORMAT_SET_METADATA 0x80
#define IEP_FORMAT_PROFILE 0x100

/* Parameter block header; the rest belongs to the encoder. */
typedef struct IEP_ParamsHeaderS {
  uint32_t size;  /* the whole block's size in bytes */
  uint32_t flags; /* IEP_PARAMS_REMEMBER */
} IEP_ParamsHeaderS;

#define IEP_PARAMS_REMEMBER 0x01

typedef struct IEP_TargetS {
  uint32_t zero;
  uint32_t formatId;
  const char* path;
} IEP_TargetS;

typedef struct IEP_PagePositionS {
  int32_t first;  /* 0 */
  int32_t second; /* 1 */
} IEP_PagePositionS;

typedef struct IEP_PageS {
  uint32_t flags;                    /* IEP_PAGE_* */
  const PI_BITMAPINFOHEADER* header; /* followed by its colour table */
  const void* bits;
  uint32_t pixelFormat; /* DibPixelFormat code */
  const PI_MetadataItemS* metadata;
  uint32_t field20;
  uint32_t field24;
  int32_t field28; /* -1 for a single-file save, 0 for a session */
  uint32_t field32;
  const char* audioPath;
  const PI_MetadataBlockS* embeddedData;
  const char* profilePath;
} IEP_PageS;

#define IEP_PAGE_AUDIO 0x01
#define IEP_PAGE_EMBEDDED 0x02
#define IEP_PAGE_PROFILE 0x04

typedef struct IEP_ProgressS {
  PI_ProgressFn function;
  void* context;
} IEP_ProgressS;

typedef void* IEP_HENCODE;

#define IEP_OK 0
#define IEP_ERR_BUSY (-2)
#define IEP_ERR_PARAM (-3)
#define IEP_ERR_NOT_IMPLEMENTED (-4)
#define IEP_ERR_WRITE (-5)
#define IEP_ERR_TOO_LARGE (-6)
#define IEP_ERR_CANCELLED (-7)
#define IEP_ERR_PIXEL_FORMAT (-8)
#define IEP_ERR_NO_MULTIPAGE (-9)
#define IEP_ERR_FORMAT (-10)
#define IEP_ERR_PARAM_SIZE (-11)
#define IEP_ERR_DISABLED (-12)
#define IEP_ERR_AUDIO (-13)
#define IEP_ERR_SOURCE (-14) /* the row source of IEP_ImageEncodeRows gave no row */

/* The pixels of a page handed to IEP_ImageEncodeRows a row at a time, top row first, so that
 * a page decoded as it is written is never held whole. `next` returns row `y` (asked for in
 * order from 0, each once) in the layout of the page record's header, valid until the next
 * call, or null when it has none (the encoder then stops with IEP_ERR_SOURCE). */
typedef struct IEP_RowSourceS {
  const void* (*next)(void* context, int32_t y);
  void* context;
} IEP_RowSourceS;

/* ---------------------------------------------------------------------------------------- */
/* Archives ("AMP_")                                                                         */

typedef IDP_FormatInfoS AMP_FormatInfoS; /* same layout; typeName holds e.g. "ZIP" */

#define AMP_FORMAT_READ 0x01
#define AMP_FORMAT_WRITE 0x04

/* Password function: flags AMP_PW_*; 0 with the password in buffer, -9 none, -13 bad request. */
typedef int32_t (*AMP_PasswordFn)(void* context, uint32_t flags, const char* member,
                                  uint32_t bufferSize, char* buffer);
#define AMP_PW_ARCHIVE 0x01
#define AMP_PW_MEMBER 0x04
#define AMP_PW_WRONG 0x10

typedef struct AMP_OpenRequestS {
  uint32_t flags; /* the host sets bit 0 */
  const char* path;
  AMP_PasswordFn password;
  void* context;
} AMP_OpenRequestS;

typedef struct AMP_FileInfoS {
  uint8_t flags; /* AMP_FILE_FOLDER */
  uint8_t reserved[51];
  uint32_t size;        /* uncompressed */
  uint32_t modified[2]; /* FILETIME: low, high */
  char name[304];       /* path inside the archive with '\' separators */
} AMP_FileInfoS;

#define AMP_FILE_FOLDER 0x01

typedef struct AMP_ArchiveInfoS {
  uint32_t field0;
  int32_t count;
  AMP_FileInfoS* files;
} AMP_ArchiveInfoS;

typedef struct AMP_ExtractTargetS {
  uint32_t zero;
  const char* path; /* file to write, or null */
  void* buffer;     /* buffer of the member's size, or null */
  PI_ProgressFn progress;
  void* progressContext;
} AMP_ExtractTargetS;

typedef struct AMP_ExtractStatusS {
  uint32_t field0;
  uint32_t delivered;
} AMP_ExtractStatusS;

typedef struct AMP_CreateRequestS {
  uint32_t zero;
  const char* path;
  uint32_t formatId;
  uint32_t field12;
  uint32_t field16;
} AMP_CreateRequestS;

typedef int32_t (*AMP_AddProgressFn)(void* context, int32_t done, int32_t total, int32_t a,
                                     int32_t b);

typedef struct AMP_FileListS {
  uint32_t zero;
  const char* const* sources; /* null-terminated array of full paths */
  const char* const* names;   /* null-terminated array of names inside the archive */
  AMP_AddProgressFn progress;
  void* progressContext;
} AMP_FileListS;

typedef void* AMP_HARCHIVE;
typedef void* AMP_HDECODE;

#define AMP_ERR_FORMAT (-1)
#define AMP_ERR_CORRUPT (-2)
#define AMP_ERR_TRUNCATED (-3)
#define AMP_ERR_NO_MEMBER (-4)
#define AMP_ERR_PARAM (-5)
#define AMP_ERR_PASSWORD (-6)
#define AMP_ERR_NOT_IMPLEMENTED (-7)
#define AMP_ERR_NO_ARCHIVE (-8)
#define AMP_ERR_CANCELLED (-9)
#define AMP_ERR_OUTPUT (-11)
#define AMP_ERR_DISABLED (-12)

/* ---------------------------------------------------------------------------------------- */
/* Cameras ("DCP_")                                                                          */

typedef struct DCP_FormatInfoS {
  uint32_t field0;
  char name[40]; /* a camera model the plug-in serves */
  uint32_t field44;
  uint32_t field48;
} DCP_FormatInfoS;

typedef struct DCP_PictureS {
  uint32_t field0;
  uint32_t field4;
  uint32_t size; /* bytes of the picture file */
  uint32_t field12;
  /* the picture's file name with its extension, owned by the plug-in with its listing, or
     null; a pointer does not fit at byte 4 on every platform, so it stands here */
  const char* name;
  uint8_t reserved[48 - 16 - sizeof(const char*)];
} DCP_PictureS;

typedef struct DCP_DirInfoS {
  uint32_t field0;
  int32_t count;
  const uint32_t* ids;
  const DCP_PictureS* pictures;
} DCP_DirInfoS;

typedef struct DCP_FileInfoS {
  uint8_t reserved[44];
  const void* thumbnail; /* packed DIB owned by the plug-in, or null */
} DCP_FileInfoS;

typedef struct DCP_TransferS {
  uint32_t zero;
  void* buffer;
  PI_ProgressFn progress;
  void* progressContext;
} DCP_TransferS;

typedef void* DCP_HCONNECT;

#define DCP_ERR_NOT_IMPLEMENTED (-2)
#define DCP_ERR_DISABLED (-7)

/* ---------------------------------------------------------------------------------------- */
/* Command extensions ("CXP_") and panes ("PXP_")                                            */

typedef struct CXP_CommandS {
  uint32_t flags; /* CXP_COMMAND_LONG: all 276 bytes are valid */
  /* long form only: the image types (format IDs) a CXP_NEEDS_LISTED_TYPES command accepts,
     ended by the first 0 */
  uint32_t types[16];
  uint8_t reserved68[44];
  char name[120];
  uint32_t value;
  uint8_t reserved236[36];
  uint32_t selection; /* long form only: CXP_NEEDS_* requirement bits */
} CXP_CommandS;

/* The requirement bits of a command's selection word: the items it is offered for. */
#define CXP_NOT_ONE_ITEM 0x001
#define CXP_NOT_SEVERAL_ITEMS 0x002
#define CXP_NO_FILES 0x004
#define CXP_IMAGES_ONLY 0x008
#define CXP_NO_FOLDERS 0x010
#define CXP_NO_ROOTS 0x020
#define CXP_NO_READ_ONLY 0x040
#define CXP_FILE_SYSTEM_ONLY 0x080
#define CXP_NEEDS_LISTED_TYPES 0x100
#define CXP_WRITABLE_TYPES_ONLY 0x200
#define CXP_ALLOWED_WITHOUT_ITEMS 0x400

#define CXP_COMMAND_LONG 0x01
#define CXP_COMMAND_PATHS 0x02
#define CXP_COMMAND_SHORT_SIZE 236

typedef struct CXP_ItemS {
  uint32_t properties; /* CXP_ITEM_* */
  const char* path;    /* a real file: archive members arrive extracted unless CXP_COMMAND_PATHS */
  uint32_t value;      /* the item's integer client field 3 */
  uint32_t field12;
  uint32_t field16;
} CXP_ItemS;

#define CXP_ITEM_FILE 0x04
#define CXP_ITEM_IMAGE 0x08
#define CXP_ITEM_FOLDER 0x10
#define CXP_ITEM_ROOT 0x20 /* a drive or share root */
#define CXP_ITEM_READ_ONLY 0x40

/* Records the host's callbacks fill or read (shared by the command and pane kinds). */

typedef struct CXP_ImageInfoS {
  uint32_t zero;
  int32_t width;
  int32_t height;
  uint32_t formatId;
  int32_t bitsPerPixel;
  int32_t bitsPerSample; /* of the first page, as its decoder reports it */
  int32_t pageCount;
} CXP_ImageInfoS;

typedef struct CXP_PageInfoS {
  uint32_t zero;
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  int32_t bitsPerSample; /* as the decoder reports it */
} CXP_PageInfoS;

typedef struct CXP_DecodeRequestS {
  uint32_t flags; /* CXP_DECODE_* */
  int32_t page;
  int32_t width; /* a box the page is fitted into; 0 keeps the page's own size */
  int32_t height;
  void* dib; /* out: packed DIB from hostAlloc; the plug-in releases it with hostFree */
  PI_ProgressFn progress;
  void* progressContext;
} CXP_DecodeRequestS;

#define CXP_DECODE_SIZE 0x01    /* a page decode uses width and height */
#define CXP_DECODE_DISPLAY 0x02 /* the window's gamma and the screen's depth */
#define CXP_DECODE_DITHER 0x04  /* dither rather than map to the nearest colour */

/* A property by name ("Description", "Date", "Author", "Notes", "Rating", "Keywords", any
 * case). Read: the host sets data (a block from hostAlloc the plug-in releases with
 * hostFree), size and type. Written: the plug-in's data of size bytes, which holds the whole
 * value: a text with or without its zero, a list whose final empty text ends exactly at size,
 * a date of exactly 8 bytes. */
typedef struct CXP_PropertyS {
  int32_t field0;
  const char* name;
  char* data;
  int32_t size;
  int32_t type; /* CXP_PROPERTY_* */
} CXP_PropertyS;

#define CXP_PROPERTY_TEXT 1
#define CXP_PROPERTY_LIST 2 /* texts each ended by a zero byte, one more zero byte at the end */
#define CXP_PROPERTY_DATE 3 /* the catalog's file time: 100 ns since 1601 UTC, little-endian */

/* The request of the item-selection dialog. field0 holds the record's size in bytes: the host
 * reads a field after `paths` only when that size covers it, so an older, shorter record (or
 * one whose size is 0) still works and simply asks for none of them. */
typedef struct CXP_SelectRequestS {
  uint32_t field0;
  uint32_t field4;
  void* owner;       /* QWidget* owning the dialog */
  char* paths;       /* out: the chosen paths as a list (CXP_PROPERTY_LIST layout) from hostAlloc */
  const char* title; /* zero-terminated window title, or null for the dialog's own */
  const char* initial;  /* paths selected at the start (CXP_PROPERTY_LIST layout), or null */
  uint32_t initialSize; /* bytes of `initial`; the host never reads past them */
  uint32_t filterFlags; /* CXP_SELECT_*: what the list of available items leaves out */
  uint32_t filterExtensionSwitch; /* CXP_SELECT_BMP_JPG counts only while non-zero */
} CXP_SelectRequestS;

#define CXP_SELECT_NO_ROOTS 0x02    /* drive and share roots */
#define CXP_SELECT_NO_FOLDERS 0x04  /* folders (archives are not folders here) */
#define CXP_SELECT_NO_FILES 0x08    /* everything that is not a folder */
#define CXP_SELECT_IMAGES_ONLY 0x10 /* everything that is not an image */
#define CXP_SELECT_ENCODABLE 0x20   /* types no encoder writes */
#define CXP_SELECT_WRITABLE 0x40    /* read-only items */
#define CXP_SELECT_BMP_JPG 0x100    /* types other than "bmp" and "jpg" */

/* Host callbacks. Each answers 0 or a negative code. Item callbacks use the item's path. */
typedef int32_t (*CXH_ItemImageInfoFn)(const CXP_ItemS* item, CXP_ImageInfoS* info);
typedef int32_t (*CXH_ItemPageInfoFn)(const CXP_ItemS* item, int32_t page, CXP_PageInfoS* info);
typedef int32_t (*CXH_DecodeItemFn)(const CXP_ItemS* item, CXP_DecodeRequestS* request);
typedef int32_t (*CXH_ItemPropertyFn)(const CXP_ItemS* item, CXP_PropertyS* property);
typedef int32_t (*CXH_FileImageInfoFn)(const char* path, CXP_ImageInfoS* info);
typedef int32_t (*CXH_FilePageInfoFn)(const char* path, int32_t page, CXP_PageInfoS* info);
typedef int32_t (*CXH_DecodeFileFn)(const char* path, CXP_DecodeRequestS* request);
/* Writes a packed DIB of dibSize bytes as a one-page file of the format. */
typedef int32_t (*CXH_EncodeBitmapFn)(uint32_t formatId, const void* params, const char* path,
                                      const void* dib, uint32_t dibSize, PI_ProgressFn progress,
                                      void* progressContext);
typedef int32_t (*CXH_DefaultEncodeParamsFn)(uint32_t formatId, uint32_t* size, void* buffer);
typedef int32_t (*CXH_EncodeParamsDialogFn)(uint32_t formatId, void* parent, void* params);
/* The format entries of every enabled encoder: *count receives their number; with an array,
 * *count is first the array's capacity and at most that many pointers are written. */
typedef int32_t (*CXH_EncoderFormatsFn)(int32_t* count, const IEP_FormatInfoS** formats);
typedef int32_t (*CXH_FilePropertyFn)(const char* path, CXP_PropertyS* property);
typedef int32_t (*CXH_SelectItemsFn)(CXP_SelectRequestS* request);
typedef int32_t (*CXH_SetFilePropertyFn)(const char* path, const CXP_PropertyS* property);

typedef struct CXP_HostCallbacksS {
  CXH_ItemImageInfoFn itemImageInfo;
  CXH_ItemPageInfoFn itemPageInfo;
  CXH_DecodeItemFn decodeItemImage;
  CXH_DecodeItemFn decodeItemPage;
  CXH_ItemPropertyFn getItemProperty;
  CXH_FileImageInfoFn fileImageInfo;
  CXH_FilePageInfoFn filePageInfo;
  CXH_DecodeFileFn decodeFileImage;
  CXH_DecodeFileFn decodeFilePage;
  CXH_EncodeBitmapFn encodeBitmap;
  CXH_DefaultEncodeParamsFn defaultEncodeParams;
  CXH_EncodeParamsDialogFn encodeParamsDialog;
  CXH_EncoderFormatsFn encoderFormats;
  CXH_FilePropertyFn getFileProperty;
  CXH_SelectItemsFn selectItems;
  CXH_SetFilePropertyFn setFileProperty;
} CXP_HostCallbacksS;

typedef struct CXP_InvocationS {
  uint32_t magic; /* 2047 */
  uint32_t command;
  uint32_t itemCount;
  const CXP_ItemS* items;
  void* parent; /* QWidget* */
  CXP_HostCallbacksS callbacks;
  uint32_t reserved[9];
} CXP_InvocationS;

#define CXP_ERR_BUSY (-2)
#define CXP_ERR_PARAM (-3)
#define CXP_ERR_NOT_IMPLEMENTED (-4)
#define CXP_ERR_UNSUPPORTED (-5)
#define CXP_ERR_CANCELLED (-6)
#define CXP_ERR_DISABLED (-11)

/* One pane of a pane plug-in (the records its information lists). */
typedef struct PXP_PaneS {
  uint32_t size;  /* of this record */
  uint32_t flags; /* the same bits as a command's selection flags */
  char name[120]; /* NUL-terminated */
  int32_t iconIndex;
} PXP_PaneS;

/* Pane callbacks: `host` is PXP_StartS.host, handed back. */
typedef int32_t (*PXH_NotSupportedFn)(void);
/* A list (CXP_PROPERTY_LIST layout) of the selected paths; the focused item's path as one
 * NUL-terminated text, or null without one. Blocks from hostAlloc. */
typedef int32_t (*PXH_PathsFn)(void* host, char** paths);
typedef int32_t (*PXH_FilePropertyFn)(void* host, const char* path, CXP_PropertyS* property);
typedef int32_t (*PXH_ThumbnailFn)(void* host, const char* path, CXP_DecodeRequestS* request);

typedef struct PXP_HostCallbacksS {
  CXH_FileImageInfoFn fileImageInfo;
  CXH_FilePageInfoFn filePageInfo;
  PXH_NotSupportedFn notSupported; /* always -4 */
  CXH_DecodeFileFn decodeFile;
  CXH_DecodeFileFn decodeFilePage;
  CXH_EncodeBitmapFn encodeBitmap;
  CXH_DefaultEncodeParamsFn defaultEncodeParams;
  CXH_EncodeParamsDialogFn encodeParamsDialog;
  CXH_EncoderFormatsFn encoderFormats;
  PXH_PathsFn selectedPaths;
  PXH_PathsFn focusedPath;
  PXH_FilePropertyFn getFileProperty;
  PXH_ThumbnailFn thumbnail;
} PXP_HostCallbacksS;

typedef struct PXP_StartS {
  uint32_t zero;
  uint32_t magic; /* 4095 */
  uint32_t pane;
  void* parent;        /* QWidget* */
  uint32_t identifier; /* the number of the pane notification message */
  void* paneWindow;    /* out: QWidget*, a child of parent */
  PXP_HostCallbacksS callbacks;
  uint32_t reserved[7];
  void* host; /* the browser, handed back to the callbacks that take a host */
} PXP_StartS;

/* The pane notification: the browser sends the pane window a QEvent of this type (a
 * PXP_NotifyEvent, plugins/pane_notify_event.h) carrying the message number and a record
 * {8, 3} when its current item changed. */
#define PXP_NOTIFY_EVENT 32512
typedef struct PXP_NotifyS {
  int32_t code;   /* 8 */
  int32_t detail; /* 3 */
} PXP_NotifyS;

#define PXP_ERR_NOT_IMPLEMENTED (-4)
#define PXP_ERR_DISABLED (-6)

/* ---------------------------------------------------------------------------------------- */
/* Entry points. Declaring them here gives every plug-in a checked signature, and exports its  */
/* definitions even when it builds with hidden visibility.                                   */

#define PI_COMMON_ENTRIES(P)                                                 \
  PI_EXPORT int32_t P##Init(const PI_HostInfoS* host);                       \
  PI_EXPORT int32_t P##Free(void);                                           \
  PI_EXPORT int32_t P##GetPlugInInfo(const void** info);                     \
  PI_EXPORT int32_t P##Help(void* parent, uint32_t command, uintptr_t data); \
  PI_EXPORT int32_t P##ErrorHandler(const int32_t* quiet);

PI_COMMON_ENTRIES(IDP_)
PI_COMMON_ENTRIES(IEP_)
PI_COMMON_ENTRIES(AMP_)
PI_COMMON_ENTRIES(DCP_)
PI_COMMON_ENTRIES(CXP_)
PI_COMMON_ENTRIES(PXP_)
#undef PI_COMMON_ENTRIES

/* Text of the plug-in's own codes (below -999): 0 when a NUL-terminated text was written. The
 * camera's entry is resolved but never called; the command and pane kinds have none. */
PI_EXPORT int32_t IDP_GetError(int32_t code, char* buffer, uint32_t size);
PI_EXPORT int32_t IEP_GetError(int32_t code, char* buffer, uint32_t size);
PI_EXPORT int32_t AMP_GetError(int32_t code, char* buffer, uint32_t size);
PI_EXPORT int32_t DCP_GetError(int32_t code, char* buffer, uint32_t size);

/* Settings dialogs; the camera kind takes a second argument, always -1. */
PI_EXPORT int32_t IDP_ShowPlugInDialog(void* parent);
PI_EXPORT int32_t IEP_ShowPlugInDialog(void* parent);
PI_EXPORT int32_t AMP_ShowPlugInDialog(void* parent);
PI_EXPORT int32_t DCP_ShowPlugInDialog(void* parent, int32_t minusOne);
PI_EXPORT int32_t CXP_ShowPlugInDialog(void* parent);
PI_EXPORT int32_t PXP_ShowPlugInDialog(void* parent);

/* Decoder entries. */
PI_EXPORT int32_t IDP_OpenImage(const IDP_OpenRequestS* request, IDP_HIMAGE* image);
PI_EXPORT int32_t IDP_CloseImage(IDP_HIMAGE image);
PI_EXPORT int32_t IDP_GetImageInfo(IDP_HIMAGE image, IDP_ImageInfoS* info);
PI_EXPORT int32_t IDP_GetPageInfo(IDP_HIMAGE image, int32_t page, IDP_PageInfoS* info);
PI_EXPORT int32_t IDP_PageDecode(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                                 IDP_PageOutputS* output);
PI_EXPORT int32_t IDP_PageDecodeStart(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                                      IDP_BandLayoutS* layout);
PI_EXPORT int32_t IDP_PageDecodeStep(IDP_HIMAGE image, IDP_BandS* band);
PI_EXPORT int32_t IDP_PageDecodeStop(IDP_HIMAGE image);
/* Optional. IDP_ERR_NOT_IMPLEMENTED for a page it does not deliver this way: the host then
 * asks IDP_PageDecode. */
PI_EXPORT int32_t IDP_PageDecodeInto(IDP_HIMAGE image, const IDP_DecodeParamsS* params,
                                     IDP_RowTargetS* target);
PI_EXPORT int32_t IDP_GetMetadata(IDP_HIMAGE image, int32_t page, PI_MetadataItemS** list);
PI_EXPORT int32_t IDP_FreeMetadata(PI_MetadataItemS* list);
PI_EXPORT int32_t IDP_GetEmbeddeddata(IDP_HIMAGE image, int32_t page, uint32_t zero,
                                      PI_MetadataBlockS** list);
PI_EXPORT int32_t IDP_FreeEmbeddeddata(PI_MetadataBlockS* list);
PI_EXPORT int32_t IDP_GetAudio(IDP_HIMAGE image, const IDP_ExtractRequestS* request);
PI_EXPORT int32_t IDP_GetColorProfile(IDP_HIMAGE image, const IDP_ExtractRequestS* request);
PI_EXPORT int32_t IDP_CreateView(IDP_ViewRequestS* request);
PI_EXPORT int32_t IDP_PreTranslateMessage(void* view, void* event);

/* Encoder entries. */
PI_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t formatId, uint32_t* size, void* buffer);
PI_EXPORT int32_t IEP_ShowEncodeParamsDialog(uint32_t formatId, void* parent, void* params);
PI_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t formatId, const void* params, uint32_t* count,
                                           uint32_t* formats);
PI_EXPORT int32_t IEP_ImageEncode(const IEP_TargetS* target, const void* params,
                                  const IEP_PagePositionS* position, const IEP_PageS* page,
                                  const IEP_ProgressS* progress);
PI_EXPORT int32_t IEP_ImageEncodeStart(uint32_t one, const IEP_TargetS* target,
                                       const IEP_PagePositionS* position, IEP_HENCODE* handle);
PI_EXPORT int32_t IEP_ImageEncodePage(IEP_HENCODE handle, int32_t index, const void* params,
                                      const IEP_PageS* page, const IEP_ProgressS* progress);
PI_EXPORT int32_t IEP_ImageEncodeFinish(IEP_HENCODE handle, const IEP_ProgressS* progress);
PI_EXPORT int32_t IEP_SetAudio(const char* path, int32_t page, const char* audioPath,
                               const IEP_ProgressS* progress);
PI_EXPORT int32_t IEP_SetColorProfile(void);
PI_EXPORT int32_t IEP_SetMetadata(const char* path, int32_t page, const PI_MetadataItemS* list,
                                  const IEP_ProgressS* progress);
/* Optional. Writes page `sourcePage` of the file `source` (of the encoder's format) as page
 * `index` of the started encode, its stored data copied unchanged and `metadata` as the
 * page's metadata; IEP_ERR_NOT_IMPLEMENTED for a page it cannot copy that way (the host then
 * decodes and encodes it). */
PI_EXPORT int32_t IEP_ImageEncodeCopyPage(IEP_HENCODE handle, int32_t index, const char* source,
                                          int32_t sourcePage, const PI_MetadataItemS* metadata);
/* Optional. The page `page` describes (its header, metadata and profile; its `bits` unused)
 * with its pixels from `rows`: written as IEP_ImageEncode writes it when `handle` is null, else
 * as page `index` of the started encode (IEP_ImageEncodePage). IEP_ERR_NOT_IMPLEMENTED, before
 * any row is asked for, for a format or page that needs the whole picture at once (the host
 * then hands the page over whole). */
PI_EXPORT int32_t IEP_ImageEncodeRows(IEP_HENCODE handle, const IEP_TargetS* target, int32_t index,
                                      const void* params, const IEP_PageS* page,
                                      const IEP_RowSourceS* rows, const IEP_ProgressS* progress);
/* Lossless JPEG transform, looked up without a kind prefix; non-zero on success. `operation`
 * is 1 to 7 as in the IJG transform set, with PI_JPEGTRANS_TRIM added when edges that are
 * not whole blocks may be dropped (else such a picture is refused). On failure the message
 * goes into `errorText` when it is given (PI_JPEGTRANS_ERROR_BYTES with its NUL). */
#define PI_JPEGTRANS_TRIM 0x100
#define PI_JPEGTRANS_ERROR_BYTES 256
PI_EXPORT int32_t JPEGTrans(const char* source, const char* destination, int32_t operation,
                            PI_ProgressFn progress, void* context, char* errorText);

/* Archive entries. */
PI_EXPORT int32_t AMP_OpenArchive(const AMP_OpenRequestS* request, AMP_HARCHIVE* archive);
PI_EXPORT int32_t AMP_CloseArchive(AMP_HARCHIVE archive, void* zeroed12);
PI_EXPORT int32_t AMP_GetArchiveInfo(AMP_HARCHIVE archive, AMP_ArchiveInfoS* info);
PI_EXPORT int32_t AMP_FileDecode(AMP_HARCHIVE archive, const AMP_FileInfoS* member,
                                 const AMP_ExtractTargetS* target);
PI_EXPORT int32_t AMP_FileDecodeStart(AMP_HARCHIVE archive, AMP_HDECODE* decode,
                                      const AMP_FileInfoS* member,
                                      const AMP_ExtractTargetS* target);
PI_EXPORT int32_t AMP_FileDecodeStep(AMP_HDECODE decode, AMP_ExtractStatusS* status);
PI_EXPORT int32_t AMP_FileDecodeStop(AMP_HDECODE decode);
PI_EXPORT int32_t AMP_CreateArchive(const AMP_CreateRequestS* request, AMP_HARCHIVE* archive);
PI_EXPORT int32_t AMP_DeleteFiles(void);
PI_EXPORT int32_t AMP_AddFiles(AMP_HARCHIVE archive, const void* params, const AMP_FileListS* files,
                               uint32_t* zeroed);
PI_EXPORT int32_t AMP_RenameFiles(void);
PI_EXPORT int32_t AMP_GetDefaultAddParams(uint32_t formatId, uint32_t* size, void* buffer);
PI_EXPORT int32_t AMP_ShowAddParamsDialog(void);

/* Camera entries. */
PI_EXPORT int32_t DCP_Connect(uint32_t* zero, DCP_HCONNECT* connection);
PI_EXPORT int32_t DCP_Disconnect(DCP_HCONNECT connection);
/* Optional: connects to the camera of a model on a port the host names. */
PI_EXPORT int32_t DCP_ConnectPort(const char* model, const char* port, DCP_HCONNECT* connection);
PI_EXPORT int32_t DCP_GetDirInfo(DCP_HCONNECT connection, const uint32_t* oneAndZero,
                                 DCP_DirInfoS** dir);
PI_EXPORT int32_t DCP_FreeDirInfo(DCP_DirInfoS* dir);
PI_EXPORT int32_t DCP_FreeFileInfo(DCP_FileInfoS* info);
PI_EXPORT int32_t DCP_GetFileInfo(DCP_HCONNECT connection, uint32_t id, uint32_t one,
                                  DCP_FileInfoS** info);
PI_EXPORT int32_t DCP_GetFile(DCP_HCONNECT connection, uint32_t id, const DCP_TransferS* transfer);
PI_EXPORT int32_t DCP_GetFileStart(void);
PI_EXPORT int32_t DCP_GetFileStep(void);
PI_EXPORT int32_t DCP_GetFileStop(void);
PI_EXPORT int32_t DCP_DeleteFile(DCP_HCONNECT connection, uint32_t id);
PI_EXPORT int32_t DCP_TakePicture(void);
PI_EXPORT int32_t DCP_TakePictureConfig(void);

/* Command-extension and pane entries. */
PI_EXPORT int32_t CXP_InvokeCommand(const CXP_InvocationS* invocation, uint32_t* result);
PI_EXPORT int32_t PXP_StartPane(PXP_StartS* start);
PI_EXPORT int32_t PXP_PreTranslateMessage(void* view, void* event);

/* Optional file-level exports (no kind prefix). */
/* The icon with that index as PNG bytes owned by the plug-in; 0 on success. */
PI_EXPORT int32_t APL_GetIcon(int32_t iconIndex, int32_t large, const uint8_t** png,
                              uint32_t* size);
/* The file version, four numbers (major, minor, third, fourth); 0 on success. */
PI_EXPORT int32_t APL_GetFileVersion(uint32_t version[4]);

/* ---------------------------------------------------------------------------------------- */
/* Layouts that stored copies depend on.                                                      */

#if defined(__cplusplus)
#define PI_STATIC_ASSERT static_assert
#else
#define PI_STATIC_ASSERT _Static_assert
#endif
PI_STATIC_ASSERT(offsetof(PI_HostInfoS, productName) + 40 == 84, "host record");
PI_STATIC_ASSERT(offsetof(PI_PlugInInfoS, formats) >= 56, "info record prefix");
PI_STATIC_ASSERT(offsetof(PI_PlugInInfoS, formatCount) == 52, "info record prefix");
PI_STATIC_ASSERT(offsetof(PXP_PlugInInfoS, paneCount) == 56, "pane info prefix");
PI_STATIC_ASSERT(offsetof(IDP_FormatInfoS, extensions) >= 56, "decoder entry");
PI_STATIC_ASSERT(sizeof(IEP_FormatInfoS) == 68, "encoder entry");
PI_STATIC_ASSERT(sizeof(DCP_FormatInfoS) == 52, "camera entry");
PI_STATIC_ASSERT(sizeof(DCP_PictureS) == 48, "camera picture");
PI_STATIC_ASSERT(sizeof(CXP_CommandS) == 276, "command entry");
PI_STATIC_ASSERT(sizeof(AMP_FileInfoS) == 368, "archive member");
PI_STATIC_ASSERT(sizeof(PI_BITMAPINFOHEADER) == 40, "bitmap header");
PI_STATIC_ASSERT(sizeof(IDP_BandLayoutS) == 1060, "band layout");
PI_STATIC_ASSERT(sizeof(IDP_ImageInfoS) == 28, "image information");
PI_STATIC_ASSERT(sizeof(IDP_PageInfoS) == 64, "page information");
PI_STATIC_ASSERT(sizeof(PI_MetadataBlockS) == 40, "embedded-data block");
PI_STATIC_ASSERT(sizeof(CXP_ImageInfoS) == 28, "command image information");
PI_STATIC_ASSERT(sizeof(CXP_PageInfoS) == 20, "command page information");
PI_STATIC_ASSERT(offsetof(PXP_PaneS, name) == 8 && offsetof(PXP_PaneS, iconIndex) == 128,
                 "pane record");
#undef PI_STATIC_ASSERT

#ifdef __cplusplus
}
#endif

#endif /* PICORA_PLUGINS_PLUGIN_ABI_H */
