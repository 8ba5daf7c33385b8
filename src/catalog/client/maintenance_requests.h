#pragma once
// The two steps every maintenance request takes around its service call, shared by the
// synchronous requests and the start of the asynchronous ones.
#include <cstdint>
#include <string_view>

namespace catalog {

class CDBConnection;
class CDBMaintenanceInterface;

// The mode of the exclusive connection a maintenance request opens for itself.
inline constexpr int kOwnExclusiveMode = 2;

// With `open`, first an exclusive connection of the request's own, its ticket into `ticket`
// and `opened` set; then the connection of `ticket` and its maintenance service. True with
// both; false with the code (512 when the connection has no such service). A connection
// that came back with a failing code is left in `connection` for the release.
bool ObtainMaintenanceService(std::string_view path, std::int32_t& ticket, bool open, bool& opened,
                              CDBConnection*& connection, CDBMaintenanceInterface*& service,
                              int& code);

// Gives a held connection back (disconnected first after an engine error) and clears the
// holder; with `close`, closes the exclusive connection of `ticket`. Answers `code`.
int ReleaseMaintenanceConnection(std::string_view path, std::int32_t ticket, bool close,
                                 CDBConnection*& connection, int code);

}  // namespace catalog
