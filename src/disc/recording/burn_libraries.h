#pragma once
// The three recording libraries in one C declaration space. For C++ libburn.h puts its
// declarations in a namespace of its own while libisofs.h and libisoburn.h declare the same
// structs (burn_drive, burn_source, burn_disc ...) at global scope, so the two would name two
// types. Included here with its namespace switched off, libburn declares them globally too
// and the three headers agree. Only .cpp files of this folder include this header.
#include <sys/time.h>
#include <sys/types.h>

#include <cstdint>

#define DOXYGEN
extern "C" {
#include <libburn/libburn.h>
}
#undef DOXYGEN
// libisoburn.h names the status type through the namespace libburn.h would have opened.
namespace burn {
using ::burn_disc_status;
}
#include <libisofs/libisofs.h>
// libisoburn.h uses the types libisofs.h declares: it comes after it.
#include <libisoburn/libisoburn.h>
