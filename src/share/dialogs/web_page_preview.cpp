#include "share/dialogs/web_page_preview.h"

namespace share {

bool HtmlPreview::WriteHtml(const PhotoServerHtmlSettings& html) {
  PhotoServerSettings record;
  record.html = html;
  return record.SaveHtml();
}

bool HtmlPreview::Show(const PhotoServerHtmlSettings& working,
                       const std::function<bool()>& openHomePage) {
  // Marked before writing: a write that stopped half-way has changed the key as well.
  previewed_ = true;
  if (!WriteHtml(working)) return false;
  return openHomePage && openHomePage();
}

bool HtmlPreview::Restore() {
  if (!previewed_) return true;
  if (!WriteHtml(opening_)) return false;
  previewed_ = false;
  return true;
}

}  // namespace share
