// A file another process still writes is told apart from one nobody writes any more.
#include "platform/file_lease.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "child_process.h"
#include "test_env.h"

namespace {

namespace fs = std::filesystem;
using platform_test::Channel;
using platform_test::ChildProcess;

TEST(FileLeaseTest, AFileIsOpenForWritingOnlyWhileAnotherProcessHoldsIt) {
  const fs::path file = picora::test::MakeTempDir("lease") / "growing.jpg";
  picora::test::WriteFile(file, "partial");
  EXPECT_FALSE(platform::IsFileOpenForWriting(file.string()));

  ChildProcess writer([&](Channel& channel) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_APPEND);
    if (fd < 0) return 1;
    channel.Send('o');
    channel.Receive();  // hold the file until told to close it
    ::close(fd);
    channel.Send('c');
    channel.Receive();
    return 0;
  });
  ASSERT_EQ(writer.channel().Receive(), 'o');
  EXPECT_TRUE(platform::IsFileOpenForWriting(file.string()));
  // Asking twice changes nothing: the lease taken for the question is let go again.
  EXPECT_TRUE(platform::IsFileOpenForWriting(file.string()));
  writer.channel().Send('x');
  ASSERT_EQ(writer.channel().Receive(), 'c');
  EXPECT_FALSE(platform::IsFileOpenForWriting(file.string()));
  writer.channel().Send('x');
  EXPECT_EQ(writer.Wait(), 0);
}

// A writer that opens the file in the moment the question holds its lease breaks the lease,
// and the kernel tells the asking process so by a signal: asking must survive that. The
// asking runs in a child of its own, so that a fault ends that child and not the test.
TEST(FileLeaseTest, AWriterOpeningDuringTheQuestionDoesNotEndTheAsker) {
  const fs::path file = picora::test::MakeTempDir("lease") / "busy.jpg";
  picora::test::WriteFile(file, "bytes");
  ChildProcess writer([&](Channel& channel) {
    channel.Send('r');
    // Opens and closes until told to stop; a lease in the way makes the open fail at once.
    while (channel.Receive(0) == 0) {
      const int fd = ::open(file.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd >= 0) ::close(fd);
    }
    return 0;
  });
  ASSERT_EQ(writer.channel().Receive(), 'r');
  ChildProcess asker([&](Channel&) {
    for (int i = 0; i < 20000; ++i) platform::IsFileOpenForWriting(file.string());
    return 0;
  });
  EXPECT_EQ(asker.Wait(), 0);  // 128 + SIGIO when the lease break ended it
  writer.channel().Send('x');
  EXPECT_EQ(writer.Wait(), 0);
}

TEST(FileLeaseTest, WhatCannotBeAskedCountsAsClosed) {
  const fs::path folder = picora::test::MakeTempDir("lease");
  EXPECT_FALSE(platform::IsFileOpenForWriting((folder / "missing.jpg").string()));
  EXPECT_FALSE(platform::IsFileOpenForWriting(folder.string()));  // a folder
  EXPECT_FALSE(platform::IsFileOpenForWriting(""));
}

}  // namespace
