// The built program maps at its start only the libraries its first window can need: those that
// only a module calls (platform/modules.h) are not among the executable's own.
#include <gtest/gtest.h>

#include <QProcess>
#include <string>

#include "platform/folders.h"

namespace {

TEST(ProgramLibraries, TheExecutableNeedsNoLibraryThatOnlyAModuleCalls) {
  QProcess readelf;
  readelf.start("readelf",
                {"-d", QString::fromStdString(platform::GetProgramFolder() + "/picora")});
  ASSERT_TRUE(readelf.waitForFinished(60000));
  const std::string dynamic = readelf.readAllStandardOutput().toStdString();
  ASSERT_NE(dynamic.find("(NEEDED)"), std::string::npos) << dynamic;
  EXPECT_NE(dynamic.find("[libQt6Widgets.so"), std::string::npos) << dynamic;
  for (const char* library : {"libavformat", "libavcodec", "libswscale", "libswresample",
                              "libavutil", "libMagick", "libcups", "libgphoto2"})
    EXPECT_EQ(dynamic.find(std::string("[") + library), std::string::npos) << library;
}

}  // namespace
