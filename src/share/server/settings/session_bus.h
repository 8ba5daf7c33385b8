#pragma once
// Whether the user's session bus is there to be asked. Without an address a D-Bus client
// would start a bus of its own on an X display (autolaunch); the sharing code asks only a
// bus that already runs.
namespace share {

bool SessionBusThere();

}  // namespace share
