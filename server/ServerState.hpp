#pragma once

#include <atomic>
#include <optional>

#include "server/AppSession.hpp"
#include "server/AssetCatalogue.hpp"
#include "server/InstanceRegistry.hpp"
#include "server/ServerOptions.hpp"

namespace acm {

// What the server's routes share. The page and the assets are filled in once
// by AppServer::start, before the first request can arrive.
struct ServerState {
  ServerState(ServerOptions options, AppSessionFactory factory)
      : options(std::move(options)), factory(std::move(factory)), registry(this->options.maxInstances) {}

  const ServerOptions options;
  const AppSessionFactory factory;
  InstanceRegistry registry;
  std::optional<AssetCatalogue> assets;
  std::optional<Asset> page;
  std::atomic<bool> stopping{false};
};

}  // namespace acm
