/*
 * Answers the wizard's questions for a scanner from a borrowed connection, which has to outlive
 * the controller; a null one is allowed and counts as no pages.
 */
#include "acquire/devices/acquire_fl_controller_twain.h"

#include "acquire/twain/twain_connection.h"

namespace acquire {

CAcquireFLControllerTwain::CAcquireFLControllerTwain(IBrowser* browser, TwainConnection* connection)
    : CAcquireFLController(browser), connection_(connection) {}

CAcquireFLControllerTwain::CAcquireFLControllerTwain(DataManager* hub, app::COptions* options,
                                                     TwainConnection* connection)
    : CAcquireFLController(hub, options), connection_(connection) {}

// The flag makes no difference: both values give the pending count.
int CAcquireFLControllerTwain::GetItemCount(bool) {
  return connection_ ? connection_->GetPendingCount() : 0;
}

}  // namespace acquire
