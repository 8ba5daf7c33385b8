#pragma once
// The three pictures the web page settings may name for the pages' look: the home page's
// welcome background, the header's background and the page's tiled background. Each is
// served under one fixed address and only from the path the settings hold, once that path
// opens as a regular file whose first bytes are those of a picture; a request never names a
// file here.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "share/server/settings/photo_server_settings.h"

namespace picora_share {

enum class Background { kHome, kHeader, kPage };

// The address a page refers to the picture by ("/background/page").
std::string BackgroundUrl(Background which);
// The picture a request path asks for; nullopt for any other path.
std::optional<Background> BackgroundOfPath(std::string_view path);

// The path the settings name for `which` when they switch it on; nullopt when off or empty.
std::optional<std::string> BackgroundPath(const share::PhotoServerHtmlSettings& html,
                                          Background which);

// An opened picture file: the descriptor is the caller's to close or hand on.
struct PictureFile {
  int fd = -1;
  std::uint64_t size = 0;
  const char* contentType = "";
};
// `path` opened as a regular file whose content starts as a JPEG, PNG, GIF, BMP, TIFF or
// WebP picture does; nullopt (nothing left open) for anything else or a missing file.
std::optional<PictureFile> OpenPictureFile(const std::string& path);
// Whether the settings' picture for `which` is on and would be served.
bool BackgroundUsable(const share::PhotoServerHtmlSettings& html, Background which);

}  // namespace picora_share
