#pragma once
// The slide-show player every executable slide show and screen saver starts with: the
// program "picora-slideshow-player" that lies beside the running program (in the build tree
// and in an installed one alike). A show is that program with its package appended.
#include <cstdint>
#include <string>

namespace create {

inline constexpr const char* kPlayerProgramName = "picora-slideshow-player";

// Its path; empty when it is not there.
std::string PlayerProgramPath();
// Its size in bytes; 0 when it is not there.
std::uint64_t PlayerProgramSize();

}  // namespace create
