#include "platform/PropertyList.hpp"
#include "platform/PlistInputShape.hpp"

#include <plist/plist.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace acm {
namespace {

// libplist 2.2 reads and writes the formats; every node and buffer it hands
// out is owned here and released through these wrappers.
struct NodeRelease {
  void operator()(void* node) const { plist_free(node); }
};
using OwnedNode = std::unique_ptr<void, NodeRelease>;

struct MallocRelease {
  void operator()(void* memory) const { std::free(memory); }
};

struct BinaryBufferRelease {
  void operator()(char* buffer) const { plist_to_bin_free(buffer); }
};

struct XmlBufferRelease {
  void operator()(char* buffer) const { plist_to_xml_free(buffer); }
};

// Property-list dates count from 2001-01-01T00:00:00Z.
constexpr std::int64_t kReferenceDateUnixSeconds = 978'307'200;
constexpr std::int64_t kMicrosPerSecond = 1'000'000;

bool isContainerKind(const PropertyList::Value& value) {
  return std::holds_alternative<PropertyList::Array>(value) || std::holds_alternative<PropertyList::Dictionary>(value);
}

// libplist keeps strings as C strings and converts them to UTF-16 for the
// binary form, so a NUL cuts a string short and bytes that are not UTF-8 come
// back altered. Such text is refused instead of being stored changed.
bool isEncodableText(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    if (lead == 0) return false;
    if (lead < 0x80) {
      ++i;
      continue;
    }
    std::size_t length = 0;
    char32_t codePoint = 0;
    if ((lead & 0xE0) == 0xC0) {
      length = 2;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    if (text.size() - i < length) return false;
    for (std::size_t k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      codePoint = (codePoint << 6) | (next & 0x3F);
    }
    constexpr char32_t kSmallestOfLength[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallestOfLength[length] || codePoint > 0x10FFFF) return false;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return false;
    i += length;
  }
  return true;
}

// ---- From our value to libplist nodes -------------------------------------

// libplist 2.2 takes a date as 32-bit seconds and microseconds since the
// reference date, which reaches from December 1932 to January 2069.
plist_t newDateNode(PropertyList::Date date) {
  using namespace std::chrono;
  const std::int64_t micros =
      floor<microseconds>(date.time_since_epoch()).count() - kReferenceDateUnixSeconds * kMicrosPerSecond;
  std::int64_t seconds = micros / kMicrosPerSecond;
  std::int64_t remainder = micros % kMicrosPerSecond;
  if (remainder < 0) {
    remainder += kMicrosPerSecond;
    --seconds;
  }
  if (seconds < INT32_MIN || seconds > INT32_MAX) return nullptr;
  return plist_new_date(static_cast<std::int32_t>(seconds), static_cast<std::int32_t>(remainder));
}

// Nothing when the value cannot be written faithfully; `nesting` counts the
// containers around `value`.
OwnedNode toNode(const PropertyList& value, std::size_t nesting) {
  if (isContainerKind(value.value()) && nesting >= PropertyList::kMaxNesting) return nullptr;
  return std::visit(
      [nesting](const auto& item) -> OwnedNode {
        using Kind = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<Kind, std::string>) {
          if (!isEncodableText(item)) return nullptr;
          return OwnedNode(plist_new_string(item.c_str()));
        } else if constexpr (std::is_same_v<Kind, std::int64_t>) {
          // libplist 2.2 has only an unsigned integer node; the binary form
          // writes its eight bytes as they are and the XML writer prints them
          // signed, so the two's complement carries negative numbers.
          return OwnedNode(plist_new_uint(static_cast<std::uint64_t>(item)));
        } else if constexpr (std::is_same_v<Kind, double>) {
          return OwnedNode(plist_new_real(item));
        } else if constexpr (std::is_same_v<Kind, bool>) {
          return OwnedNode(plist_new_bool(item ? 1 : 0));
        } else if constexpr (std::is_same_v<Kind, PropertyList::Date>) {
          return OwnedNode(newDateNode(item));
        } else if constexpr (std::is_same_v<Kind, PropertyList::Data>) {
          return OwnedNode(plist_new_data(reinterpret_cast<const char*>(item.bytes.data()), item.bytes.size()));
        } else if constexpr (std::is_same_v<Kind, PropertyList::Array>) {
          OwnedNode array(plist_new_array());
          for (const auto& element : item) {
            OwnedNode child = toNode(element, nesting + 1);
            if (!child) return nullptr;
            plist_array_append_item(array.get(), child.release());
          }
          return array;
        } else {
          static_assert(std::is_same_v<Kind, PropertyList::Dictionary>);
          OwnedNode dictionary(plist_new_dict());
          for (const auto& [key, element] : item) {
            if (!isEncodableText(key)) return nullptr;
            OwnedNode child = toNode(element, nesting + 1);
            if (!child) return nullptr;
            plist_dict_set_item(dictionary.get(), key.c_str(), child.release());
          }
          return dictionary;
        }
      },
      value.value());
}

// ---- From libplist nodes to our value -------------------------------------


// plist_get_date_val truncates the microseconds and loses the sign of dates
// less than a second before the reference date, so the exact double is read
// from the node's own binary encoding: the magic, then the date object's
// marker and its eight big-endian bytes.
std::optional<PropertyList::Date> readDate(plist_t node) {
  char* buffer = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(node, &buffer, &length);
  const std::unique_ptr<char, BinaryBufferRelease> owner(buffer);
  constexpr std::size_t kMarkerAt = 8;
  if (!buffer || length < kMarkerAt + 9) return std::nullopt;
  const auto* bytes = reinterpret_cast<const unsigned char*>(buffer);
  if (bytes[kMarkerAt] != 0x33) return std::nullopt;
  const double seconds = std::bit_cast<double>(readBigEndian(bytes + kMarkerAt + 1, 8));

  using namespace std::chrono;
  // A date the clock cannot hold makes the whole value unreadable rather than
  // silently moved; the margin keeps the rounding below clear of overflow.
  constexpr double kClockRangeMicros =
      0.99 * static_cast<double>(duration_cast<microseconds>(system_clock::duration::max()).count());
  const double unixMicros =
      seconds * static_cast<double>(kMicrosPerSecond) + static_cast<double>(kReferenceDateUnixSeconds * kMicrosPerSecond);
  if (!(std::fabs(unixMicros) < kClockRangeMicros)) return std::nullopt;
  return PropertyList::Date(duration_cast<system_clock::duration>(microseconds(std::llround(unixMicros))));
}

std::optional<PropertyList> fromNode(plist_t node, std::size_t nesting) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      std::uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      return PropertyList(text ? std::string(text, length) : std::string());
    }
    case PLIST_UINT: {
      std::uint64_t integer = 0;
      plist_get_uint_val(node, &integer);
      return PropertyList(static_cast<std::int64_t>(integer));
    }
    case PLIST_REAL: {
      double real = 0;
      plist_get_real_val(node, &real);
      return PropertyList(real);
    }
    case PLIST_BOOLEAN: {
      std::uint8_t boolean = 0;
      plist_get_bool_val(node, &boolean);
      return PropertyList(boolean != 0);
    }
    case PLIST_DATE: {
      auto date = readDate(node);
      if (!date) return std::nullopt;
      return PropertyList(*date);
    }
    case PLIST_DATA: {
      std::uint64_t length = 0;
      const auto* bytes = reinterpret_cast<const std::uint8_t*>(plist_get_data_ptr(node, &length));
      PropertyList::Data data;
      if (bytes) data.bytes.assign(bytes, bytes + length);
      return PropertyList(std::move(data));
    }
    case PLIST_ARRAY: {
      if (nesting >= PropertyList::kMaxNesting) return std::nullopt;
      PropertyList::Array array;
      array.reserve(plist_array_get_size(node));
      // The iterator walks the sibling list; indexing would rescan it from
      // the front for every element.
      plist_array_iter iterator = nullptr;
      plist_array_new_iter(node, &iterator);
      const std::unique_ptr<void, MallocRelease> iteratorOwner(iterator);
      for (;;) {
        plist_t child = nullptr;
        plist_array_next_item(node, iterator, &child);
        if (!child) break;
        auto element = fromNode(child, nesting + 1);
        if (!element) return std::nullopt;
        array.push_back(std::move(*element));
      }
      return PropertyList(std::move(array));
    }
    case PLIST_DICT: {
      if (nesting >= PropertyList::kMaxNesting) return std::nullopt;
      PropertyList::Dictionary dictionary;
      plist_dict_iter iterator = nullptr;
      plist_dict_new_iter(node, &iterator);
      const std::unique_ptr<void, MallocRelease> iteratorOwner(iterator);
      for (;;) {
        char* key = nullptr;
        plist_t child = nullptr;
        plist_dict_next_item(node, iterator, &key, &child);
        const std::unique_ptr<char, MallocRelease> keyOwner(key);
        if (!child) break;
        if (!key) return std::nullopt;
        auto element = fromNode(child, nesting + 1);
        if (!element) return std::nullopt;
        dictionary.insert_or_assign(std::string(key), std::move(*element));
      }
      return PropertyList(std::move(dictionary));
    }
    default:
      // Keys outside a dictionary, UIDs: nothing this store keeps.
      return std::nullopt;
  }
}

std::optional<PropertyList> decodeRoot(plist_t root) {
  const OwnedNode owner(root);
  if (!root) return std::nullopt;
  return fromNode(root, 0);
}

std::optional<PropertyList> decodeXml(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX || !xmlInputIsBounded(bytes)) return std::nullopt;
  // libplist's XML reader runs strtoull and atof on the text in place; the
  // copy guarantees a terminator after the last byte.
  const std::string terminated(bytes);
  plist_t root = nullptr;
  plist_from_xml(terminated.data(), static_cast<std::uint32_t>(terminated.size()), &root);
  return decodeRoot(root);
}

}  // namespace

std::optional<std::int64_t> PropertyList::integer() const {
  if (const auto* integer = std::get_if<std::int64_t>(&value_)) return *integer;
  return std::nullopt;
}

std::optional<double> PropertyList::real() const {
  if (const auto* real = std::get_if<double>(&value_)) return *real;
  return std::nullopt;
}

std::optional<bool> PropertyList::boolean() const {
  if (const auto* boolean = std::get_if<bool>(&value_)) return *boolean;
  return std::nullopt;
}

std::optional<PropertyList::Date> PropertyList::date() const {
  if (const auto* date = std::get_if<Date>(&value_)) return *date;
  return std::nullopt;
}

bool PropertyList::operator==(const PropertyList& other) const {
  if (value_.index() != other.value_.index()) return false;
  if (const auto* real = std::get_if<double>(&value_)) {
    const double otherReal = std::get<double>(other.value_);
    return *real == otherReal || (std::isnan(*real) && std::isnan(otherReal));
  }
  return value_ == other.value_;
}

std::string PropertyList::toBinary() const {
  const OwnedNode root = toNode(*this, 0);
  if (!root) return {};
  char* buffer = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(root.get(), &buffer, &length);
  const std::unique_ptr<char, BinaryBufferRelease> owner(buffer);
  return buffer ? std::string(buffer, length) : std::string();
}

std::optional<PropertyList> PropertyList::fromBinary(std::string_view bytes) {
  if (bytes.size() > UINT32_MAX || !binaryInputIsBounded(bytes)) return std::nullopt;
  plist_t root = nullptr;
  plist_from_bin(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
  return decodeRoot(root);
}

std::string PropertyList::toXml() const {
  const OwnedNode root = toNode(*this, 0);
  if (!root) return {};
  char* buffer = nullptr;
  std::uint32_t length = 0;
  plist_to_xml(root.get(), &buffer, &length);
  const std::unique_ptr<char, XmlBufferRelease> owner(buffer);
  return buffer ? std::string(buffer, length) : std::string();
}

std::optional<PropertyList> PropertyList::fromData(std::string_view bytes) {
  // The same choice plist_from_memory makes, taken here so that each form
  // gets its own measurement first.
  if (bytes.size() <= UINT32_MAX && plist_is_binary(bytes.data(), static_cast<std::uint32_t>(bytes.size()))) {
    return fromBinary(bytes);
  }
  return decodeXml(bytes);
}

}  // namespace acm
