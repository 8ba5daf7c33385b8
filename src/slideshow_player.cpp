// The slide-show player's entry point: the slide-show engine fills the player's slot, then
// the player (create/player) plays the show packaged at the end of its own file. Like the
// program's own entry point (main.cpp) it stands above every folder, the one place where the
// creation tools' player meets the viewer's engine.
#include "create/player/player_main.h"
#include "viewer/slideshow/slide_show_player.h"

int main(int argc, char* argv[]) {
  viewer::RegisterSlideShowPlayer();
  return create::RunSlideShowPlayer(argc, argv);
}
