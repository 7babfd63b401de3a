// The history survives a writer killed at any moment, and two processes
// writing different devices' histories at once lose nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "history/CalcManager.hpp"
#include "tests/support/TemporaryDirectory.hpp"

namespace acm {
namespace {

// The first coefficient carries i, so each entry is distinct and its place in the list can be
// checked.
Calculation numbered(int i) { return *Calculation::fromTexts(std::to_string(i), "1", "1"); }

// In a child process: adds entries 1, 2, 3, … to the device's history and
// reports each one through the pipe once addCalculation has returned.
[[noreturn]] void writeHistoryForever(const std::filesystem::path& directory, const std::string& device,
                                      int reportFd, int limit) {
  // The child opens its own connection after fork rather than using one from the parent.
  auto database = DefaultsDatabase::open(directory);
  // Exit codes 3, 4 and 5 tell in the wait status which step failed. _exit skips destructors and
  // atexit handlers in the forked child.
  if (!database) _exit(3);
  CalcManager manager(UserDefaults(database, device));
  for (int i = 1; i <= limit; ++i) {
    if (!manager.addCalculation(numbered(i), true)) _exit(4);
    // A number is reported only after addCalculation returned true, so every reported value is an
    // acknowledged write.
    if (write(reportFd, &i, sizeof i) != sizeof i) _exit(5);
  }
  _exit(0);
}

// Reads until end of file or a short read and keeps the last value, which is the highest
// acknowledged number; it gives 0 when nothing was reported.
int lastReported(int readFd) {
  int last = 0, value = 0;
  while (read(readFd, &value, sizeof value) == sizeof value) last = value;
  return last;
}

// integrity_check returns one row per finding, and the callback appends each first column, so a
// healthy database yields exactly "ok".
std::string integrityCheck(const DefaultsDatabase& database) {
  std::string result;
  sqlite3_exec(
      database.handle(), "PRAGMA integrity_check",
      [](void* out, int, char** values, char**) {
        *static_cast<std::string*>(out) += values[0] ? values[0] : "";
        return 0;
      },
      &result, nullptr);
  return result;
}

// The list must be exactly n, n-1, …, 1 for the last acknowledged n, or one
// more when the write in progress had committed.
void expectCompleteHistory(const std::vector<Calculation>& records, int acknowledged) {
  // Each add goes on top, so entry i must be numbered(size - i); with three entries they read 3,
  // 2, 1.
  ASSERT_TRUE(records.size() == static_cast<size_t>(acknowledged) ||
              records.size() == static_cast<size_t>(acknowledged) + 1)
      << records.size() << " entries after " << acknowledged << " acknowledged writes";
  for (size_t i = 0; i < records.size(); ++i) {
    EXPECT_EQ(records[i], numbered(static_cast<int>(records.size() - i))) << "entry " << i;
  }
}

TEST(HistoryDurability, WriterKilledAtRandomMomentsLosesAtMostTheWriteInProgress) {
  testing::TemporaryDirectory directory;
#if defined(__SANITIZE_ADDRESS__)
  const int rounds = 8;
#else
  const int rounds = 20;
#endif
  // A fixed seed makes the sequence of kill delays the same on every run.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> delayMicroseconds(0, 40000);
  for (int round = 0; round < rounds; ++round) {
    const std::string device = "device-" + std::to_string(round);
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeFds[0]);
      // The limit of 1 << 30 keeps the child writing until it is killed, which the check after
      // waitpid relies on.
      writeHistoryForever(directory.path(), device, pipeFds[1], 1 << 30);
    }
    // The parent closes its write end, so reading reaches end of file once the child is dead.
    close(pipeFds[1]);
    std::this_thread::sleep_for(std::chrono::microseconds(delayMicroseconds(random)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the writer stopped on its own with " << WEXITSTATUS(status);
    const int acknowledged = lastReported(pipeFds[0]);
    close(pipeFds[0]);

    // A fresh connection opened after the kill sees only what was committed.
    auto database = DefaultsDatabase::open(directory.path());
    ASSERT_TRUE(database);
    EXPECT_EQ(integrityCheck(*database), "ok");
    expectCompleteHistory(CalcManager(UserDefaults(database, device)).calculations(), acknowledged);
  }
}

TEST(HistoryDurability, TwoProcessesWritingDifferentDevicesLoseNothing) {
  testing::TemporaryDirectory directory;
  // The database is created before the fork, so the two children do not race to create it.
  ASSERT_TRUE(DefaultsDatabase::open(directory.path())) << "create the database before the writers race";
  const int writes = 60;
  std::vector<pid_t> children;
  for (const char* device : {"device-a", "device-b"}) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // Reports go to /dev/null; this test checks only the final lists.
      int devNull = open("/dev/null", O_WRONLY);
      writeHistoryForever(directory.path(), device, devNull, writes);
    }
    children.push_back(child);
  }
  for (pid_t child : children) {
    int status = 0;
    waitpid(child, &status, 0);
    // A zero exit means all 60 adds of that writer succeeded.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "writer failed with " << status;
  }
  auto database = DefaultsDatabase::open(directory.path());
  for (const char* device : {"device-a", "device-b"}) {
    expectCompleteHistory(CalcManager(UserDefaults(database, device)).calculations(), writes);
  }
}

}  // namespace
}  // namespace acm
