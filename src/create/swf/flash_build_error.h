#pragma once
// The one failure of the Flash build: a file that cannot be used (a picture, a spliced JPEG,
// the movie file itself) or a record beyond what the format can hold. It carries the name of
// the offending file (empty for a record the writer refuses by itself) and why.
#include <stdexcept>
#include <string>

namespace create {

class FlashBuildErrorException : public std::runtime_error {
 public:
  FlashBuildErrorException(std::string fileName, std::string reason)
      : std::runtime_error(fileName.empty() ? reason : fileName + ": " + reason),
        fileName_(std::move(fileName)),
        reason_(std::move(reason)) {}

  const std::string& FileName() const { return fileName_; }
  const std::string& Reason() const { return reason_; }

 private:
  std::string fileName_;
  std::string reason_;
};

}  // namespace create
