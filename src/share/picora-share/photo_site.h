#pragma once
// The pages and files picora-share serves, only from what the user shared:
//
//   /  or /index.html                          the home page (the shares, or one share)
//   /index.html?op=index&shareid=S&folderid=F  a share's folder (or category) of pictures
//   /index.html?op=view&shareid=S&assetid=A    one picture
//   /thumb?shareid=S&assetid=A, /image?...     its reduced copies (JPEG)
//   /files/S/<path below the shared folder>    a folder share's picture file, as it is
//   /asset/S/A                                 any share's picture file, as it is
//   /background/home, /header, /page           the pictures the page settings name
//   POST /login (shareid, password)            a protected share's password
//
// Every id is an integer and nothing else; every text from the catalog or the settings is
// escaped in the pages; a file is served only when it is a picture of the share and, for a
// folder share, lies inside the shared folder once its links are resolved.
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "share/server/settings/photo_server_settings.h"
#include "web_server.h"

namespace picora_share {

enum class Background;
class ShareCatalog;
class ReducedImages;
class Sessions;
struct ShareView;
struct SharedPicture;

class PhotoSite : public RequestHandler {
 public:
  PhotoSite(const share::PhotoServerSettings& settings, ShareCatalog& catalog,
            ReducedImages& images, Sessions& sessions);
  HttpResponse Handle(const HttpRequest& request) override;

 private:
  // The page settings, read again (at most once a second) so that a preview of changed page
  // settings shows on the running server.
  share::PhotoServerSettings Settings();

  HttpResponse Home(const HttpRequest& request);
  HttpResponse SharePage(const HttpRequest& request, const struct RequestTarget& target);
  HttpResponse PicturePage(const HttpRequest& request, const struct RequestTarget& target);
  HttpResponse Reduced(const HttpRequest& request, const struct RequestTarget& target,
                       bool thumbnail);
  HttpResponse BackgroundPicture(Background which);
  HttpResponse FileByPath(const HttpRequest& request, const std::string& rest);
  HttpResponse FileById(const HttpRequest& request, const std::string& rest);
  HttpResponse Login(const HttpRequest& request);
  HttpResponse SendFile(const ShareView& view, const SharedPicture& picture);
  bool MayEnter(const HttpRequest& request, const ShareView& view);

  const std::vector<std::string> deny_;
  std::mutex settingsLock_;
  share::PhotoServerSettings settings_;
  std::chrono::steady_clock::time_point settingsRead_;
  ShareCatalog& catalog_;
  ReducedImages& images_;
  Sessions& sessions_;
};

}  // namespace picora_share
