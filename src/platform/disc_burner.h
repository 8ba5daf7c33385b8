#pragma once
// Whether this system can write discs: the disc-recording library (libburn) must load.
// Disc output (the disc wizard, backups to disc) is offered only when it does.
namespace platform {

// Tested once per process; later calls give the first answer.
bool IsDiscBurningAvailable();

// The uncached test of one library name (dlopen, closed again at once).
bool CanLoadDiscBurner(const char* soname);

}  // namespace platform
