#pragma once

#include <httplib.h>

#include "server/ServerState.hpp"

namespace acm {

// POST /api/launch, POST /api/i/<instance>/events and /snapshot, and
// GET /api/i/<instance>/stream.
void addApiRoutes(httplib::Server& http, ServerState& state);

// Runs before any route, before the body is read: turns away an API request
// whose body is too large to read or of unstated length.
httplib::Server::HandlerResponse refuseUnreadableBody(const httplib::Request& req, httplib::Response& res,
                                                      std::size_t maxBodyBytes);

}  // namespace acm
