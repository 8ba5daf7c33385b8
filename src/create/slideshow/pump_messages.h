#pragma once
// Keeps the user-interface thread alive while a build runs on it: the waiting events are
// handled (a click on the build page's stop button among them), then the application's idle
// work runs until it has none left.
namespace create {

void PumpPendingMessages();

}  // namespace create
