#pragma once
// What the SWF tests share: pictures (checked-in JPEGs, or ones ImageMagick makes), a movie
// written to a file of the test's own and read back by the tests' reader, and ffprobe.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "create/swf/flash_movie.h"
#include "create/swf/flash_movie_file.h"
#include "swf_reader.h"

namespace swf_test {

// A checked-in JPEG of tests/data/create, described as `width` x `height` pixels (the writer
// takes a picture's size from its caller, never from the file).
create::FlashImageInfo Fixture(const std::string& name, int width, int height);

// A JPEG of `width` x `height` made by ImageMagick from `source` (an image source of its
// own: "gradient:red-blue", "plasma:fractal") in a fresh folder; an invalid record when
// ImageMagick cannot make it.
create::FlashImageInfo MakeJpeg(int width, int height,
                                const std::string& source = "gradient:red-blue");

// The movie's tags written to a file at `width` x `height` pixels and `rate` frames per
// second, and read back.
Movie WriteAndRead(const create::FlashMovieFile& file, int width, int height, int rate);

// The same without a file, for movies without pictures (nothing to splice).
Movie Serialised(const create::FlashMovieFile& file, int width = 400, int height = 300,
                 int rate = 30);

// The bytes of an expected-bytes file: hex pairs, "#" comments, "@file NAME" for the bytes of
// the file NAME beside it.
std::string ReadHexFile(const std::filesystem::path& path);

std::string ReadBytes(const std::filesystem::path& path);

// What a command prints on its standard output, run without a shell; empty when it fails.
std::string CommandOutput(const std::vector<std::string>& argv);

// The names of a folder's entries, hidden ones included.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder);

}  // namespace swf_test
