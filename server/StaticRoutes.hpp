#pragma once

#include <httplib.h>

#include "server/ServerState.hpp"

namespace acm {

// GET / (the page) and GET /assets/<name> (the catalogue's files).
void addStaticRoutes(httplib::Server& http, const ServerState& state);

}  // namespace acm
