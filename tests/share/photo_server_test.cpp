// The photo web server as the user starts and stops it: the real start dialog over the real
// picora-share, its pages fetched with curl, the stop, a state file whose server is gone, the
// log-on entry, and the port test against a foreign listener and against our own server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "resources/strings.h"
#include "share/server/photo_server_slot.h"
#include "share/server/photo_server_start.h"
#include "share_fixture.h"

namespace share_test {
namespace {

using namespace share;

int Count(const std::string& text, const std::string& what) {
  int count = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
    ++count;
  return count;
}

class PhotoServer : public ShareFixture {};

TEST_F(PhotoServer, StartDialogRunsTheServerWhosePagesListTheSharedPictures) {
  const fs::path folder = MakePictures("holiday", 12);
  const std::int64_t shareId = ShareFolder(folder);
  ASSERT_NE(shareId, 0);
  SaveSettings();
  ASSERT_TRUE(IsPhotoServerInstalled());
  ASSERT_EQ(GetPhotoServerState(), kServerStopped);

  // The browser's command through the slot: the port test, then the wait dialog until the
  // server runs.
  RegisterPhotoServer();
  ::PhotoServer* slot = PhotoServerSlot();
  ASSERT_NE(slot, nullptr);
  ASSERT_TRUE(slot->IsPhotoServerInstalled());
  slot->StartPhotoServer(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{});
  ASSERT_EQ(GetPhotoServerState(), kServerRunning);
  std::string text;
  GetPhotoServerStateText(GetPhotoServerState(), text);
  EXPECT_EQ(text, resources::LoadString(10104));

  const Reply home = Curl({QString::fromStdString(Url("/"))});
  EXPECT_EQ(home.status, 200);
  EXPECT_NE(home.body.find("Picora Share"), std::string::npos);
  EXPECT_NE(home.body.find(folder.filename().string()), std::string::npos);

  const std::string page =
      "/index.html?op=index&shareid=" + std::to_string(shareId) + "&folderid=0";
  const Reply listing = Curl({QString::fromStdString(Url(page))});
  ASSERT_EQ(listing.status, 200);
  EXPECT_EQ(Count(listing.body, "class=\"thumb\""), 12);
  for (const auto& [name, id] : assetIds) EXPECT_NE(listing.body.find(name), std::string::npos);

  // A thumbnail is a JPEG made from the picture; the download is the file as it is.
  const std::int64_t first = assetIds.begin()->second;
  const Reply thumb = Curl({QString::fromStdString(
      Url("/thumb?shareid=" + std::to_string(shareId) + "&assetid=" + std::to_string(first)))});
  EXPECT_EQ(thumb.status, 200);
  EXPECT_EQ(thumb.body.substr(0, 2), std::string("\xFF\xD8"));
  const Reply file = Curl({QString::fromStdString(
      Url("/files/" + std::to_string(shareId) + "/" + assetIds.begin()->first))});
  EXPECT_EQ(file.status, 200);
  EXPECT_EQ(file.body, picora::test::ReadFile(folder / assetIds.begin()->first));

  // A second start finds it running: no second process, no message.
  StartPhotoServerWithProgress(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{});

  slot->StopPhotoServer(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{});
  EXPECT_EQ(slot->GetPhotoServerState(), kServerStopped);
  EXPECT_FALSE(ReadServerState().held);
  EXPECT_FALSE(fs::exists(ServerStateFilePath()));
  EXPECT_EQ(Curl({QString::fromStdString(Url("/"))}).status, 0);
}

TEST_F(PhotoServer, AStateFileWithoutItsLockReadsAsStoppedAndIsNoReasonToSignal) {
  SaveSettings();
  // What a server killed without its orderly end leaves, naming a live process (this one).
  fs::create_directories(ServerRuntimeFolder());
  std::ofstream(ServerStateFilePath()) << getpid() << " running\n";
  EXPECT_FALSE(ReadServerState().held);
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);
  // The stop finds nobody holding the lock: no signal goes to the pid in the file (this
  // test would end).
  EXPECT_FALSE(StopPhotoServerApp());

  // A lock held by a live process that is no picora-share: running, but never signalled.
  Child holder({"python3", "-c",
                "import fcntl, sys\n"
                "f = open(sys.argv[1], 'r+')\n"
                "fcntl.lockf(f, fcntl.LOCK_EX | fcntl.LOCK_NB)\n"
                "f.write('%-31s' % '1 running'); f.flush()\n"
                "print('locked', flush=True)\n"
                "sys.stdin.read()\n",
                ServerStateFilePath()});
  ASSERT_EQ(holder.ReadLine(), "locked\n");
  EXPECT_TRUE(ReadServerState().held);
  EXPECT_EQ(ReadServerState().holder, holder.Pid());
  EXPECT_EQ(GetPhotoServerState(), kServerRunning);
  EXPECT_FALSE(StopPhotoServerApp());
  EXPECT_TRUE(holder.Running());
  holder.CloseInput();
  EXPECT_EQ(holder.Wait(), 0);
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);
}

TEST_F(PhotoServer, AStartThatFailsSaysSoAndAMissingProgramIsNotInstalled) {
  // Another program's listener on the port: refused before the dialog.
  const int foreign = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(std::uint16_t(port));
  ASSERT_EQ(::bind(foreign, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(foreign, 4), 0);
  SaveSettings();
  boxes.clear();
  StartPhotoServerWithProgress(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(10407)});
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);
  ::close(foreign);

  // No program where SVC-Path points: not installed, and nothing to start.
  PhotoServerSettings settings = Settings();
  settings.paths.svcPath = (picora::test::TempRoot() / "no-such-server").string();
  ASSERT_TRUE(settings.Save());
  EXPECT_FALSE(IsPhotoServerInstalled());
  EXPECT_EQ(GetPhotoServerState(), kServerNotInstalled);
  EXPECT_FALSE(StartPhotoServer(false, false));
}

TEST_F(PhotoServer, TheStartDialogGivesUpAfterTenSecondsAndSaysSo) {
  // A server program that starts but never tells it runs.
  const fs::path silent = picora::test::MakeTempDir("silent") / "silent-server";
  picora::test::WriteFile(silent, "#!/bin/sh\nexec sleep 15\n");
  fs::permissions(silent, fs::perms::owner_all);
  PhotoServerSettings settings = Settings();
  settings.paths.svcPath = silent.string();
  ASSERT_TRUE(settings.Save());
  ASSERT_EQ(GetPhotoServerState(), kServerStopped);
  StartPhotoServerWithProgress(nullptr);
  EXPECT_EQ(boxes, std::vector<std::string>{resources::LoadString(10071)});
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);
}

TEST_F(PhotoServer, LogOnEntryFollowsAutoStartAndValidates) {
  SaveSettings();
  ASSERT_TRUE(SetPhotoServerAutoStart(true));
  ASSERT_TRUE(fs::exists(ServerAutostartPath()));
  Child validate({"desktop-file-validate", ServerAutostartPath()});
  const std::string complaints = validate.ReadAll();
  EXPECT_EQ(validate.Wait(), 0) << complaints;
  const std::string entry = picora::test::ReadFile(ServerAutostartPath());
  EXPECT_NE(entry.find("Exec=" + Settings().paths.svcPath), std::string::npos) << entry;

  ASSERT_TRUE(SetPhotoServerAutoStart(false));
  EXPECT_FALSE(fs::exists(ServerAutostartPath()));
  // No monitor ships: its steps fail, and leave no entry behind.
  EXPECT_FALSE(SetPhotoServerMonitorRunValue());
  EXPECT_FALSE(StartPhotoServerMonitor());
  EXPECT_FALSE(fs::exists(MonitorAutostartPath()));
}

TEST_F(PhotoServer, PortTestRefusesAForeignServerAndAcceptsOurOwn) {
  // A foreign web server on the port: taken (it answers, but not as ours).
  Child python({"python3", "-m", "http.server", "--bind", "127.0.0.1", std::to_string(port)},
               picora::test::MakeTempDir("www").string());
  ASSERT_TRUE(python.Started());
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (Curl({QString::fromStdString(Url("/"))}).status != 200 &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(TestPhotoServerPort("127.0.0.1", port), PortCheck::kTaken);
  EXPECT_FALSE(IsPhotoServerPortUsable("127.0.0.1", port));
  python.Terminate();
  python.Wait();

  // A free port is usable; our own running server answers as ours and passes too.
  EXPECT_EQ(TestPhotoServerPort("127.0.0.1", port), PortCheck::kUsable);
  StartServer();
  EXPECT_EQ(TestPhotoServerPort("127.0.0.1", port), PortCheck::kUsable);
  std::string reply;
  EXPECT_TRUE(ProbePhotoServerReply("127.0.0.1", port, 2, "Picora Share", reply));
  EXPECT_TRUE(CheckPhotoServerPort());
}

TEST_F(PhotoServer, ProgramExitStopsTheServerUnlessItKeepsRunning) {
  RegisterPhotoServer();
  StartServer();
  // "RunOnExit" (the default): the server outlives the program.
  PhotoServerSlot()->StopPhotoServerOnExit();
  EXPECT_EQ(GetPhotoServerState(), kServerRunning);
  PhotoServerSettings settings = Settings();
  settings.server.runOnExit = false;
  ASSERT_TRUE(settings.Save());
  PhotoServerSlot()->StopPhotoServerOnExit();
  EXPECT_EQ(GetPhotoServerState(), kServerStopped);
  EXPECT_EQ(boxes, std::vector<std::string>{});
}

}  // namespace
}  // namespace share_test
