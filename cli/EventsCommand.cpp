#include "cli/EventsCommand.hpp"

#include <array>
#include <ostream>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/EventLog.hpp"

namespace acm {
namespace {

constexpr auto kReplaceInvalidUtf8 = nlohmann::json::error_handler_t::replace;

// Stored texts end up on a terminal. Control characters in them, such as an
// escape sequence in a forged device id, are shown instead of obeyed; that
// includes the C1 controls, which some terminals obey in their UTF-8 form.
std::string printable(std::string_view text) {
  constexpr const char* kHex = "0123456789abcdef";
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    const auto next = i + 1 < text.size() ? static_cast<unsigned char>(text[i + 1]) : 0;
    if (byte < 0x20 || byte == 0x7f) {
      shown += {'\\', 'x', kHex[byte >> 4], kHex[byte & 0xf]};
    } else if (byte == 0xc2 && next >= 0x80 && next <= 0x9f) {
      shown += {'\\', 'u', '0', '0', kHex[next >> 4], kHex[next & 0xf]};
      ++i;
    } else {
      shown += text[i];
    }
  }
  return shown;
}

// Columns are aligned by characters, not bytes, so that a non-ASCII device
// id does not push the columns after it out of line.
std::size_t width(std::string_view text) {
  std::size_t characters = 0;
  for (char c : text) characters += (static_cast<unsigned char>(c) & 0xc0) != 0x80;
  return characters;
}

void writeTable(const std::vector<LoggedEvent>& events, std::ostream& out) {
  using Row = std::array<std::string, 4>;
  std::vector<Row> rows{{"TIME", "DEVICE", "NAME", "PARAMETERS"}};
  for (const auto& event : events) {
    rows.push_back({printable(event.loggedAt), printable(event.device), printable(event.name),
                    printable(event.parameters.dump(-1, ' ', false, kReplaceInvalidUtf8))});
  }
  // The last column is not padded: it is free text and would only leave
  // trailing blanks.
  std::array<std::size_t, 3> widths{};
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < widths.size(); ++column) widths[column] = std::max(widths[column], width(row[column]));
  }
  for (const auto& row : rows) {
    for (std::size_t column = 0; column < widths.size(); ++column) {
      out << row[column] << std::string(widths[column] - width(row[column]) + 2, ' ');
    }
    out << row.back() << '\n';
  }
}

void writeJsonLines(const std::vector<LoggedEvent>& events, std::ostream& out) {
  for (const auto& event : events) {
    const nlohmann::ordered_json line{{"id", event.id},
                                      {"loggedAt", event.loggedAt},
                                      {"device", event.device},
                                      {"name", event.name},
                                      {"parameters", event.parameters}};
    out << line.dump(-1, ' ', false, kReplaceInvalidUtf8) << '\n';
  }
}

}  // namespace

int runEvents(const EventsOptions& options, std::ostream& out, std::ostream& err) {
  std::string error;
  const auto log = EventLog::open(options.dataDirectory, &error);
  if (!log) {
    err << "Cannot open the event log: " << error << '\n';
    return 1;
  }
  const auto events = log->recent(options.limit, options.device);
  if (options.json) {
    // A consumer of JSON lines reads no lines as no events; a sentence would
    // be a line it cannot parse.
    writeJsonLines(events, out);
  } else if (events.empty()) {
    out << "No events.\n";
  } else {
    writeTable(events, out);
  }
  return 0;
}

}  // namespace acm
