#pragma once
// Converting media for the disc layouts that consumer players read, over FFmpeg's libraries:
// what a source holds (its streams and duration) and the request and settings records of a
// conversion.
//
// Sources are outside input: they are opened as plain local files only (no other protocol,
// no demuxer that reads further files or addresses, such as playlists or concat lists), so a
// name or a file's content can never reach the network or another file.
#include <cstdint>
#include <string>

namespace disc {

// The output kinds, their letters packed little-endian.
enum TranscodeKind : std::uint32_t {
  kTranscodeWma = 0x00616D77,   // "wma"
  kTranscodeMpa = 0x0061706D,   // "mpa"
  kTranscodeWmv = 0x00766D77,   // "wmv"
  kTranscodeMpeg = 0x6765706D,  // "mpeg"
};

// A header attribute of the Windows Media outputs (a node of a list).
struct WmAttribute {
  std::uint16_t number = 0;     // 1 "Title", 2 "Author", 12 "WM/AlbumTitle", ...
  std::uint16_t dataType = 0;   // 0 DWORD, 1 string, 2 binary, 3 BOOL, 4 QWORD, 5 WORD, 6 GUID
  std::uint32_t length = 0;     // of a binary value
  const void* value = nullptr;  // a string: UTF-16, zero-terminated
  WmAttribute* next = nullptr;
};

struct WmaSettings {
  std::uint8_t profileId[16] = {};
  int profileResource = 0;  // 0: the profile id
  WmAttribute* attributes = nullptr;
};

struct MpaSettings {
  int channels = 2;
  int mode = 0;
  int sampleRate = 44100;
  int bitRate = 192;  // kbit/s
};

struct WmvSettings {
  std::uint8_t profileId[16] = {};
  int profileResource = 0;
  int twoPass = 0;
  int width = 320;
  int height = 240;
  double frameRate = 30.0;
  WmAttribute* attributes = nullptr;
};

struct MpegSettings {
  int channels = 2;
  int mode = 0;
  int sampleRate = 44100;
  int audioBitRate = 192;  // kbit/s
  int reserved1 = 1;
  int reserved2 = 0;
  int formatCode = 5;
  int width = 320;
  int height = 240;
  double frameRate = 30.0;
};

struct TranscodeRequest {
  const char* source = nullptr;
  std::uint32_t start = 0;  // ms
  std::uint32_t end = 0;    // ms
  const char* output = nullptr;
  std::uint32_t kind = 0;          // a TranscodeKind
  const void* settings = nullptr;  // the kind's settings record, or null for its defaults
};

// Progress of a conversion: position and total in 100-ns units; for the video kinds the
// latest frame (its header, bytes and size; null and 0 while none is there). False stops.
using TranscodeProgressFn = bool (*)(void* context, std::uint64_t position, std::uint64_t total,
                                     const void* frameFormat, const void* frame,
                                     std::uint32_t frameSize);

// Converts the request's time range of its source into its output: 0 on success, -1 for a
// bad request (an unknown kind, an empty range, a range past the source's end, a source
// without the streams the kind needs), an unreadable source, a failure or a stop. Nothing is
// left at the output path unless the conversion succeeded. "wma": WMA 2 in ASF; "mpa": MPEG
// audio layer 2; "wmv": Windows Media Video 8 with WMA 2 in ASF (no encoder of the later
// Windows Media Video versions exists here); "mpeg": MPEG-2 video with MPEG audio layer 2 in
// an MPEG-2 program stream. Video comes at the settings' size and constant frame rate; the
// Windows Media kinds carry title, author and album title of the attribute list as tags.
int TranscodeMedia(const TranscodeRequest& request, void* context, TranscodeProgressFn progress);

// The Windows Media name of an attribute number; null for a number without one.
const char* WmAttributeName(int number);

// The source's duration in ms (rounded); 0 when it cannot be read.
std::uint32_t GetMediaDurationMs(const std::string& path);

// 1 video only, 2 audio only, 3 both, 0 neither, -1 unreadable. A picture attached to a song
// (its cover) is not video.
int GetMediaStreams(const std::string& path);

}  // namespace disc
