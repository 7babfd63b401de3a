#include "server/EventStreamFrames.hpp"

#include <charconv>
#include <nlohmann/json.hpp>

namespace acm {
namespace {

using Json = nlohmann::json;

// Stops at the first scalar value of the root object's "v", so a large batch
// costs only its first few bytes when, as the encoder writes it, "v" leads.
class VersionReader final : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::uint64_t> version;

  bool null() override { return scalar(); }
  bool boolean(bool) override { return scalar(); }
  bool number_integer(number_integer_t value) override {
    if (atVersion_ && value >= 0) version = static_cast<std::uint64_t>(value);
    return scalar();
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (atVersion_) version = value;
    return scalar();
  }
  bool number_float(number_float_t, const string_t&) override { return scalar(); }
  bool string(string_t&) override { return scalar(); }
  bool binary(binary_t&) override { return scalar(); }
  bool start_object(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    atVersion_ = depth_ == 1 && name == "v";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

 private:
  bool scalar() {
    bool found = atVersion_;
    atVersion_ = false;
    return !found;
  }
  bool open() {
    if (atVersion_) return false;
    ++depth_;
    return true;
  }
  bool close() {
    --depth_;
    return true;
  }

  int depth_ = 0;
  bool atVersion_ = false;
};

}  // namespace

std::string batchFrame(std::uint64_t v, std::string_view batchJson) {
  std::string frame = "id: " + std::to_string(v) + "\nevent: batch\n";
  frame.reserve(frame.size() + batchJson.size() + 16);
  // A line break inside the data would end the data line early; each line
  // gets its own "data:" and the browser joins them with "\n" again.
  while (true) {
    std::size_t lineEnd = batchJson.find_first_of("\r\n");
    frame.append("data: ").append(batchJson.substr(0, lineEnd)).append("\n");
    if (lineEnd == std::string_view::npos) break;
    std::size_t next = lineEnd + 1;
    if (batchJson[lineEnd] == '\r' && next < batchJson.size() && batchJson[next] == '\n') ++next;
    batchJson.remove_prefix(next);
  }
  frame += '\n';
  return frame;
}

std::optional<std::uint64_t> batchVersion(std::string_view batchJson) {
  VersionReader reader;
  Json::sax_parse(batchJson.begin(), batchJson.end(), &reader);
  return reader.version;
}

std::optional<std::uint64_t> parseVersion(std::string_view text) {
  if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  std::uint64_t value = 0;
  auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace acm
