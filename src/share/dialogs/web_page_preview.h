#pragma once
// The web page sheet's preview: the values being edited are written as the store's "HTML"
// key, which the running server reads for its pages, and the home page is opened. A sheet
// that is cancelled after a preview puts back the values it was opened with, also when the
// browser could not be opened, so a failed preview never leaves the edited look live.
#include <functional>

#include "share/server/settings/photo_server_settings.h"

namespace share {

class HtmlPreview {
 public:
  explicit HtmlPreview(const PhotoServerHtmlSettings& opening) : opening_(opening) {}

  // Writes `working` as the "HTML" key (only that key), then runs `openHomePage`; answers
  // false when the key could not be written (the browser is then not opened) or the browser
  // did not open.
  bool Show(const PhotoServerHtmlSettings& working, const std::function<bool()>& openHomePage);
  // Cancel: writes the opening values back when a preview wrote the key; true when there was
  // nothing to put back or it was put back.
  bool Restore();
  bool Previewed() const { return previewed_; }

 private:
  static bool WriteHtml(const PhotoServerHtmlSettings& html);

  PhotoServerHtmlSettings opening_;
  bool previewed_ = false;
};

}  // namespace share
