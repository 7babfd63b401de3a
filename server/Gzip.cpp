/*
 * Builds gzip bodies with zlib and reads Accept-Encoding to decide whether a client takes them,
 * splitting header items with the shared HeaderText helpers.
 */
#include "server/Gzip.hpp"

#include <zlib.h>

#include <limits>

#include "server/HeaderText.hpp"

namespace acm {
namespace {

// "q=0", "q=0.0", "q=0.000": the coding is refused.
bool refusesCoding(std::string_view parameters) {
  // Only the first q parameter counts: a value made only of zeros and dots, such as "0.000",
  // refuses, while "0.001" or no q at all does not.
  while (!parameters.empty()) {
    std::string_view parameter = trimmedHeaderText(nextHeaderItem(parameters, ';'));
    if (parameter.size() < 2 || (parameter[0] != 'q' && parameter[0] != 'Q') || parameter[1] != '=') continue;
    std::string_view value = trimmedHeaderText(parameter.substr(2));
    return !value.empty() && value.find_first_not_of("0.") == std::string_view::npos;
  }
  return false;
}

}  // namespace

std::optional<std::string> gzip(std::string_view data) {
  // Sizes are handed to zlib as uInt counts, and capping the input at half that range keeps
  // deflateBound's somewhat larger buffer within it too.
  if (data.size() > std::numeric_limits<uInt>::max() / 2) return std::nullopt;
  z_stream stream{};
  // 15 window bits plus 16 asks zlib for the gzip wrapper instead of zlib's.
  if (deflateInit2(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())) + 32, '\0');
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  // A single Z_FINISH call is enough because the buffer is at least deflateBound; any result other
  // than Z_STREAM_END gives nothing, after the stream is freed.
  int result = deflate(&stream, Z_FINISH);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  if (result != Z_STREAM_END) return std::nullopt;
  return out;
}

bool acceptsGzip(std::string_view acceptEncoding) {
  while (!acceptEncoding.empty()) {
    std::string_view item = nextHeaderItem(acceptEncoding, ',');
    std::size_t semicolon = item.find(';');
    std::string_view coding = trimmedHeaderText(item.substr(0, semicolon));
    if (!equalsIgnoringCase(coding, "gzip") && !equalsIgnoringCase(coding, "x-gzip")) continue;
    // The first gzip or x-gzip item decides: "br, gzip;q=0" gives false, "gzip;q=0.5" gives true.
    return semicolon == std::string_view::npos || !refusesCoding(item.substr(semicolon + 1));
  }
  return false;
}

}  // namespace acm
