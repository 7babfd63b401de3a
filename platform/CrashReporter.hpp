#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace acm {

// Writes a text report into "<dataDirectory>/crashes/" when the process dies
// of SIGSEGV, SIGBUS, SIGILL, SIGFPE or SIGABRT, then lets it die of that
// same signal, so exit statuses and core dumps are what they would have been.
// A report is named "crash-<unix seconds>-<pid>.txt" and holds the signal,
// the fault address where the signal has one, the app version and a
// backtrace of the crashing thread.
class CrashReporter {
 public:
  CrashReporter() = delete;

  // Once, early at start. Everything the report needs is prepared here,
  // because a crashing process may no longer allocate, format or load
  // libraries. Also protects the calling thread (see protectThisThread).
  // False when the crashes directory cannot be created or its path is too
  // long; nothing is installed then.
  static bool install(const std::filesystem::path& dataDirectory, std::string appVersion);

  // A stack overflow leaves no stack to run a handler on, so each thread
  // needs a stack of its own for it; call this first thing in every thread
  // that runs app code. The stack is released when the thread ends. A thread
  // that already has a large enough one keeps it.
  static bool protectThisThread();

  // The reports in the data directory, oldest first; empty when there are
  // none or the directory cannot be read.
  static std::vector<std::filesystem::path> reports(const std::filesystem::path& dataDirectory);
};

}  // namespace acm
