/*
 * Answers the photo web server's requests. Handle turns away denied addresses, oversized bodies
 * and malformed targets, then picks a handler by path. The handlers for a share's content keep one
 * order: parse the ids, take one catalog snapshot, find the share, check its password, then look
 * up the place or picture. Pages are strings that Document wraps around a content part, while
 * pictures leave as shared bytes or as an open file descriptor. Settings are copied out under a
 * lock, so a request works on its own copy.
 */
#include "photo_site.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <ctime>
#include <optional>

#include "background_pictures.h"
#include "catalog/storage/tables/small_tables.h"
#include "http_request.h"
#include "ip_restrictions.h"
#include "platform/markup.h"
#include "reduced_images.h"
#include "sessions.h"
#include "share_catalog.h"

namespace picora_share {
namespace {

// Every page says whose it is (the program's probe looks for it).
constexpr const char* kSignature = "Picora Share";
// The look of the pages is read from the store again at most once in this time, however many
// requests arrive.
constexpr auto kSettingsInterval = std::chrono::seconds(1);
// The sizes a request may make the server produce, whatever the settings say.
constexpr int kSmallestSide = 16;
constexpr int kLargestThumb = 1024;
constexpr int kLargestImage = 2400;
// A header taller than any the settings dialog makes is a damaged setting.
constexpr int kLargestHeader = 1000;
// The page widths the settings dialog offers, with room for a damaged setting.
constexpr int kNarrowestPage = 320;
constexpr int kWidestPage = 4000;

std::string Esc(const std::string& text) {
  return platform::EscapeMarkup(text);
}

// A COLORREF keeps red in its lowest byte, the reverse of the HTML order: 0x0000FF becomes
// "#ff0000". The masks hold each part to two digits, so '#', six digits and the NUL just fill the
// buffer.
std::string Colour(DWORD colorref) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colorref & 0xFF, (colorref >> 8) & 0xFF,
                (colorref >> 16) & 0xFF);
  return text;
}

// `page` counts from 0 and is left out for the first page. The '&' characters are plain here, so
// markup has to pass the result through Esc, while a Location header takes it unchanged.
std::string ShareUrl(std::int64_t shareId, std::int64_t placeId, std::int64_t page = 0) {
  std::string url = "/index.html?op=index&shareid=" + std::to_string(shareId) +
                    "&folderid=" + std::to_string(placeId);
  if (page > 0) url += "&page=" + std::to_string(page);
  return url;
}

std::string PictureUrl(std::int64_t shareId, std::int64_t assetId) {
  return "/index.html?op=view&shareid=" + std::to_string(shareId) +
         "&assetid=" + std::to_string(assetId);
}

// `kind` becomes the request path, so it has to be one that Handle routes to Reduced: "thumb" or
// "image".
std::string ReducedUrl(const char* kind, std::int64_t shareId, std::int64_t assetId) {
  return std::string("/") + kind + "?shareid=" + std::to_string(shareId) +
         "&assetid=" + std::to_string(assetId);
}

// "no-store" keeps the pages of password-protected shares out of caches and lets changed settings
// show on the next load.
HttpResponse Page(int status, const std::string& html) {
  HttpResponse response;
  response.status = status;
  response.body = html;
  response.headers.emplace_back("Cache-Control", "no-store");
  return response;
}

HttpResponse Plain(int status, const std::string& text) {
  HttpResponse response;
  response.status = status;
  response.contentType = "text/plain; charset=utf-8";
  response.body = text + "\n";
  return response;
}

HttpResponse Redirect(int status, const std::string& location) {
  HttpResponse response = Plain(status, location);
  response.headers.emplace_back("Location", location);
  return response;
}

// The title is escaped here but `content` goes in as it is: callers must escape every name,
// caption or address they put into it.
std::string Document(const share::PhotoServerSettings& settings, const std::string& title,
                     const std::string& content) {
  const auto& page = settings.html.page;
  const auto& header = settings.html.header;
  std::string body = "background:" + Colour(page.bkgColor);
  // The picture file is opened and its first bytes tested for each page built, so the style names
  // the address only when BackgroundPicture could serve it at that moment.
  if (BackgroundUsable(settings.html, Background::kPage))
    body += " url(" + BackgroundUrl(Background::kPage) + ") repeat";
  // A width outside the range is pulled to its nearer end: 100 becomes 320 and 9000 becomes 4000.
  body += ";max-width:" + std::to_string(std::clamp(int(page.width), kNarrowestPage, kWidestPage)) +
          "px;margin:0 auto";
  std::string html = "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + Esc(title) +
                     " - " + kSignature + "</title></head>\n<body style=\"" + body + "\">\n";
  const bool headerText = header.useText && !header.text.empty();
  const bool headerPicture = BackgroundUsable(settings.html, Background::kHeader);
  if (headerText || headerPicture) {
    html += "<div class=\"header\"";
    // The height is set along with the picture, because a background gives an element no height of
    // its own and a header without text would collapse. Text alone takes the height it needs.
    if (headerPicture)
      html += " style=\"height:" + std::to_string(std::clamp(header.height, 0, kLargestHeader)) +
              "px;background:url(" + BackgroundUrl(Background::kHeader) + ") no-repeat\"";
    html += ">" + (headerText ? Esc(header.text) : std::string()) + "</div>\n";
  }
  html += "<h1 style=\"background:" + Colour(page.captionBkgColor) +
          ";color:" + Colour(page.captionTextColor) + "\">" + Esc(title) + "</h1>\n";
  html += content;
  html += "<p class=\"signature\">" + std::string(kSignature) + "</p>\n</body></html>\n";
  return html;
}

std::string SiteName(const share::PhotoServerSettings& settings) {
  return settings.sharedRoots.websiteName.empty() ? kSignature : settings.sharedRoots.websiteName;
}

// The value of an integer parameter: nullopt (absent) when `required` is false; a bad one
// sets `bad`.
std::optional<std::int64_t> IdParameter(const RequestTarget& target, const char* name, bool& bad) {
  // An absent and a malformed value both give nullopt; `bad` tells them apart. It is never reset
  // here, so a caller can pass one flag through several calls and test it once at the end.
  const std::string* text = FindParameter(target.query, name);
  if (!text) return std::nullopt;
  const std::optional<std::int64_t> id = ParseId(*text);
  if (!id) bad = true;
  return id;
}

// 1572864 bytes show as "1.5 MB". Anything below one megabyte is rounded to whole kilobytes, so
// 400 bytes show as "0 KB".
std::string FormatSize(double bytes) {
  char text[32];
  if (bytes >= 1024 * 1024)
    std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024 * 1024));
  else
    std::snprintf(text, sizeof text, "%.0f KB", bytes / 1024);
  return text;
}

std::string FormatFileTime(std::uint64_t filetime) {
  if (filetime == 0) return {};
  // The input counts 100-nanosecond steps since 1601: dividing by 10000000 gives seconds, and
  // 11644473600 seconds lie between 1601 and the Unix epoch. 116444736000000000 therefore gives 0,
  // shown as "1970-01-01 00:00". The result is in UTC.
  const std::time_t seconds = std::time_t(filetime / 10000000ULL) - 11644473600LL;
  std::tm parts{};
  if (!::gmtime_r(&seconds, &parts)) return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &parts);
  return text;
}

// `bits` selects the lines, but their order is fixed by the code below. Every value passes through
// `line`, which escapes it and drops empty ones, so a picture without a caption or a file time
// leaves no blank row. Notes appear on the picture's own page and not in the grid.
std::string Labels(const SharedPicture& picture, DWORD bits, bool imagePage) {
  using namespace share;
  std::string html;
  auto line = [&](const std::string& text) {
    if (!text.empty()) html += "<div>" + Esc(text) + "</div>";
  };
  if (bits & kLabelFileName) line(picture.name);
  if (bits & kLabelFileSize) line(FormatSize(picture.size));
  if ((bits & kLabelDimensions) && picture.width > 0)
    line(std::to_string(picture.width) + " x " + std::to_string(picture.height));
  if (bits & kLabelModified) line(FormatFileTime(picture.modified));
  if ((bits & kLabelRating) && picture.rating > 0) {
    std::string stars;
    // A rating above 5 still shows five stars.
    for (int i = 0; i < std::min(picture.rating, 5); ++i) stars += "★";
    line(stars);
  }
  if (bits & kLabelCaption) line(picture.caption);
  if (imagePage && (bits & kLabelNotes)) line(picture.notes);
  if (bits & kLabelAuthor) line(picture.author);
  return html;
}

// The type follows the name's last extension, whatever the file holds; a name without a dot or
// with an unknown extension is sent as plain bytes.
const char* ContentTypeOf(const std::string& name) {
  const std::size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? "" : name.substr(dot + 1);
  // std::tolower needs a value in the range of unsigned char; a negative char, as in UTF-8 names,
  // would be undefined behaviour.
  for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
  if (extension == "jpg" || extension == "jpeg" || extension == "jpe") return "image/jpeg";
  if (extension == "png") return "image/png";
  if (extension == "gif") return "image/gif";
  if (extension == "bmp") return "image/bmp";
  if (extension == "tif" || extension == "tiff") return "image/tiff";
  if (extension == "webp") return "image/webp";
  return "application/octet-stream";
}

// The picture's file with its links resolved, when it is a regular file the share may
// serve: for a folder share it must lie inside the shared folder.
std::optional<std::string> CheckedFile(const ShareView& view, const SharedPicture& picture) {
  char resolved[PATH_MAX];
  // realpath follows links and removes ".." parts, so the comparison below sees where the file
  // really lies. It fails for a missing file.
  if (!::realpath(picture.path.c_str(), resolved)) return std::nullopt;
  const std::string path = resolved;
  if (view.IsFolderShare()) {
    const std::string& root = view.resolvedRoot;
    // A folder share whose root did not resolve serves nothing, since there is no folder to
    // compare with.
    if (root.empty()) return std::nullopt;
    // The closing slash keeps sibling folders out: with the root "/photos" the file
    // "/photos2/a.jpg" does not start with "/photos/". The root "/" already ends in one, and "//"
    // would match no resolved path.
    const std::string inside = root == "/" ? root : root + "/";
    if (path.compare(0, inside.size(), inside) != 0) return std::nullopt;
  }
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return path;
}

// The hidden field carries the share's id to Login, which has nothing else to tell it which share
// the password is for.
std::string LoginForm(std::int64_t shareId, bool wrong) {
  std::string html;
  if (wrong) html += "<p class=\"error\">密碼不正確。</p>\n";
  html +=
      "<form method=\"post\" action=\"/login\">\n<input type=\"hidden\" name=\"shareid\" "
      "value=\"" +
      std::to_string(shareId) +
      "\">\n<label>請輸入密碼: <input type=\"password\" name=\"password\" "
      "autocomplete=\"current-password\"></label>\n<input type=\"submit\" value=\"確定\">\n"
      "</form>\n";
  return html;
}

std::optional<std::string> SessionToken(const HttpRequest& request) {
  return FindCookie(request.cookieHeader, kSessionCookie);
}

}  // namespace

// The settings passed in count as just read, so Settings does not go to the store during the first
// interval.
PhotoSite::PhotoSite(const share::PhotoServerSettings& settings, ShareCatalog& catalog,
                     ReducedImages& images, Sessions& sessions)
    : deny_(settings.ipRestrictions),
      settings_(settings),
      settingsRead_(std::chrono::steady_clock::now()),
      catalog_(catalog),
      images_(images),
      sessions_(sessions) {}

// Returns a copy made under the lock, so the caller can use it without holding anything while
// another thread refreshes the original.
share::PhotoServerSettings PhotoSite::Settings() {
  std::lock_guard lock(settingsLock_);
  const auto now = std::chrono::steady_clock::now();
  if (now - settingsRead_ >= kSettingsInterval) {
    share::PhotoServerSettings fresh;
    // The "html" and "sharedRoots" parts are taken over; the other values stay as they were at the
    // start. When loading fails the previous values remain in use.
    if (fresh.Load()) {
      settings_.html = fresh.html;
      settings_.sharedRoots = fresh.sharedRoots;
    }
    // The time moves on after a failed load too, so a store that cannot be read is tried once per
    // interval and not by every request.
    settingsRead_ = now;
  }
  return settings_;
}

// A share without a password needs no session. For the others the session must allow this very
// share; a password given for one share does not open the next.
bool PhotoSite::MayEnter(const HttpRequest& request, const ShareView& view) {
  return !view.definition.HasPassword() ||
         sessions_.Allows(SessionToken(request), view.definition.id);
}

HttpResponse PhotoSite::Handle(const HttpRequest& request) {
  // The block list is the one read at start: a changed list takes a restart, as the
  // settings dialog tells the user.
  if (IsAddressDenied(request.clientAddress, deny_)) return Plain(403, "Forbidden");
  if (request.bodyTooLarge) return Plain(413, "Request body too large");
  const std::optional<RequestTarget> target = ParseTarget(request.target);
  if (!target) return Plain(400, "Bad request");
  const std::string& path = target->path;
  // HEAD takes the same route as GET and gets the same response from the handlers.
  const bool get = request.method == "GET" || request.method == "HEAD";
  // This path comes before the general method test because it is the one that takes POST; behind
  // that test every login would end in 405.
  if (path == "/login") {
    if (request.method != "POST") {
      HttpResponse response = Plain(405, "Method not allowed");
      response.headers.emplace_back("Allow", "POST");
      return response;
    }
    return Login(request);
  }
  if (!get) {
    HttpResponse response = Plain(405, "Method not allowed");
    response.headers.emplace_back("Allow", "GET, HEAD");
    return response;
  }
  if (path == "/" || path == "/index.html") {
    const std::string* op = FindParameter(target->query, "op");
    if (!op) return Home(request);
    if (*op == "index") return SharePage(request, *target);
    if (*op == "view") return PicturePage(request, *target);
    return Plain(400, "Bad request");
  }
  if (const std::optional<Background> which = BackgroundOfPath(path))
    return BackgroundPicture(*which);
  if (path == "/thumb") return Reduced(request, *target, true);
  if (path == "/image") return Reduced(request, *target, false);
  // Both prefixes are seven characters long, so "/files/3/a b.jpg" hands on "3/a b.jpg". The path
  // was decoded by ParseTarget and must not be decoded again: a name that contains "%20" literally
  // would change.
  if (path.rfind("/files/", 0) == 0) return FileByPath(request, path.substr(7));
  if (path.rfind("/asset/", 0) == 0) return FileById(request, path.substr(7));
  return Plain(404, "Not found");
}

HttpResponse PhotoSite::Home(const HttpRequest&) {
  const share::PhotoServerSettings settings = Settings();
  const auto snapshot = catalog_.Current();
  const auto& home = settings.html.homePage;
  // A chosen share that is no longer in the catalog does not end in an error: the ordinary home
  // page with the list follows. The redirect is a temporary one, as the choice can be changed in
  // the settings.
  if (home.type == 1 && home.shareId != 0)
    if (const ShareView* view = snapshot->Find(home.shareId))
      return Redirect(302, ShareUrl(view->definition.id, 0));
  std::string content;
  const bool welcomePicture = BackgroundUsable(settings.html, Background::kHome);
  if (!home.text.empty() || welcomePicture) {
    content += "<p class=\"welcome\"";
    if (welcomePicture)
      content += " style=\"background:url(" + BackgroundUrl(Background::kHome) + ")\"";
    content += ">" + Esc(home.text) + "</p>\n";
  }
  // Shares with a password are listed by name like the others, with a mark; the password is asked
  // for when the share is opened.
  content += "<ul class=\"shares\">\n";
  for (const auto& view : snapshot->shares) {
    const std::string title =
        view->definition.name.empty() ? view->definition.htmlTitle : view->definition.name;
    content += "<li><a href=\"" + Esc(ShareUrl(view->definition.id, 0)) + "\">" + Esc(title) +
               "</a>" + (view->definition.HasPassword() ? " (需要密碼)" : "") + "</li>\n";
  }
  content += "</ul>\n";
  return Page(200, Document(settings, SiteName(settings), content));
}

HttpResponse PhotoSite::SharePage(const HttpRequest& request, const RequestTarget& target) {
  bool bad = false;
  const auto shareId = IdParameter(target, "shareid", bad);
  const auto placeId = IdParameter(target, "folderid", bad);
  const auto pageIndex = IdParameter(target, "page", bad);
  // The folder and the page number may be missing, but a malformed one is refused just like a
  // missing share id.
  if (bad || !shareId) return Plain(400, "Bad request");
  // Share 0 is the site itself: the program links its index page so.
  if (*shareId == 0) return Home(request);
  const share::PhotoServerSettings settings = Settings();
  const auto snapshot = catalog_.Current();
  const ShareView* view = snapshot->Find(*shareId);
  if (!view) return Plain(404, "Not found");
  if (!MayEnter(request, *view))
    return Page(403, Document(settings, view->definition.htmlTitle, LoginForm(*shareId, false)));
  // Without a folder id the lookup uses 0, the share's top place. The place is looked up inside
  // this share, so the id of a folder elsewhere in the catalog gives 404.
  const SharedPlace* place = view->Place(placeId.value_or(0));
  if (!place) return Plain(404, "Not found");

  const auto& viewSettings = settings.html.view;
  const std::size_t perPage = std::size_t(viewSettings.thumbRows) * viewSettings.thumbCols;
  // Rounds up: 45 pictures at 20 a page give (45 + 19) / 20 = 3 pages. An empty folder still
  // counts as one page, which keeps the upper bound of the clamp below at 0 and not at -1.
  const std::size_t pages =
      std::max<std::size_t>(1, (place->pictures.size() + perPage - 1) / perPage);
  // A page number out of range shows the nearest page: with 3 pages, -5 gives the first (0) and 99
  // the last (2).
  const std::size_t page =
      std::size_t(std::clamp<std::int64_t>(pageIndex.value_or(0), 0, std::int64_t(pages) - 1));
  std::string content;
  if (place->parentId != 0)
    content += "<p><a href=\"" + Esc(ShareUrl(*shareId, place->parentId)) + "\">返回</a></p>\n";
  if (!place->children.empty()) {
    content += "<ul class=\"folders\">\n";
    for (std::int64_t child : place->children)
      if (const SharedPlace* sub = view->Place(child))
        content += "<li><a href=\"" + Esc(ShareUrl(*shareId, child)) + "\">" + Esc(sub->name) +
                   "</a></li>\n";
    content += "</ul>\n";
  }
  content += "<table class=\"pictures\">\n";
  // The range is half open and cut at the end of the list: page 2 of 45 pictures at 20 a page
  // covers 40 up to 45.
  const std::size_t first = page * perPage;
  const std::size_t last = std::min(place->pictures.size(), first + perPage);
  for (std::size_t i = first; i < last; ++i) {
    if ((i - first) % viewSettings.thumbCols == 0) content += "<tr>";
    const SharedPicture* picture = view->Picture(place->pictures[i]);
    if (!picture) continue;
    content += "<td><a href=\"" + Esc(PictureUrl(*shareId, picture->id)) +
               "\"><img class=\"thumb\" src=\"" + Esc(ReducedUrl("thumb", *shareId, picture->id)) +
               "\" alt=\"" + Esc(picture->name) + "\"></a>" +
               Labels(*picture, viewSettings.thumbLabel, false) + "</td>";
    // A row ends at its last column, or early at the end of the page: 10 pictures in 4 columns
    // finish with a row of two.
    if ((i - first) % viewSettings.thumbCols == viewSettings.thumbCols - 1 || i + 1 == last)
      content += "</tr>\n";
  }
  content += "</table>\n";
  if (pages > 1) {
    content += "<p class=\"pages\">";
    if (page > 0)
      content += "<a href=\"" + Esc(ShareUrl(*shareId, place->id, std::int64_t(page - 1))) +
                 "\">上一頁</a> ";
    // Page numbers count from 0 in addresses and from 1 on the page.
    content += std::to_string(page + 1) + " / " + std::to_string(pages);
    if (page + 1 < pages)
      content += " <a href=\"" + Esc(ShareUrl(*shareId, place->id, std::int64_t(page + 1))) +
                 "\">下一頁</a>";
    content += "</p>\n";
  }
  // The top place carries the title set for the share; a folder below it goes by its own name.
  const std::string title = place->id == view->topId ? view->definition.htmlTitle : place->name;
  return Page(200, Document(settings, title, content));
}

HttpResponse PhotoSite::PicturePage(const HttpRequest& request, const RequestTarget& target) {
  bool bad = false;
  const auto shareId = IdParameter(target, "shareid", bad);
  const auto assetId = IdParameter(target, "assetid", bad);
  if (bad || !shareId || !assetId) return Plain(400, "Bad request");
  const share::PhotoServerSettings settings = Settings();
  const auto snapshot = catalog_.Current();
  const ShareView* view = snapshot->Find(*shareId);
  if (!view) return Plain(404, "Not found");
  if (!MayEnter(request, *view))
    return Page(403, Document(settings, view->definition.htmlTitle, LoginForm(*shareId, false)));
  const SharedPicture* picture = view->Picture(*assetId);
  if (!picture) return Plain(404, "Not found");
  // The link back leads to the first page of the picture's folder, as the page it was reached from
  // is not part of the address.
  std::string content = "<p><a href=\"" + Esc(ShareUrl(*shareId, picture->placeId)) +
                        "\">返回</a></p>\n<img class=\"picture\" src=\"" +
                        Esc(ReducedUrl("image", *shareId, picture->id)) + "\" alt=\"" +
                        Esc(picture->name) + "\">\n" +
                        Labels(*picture, settings.html.view.imgLabel, true) + "\n";
  // FileByPath and FileById test the same flag again, so hiding the link is not what protects the
  // file.
  if (view->definition.fullResolutionDownload) {
    // The address by ids works for both kinds of share and remains when the path below does not
    // fit.
    std::string download = "/asset/" + std::to_string(*shareId) + "/" + std::to_string(picture->id);
    if (view->IsFolderShare()) {
      const SharedPlace* top = view->Place(0);
      const std::string& root = top ? top->path : std::string();
      // With the root "/a" and the picture "/a/b c.jpg" the first three characters equal "/a/",
      // and the rest is encoded as "b%20c.jpg" with its slashes kept. FileByPath puts the root in
      // front again to find the picture.
      if (!root.empty() && picture->path.compare(0, root.size() + 1, root + "/") == 0)
        download = "/files/" + std::to_string(*shareId) + "/" +
                   PercentEncode(picture->path.substr(root.size() + 1), true);
    }
    content += "<p><a class=\"download\" href=\"" + Esc(download) + "\">下載原始圖像</a></p>\n";
  }
  return Page(200, Document(settings, picture->name, content));
}

HttpResponse PhotoSite::Reduced(const HttpRequest& request, const RequestTarget& target,
                                bool thumbnail) {
  bool bad = false;
  const auto shareId = IdParameter(target, "shareid", bad);
  const auto assetId = IdParameter(target, "assetid", bad);
  if (bad || !shareId || !assetId) return Plain(400, "Bad request");
  const auto snapshot = catalog_.Current();
  const ShareView* view = snapshot->Find(*shareId);
  if (!view) return Plain(404, "Not found");
  // A plain refusal and no login form, because the answer is loaded by an img element and not
  // shown as a page.
  if (!MayEnter(request, *view)) return Plain(403, "Forbidden");
  const SharedPicture* picture = view->Picture(*assetId);
  if (!picture) return Plain(404, "Not found");
  // The file is checked before the reduced copy is asked for, so a copy still in memory is not
  // served once the file is gone or leads out of the shared folder.
  const std::optional<std::string> file = CheckedFile(*view, *picture);
  if (!file) return Plain(403, "Forbidden");
  const share::PhotoServerSettings settings = Settings();
  const auto& viewSettings = settings.html.view;
  ReducedImageRequest reduce;
  reduce.path = *file;
  if (thumbnail) {
    reduce.maxWidth = std::clamp(viewSettings.thumbWidth, kSmallestSide, kLargestThumb);
    reduce.maxHeight = std::clamp(viewSettings.thumbHeight, kSmallestSide, kLargestThumb);
    reduce.quality = int(viewSettings.thumbQuality);
  } else {
    // The smaller of the two settings counts, then the fixed range: a width of 3000 with a maximum
    // of 1600 gives 1600, and a setting of 0 gives 16.
    reduce.maxWidth = std::clamp(std::min(viewSettings.imgWidth, int(viewSettings.imgMaxWidth)),
                                 kSmallestSide, kLargestImage);
    reduce.maxHeight = std::clamp(std::min(viewSettings.imgHeight, int(viewSettings.imgMaxHeight)),
                                  kSmallestSide, kLargestImage);
    reduce.quality = int(viewSettings.imgQuality);
  }
  std::shared_ptr<const std::string> bytes = images_.Get(reduce);
  if (!bytes) return Plain(404, "Not found");
  HttpResponse response;
  response.contentType = "image/jpeg";
  // The bytes are shared and not copied; the response's share keeps them alive until it is done,
  // even if the cache lets go of them meanwhile.
  response.sharedBody = std::move(bytes);
  // "private" keeps pictures of protected shares out of shared caches. The address holds no size,
  // so after a change of the size settings a browser may show its old copy for up to 300 seconds.
  response.headers.emplace_back("Cache-Control", "private, max-age=300");
  return response;
}

// No password is asked for: these pictures belong to the look of every page, the login page
// included. The descriptor opened here goes into the response and is not closed in this method.
HttpResponse PhotoSite::BackgroundPicture(Background which) {
  const share::PhotoServerSettings settings = Settings();
  const std::optional<std::string> path = BackgroundPath(settings.html, which);
  if (!path) return Plain(404, "Not found");
  const std::optional<PictureFile> file = OpenPictureFile(*path);
  if (!file) return Plain(404, "Not found");
  HttpResponse response;
  response.contentType = file->contentType;
  response.fileDescriptor = file->fd;
  response.fileSize = file->size;
  // The address stays the same when the settings name another file, so a browser has to ask again
  // before it uses its stored copy.
  response.headers.emplace_back("Cache-Control", "no-cache");
  return response;
}

HttpResponse PhotoSite::FileByPath(const HttpRequest& request, const std::string& rest) {
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos) return Plain(404, "Not found");
  const std::optional<std::int64_t> shareId = ParseId(rest.substr(0, slash));
  if (!shareId) return Plain(400, "Bad request");
  const std::string below = rest.substr(slash + 1);
  // Only a relative path of plain names: no absolute path, no "." or "..".
  if (below.empty()) return Plain(404, "Not found");
  if (below.front() == '/') return Plain(403, "Forbidden");
  // Running up to and including the size makes a trailing slash count: "sub/" gives "sub" and then
  // an empty part, which is 404. After the last real part `start` is one past the size and the
  // loop ends. Whole parts are compared, so a name such as "a..b" passes.
  for (std::size_t start = 0; start <= below.size();) {
    std::size_t end = below.find('/', start);
    if (end == std::string::npos) end = below.size();
    const std::string part = below.substr(start, end - start);
    if (part == "." || part == "..") return Plain(403, "Forbidden");
    if (part.empty()) return Plain(404, "Not found");
    start = end + 1;
  }
  const auto snapshot = catalog_.Current();
  const ShareView* view = snapshot->Find(*shareId);
  if (!view || !view->IsFolderShare()) return Plain(404, "Not found");
  if (!view->definition.fullResolutionDownload || !MayEnter(request, *view))
    return Plain(403, "Forbidden");
  const SharedPlace* top = view->Place(0);
  if (!top) return Plain(404, "Not found");
  // A top folder of "/" is dropped here so that the key does not begin with "//". The path is then
  // looked up in the catalog's map and not on the disk: a file that lies in the folder but is not
  // in the catalog is not found.
  const std::string candidate = (top->path == "/" ? "" : top->path) + "/" + below;
  const auto found = view->pictureByPath.find(candidate);
  if (found == view->pictureByPath.end()) return Plain(404, "Not found");
  const SharedPicture* picture = view->Picture(found->second);
  if (!picture) return Plain(404, "Not found");
  return SendFile(*view, *picture);
}

HttpResponse PhotoSite::FileById(const HttpRequest& request, const std::string& rest) {
  const std::size_t slash = rest.find('/');
  if (slash == std::string::npos) return Plain(404, "Not found");
  const std::optional<std::int64_t> shareId = ParseId(rest.substr(0, slash));
  // Everything behind the first slash has to be the number, so "3/17/x" is a bad request.
  const std::optional<std::int64_t> assetId = ParseId(rest.substr(slash + 1));
  if (!shareId || !assetId) return Plain(400, "Bad request");
  const auto snapshot = catalog_.Current();
  const ShareView* view = snapshot->Find(*shareId);
  if (!view) return Plain(404, "Not found");
  if (!view->definition.fullResolutionDownload || !MayEnter(request, *view))
    return Plain(403, "Forbidden");
  const SharedPicture* picture = view->Picture(*assetId);
  if (!picture) return Plain(404, "Not found");
  return SendFile(*view, *picture);
}

// Callers must have checked the password and the download permission before this; here the file
// itself is tested.
HttpResponse PhotoSite::SendFile(const ShareView& view, const SharedPicture& picture) {
  const std::optional<std::string> file = CheckedFile(view, picture);
  if (!file) return Plain(403, "Forbidden");
  // The resolved path, opened without following a link that took its place meanwhile.
  const int fd = ::open(file->c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return Plain(404, "Not found");
  struct stat st {};
  // The test is repeated on the open descriptor, since another file may have taken the name after
  // CheckedFile looked. The size sent comes from the same descriptor.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return Plain(404, "Not found");
  }
  HttpResponse response;
  response.contentType = ContentTypeOf(picture.name);
  // From here the response carries the descriptor; the failure above has to close it itself.
  response.fileDescriptor = fd;
  response.fileSize = std::uint64_t(st.st_size);
  // The name is sent percent-encoded as UTF-8, so "a b.jpg" becomes "a%20b.jpg" and quotes, line
  // breaks or non-ASCII letters cannot break the header. "attachment" has the browser save the
  // file.
  response.headers.emplace_back(
      "Content-Disposition", "attachment; filename*=UTF-8''" + PercentEncode(picture.name, false));
  return response;
}

HttpResponse PhotoSite::Login(const HttpRequest& request) {
  const std::optional<Parameters> form = ParseParameters(request.body);
  if (!form) return Plain(400, "Bad request");
  const std::string* shareText = FindParameter(*form, "shareid");
  const std::optional<std::int64_t> shareId = shareText ? ParseId(*shareText) : std::nullopt;
  if (!shareId) return Plain(400, "Bad request");
  const auto snapshot = catalog_.Current();
  const ShareView* view = snapshot->Find(*shareId);
  if (!view) return Plain(404, "Not found");
  const std::string* password = FindParameter(*form, "password");
  const bool open = !view->definition.HasPassword();
  // A form without a password field is treated like a wrong password: the login page comes back
  // with the message.
  if (!open &&
      !(password && catalog::VerifySharePassword(view->definition.passwordHash, *password))) {
    const share::PhotoServerSettings settings = Settings();
    return Page(403, Document(settings, view->definition.htmlTitle, LoginForm(*shareId, true)));
  }
  // 303 makes the browser fetch the share with GET, so reloading the page does not send the
  // password again.
  HttpResponse response = Redirect(303, ShareUrl(*shareId, 0));
  // A share without a password leads straight to its page and sets no cookie. Otherwise the
  // visitor's present token, if there is one, goes into Grant, and the cookie is made from what
  // Grant returns.
  if (!open)
    response.headers.emplace_back(
        "Set-Cookie", Sessions::CookieFor(sessions_.Grant(SessionToken(request), *shareId)));
  return response;
}

}  // namespace picora_share
