/*
 * Tests CrashReporter by making forked child processes really crash. inChild forks with core dumps
 * off and standard error silenced. The body installs the reporter into a temporary directory and
 * triggers a fault, an abort or a raised signal. The parent then checks that the child still died
 * of the expected signal, and that exactly one report exists named crash-<digits>-<pid>.txt. That
 * report must start with the signal line, hold the version, carry a fault address only for real
 * faults, and end with backtrace frames. Further tests check that install fails when no directory
 * can be made and how existing reports are listed.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/CrashReporter.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm {
namespace {

namespace fs = std::filesystem;

// The crashes are real: the sanitizers would otherwise report the bad write
// themselves and exit instead of letting the signal arrive.
__attribute__((no_sanitize("address", "undefined"))) void writeThroughNull() {
  // Both the pointer and its target are volatile, so the store through null is actually performed.
  volatile int* volatile pointer = nullptr;
  *pointer = 1;
}

// Volatile and never cleared, so the recursion cannot be proven endless and removed; the early
// return never runs.
volatile bool keepRecursing = true;

// noinline and a 1 KiB volatile frame make every call use real stack. Adding frame[0] after the
// recursive call keeps the frame alive across it.
__attribute__((noinline)) int recurseForever(int depth) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(depth);
  if (!keepRecursing) return frame[0];
  return recurseForever(depth + 1) + frame[0];
}

void overflowTheStackOfAnotherThread() {
  std::thread thread([] {
    // The crash happens on a thread that called protectThisThread, so the case checks a report for
    // an overflow of that thread's own stack.
    CrashReporter::protectThisThread();
    recurseForever(0);
  });
  thread.join();
}

// Runs body in a child process with core dumps off and standard error
// silenced, and answers its wait status and pid.
std::pair<int, pid_t> inChild(const std::function<void()>& body) {
  // If the body returns, the child exits 0, so a body that fails to crash shows up as a normal
  // exit.
  const pid_t child = fork();
  if (child == 0) {
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CORE, &noCore);
    const int devNull = open("/dev/null", O_WRONLY);
    dup2(devNull, STDERR_FILENO);
    body();
    _exit(0);
  }
  int status = 0;
  // The pid is returned as well, so the caller can match it in the report's file name.
  EXPECT_EQ(waitpid(child, &status, 0), child);
  return {status, child};
}

std::string contents(const fs::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

bool allDigits(std::string_view text) {
  // An empty string does not count as all digits.
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// backtrace_symbols_fd writes one "object(symbol+offset)[address]" line per
// frame; the report ends with them.
bool endsWithBacktrace(const std::string& report) {
  // The offset 11 is the length of "Backtrace:\n". Every following line must end in ']' and
  // contain "[0x", and at least one such line must exist.
  const auto start = report.find("Backtrace:\n");
  if (start == std::string::npos) return false;
  std::istringstream lines(report.substr(start + 11));
  int frames = 0;
  for (std::string line; std::getline(lines, line); ++frames) {
    if (line.empty() || line.back() != ']' || line.find("[0x") == std::string::npos) return false;
  }
  return frames > 0;
}

TEST(CrashReporter, AReportIsWrittenAndTheProcessStillDiesOfItsSignal) {
  const struct {
    const char* crash;
    void (*cause)();
    int signal;
    const char* signalName;
    // How the fault address line starts, or none when the signal was sent
    // rather than caused by a fault.
    const char* faultAddress;
  } cases[] = {
      {"null write", writeThroughNull, SIGSEGV, "SIGSEGV", "Fault address: 0x0\n"},
      {"abort", [] { std::abort(); }, SIGABRT, "SIGABRT", nullptr},
      {"stack overflow", [] { recurseForever(0); }, SIGSEGV, "SIGSEGV", "Fault address: 0x"},
      {"stack overflow in another thread", overflowTheStackOfAnotherThread, SIGSEGV, "SIGSEGV", "Fault address: 0x"},
      {"raised SIGBUS", [] { raise(SIGBUS); }, SIGBUS, "SIGBUS", nullptr},
      {"raised SIGILL", [] { raise(SIGILL); }, SIGILL, "SIGILL", nullptr},
      {"raised SIGFPE", [] { raise(SIGFPE); }, SIGFPE, "SIGFPE", nullptr},
  };
  for (const auto& [crash, cause, signal, signalName, faultAddress] : cases) {
    SCOPED_TRACE(crash);
    // Each case gets its own directory, so exactly one report is expected per case.
    testing::TemporaryDirectory directory;
    const auto [status, child] = inChild([&, cause = cause] {
      // Exit 3 marks a failed install, which then fails the WIFSIGNALED check.
      if (!CrashReporter::install(directory.path(), "9.9.9-test")) _exit(3);
      cause();
    });
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), signal);

    const auto reports = CrashReporter::reports(directory.path());
    ASSERT_EQ(reports.size(), 1u);
    const std::string name = reports[0].filename().string();
    const std::string suffix = "-" + std::to_string(child) + ".txt";
    ASSERT_TRUE(name.starts_with("crash-") && name.ends_with(suffix)) << name;
    // The text between the 6-character "crash-" and the suffix must be digits; for
    // crash-1700-42.txt written by pid 42 that text is "1700".
    EXPECT_TRUE(allDigits(std::string_view(name).substr(6, name.size() - 6 - suffix.size()))) << name;

    const std::string report = contents(reports[0]);
    EXPECT_TRUE(report.starts_with("Signal: " + std::string(signalName) + " (" + std::to_string(signal) + ")\n")) << report;
    EXPECT_NE(report.find("\nVersion: 9.9.9-test\n"), std::string::npos) << report;
    // With no expected prefix, the report must not mention "Fault address" at all; otherwise it
    // must contain the given prefix.
    EXPECT_EQ(report.find(faultAddress ? faultAddress : "Fault address") != std::string::npos, faultAddress != nullptr) << report;
    EXPECT_TRUE(endsWithBacktrace(report)) << report;
  }
}

TEST(CrashReporter, InstallingWhereNoDirectoryCanBeMadeFails) {
  testing::TemporaryDirectory directory;
  // A regular file stands where the reporter would need a directory, so install must return false
  // and the child exits 1.
  const auto file = directory.path() / "file";
  std::ofstream(file) << "x";
  const auto [status, child] = inChild([&] { _exit(CrashReporter::install(file, "1.0") ? 0 : 1); });
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

TEST(CrashReporter, ReportsAreListedOldestFirstAndOtherFilesIgnored) {
  testing::TemporaryDirectory directory;
  // With no crashes subdirectory yet, the list is empty.
  EXPECT_TRUE(CrashReporter::reports(directory.path()).empty()) << "no crashes directory yet";
  const auto crashes = directory.path() / "crashes";
  // Only regular files named crash-<digits>-<digits>.txt count. Of all the names below, only three
  // qualify.
  fs::create_directories(crashes / "crash-1-1.txt");  // a directory, not a report
  for (const char* name : {"crash-100-5.txt", "crash-20-7.txt", "crash-20-3.txt", "notes.txt", "crash-x-1.txt", "crash-5-.txt",
                           "crash-5-5.txt.partial", "crash-5-5-5.txt"}) {
    std::ofstream(crashes / name) << "report";
  }
  // Ordering is numeric on the first number and then the second, giving 20-3, 20-7, 100-5; as
  // text, "100" would sort before "20".
  const std::vector<fs::path> expected{crashes / "crash-20-3.txt", crashes / "crash-20-7.txt", crashes / "crash-100-5.txt"};
  EXPECT_EQ(CrashReporter::reports(directory.path()), expected);
}

}  // namespace
}  // namespace acm
