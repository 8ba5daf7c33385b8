// What both frames of the album do with data.js: the thumbnail column (thumbs.htm) and the
// page of one image with its controls (page.htm?index,playing). Every text and address is
// escaped before it goes into the page, whatever the names of the pictures hold.

function albumEscape(text) {
  var named = {"&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;", "'": "&#39;"};
  return String(text).replace(/[&<>"']/g, function (c) { return named[c]; });
}

// `fragment` with its "%s" filled in order by the further arguments, each escaped.
function albumFill(fragment) {
  var values = arguments, next = 1;
  return fragment.replace(/%s/g, function () {
    return albumEscape(next < values.length ? values[next++] : "");
  });
}

// A relative address of a file: each part of the path encoded, so "#", "?" or "%" in a
// name stay part of the name.
function albumAddress(path) {
  return String(path).split("/").map(encodeURIComponent).join("/");
}

function albumCount() {
  return Math.min(imageDB.length, thumbDB.length);
}

// The image index and the playing flag of page.htm's query "?index,playing".
function albumQuery() {
  var parts = window.location.search.replace(/^\?/, "").split(",");
  var index = parseInt(parts[0], 10), playing = parseInt(parts[1], 10);
  var count = albumCount();
  if (!(index >= 0) || index >= count) index = 0;
  return {index: index, playing: playing === 1};
}

function albumBody(fontFamily, fontSize, fontColor) {
  var body = document.body.style;
  body.backgroundColor = BGCOLOR;
  body.color = TEXT;
  body.cssText += fontFamily + fontSize + (fontColor || "");
  var links = document.createElement("style");
  links.textContent = "a:link{color:" + LINK + "} a:visited{color:" + VLINK +
      "} a:active{color:" + ALINK + "}";
  document.head.appendChild(links);
}

function albumThumbs(into) {
  document.title = title;
  albumBody(thumbFontFamily, thumbFontSize, thumbFontColor);
  var html = albumFill(themeTitle, title) + albumFill(themeSubTitle, subTitle);
  var perPage = Math.max(1, parseInt(rows, 10) || 0) * Math.max(1, parseInt(columns, 10) || 1);
  var count = Math.min(albumCount(), perPage), cols = Math.max(1, parseInt(columns, 10) || 1);
  html += '<table class="thumbs">';
  for (var i = 0; i < count; i += cols) {
    html += "<tr>";
    for (var j = i; j < i + cols && j < count; ++j) {
      html += "<td>" + albumFill(themeThumb, j, 0, albumAddress(thumbDB[j]), thumbDB[j]) + "</td>";
    }
    html += "</tr>";
  }
  html += "</table>" + albumFill(themeHome, URL);
  into.innerHTML = html;
}

function albumPage(into) {
  albumBody(imageFontFamily, imageFontSize, imageFontColor);
  var count = albumCount(), query = albumQuery();
  var html = albumFill(themeTitle, title) + albumFill(themeSubTitle, subTitle);
  if (count > 0) {
    var i = query.index;
    var previous = (i + count - 1) % count, next = (i + 1) % count;
    html += albumFill(themeImage, albumAddress(imageDB[i]), imageDB[i]);
    html += '<div class="controls">' + albumFill(themePrevious, previous, 0) +
        albumFill(themeNext, next, 0) + albumFill(themePlay, i, 1) +
        albumFill(themeStop, i, 0) + "</div>";
    if (query.playing) {
      window.setTimeout(function () {
        window.location.replace("page.htm?" + next + ",1");
      }, 3000);
    }
  }
  into.innerHTML = html;
}
