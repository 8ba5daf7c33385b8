// The printers as the print spooler gives them: with no scheduler there are none (and the
// printer page offers the PDF file and the desktop's printer settings); with a scheduler of
// the test's own, its queue with its state, stopped and refusing queues told apart.
#include <gtest/gtest.h>

#include "cups_scheduler.h"
#include "platform/printers.h"

namespace {

using picora::test::CupsScheduler;
using picora::test::NoScheduler;
using platform::PrinterInfo;
using platform::PrinterStatus;

TEST(CupsPrinters, WithoutASchedulerThereAreNoPrinters) {
  NoScheduler none;
  EXPECT_TRUE(platform::ListPrinters().empty());
  EXPECT_EQ(platform::GetDefaultPrinterName(), "");
  EXPECT_FALSE(platform::FindPrinter("PDF").has_value());
}

TEST(CupsPrinters, StateAndReasonsGiveTheStatusAndWhetherAJobIsTaken) {
  struct Case {
    int state;
    std::vector<std::string> reasons;
    bool accepting;
    PrinterStatus status;
    bool ready;
  };
  for (const Case& c : {
           Case{3, {}, true, PrinterStatus::kReady, true},
           Case{4, {}, true, PrinterStatus::kBusy, true},
           Case{5, {"paused"}, true, PrinterStatus::kNotAvailable, false},
           Case{3, {}, false, PrinterStatus::kNotAvailable, false},
           // The device stopped answering while the queue still looks idle.
           Case{3, {"offline-report"}, true, PrinterStatus::kOffline, false},
           Case{
               4, {"connecting-to-device", "offline-report"}, true, PrinterStatus::kOffline, false},
           // Out of paper: the job waits in the queue until it is mended.
           Case{3, {"media-empty-error"}, true, PrinterStatus::kError, true},
           Case{3, {"media-low-warning"}, true, PrinterStatus::kReady, true},
       }) {
    PrinterInfo printer;
    printer.name = "q";
    printer.state = c.state;
    printer.stateReasons = c.reasons;
    printer.acceptingJobs = c.accepting;
    SCOPED_TRACE(c.state);
    SCOPED_TRACE(c.reasons.empty() ? "" : c.reasons.back());
    EXPECT_EQ(platform::StatusOf(printer), c.status);
    EXPECT_EQ(platform::IsReady(printer), c.ready);
  }
}

TEST(CupsPrinters, TheSchedulersQueueIsListedWithItsStateAsItChanges) {
  CupsScheduler cups;
  if (!cups.skip.empty()) GTEST_SKIP() << cups.skip;
  const std::vector<PrinterInfo> printers = platform::ListPrinters();
  ASSERT_EQ(printers.size(), 1u);
  EXPECT_EQ(printers[0].name, "PDF");
  EXPECT_TRUE(printers[0].isDefault);
  EXPECT_EQ(platform::GetDefaultPrinterName(), "PDF");
  EXPECT_EQ(printers[0].state, 3) << "idle";
  EXPECT_TRUE(platform::IsReady(printers[0]));
  ASSERT_TRUE(platform::FindPrinter("pdf").has_value()) << "names compare ignoring case";

  ASSERT_EQ(std::system("cupsdisable PDF"), 0);
  std::optional<PrinterInfo> stopped = platform::FindPrinter("PDF");
  ASSERT_TRUE(stopped.has_value());
  EXPECT_EQ(stopped->state, 5);
  EXPECT_EQ(platform::StatusOf(*stopped), PrinterStatus::kNotAvailable);
  EXPECT_FALSE(platform::IsReady(*stopped));

  ASSERT_EQ(std::system("cupsenable PDF && cupsreject PDF"), 0);
  std::optional<PrinterInfo> refusing = platform::FindPrinter("PDF");
  ASSERT_TRUE(refusing.has_value());
  EXPECT_FALSE(refusing->acceptingJobs);
  EXPECT_FALSE(platform::IsReady(*refusing));

  ASSERT_EQ(std::system("cupsaccept PDF"), 0);
  EXPECT_TRUE(platform::IsReady(*platform::FindPrinter("PDF")));
}

}  // namespace
