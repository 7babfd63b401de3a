#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace acm {

// A property-list value: what the user-defaults store holds and what
// property-list files contain. Integer, real and Boolean are distinct kinds
// and stay distinct through every encoding.
//
// Encodings keep dates to the microsecond (XML to the second, as its text
// form has no fractions) and integers as 64-bit two's complement. Strings
// must be UTF-8 without NUL bytes: the underlying library would cut or alter
// anything else, so such values are refused rather than stored changed.
class PropertyList {
 public:
  // Containers may nest this deep; deeper values are neither encoded nor
  // decoded, so that no reader or writer recurses without bound.
  static constexpr std::size_t kMaxNesting = 512;

  using Array = std::vector<PropertyList>;
  using Dictionary = std::map<std::string, PropertyList, std::less<>>;
  using Date = std::chrono::system_clock::time_point;
  struct Data {
    std::vector<std::uint8_t> bytes;
    bool operator==(const Data&) const = default;
  };
  using Value = std::variant<std::string, std::int64_t, double, bool, Date, Data, Array, Dictionary>;

  PropertyList() : value_(std::string()) {}
  PropertyList(std::string text) : value_(std::move(text)) {}
  PropertyList(const char* text) : value_(std::string(text)) {}
  PropertyList(std::int64_t integer) : value_(integer) {}
  PropertyList(int integer) : value_(static_cast<std::int64_t>(integer)) {}
  PropertyList(double real) : value_(real) {}
  PropertyList(bool boolean) : value_(boolean) {}
  PropertyList(Date date) : value_(date) {}
  PropertyList(Data data) : value_(std::move(data)) {}
  PropertyList(Array array) : value_(std::move(array)) {}
  PropertyList(Dictionary dictionary) : value_(std::move(dictionary)) {}

  const Value& value() const { return value_; }

  // Typed reads: the value when it is of that kind, otherwise nothing.
  const std::string* string() const { return std::get_if<std::string>(&value_); }
  std::optional<std::int64_t> integer() const;
  std::optional<double> real() const;
  std::optional<bool> boolean() const;
  std::optional<Date> date() const;
  const Data* data() const { return std::get_if<Data>(&value_); }
  const Array* array() const { return std::get_if<Array>(&value_); }
  const Dictionary* dictionary() const { return std::get_if<Dictionary>(&value_); }

  // Same kind and same value; reals compare as numbers (0.0 equals -0.0)
  // except that NaN equals NaN, so that every value equals its own decoding.
  bool operator==(const PropertyList& other) const;

  // Binary property-list encoding, as the store keeps values. An empty
  // result means the value cannot be encoded faithfully (text that is not
  // UTF-8 or holds a NUL, a date outside 1932-2069, nesting beyond
  // kMaxNesting). Decoding never throws: bytes that are not a valid property
  // list, or nest deeper than kMaxNesting, give nothing.
  std::string toBinary() const;
  static std::optional<PropertyList> fromBinary(std::string_view bytes);

  // XML property-list encoding, as resource files hold it (empty when the
  // value cannot be encoded, as above); fromData also reads the binary form.
  std::string toXml() const;
  static std::optional<PropertyList> fromData(std::string_view bytes);

 private:
  Value value_;
};

}  // namespace acm
