#include "model/photodisc/info_key.h"

#include <cstdio>
#include <memory>

#include "platform/regular_file.h"
#include "platform/text_case.h"
#include "platform/utf8.h"

namespace model {
namespace {

// The next line without its line feed, keeping at most `keep` bytes of it (the rest of the
// line is read and dropped, so that a long line stays one line). False at the end.
bool NextLine(std::FILE* in, std::size_t keep, std::string& line) {
  line.clear();
  int c = std::getc(in);
  if (c == EOF) return false;
  for (; c != EOF && c != '\n'; c = std::getc(in))
    if (line.size() < keep) line += char(c);
  return true;
}

}  // namespace

int ReadInfoKey(const std::string& key, std::string* value, std::size_t maxLength,
                const std::string& path) {
  // Only a regular file is read: opening a FIFO would wait for a writer.
  if (!platform::IsRegularFile(path)) return 0;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in) return 0;
  const std::string prefix = key + " = ";
  std::string line;
  // A multi-byte character cut at the maximum needs up to three bytes more to be seen whole.
  while (NextLine(in.get(), prefix.size() + maxLength + 4, line)) {
    if (line.size() < prefix.size() ||
        !platform::EqualsNoCase(std::string_view(line).substr(0, prefix.size()), prefix))
      continue;
    std::string_view found = std::string_view(line).substr(prefix.size());
    found = found.substr(0, found.find_first_of("\r\n"));
    *value = std::string(platform::utf8::Cut(found, maxLength));
    return 1;
  }
  return 1;
}

}  // namespace model
