/*
 * Gives each test its own empty directory under the system temp path, named by process id and a
 * per-process counter, and deletes it with its contents when the object is destroyed.
 */
#pragma once

#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>

namespace acm::testing {

// A fresh directory for one test, removed with everything in it afterwards.
class TemporaryDirectory {
 public:
  TemporaryDirectory() {
    // Shared by all instances, so the second directory in process 1234 is acmethod-test-1234-1.
    static std::atomic<int> counter{0};
    path_ = std::filesystem::temp_directory_path() /
            ("acmethod-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    // Clears anything left at this name by an earlier run that had the same pid.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~TemporaryDirectory() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing if removal fails.
    std::filesystem::remove_all(path_, ignored);
  }
  // A copy would delete the same directory twice.
  TemporaryDirectory(const TemporaryDirectory&) = delete;
  TemporaryDirectory& operator=(const TemporaryDirectory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace acm::testing
