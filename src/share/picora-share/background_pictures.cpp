#include "background_pictures.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace picora_share {
namespace {

struct Signature {
  std::size_t offset;
  std::string_view bytes;
  const char* contentType;
};

// The first bytes each picture format the pages may use starts with. WebP also needs
// "RIFF" at 0, checked below.
constexpr Signature kSignatures[] = {
    {0, std::string_view("\xFF\xD8\xFF", 3), "image/jpeg"},
    {0, std::string_view("\x89PNG\r\n\x1A\n", 8), "image/png"},
    {0, "GIF87a", "image/gif"},
    {0, "GIF89a", "image/gif"},
    {0, "BM", "image/bmp"},
    {0, std::string_view("II*\0", 4), "image/tiff"},
    {0, std::string_view("MM\0*", 4), "image/tiff"},
    {8, "WEBP", "image/webp"},
};

const char* PictureTypeOf(std::string_view head) {
  for (const Signature& s : kSignatures) {
    if (head.size() < s.offset + s.bytes.size()) continue;
    if (head.substr(s.offset, s.bytes.size()) != s.bytes) continue;
    if (s.offset == 8 && head.substr(0, 4) != "RIFF") continue;
    return s.contentType;
  }
  return nullptr;
}

}  // namespace

std::string BackgroundUrl(Background which) {
  switch (which) {
    case Background::kHome:
      return "/background/home";
    case Background::kHeader:
      return "/background/header";
    case Background::kPage:
      break;
  }
  return "/background/page";
}

std::optional<Background> BackgroundOfPath(std::string_view path) {
  for (Background which : {Background::kHome, Background::kHeader, Background::kPage})
    if (path == BackgroundUrl(which)) return which;
  return std::nullopt;
}

std::optional<std::string> BackgroundPath(const share::PhotoServerHtmlSettings& html,
                                          Background which) {
  const std::string* path = nullptr;
  switch (which) {
    case Background::kHome:
      if (html.homePage.useBkgImage) path = &html.homePage.bkgImage;
      break;
    case Background::kHeader:
      if (html.header.useBkgImage) path = &html.header.bkgImage;
      break;
    case Background::kPage:
      if (html.page.bkgColorType == 1) path = &html.page.bkgImage;
      break;
  }
  if (!path || path->empty()) return std::nullopt;
  return *path;
}

std::optional<PictureFile> OpenPictureFile(const std::string& path) {
  // Non-blocking, so that a FIFO put where the picture was cannot hold a server thread; the
  // regular-file test below refuses it and every other kind of file.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat st {};
  char head[12];
  ssize_t got = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) got = ::pread(fd, head, sizeof head, 0);
  const char* type = got > 0 ? PictureTypeOf(std::string_view(head, std::size_t(got))) : nullptr;
  if (!type) {
    ::close(fd);
    return std::nullopt;
  }
  // Back to blocking reads for the library that sends the file.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return PictureFile{fd, std::uint64_t(st.st_size), type};
}

bool BackgroundUsable(const share::PhotoServerHtmlSettings& html, Background which) {
  const std::optional<std::string> path = BackgroundPath(html, which);
  if (!path) return false;
  const std::optional<PictureFile> file = OpenPictureFile(*path);
  if (!file) return false;
  ::close(file->fd);
  return true;
}

}  // namespace picora_share
