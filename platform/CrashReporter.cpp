#include "platform/CrashReporter.hpp"

#include <errno.h>
#include <execinfo.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <charconv>
#include <climits>
#include <cstdint>
#include <cstring>
#include <system_error>
#include <tuple>

namespace acm {
namespace {

// The handler may not allocate, so install prepares the report's texts in
// fixed arrays before any handler exists, and the handler only reads them.
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
constexpr std::size_t kMaxVersionLength = 128;
constexpr int kMaxFrames = 64;
char reportPathPrefix[PATH_MAX];  // "<data>/crashes/crash-"
std::size_t reportPathPrefixLength = 0;
char appVersionText[kMaxVersionLength];
std::size_t appVersionLength = 0;
std::atomic<bool> installed{false};
// The thread writing the report. Only one report is written, so a second
// thread crashing meanwhile waits for the first to end the process.
std::atomic<pid_t> reportingThread{0};
static_assert(std::atomic<pid_t>::is_always_lock_free);

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    default: return "signal";
  }
}

// Append to [out, end) and answer the new end, or nothing when it does not
// fit or out is already nothing, so that calls can be chained. snprintf is
// not async-signal-safe.
char* appendNumber(char* out, char* end, std::uintmax_t value, unsigned base) {
  char digits[sizeof(value) * CHAR_BIT];
  std::size_t count = 0;
  do {
    digits[count++] = "0123456789abcdef"[value % base];
    value /= base;
  } while (value != 0);
  if (!out || end - out < static_cast<std::ptrdiff_t>(count)) return nullptr;
  while (count > 0) *out++ = digits[--count];
  return out;
}

char* appendText(char* out, char* end, const char* text, std::size_t length) {
  if (!out || end - out < static_cast<std::ptrdiff_t>(length)) return nullptr;
  std::memcpy(out, text, length);
  return out + length;
}

char* appendText(char* out, char* end, const char* text) { return appendText(out, end, text, std::strlen(text)); }

// Writes to a descriptor without allocating; a failed write is given up,
// because a partial report is still worth more than none.
class SignalSafeWriter {
 public:
  explicit SignalSafeWriter(int fd) : fd_(fd) {}

  SignalSafeWriter& operator<<(const char* text) { return write(text, std::strlen(text)); }
  SignalSafeWriter& number(std::uintmax_t value, unsigned base = 10) {
    char digits[sizeof(value) * CHAR_BIT];
    const char* end = appendNumber(digits, digits + sizeof digits, value, base);
    return write(digits, static_cast<std::size_t>(end - digits));
  }
  SignalSafeWriter& write(const char* bytes, std::size_t length) {
    while (length > 0) {
      const ssize_t written = ::write(fd_, bytes, length);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) break;
      bytes += written;
      length -= static_cast<std::size_t>(written);
    }
    return *this;
  }

 private:
  int fd_;
};

bool hasFaultAddress(int signal, const siginfo_t* info) {
  // Positive codes come from the kernel for a real fault; kill, raise and
  // abort send codes of zero or below and no address.
  return info && info->si_code > 0 && (signal == SIGSEGV || signal == SIGBUS || signal == SIGILL || signal == SIGFPE);
}

void writeReport(int signal, const siginfo_t* info) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const pid_t pid = getpid();

  char path[PATH_MAX + 64];
  char* const pathEnd = path + sizeof path - 1;
  char* cursor = appendText(path, pathEnd, reportPathPrefix, reportPathPrefixLength);
  cursor = appendNumber(cursor, pathEnd, static_cast<std::uintmax_t>(now.tv_sec), 10);
  cursor = appendText(cursor, pathEnd, "-");
  cursor = appendNumber(cursor, pathEnd, static_cast<std::uintmax_t>(pid), 10);
  cursor = appendText(cursor, pathEnd, ".txt");
  // Without a file the report goes to standard error, where a server's log
  // still keeps it.
  int fd = -1;
  if (cursor) {
    *cursor = '\0';
    fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  }
  const int reportFd = fd >= 0 ? fd : STDERR_FILENO;

  SignalSafeWriter report(reportFd);
  report << "Signal: " << signalName(signal) << " (";
  report.number(static_cast<std::uintmax_t>(signal)) << ")\n";
  if (hasFaultAddress(signal, info)) {
    report << "Fault address: 0x";
    report.number(reinterpret_cast<std::uintptr_t>(info->si_addr), 16) << "\n";
  }
  report << "Version: ";
  report.write(appVersionText, appVersionLength) << "\n";
  report << "Time: ";
  report.number(static_cast<std::uintmax_t>(now.tv_sec)) << "\nProcess: ";
  report.number(static_cast<std::uintmax_t>(pid)) << "\nBacktrace:\n";
  void* frames[kMaxFrames];
  const int frameCount = backtrace(frames, kMaxFrames);
  backtrace_symbols_fd(frames, frameCount, reportFd);

  if (fd >= 0) {
    close(fd);
    SignalSafeWriter(STDERR_FILENO) << "Crashed with " << signalName(signal) << "; report written to " << path << "\n";
  }
}

void handleCrash(int signal, siginfo_t* info, void*) {
  const pid_t self = gettid();
  pid_t expected = 0;
  if (reportingThread.compare_exchange_strong(expected, self)) {
    writeReport(signal, info);
  } else if (expected != self) {
    for (;;) pause();
  }
  // A second crash while this thread reports ends here too, without a
  // report. SA_RESETHAND has restored the default action on entry; the
  // signal is still blocked while its handler runs, so it is unblocked to
  // take effect now, in this thread: a sent signal would not come again
  // after a return.
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signal);
}

std::size_t alternateStackSize() {
  // The handler unwinds the stack and resolves symbols, which takes more
  // than the minimum the kernel asks for.
  const long minimum = sysconf(_SC_SIGSTKSZ);
  return std::max<std::size_t>(64 * 1024, minimum > 0 ? 4 * static_cast<std::size_t>(minimum) : 0);
}

// An alternate signal stack owned by its thread, with a guard page below it
// so that a handler overflowing it faults instead of overwriting memory.
class AlternateStack {
 public:
  AlternateStack() = default;
  AlternateStack(const AlternateStack&) = delete;
  AlternateStack& operator=(const AlternateStack&) = delete;
  ~AlternateStack() { release(); }

  // Replaces a stack this object set before, should someone have switched
  // to a smaller one since.
  bool allocate() {
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t guard = page > 0 ? static_cast<std::size_t>(page) : 4096;
    const std::size_t size = alternateStackSize();
    void* memory = mmap(nullptr, guard + size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return false;
    char* base = static_cast<char*>(memory);
    stack_t stack{};
    stack.ss_sp = base + guard;
    stack.ss_size = size;
    if (mprotect(base, guard, PROT_NONE) != 0 || sigaltstack(&stack, nullptr) != 0) {
      munmap(base, guard + size);
      return false;
    }
    release();
    base_ = base;
    guard_ = guard;
    size_ = size;
    return true;
  }

 private:
  void release() {
    if (!base_) return;
    // Only a stack that is still this one is switched off: someone may have
    // set another since.
    stack_t current{};
    if (sigaltstack(nullptr, &current) == 0 && current.ss_sp == base_ + guard_) {
      stack_t disabled{};
      disabled.ss_flags = SS_DISABLE;
      sigaltstack(&disabled, nullptr);
    }
    munmap(base_, guard_ + size_);
    base_ = nullptr;
  }
  char* base_ = nullptr;
  std::size_t guard_ = 0;
  std::size_t size_ = 0;
};

}  // namespace

bool CrashReporter::install(const std::filesystem::path& dataDirectory, std::string appVersion) {
  assert(!installed && "the crash reporter is installed once per process");
  if (installed) return false;
  std::error_code error;
  // Absolute, because the process may change its working directory later.
  const std::filesystem::path crashes = std::filesystem::absolute(dataDirectory / "crashes", error);
  if (error) return false;
  std::filesystem::create_directories(crashes, error);
  if (error) return false;
  const std::string prefix = (crashes / "crash-").string();
  if (prefix.size() >= sizeof reportPathPrefix) return false;
  std::memcpy(reportPathPrefix, prefix.data(), prefix.size());
  reportPathPrefixLength = prefix.size();
  appVersionLength = std::min(appVersion.size(), kMaxVersionLength);
  std::memcpy(appVersionText, appVersion.data(), appVersionLength);

  // The first backtrace loads the unwinder from libgcc, which allocates;
  // done now, the handler only uses what is loaded.
  void* frames[1];
  backtrace(frames, 1);
  protectThisThread();

  struct sigaction action {};
  action.sa_sigaction = handleCrash;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kCrashSignals) sigaction(signal, &action, nullptr);
  installed = true;
  return true;
}

bool CrashReporter::protectThisThread() {
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) && current.ss_size >= alternateStackSize()) {
    return true;
  }
  thread_local AlternateStack stack;
  return stack.allocate();
}

std::vector<std::filesystem::path> CrashReporter::reports(const std::filesystem::path& dataDirectory) {
  // (seconds, pid): names are not zero-padded, so they sort by their numbers.
  std::vector<std::tuple<std::uintmax_t, std::uintmax_t, std::filesystem::path>> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(dataDirectory / "crashes", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    constexpr std::string_view kPrefix = "crash-", kSuffix = ".txt";
    std::error_code kindError;
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix) || !entry->is_regular_file(kindError)) continue;
    const char* cursor = name.data() + kPrefix.size();
    const char* last = name.data() + name.size() - kSuffix.size();
    std::uintmax_t seconds = 0, pid = 0;
    auto parsed = std::from_chars(cursor, last, seconds);
    if (parsed.ec != std::errc() || parsed.ptr == last || *parsed.ptr != '-') continue;
    parsed = std::from_chars(parsed.ptr + 1, last, pid);
    if (parsed.ec != std::errc() || parsed.ptr != last) continue;
    found.emplace_back(seconds, pid, entry->path());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::filesystem::path> paths;
  for (auto& [seconds, pid, path] : found) paths.push_back(std::move(path));
  return paths;
}

}  // namespace acm
