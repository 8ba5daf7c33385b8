// The command line: which switches are switches, how arguments travel between instances,
// and what each kind of command line opens.
#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QApplication>

#include "acquire_wizards_double.h"
#include "app/app_messages.h"
#include "app_fixture.h"
#include "frames/viewer.h"
#include "qt_environment.h"

namespace app::test {
namespace {

// A path and a switch can both begin with a slash, so an argument counts as a switch only when the
// whole of it matches; anything else must come back as kNone with an empty rest.
TEST(CommandLineSwitches, WholeArgumentsOnlyInAnyCaseAndBothForms) {
  struct Case {
    const char* argument;
    Switch kind;
    // What follows the switch's own colon, with its case kept. Only that first colon divides:
    // "/detect:wia:Cam 1" leaves "wia:Cam 1". "/StiDevice:" is still its switch with nothing after
    // it, whereas "/seq:sideways" is no switch at all.
    const char* rest;
  } cases[] = {
      {"/v", Switch::kViewer, ""},
      {"--V", Switch::kViewer, ""},
      {"/var/photos/a.jpg", Switch::kNone, ""},  // merely starts with "/v"
      {"/home/victor/a.jpg", Switch::kNone, ""},
      {"/TRAY", Switch::kTray, ""},
      {"--kill", Switch::kKill, ""},
      {"/p!", Switch::kPrintNow, ""},
      {"/p", Switch::kPrint, ""},
      {"/pictures", Switch::kNone, ""},
      {"/Seq:Reverse", Switch::kSequenceReverse, ""},
      {"/seq:sideways", Switch::kNone, ""},
      {"/detect:wia:Cam 1", Switch::kDetect, "wia:Cam 1"},
      {"--createphotodisc:/media/cd", Switch::kCreatePhotoDisc, "/media/cd"},
      {"/StiDevice:", Switch::kStiDevice, ""},
      {"--", Switch::kEndOfSwitches, ""},
      {"-v", Switch::kNone, ""},
      {"/", Switch::kNone, ""},
      {"relative/v", Switch::kNone, ""},
  };
  for (const auto& c : cases) {
    const ParsedSwitch parsed = ParseSwitch(c.argument);
    EXPECT_EQ(parsed.kind, c.kind) << c.argument;
    EXPECT_EQ(parsed.rest, c.rest) << c.argument;
  }
}

TEST(CommandLineArguments, TravelIntactBetweenInstances) {
  // The empty list and the list of one empty string must stay distinct after the trip, so the
  // encoding cannot write both the same way.
  const std::vector<std::vector<std::string>> lists = {
      {},
      {""},
      {"a b", "c\"d", "e\\f", "(g)", "\xe5\x9c\x96 h.jpg"},
      {"/p", "--", "/v"},
  };
  for (const auto& list : lists) {
    const auto back = DecodeArguments(EncodeArguments(list));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, list);
  }
  // In turn: no quotes, a quote never closed, two strings with nothing between them, a backslash
  // with nothing to escape, and text after the closing quote. Each gives no list at all, not the
  // part that could be read.
  for (const char* bad : {"unquoted", "\"open", "\"a\"\"b\"", "\"a\\", "\"a\"x"})
    EXPECT_FALSE(DecodeArguments(bad)) << bad;
}

TEST(CommandLineArguments, PathsBecomeAbsoluteAgainstTheCallersFolder) {
  const auto out =
      AbsoluteArguments({"a.jpg", "../b", "/abs/c", "/v", "--", "/tray", "d"}, "/home/u/pics");
  // "../b" is resolved as well as joined, giving "/home/u/b". The "--" has to stay in the list, or
  // the receiver would take the "/tray" after it for a switch.
  const std::vector<std::string> expected = {
      "/home/u/pics/a.jpg", "/home/u/b", "/abs/c", "/v", "--", "/tray", "/home/u/pics/d"};
  EXPECT_EQ(out, expected);
}

class CommandLine : public AppFixture {};

TEST_F(CommandLine, FoldersOpenABrowserFilesWinOverFolders) {
  const std::string first = MakeFolder("first"), second = MakeFolder("second");
  EXPECT_EQ(Process({first}), 1);
  ASSERT_EQ(application->Browsers().size(), 1u);
  EXPECT_EQ(FolderOf(0), first);
  EXPECT_TRUE(application->Viewers().empty());

  // Of several folders only the first named is opened: two are given here, yet the browser count
  // goes from 1 to 2.
  EXPECT_EQ(Process({"second", first}), 1);  // relative to the caller's folder
  ASSERT_EQ(application->Browsers().size(), 2u);
  EXPECT_EQ(FolderOf(1), second);

  // One file is enough to set the folder aside: the browser count stays at 2 and the viewer's list
  // holds the file alone.
  EXPECT_EQ(Process({first, "photo.jpg"}), 1);
  EXPECT_EQ(application->Browsers().size(), 2u);
  ASSERT_EQ(application->Viewers().size(), 1u);
  EXPECT_EQ(Viewer(0)->GetFiles(), std::vector<std::string>{cwd + "/photo.jpg"});
  EXPECT_TRUE(messages.empty());
}

TEST_F(CommandLine, ViewerRequestCarriesViewAllForOneFileAndTheEditorBit) {
  SetNumber("ViewerViewAll", 1);
  EXPECT_EQ(Process({"/home/victor/a.jpg"}), 1);  // a file, not the "/v" switch
  ASSERT_EQ(application->Viewers().size(), 1u);
  EXPECT_EQ(Viewer(0)->GetLastRequest().options, ViewerOpenRequest::kViewFolder);
  EXPECT_EQ(Viewer(0)->GetLastRequest().addToList, 0);
  // ViewerViewAll is still 1 here, but with two files the options must equal kEdit exactly, so
  // kViewFolder has to be absent.
  EXPECT_EQ(Process({"/ee", "a.jpg", "b.jpg"}), 1);
  EXPECT_EQ(Viewer(0)->GetLastRequest().options, ViewerOpenRequest::kEdit);
  EXPECT_EQ(Viewer(0)->GetFiles().size(), 2u);  // the list was replaced
}

TEST_F(CommandLine, MessagesForWhatCannotBeDone) {
  const std::string missing = cwd + "/missing";
  struct Case {
    std::vector<std::string> args;
    std::string message;  // empty: none
  } cases[] = {
      {{"/p"}, Text(kStringPrintNeedsImages)},
      {{"a.jpg", "/sync"}, Text(kStringSyncNeedsFolder)},
      {{"/sync", "missing"}, Text(kStringSyncFolderMissing)},
      {{"/StiDevice:Cam"}, FormatString(kStringCannotOpen, "/StiDevice:Cam")},
      {{"/detect:3:"}, ""},  // neither a device nor a mounted folder: nothing at all
      {{"/createphotodisc:media"}, ""},
  };
  for (const auto& c : cases) {
    // The messages pile up in the fixture. Clearing them lets each case compare the whole list, so
    // a second, unexpected message fails too.
    messages.clear();
    EXPECT_EQ(Process(c.args), 0) << c.args.front();
    EXPECT_EQ(messages,
              c.message.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.message})
        << c.args.front();
  }
  // Checked once after the loop: a command line that returns 0 must not leave a browser behind
  // either.
  EXPECT_TRUE(application->Browsers().empty());
}

TEST_F(CommandLine, SyncFollowsAnExistingFolderInAShownViewer) {
  // With the stored value at 0, a viewer that advances by itself can owe it only to "/ss" on the
  // command line.
  SetNumber("ViewerSSAuto", 0);
  const std::string folder = MakeFolder("watched");
  EXPECT_EQ(Process({"/ss", "/sync", "watched"}), 1);
  ASSERT_EQ(application->Viewers().size(), 1u);
  EXPECT_TRUE(Viewer(0)->isVisible());
  EXPECT_TRUE(Viewer(0)->IsAutoAdvancing());  // "/ss" asked for it in memory
  EXPECT_TRUE(messages.empty());
}

// Each device the command line names opens the acquire wizard of the active browser; a disc
// goes to that browser too (which passes over one that is in no disc drive).
TEST_F(CommandLine, DeviceAndDiscRecordsReachABrowser) {
  // Records each call's browser, device and kind, which the checks below read.
  AcquireWizardsDouble acquire;
  // The "WIA:" prefix is dropped and the rest is passed on as a kDeviceName. The next command line
  // has a path in that place, which is passed whole as a kDrivePath.
  EXPECT_EQ(Process({"/detect:WIA:Camera One"}), 1);
  ASSERT_EQ(application->Browsers().size(), 1u);
  EXPECT_EQ(Process({"/detect:/media/u/CARD"}), 1);
  EXPECT_EQ(Process({"/createphotodisc:/media/u/DISC"}), 1);
  // Two switches make one call: the device comes from "/StiDevice:", and "/StiEvent:" adds none of
  // its own. "/StiDevice:" without an event ends in the cannot-open message instead, as the
  // messages test shows.
  EXPECT_EQ(Process({"/StiEvent:{6D5B7C1E-0000-0000-0000-000000000000}", "/StiDevice:Scanner"}), 1);
  // Four command lines but three calls, since the disc one adds none. The calls are waited for, as
  // they need not have been made when Process returns.
  ASSERT_TRUE(picora::test::PumpUntil([&] { return acquire.calls.size() == 3; }));
  EXPECT_EQ(application->Browsers().size(), 1u);  // the active one took them all
  std::vector<std::string> devices;
  std::vector<int> kinds;
  for (const AcquireWizardsDouble::Call& call : acquire.calls) {
    EXPECT_EQ(call.browser, static_cast<IBrowser*>(Browser(0)));
    devices.push_back(call.device);
    kinds.push_back(call.kind);
  }
  // The order counts too: the calls must arrive in the order of the command lines.
  EXPECT_EQ(devices, (std::vector<std::string>{"Camera One", "/media/u/CARD", "Scanner"}));
  EXPECT_EQ(kinds,
            (std::vector<int>{DeviceArrivalRecord::kDeviceName, DeviceArrivalRecord::kDrivePath,
                              DeviceArrivalRecord::kDeviceName}));
}

TEST_F(CommandLine, SoleSwitchesAndTheEndOfSwitches) {
  // Alone, "/tray" and "/dde" are a success that opens nothing, so a result of 1 does not mean
  // that a window exists.
  EXPECT_EQ(Process({"/tray"}), 1);
  EXPECT_EQ(Process({"/dde"}), 1);
  EXPECT_TRUE(application->Browsers().empty());
  EXPECT_TRUE(application->Viewers().empty());

  // The same text that was a switch above is now a path. It starts with a slash, so it is not
  // joined to the caller's folder.
  EXPECT_EQ(Process({"--", "/tray"}), 1);  // a file named "/tray"
  ASSERT_EQ(application->Viewers().size(), 1u);
  EXPECT_EQ(Viewer(0)->GetFiles(), std::vector<std::string>{"/tray"});

  EXPECT_EQ(Process({"/V"}), 1);  // an empty viewer: the one there is reused
  EXPECT_EQ(application->Viewers().size(), 1u);
  EXPECT_TRUE(Viewer(0)->isVisible());
}

TEST_F(CommandLine, EmptyCommandLineOpensABrowserAtItsStart) {
  EXPECT_EQ(Process({}), 1);
  ASSERT_EQ(application->Browsers().size(), 1u);
  EXPECT_EQ(FolderOf(0), PicturesFolder());
  EXPECT_TRUE(Browser(0)->isVisible());
  EXPECT_EQ(Browser(0)->GetUserData(), kProgramWindowMarker);
  // The marker kept as the window's user data must also lead back to this very browser, not just
  // to some window of the program.
  EXPECT_EQ(ui::Window::FindTopLevelWindow(kProgramWindowMarker), Browser(0));
}

}  // namespace
}  // namespace app::test
