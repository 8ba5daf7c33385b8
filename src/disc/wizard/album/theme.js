// The pieces the album's pages are made of. Each "%s" is filled in by common.js, which
// escapes every value it puts there, so the pieces themselves hold only fixed markup.
var themeTitle =
    '<div class="title" style="background-image: url(bg-tile.jpg)">' +
    '<img src="masthead.jpg" width="306" height="60" alt=""><h1>%s</h1></div>';
var themeSubTitle = '<div class="subtitle">%s</div>';
var themeHome =
    '<div class="home"><a href="%s" target="_top">' +
    '<img src="home-button.gif" width="33" height="31" alt="Home"></a></div>';
var themeThumb =
    '<a href="page.htm?%s,%s" target="Right Frame"><img class="thumb" src="%s" alt="%s"></a>';
var themeImage = '<div class="image"><img src="%s" alt="%s"></div>';
var themePrevious =
    '<a class="previous" href="page.htm?%s,%s">' +
    '<img src="previous-button.gif" width="33" height="31" alt="Previous"></a>';
var themeNext =
    '<a class="next" href="page.htm?%s,%s">' +
    '<img src="next-button.gif" width="33" height="31" alt="Next"></a>';
var themePlay =
    '<a class="play" href="page.htm?%s,%s">' +
    '<img src="play-button.gif" width="33" height="31" alt="Play"></a>';
var themeStop =
    '<a class="stop" href="page.htm?%s,%s">' +
    '<img src="stop-button.gif" width="33" height="31" alt="Stop"></a>';
