#include "cli/ServeCommand.hpp"

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <csignal>
#include <ostream>
#include <thread>
#include <vector>

#include "app/AppInstance.hpp"
#include "platform/CrashReporter.hpp"
#include "platform/ManualQueue.hpp"
#include "platform/ui/Layout.hpp"
#include "platform/ui/Ui.hpp"
#include "screens/Screens.hpp"
#include "server/AppServer.hpp"

namespace acm {
namespace {

constexpr const char* kVersion = "1.0";

// Every layout scene is built once before serving: a layout that cannot be
// built is a packaging error, better found now than by the first page.
bool checkLayouts(std::ostream& err) {
  ManualQueue queue;
  Ui ui(queue);
  bool ok = true;
  queue.post([&] {
    for (const auto& [layout, scene] : Layouts::allScenes()) {
      try {
        Layouts::instantiate(ui, layout, scene, "check/" + scene);
      } catch (const LayoutError& error) {
        err << "acmethod: " << error.what() << '\n';
        ok = false;
      }
    }
  });
  queue.runPending();
  return ok;
}

}  // namespace

int runServe(const ServeOptions& options, std::ostream& out, std::ostream& err) {
  CrashReporter::install(options.dataDirectory, kVersion);
  registerScreens();
  if (!checkLayouts(err)) return 1;

  std::string error;
  AppEnvironment environment;
  environment.dataDirectory = options.dataDirectory;
  environment.database = DefaultsDatabase::open(options.dataDirectory, &error);
  if (environment.database) environment.eventLog = EventLog::open(options.dataDirectory, &error);
  if (!environment.database || !environment.eventLog) {
    err << "acmethod: cannot open the data directory " << options.dataDirectory << ": " << error << '\n';
    return 1;
  }

  // The app instances run on a small pool; each on a strand of its own.
  asio::io_context pool;
  auto work = asio::make_work_guard(pool);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < std::max<std::size_t>(1, options.appThreads); ++i) {
    threads.emplace_back([&pool] {
      CrashReporter::protectThisThread();
      pool.run();
    });
  }

  ServerOptions serverOptions;
  serverOptions.host = options.host;
  serverOptions.port = options.port;
  serverOptions.pageFile = options.webRoot / "index.html";
  serverOptions.assets = {{"", options.webRoot}, {"katex/", options.nodeModules / "katex" / "dist"}};
  serverOptions.grace = options.grace;
  serverOptions.maxInstances = options.maxInstances;

  // Signals are taken by this thread only, so that waiting for them is
  // plain sigwait.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  int status = 0;
  {
    AppServer server(serverOptions, appInstanceFactory(pool, environment));
    if (!server.start(&error)) {
      err << "acmethod: cannot serve: " << error << '\n';
      status = 1;
    } else {
      out << "AC Method is running at http://" << options.host << ":" << server.port() << "/" << std::endl;
      int received = 0;
      sigwait(&stopSignals, &received);
      out << "Stopping." << std::endl;
      server.stop();
    }
  }
  work.reset();
  pool.stop();
  for (auto& thread : threads) thread.join();
  return status;
}

}  // namespace acm
