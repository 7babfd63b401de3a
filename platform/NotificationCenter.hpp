#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace acm {

// Named notifications within one app instance. Observers are removed with
// the token they got, typically when their screen goes away.
class NotificationCenter {
 public:
  using Token = std::size_t;

  Token addObserver(const std::string& name, std::function<void()> handler) {
    const Token token = next_++;
    observers_[name].emplace_back(token, std::move(handler));
    return token;
  }

  void removeObserver(Token token) {
    for (auto& [name, list] : observers_) std::erase_if(list, [&](const auto& entry) { return entry.first == token; });
  }

  void post(const std::string& name) {
    auto found = observers_.find(name);
    if (found == observers_.end()) return;
    // Handlers may add or remove observers while the post runs.
    auto handlers = found->second;
    for (auto& [token, handler] : handlers) handler();
  }

 private:
  std::map<std::string, std::vector<std::pair<Token, std::function<void()>>>> observers_;
  Token next_ = 1;
};

}  // namespace acm
