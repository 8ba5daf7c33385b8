// The MPV album's manifest, its thumbnails and its player page.
#include "disc/transcode/mpv_builder.h"

#include <time.h>

#include <QFile>
#include <QString>
#include <atomic>
#include <cstdarg>
#include <filesystem>
#include <memory>

#include "imaging/dib.h"
#include "model/dir_entry.h"
#include "plugins/image/decode_params.h"
#include "plugins/image/encode.h"
#include "plugins/image/image.h"
#include "plugins/plugin_abi.h"

namespace disc {

namespace {

namespace fs = std::filesystem;

// The vocabularies the manifest is written in.
constexpr const char* kManifestNs = "http://ns.osta.org/manifest/1.0/";
constexpr const char* kCoreNs = "http://ns.osta.org/mpv/1.0/";
constexpr const char* kPresentationNs = "http://ns.osta.org/mpv/presentation/1.0/";
constexpr const char* kNmfNs = "http://ns.osta.org/nmf/1.0/";
constexpr const char* kBasicProfile = "http://ns.osta.org/mpv/basic/1.0/";
// Same text as kPresentationNs, but written as the content of a Profile element and not bound to a
// prefix.
constexpr const char* kPresentationProfile = "http://ns.osta.org/mpv/presentation/1.0/";
// Creator, description and title belong to the elements vocabulary and the created date to the
// terms one, so WriteAlbum writes two Properties blocks, each with its own default namespace.
constexpr const char* kDublinCoreElements = "http://purl.org/dc/elements/1.1/";
constexpr const char* kDublinCoreTerms = "http://purl.org/dc/terms/";

constexpr int kThumbnailWidth = 160;
constexpr int kThumbnailHeight = 120;

// Atomic, so builders working on different threads still draw different ids.
std::atomic<int> nextFileId{1};

struct FileCloser {
  // unique_ptr skips its deleter for a null pointer, so a failed fopen never reaches fclose.
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool AllowedInXml(char32_t c) {
  // The character ranges of XML 1.0, which leave out the surrogates, U+FFFE and U+FFFF. A
  // character outside them may not be written as a numeric reference either, so XmlEscape has to
  // drop it.
  return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
         (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

const char* CMPVBuilder::CMPVFile::GetElementName() const {
  switch (kind) {
    case kStill:
      return "Still";
    case kAudio:
      return "Audio";
    case kVideo:
      return "Video";
    default:
      return "";
  }
}

const char* CMPVBuilder::CMPVFile::GetRefElementName() const {
  switch (kind) {
    case kStill:
      return "StillRef";
    case kAudio:
      return "AudioRef";
    case kVideo:
      return "VideoRef";
    default:
      return "";
  }
}

std::string XmlEscape(const std::string& text) {
  // QString takes broken UTF-8 as U+FFFD.
  const QString wide = QString::fromUtf8(text.data(), qsizetype(text.size()));
  std::string out;
  out.reserve(text.size());
  // One pass over whole code points, so the "&" of a reference just written is not escaped again.
  // Each `continue` in the switch goes on with this loop, past the range test below.
  for (const char32_t c : wide.toUcs4()) {
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&apos;";
        continue;
      default:
        break;
    }
    if (!AllowedInXml(c)) continue;
    out += QString::fromUcs4(&c, 1).toStdString();
  }
  return out;
}

int WriteFormatted(std::FILE* file, const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  // Measuring uses up `args`, so the second pass needs a copy taken before it.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  if (length < 0) {
    va_end(again);
    return 0;
  }
  // The measured length leaves out the ending zero: "ID%.6X" with 26 gives "ID00001A", a length of
  // 8 and a buffer of 9, of which 8 bytes go to the file.
  auto buffer = std::make_unique<char[]>(std::size_t(length) + 1);
  std::vsnprintf(buffer.get(), std::size_t(length) + 1, format, again);
  va_end(again);
  return int(std::fwrite(buffer.get(), 1, std::size_t(length), file));
}

CMPVBuilder::CMPVBuilder(const std::string& tempFolder) : folder_(tempFolder + "/MPV") {
  std::error_code error;
  // The error-code overloads report a failure without throwing. create_directory makes one level
  // only, so `tempFolder` itself must already exist.
  fs::remove_all(folder_, error);
  fs::create_directory(folder_, error);
}

CMPVBuilder::~CMPVBuilder() = default;

void CMPVBuilder::RegisterFolder(std::vector<std::string>& paths) const {
  paths.push_back(folder_);
}

int CMPVBuilder::AddFile(const DirEntryRefCountPtr& item, const std::string& discPath) {
  CMPVFile file;
  file.item = item;
  file.path = discPath;
  // fetch_add gives the value before the increment, so the first file of the process gets 1. The
  // kind is settled once, here, and the writing methods rely on it.
  file.id = nextFileId.fetch_add(1);
  file.kind = ClassifyFile(file);
  files_.push_back(std::move(file));
  return 1;
}

int CMPVBuilder::ClassifyFile(const CMPVFile& file) {
  // The first test that holds decides, audio before video before image. A kOther file stays in
  // files_, but WriteAlbum does not refer to it, so it never reaches the manifest.
  if (!file.item) return kOther;
  if (file.item->IsAudio()) return kAudio;
  if (file.item->IsVideo()) return kVideo;
  if (file.item->IsImage()) return kStill;
  return kOther;
}

std::string CMPVBuilder::FormatUtcNow() {
  const time_t now = ::time(nullptr);
  struct tm utc {};
  ::gmtime_r(&now, &utc);
  char text[96];
  // struct tm counts years from 1900 and months from 0: 124 and 0 give "2024-01".
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
  return text;
}

int CMPVBuilder::WriteManifest(const std::string& path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "wbe"));
  if (!file) return 0;
  std::FILE* f = file.get();
  // Clears the marks of an earlier call, so that writing again starts from the same state.
  for (CMPVFile& record : files_) record.referenced = 0;
  WriteFormatted(f, "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n");
  WriteFormatted(f,
                 "<file:Manifest xmlns:file=\"%s\" xmlns:mpv=\"%s\" xmlns:mpvp=\"%s\" "
                 "xmlns:nmf=\"%s\" >\n",
                 kManifestNs, kCoreNs, kPresentationNs, kNmfNs);
  WriteFormatted(f,
                 "<nmf:Metadata> <ManifestProperties xmlns=\"%s\"> <ProfileBag> <Profile>%s"
                 "</Profile> <Profile>%s</Profile> </ProfileBag> </ManifestProperties> "
                 "</nmf:Metadata>\n",
                 kManifestNs, kBasicProfile, kPresentationProfile);
  // WriteAlbum sets the `referenced` marks that WriteAssetList reads; in the other order the asset
  // list would be empty.
  WriteAlbum(f);
  WriteAssetList(f);
  WriteFormatted(f, "</file:Manifest>\n");
  return 1;
}

void CMPVBuilder::WriteAlbum(std::FILE* f) {
  WriteFormatted(f, "<mpvp:Album mpv:id=\"ALB001\">\n<nmf:Metadata>\n<Properties xmlns=\"%s\">\n",
                 kDublinCoreElements);
  WriteFormatted(f, "<creator>%s</creator>\n", XmlEscape(creator_).c_str());
  WriteFormatted(f, "<description>%s</description>\n", XmlEscape(description_).c_str());
  WriteFormatted(f, "<title>%s</title>\n", XmlEscape(title_).c_str());
  WriteFormatted(f, "</Properties><Properties xmlns=\"%s\">\n", kDublinCoreTerms);
  WriteFormatted(f, "<created>%s</created>\n", FormatUtcNow().c_str());
  WriteFormatted(f, "</Properties>\n</nmf:Metadata>\n");
  // Takes the record by reference so that the mark lands in files_. The idRef must match the id
  // WriteAsset writes, so both use "ID" and at least six hex digits: 26 gives "ID00001A".
  const auto refer = [&](CMPVFile& record) {
    record.referenced = 1;
    WriteFormatted(f, "<mpv:%s mpv:idRef=\"ID%.6X\"/>\n", record.GetRefElementName(),
                   unsigned(record.id));
  };
  WriteFormatted(f, "<mpvp:Background>\n");
  // Songs go to the background and the rest to the foreground, hence two passes; within each,
  // files keep the order in which they were added.
  for (CMPVFile& record : files_) {
    if (record.kind == kAudio) refer(record);
  }
  WriteFormatted(f, "</mpvp:Background>\n<mpvp:Foreground>\n");
  for (CMPVFile& record : files_) {
    if (record.kind == kStill || record.kind == kVideo) refer(record);
  }
  WriteFormatted(f, "</mpvp:Foreground>\n</mpvp:Album>\n");
}

void CMPVBuilder::WriteAssetList(std::FILE* f) {
  WriteFormatted(f, "<mpv:AssetList>\n");
  for (const CMPVFile& record : files_) {
    if (record.referenced) WriteAsset(f, record);
  }
  WriteFormatted(f, "</mpv:AssetList>\n");
}

void CMPVBuilder::WriteAsset(std::FILE* f, const CMPVFile& record) {
  const char* element = record.GetElementName();
  const unsigned id = unsigned(record.id);
  WriteFormatted(f, "<mpv:%s mpv:id=\"ID%.6X\">\n", element, id);
  WriteFormatted(f, "<mpv:LastURL>%s</mpv:LastURL>\n", XmlEscape(record.path).c_str());
  // Anything but a song is a still or a video here, because WriteAssetList passes on referenced
  // records only.
  const bool thumbnail = record.kind != kAudio;
  if (thumbnail) {
    WriteFormatted(f, "<mpv:Rendition mpv:renditionUsage=\"thumbnail\">");
    WriteFormatted(f, "<mpv:StillRef mpv:idRef=\"ID%.6Xt\" />", id);
    WriteFormatted(f, "</mpv:Rendition>");
  }
  WriteFormatted(f, "</mpv:%s>\n", element);
  if (!thumbnail) return;
  char name[32];
  std::snprintf(name, sizeof name, "th%.6X.jpg", id);
  // The thumbnail is a Still asset of its own, beside the one it belongs to. The "t" keeps the two
  // ids apart: for id 26 the asset is "ID00001A", its thumbnail "ID00001At" and the file
  // "th00001A.jpg".
  WriteFormatted(f, "<mpv:Still mpv:id=\"ID%.6Xt\">\n", id);
  WriteFormatted(f, "<mpv:LastURL>MPV\\%s</mpv:LastURL>\n", name);
  WriteFormatted(f, "</mpv:Still>\n");
  WriteThumbnail(record, name);
}

bool CMPVBuilder::WriteThumbnail(const CMPVFile& record, const std::string& name) {
  if (!record.item) return false;
  // The unique_ptr owns the image and frees it on each of the early returns below.
  std::unique_ptr<plugins::Image> image(record.item->GetImage(true, 0));
  if (!image) return false;
  plugins::DecodeParams params;
  params.width = kThumbnailWidth;
  params.height = kThumbnailHeight;
  params.bitsPerPixel = 24;
  params.quick = 1;  // a draft decode is enough for a thumbnail
  if (!image->DecodePage(params)) return false;
  imaging::HBITMAP page = image->GetPageBitmap();
  if (!page) return false;
  imaging::Dib dib;
  dib.FromBitmap(page);
  if (dib.IsEmpty()) return false;
  const std::string target = folder_ + "/" + name;
  return plugins::EncodeDibToFile(dib, PI_FORMAT_JPG, nullptr, target.c_str(), nullptr, nullptr) ==
         0;
}

int WritePlayerPage(const std::string& path) {
  QFile resource(":/mpv/player.htm");
  // Opened before the output, so that a missing resource leaves an existing page at `path`
  // untouched.
  if (!resource.open(QIODevice::ReadOnly)) return 0;
  const QByteArray bytes = resource.readAll();
  QFile out(QString::fromStdString(path));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
  // QFile buffers what it writes, so a full disk may show only in the flush. write() gives -1 on
  // an error, which never equals the size.
  return out.write(bytes) == bytes.size() && out.flush() ? 1 : 0;
}

}  // namespace disc
