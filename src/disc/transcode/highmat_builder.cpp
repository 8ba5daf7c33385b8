// The HighMAT builder without a writer library: the folder is prepared, nothing written.
#include "disc/transcode/highmat_builder.h"

#include <filesystem>

namespace disc {

CHighMATBuilder::CHighMATBuilder(const std::string& tempFolder) : folder_(tempFolder + "/HIGHMAT") {
  std::error_code error;
  std::filesystem::remove_all(folder_, error);
  std::filesystem::create_directories(folder_, error);
}

CHighMATBuilder::~CHighMATBuilder() = default;

int CHighMATBuilder::AddFile(const IDiscContentNode* node, const std::string& discPath) {
  files_.push_back({node, discPath});
  return 1;
}

int CHighMATBuilder::Build() {
  // No HighMAT writer exists on this system: the folder stays as the constructor left it.
  return 0;
}

bool HasHighMatWriter() {
  // The index format has no published form to write it from and no library carries it, so
  // the search always comes back empty; it is kept in one place for the wizard to ask.
  static const bool found = false;
  return found;
}

}  // namespace disc
