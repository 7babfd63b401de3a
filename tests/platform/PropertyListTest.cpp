/*
 * Checks PropertyList's two encodings and its readers. Values built here are written with toBinary
 * and toXml and read back through fromBinary and fromData, and must come back equal. Text the
 * formats would alter, dates outside the allowed years and nesting past kMaxNesting must encode to
 * an empty string. The decoding tests feed hand-written XML, truncated and randomly damaged
 * encodings, and binary files assembled byte by byte with bigEndian, containerObject and assemble,
 * which can describe deep nesting, cycles and shared subtrees. Both readers give an empty result
 * when they refuse input, which the tests check by truth value.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/PropertyList.hpp"

namespace acm {
namespace {

using Array = PropertyList::Array;
using Dictionary = PropertyList::Dictionary;
using Data = PropertyList::Data;

// Builds a Date from microseconds since the Unix epoch, cast to the Date's own duration;
// unixMicros(kReferenceDate) is the moment property-list dates count from.
PropertyList::Date unixMicros(std::int64_t micros) {
  return PropertyList::Date(std::chrono::duration_cast<PropertyList::Date::duration>(std::chrono::microseconds(micros)));
}

// Microseconds per second, so N * kSecond is N seconds in unixMicros units.
constexpr std::int64_t kSecond = 1'000'000;
// 2001-01-01T00:00:00Z, where property-list dates count from.
constexpr std::int64_t kReferenceDate = 978'307'200 * kSecond;

// Pairs a value with the label printed when an expectation on it fails.
struct NamedValue {
  const char* name;
  PropertyList value;
};

// Values that both encodings keep exactly.
std::vector<NamedValue> valuesEveryEncodingKeeps() {
  // Covers every kind at its edges: strings with markup that XML must escape, the int64 limits and
  // a value past 32 bits, reals down to denormals plus infinity and NaN, dates on both sides of
  // the reference date, data with zero bytes, and empty and mixed containers, including an empty
  // dictionary key.
  return {
      {"empty string", PropertyList("")},
      {"ascii string", PropertyList("factor 6x^2+11x+3")},
      {"unicode string", PropertyList("Grüße: 𝑥² − 5 = 0 ✓ 😀")},
      {"markup in string", PropertyList("a<b & \"c\" 'd' ]]> </string>")},
      {"zero", PropertyList(0)},
      {"one", PropertyList(1)},
      {"minus one", PropertyList(-1)},
      {"int64 min", PropertyList(std::numeric_limits<std::int64_t>::min())},
      {"int64 max", PropertyList(std::numeric_limits<std::int64_t>::max())},
      {"above 32 bits", PropertyList(std::int64_t{-5'000'000'000})},
      {"tenth", PropertyList(0.1)},
      {"one point zero", PropertyList(1.0)},
      {"huge real", PropertyList(1e308)},
      {"largest real", PropertyList(DBL_MAX)},
      {"smallest normal", PropertyList(DBL_MIN)},
      {"denormal", PropertyList(std::numeric_limits<double>::denorm_min())},
      {"negative real", PropertyList(-2.75)},
      {"infinity", PropertyList(-std::numeric_limits<double>::infinity())},
      {"nan", PropertyList(std::numeric_limits<double>::quiet_NaN())},
      {"true", PropertyList(true)},
      {"false", PropertyList(false)},
      {"reference date", PropertyList(unixMicros(kReferenceDate))},
      {"unix epoch", PropertyList(unixMicros(0))},
      {"recent date", PropertyList(unixMicros(1'678'307'200 * kSecond))},
      {"empty data", PropertyList(Data{})},
      {"data with zero bytes", PropertyList(Data{{0, 1, 0, 255, 0}})},
      {"empty array", PropertyList(Array{})},
      {"empty dictionary", PropertyList(Dictionary{})},
      {"mixed array", PropertyList(Array{PropertyList(1), PropertyList(1.0), PropertyList(true), PropertyList("1"),
                                         PropertyList(Array{}), PropertyList(Dictionary{})})},
      {"nested", PropertyList(Dictionary{
                     {"", PropertyList("empty key")},
                     {"schlüssel", PropertyList(Array{PropertyList(Array{PropertyList(Data{{7}})}), PropertyList(-3)})},
                     {"history", PropertyList(Array{PropertyList(Dictionary{
                                     {"latex", PropertyList("(2x+1)(3x+3)")},
                                     {"inputs", PropertyList(Dictionary{{"a", PropertyList("6")}})},
                                     {"when", PropertyList(unixMicros(1'700'000'000 * kSecond))}})})}})},
  };
}

// Values only the binary form keeps: XML writes dates in whole seconds.
std::vector<NamedValue> valuesTheBinaryFormKeeps() {
  // Each date here has a fraction of a second or falls before the reference date by a fraction, so
  // a whole-second XML date would read back different; only fromBinary is checked on these.
  return {
      {"microseconds", PropertyList(unixMicros(1'678'307'200 * kSecond + 123'457))},
      {"last microsecond of a second", PropertyList(unixMicros(1'678'307'200 * kSecond + 999'999))},
      {"half a second before the reference date", PropertyList(unixMicros(kReferenceDate - kSecond / 2))},
      {"before the reference date", PropertyList(unixMicros(kReferenceDate - 86'400 * kSecond - 1))},
      {"date in an array", PropertyList(Array{PropertyList(unixMicros(kReferenceDate + 1))})},
  };
}

// Counts container levels by following the first element of each array, or the first entry in
// iteration order of each dictionary. An empty container still counts as a level, so
// nestedArrays(n) gives n.
std::size_t nestingOf(const PropertyList& value) {
  std::size_t depth = 0;
  const PropertyList* current = &value;
  while (current->array() || current->dictionary()) {
    ++depth;
    if (current->array()) {
      // An empty container ends the walk after it has been counted.
      if (current->array()->empty()) break;
      current = &current->array()->front();
    } else {
      if (current->dictionary()->empty()) break;
      current = &current->dictionary()->begin()->second;
    }
  }
  return depth;
}

// Builds depth arrays, each holding the next, with the innermost empty: depth 3 gives [[[]]].
// Depth 0 and depth 1 both give one empty array because the loop starts at level 1.
PropertyList nestedArrays(std::size_t depth) {
  PropertyList value = Array{};
  for (std::size_t level = 1; level < depth; ++level) value = PropertyList(Array{std::move(value)});
  return value;
}

// Both encodings must produce output, and fromData must recognise binary and XML alike. Binary is
// read through both readers and XML through fromData, with the XML printed when a check fails.
TEST(PropertyListEncoding, EveryKindSurvivesBothEncodings) {
  for (const auto& [name, value] : valuesEveryEncodingKeeps()) {
    const std::string binary = value.toBinary();
    const std::string xml = value.toXml();
    ASSERT_FALSE(binary.empty()) << name;
    ASSERT_FALSE(xml.empty()) << name;
    EXPECT_EQ(PropertyList::fromBinary(binary), value) << name;
    EXPECT_EQ(PropertyList::fromData(binary), value) << name;
    EXPECT_EQ(PropertyList::fromData(xml), value) << name << "\n" << xml;
  }
  // These sub-second dates round-trip only through binary, as XmlKeepsDatesToTheSecond shows.
  for (const auto& [name, value] : valuesTheBinaryFormKeeps()) {
    EXPECT_EQ(PropertyList::fromBinary(value.toBinary()), value) << name;
  }
}

// 999999 microseconds past a whole second come back as that second, so XML drops the fraction
// rather than rounding it up.
TEST(PropertyListEncoding, XmlKeepsDatesToTheSecond) {
  const auto date = unixMicros(1'678'307'200 * kSecond + 999'999);
  const auto decoded = PropertyList::fromData(PropertyList(date).toXml());
  ASSERT_TRUE(decoded && decoded->date());
  EXPECT_EQ(*decoded->date(), unixMicros(1'678'307'200 * kSecond));
}

TEST(PropertyListEncoding, IntegerRealAndBooleanStayDistinct) {
  const PropertyList kinds[] = {PropertyList(1), PropertyList(1.0), PropertyList(true)};
  // Runs the same check through both encoders by calling each member-function pointer on the
  // array.
  for (const auto& encode : {&PropertyList::toBinary, &PropertyList::toXml}) {
    const auto decoded = PropertyList::fromData((PropertyList(Array{kinds[0], kinds[1], kinds[2]}).*encode)());
    ASSERT_TRUE(decoded && decoded->array());
    const Array& items = *decoded->array();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].integer(), 1);
    EXPECT_EQ(items[1].real(), 1.0);
    EXPECT_EQ(items[2].boolean(), true);
    // The three values that all look like 1 stay unequal after decoding, so equality checks the
    // kind as well as the value.
    EXPECT_NE(items[0], items[1]);
    EXPECT_NE(items[1], items[2]);
    EXPECT_NE(items[0], items[2]);
  }
}

// Only binary is checked. Since 0.0 and -0.0 compare equal, the sign is tested with signbit rather
// than EXPECT_EQ.
TEST(PropertyListEncoding, NegativeZeroKeepsItsSignInBinary) {
  const auto decoded = PropertyList::fromBinary(PropertyList(-0.0).toBinary());
  ASSERT_TRUE(decoded && decoded->real());
  EXPECT_TRUE(std::signbit(*decoded->real()));
}

TEST(PropertyListEncoding, RefusesWhatTheFormatsWouldAlter) {
  // Each case holds something a round trip would change or that lies outside the accepted range:
  // NUL bytes in text or keys, malformed UTF-8 of each labelled sort, bad text two levels down,
  // dates in 1900 or 2100, and one array level past kMaxNesting.
  const NamedValue cases[] = {
      {"NUL in a string", PropertyList(std::string("before\0after", 12))},
      {"NUL in a key", PropertyList(Dictionary{{std::string("k\0ey", 4), PropertyList(1)}})},
      {"stray continuation byte", PropertyList("\x80")},
      {"invalid lead byte", PropertyList("ok \xff")},
      {"overlong slash", PropertyList("\xc0\xaf")},
      {"encoded surrogate", PropertyList("\xed\xa0\x80")},
      {"beyond U+10FFFF", PropertyList("\xf4\x90\x80\x80")},
      {"cut sequence", PropertyList("\xe2\x88")},
      {"bad text deep inside", PropertyList(Array{PropertyList(Dictionary{{"k", PropertyList("\xff")}})})},
      {"year 2100", PropertyList(unixMicros(4'102'444'800 * kSecond))},
      {"year 1900", PropertyList(unixMicros(-2'208'988'800 * kSecond))},
      {"too deep", nestedArrays(PropertyList::kMaxNesting + 1)},
  };
  // An empty string is the refusal result from both encoders, so neither may write a partial
  // document.
  for (const auto& [name, value] : cases) {
    EXPECT_EQ(value.toBinary(), "") << name;
    EXPECT_EQ(value.toXml(), "") << name;
  }
}

// Exactly kMaxNesting levels must encode and decode with the depth intact, the other side of the
// too-deep case above.
TEST(PropertyListEncoding, NestingUpToTheLimitSurvives) {
  const PropertyList deepest = nestedArrays(PropertyList::kMaxNesting);
  for (const auto& encoded : {deepest.toBinary(), deepest.toXml()}) {
    const auto decoded = PropertyList::fromData(encoded);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(nestingOf(*decoded), PropertyList::kMaxNesting);
  }
}

// Builds one value of each kind in the same order as the readers listed below, so reader i must
// answer only for value i: a string read of the integer 1 gives nullptr, and an integer read of
// "1" gives nothing.
TEST(PropertyListValue, TypedReadsAnswerOnlyForTheirOwnKind) {
  const auto date = unixMicros(kReferenceDate);
  const PropertyList values[] = {PropertyList("1"), PropertyList(1), PropertyList(1.0), PropertyList(true),
                                 PropertyList(date), PropertyList(Data{{1}}), PropertyList(Array{}), PropertyList(Dictionary{})};
  for (std::size_t kind = 0; kind < std::size(values); ++kind) {
    const PropertyList& value = values[kind];
    const bool answers[] = {value.string() != nullptr, value.integer().has_value(), value.real().has_value(),
                            value.boolean().has_value(), value.date().has_value(), value.data() != nullptr,
                            value.array() != nullptr, value.dictionary() != nullptr};
    for (std::size_t reader = 0; reader < std::size(answers); ++reader) {
      EXPECT_EQ(answers[reader], reader == kind) << "value " << kind << ", reader " << reader;
    }
  }
}

// NaN equals NaN, unlike with plain doubles, and 0.0 equals -0.0, while 0 and false, or "1" and 1,
// differ in kind; the same rules hold inside arrays.
TEST(PropertyListValue, EqualityComparesKindAndValue) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(PropertyList(nan), PropertyList(nan));
  EXPECT_EQ(PropertyList(0.0), PropertyList(-0.0));
  EXPECT_NE(PropertyList(0), PropertyList(false));
  EXPECT_NE(PropertyList("1"), PropertyList(1));
  EXPECT_EQ(PropertyList(Array{PropertyList(nan)}), PropertyList(Array{PropertyList(nan)}));
  EXPECT_NE(PropertyList(Array{PropertyList(1)}), PropertyList(Array{PropertyList(1.0)}));
  EXPECT_NE(PropertyList(Dictionary{{"a", PropertyList(1)}}), PropertyList(Dictionary{{"b", PropertyList(1)}}));
}

// Hand-written XML in forms the encoder need not produce: a full prolog with DOCTYPE, comments,
// self-closing elements with and without a space, CDATA mixed with entities, an integer above
// int64 max written unsigned that reads as -1, and a bare scalar with no plist element.
TEST(PropertyListDecoding, ReadsXmlWrittenElsewhere) {
  const std::string prolog =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" \"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n";
  const struct {
    const char* name;
    std::string xml;
    PropertyList expected;
  } cases[] = {
      {"comments and empty elements",
       prolog + "<plist version=\"1.0\"><!-- saved --><dict>\n  <key>a</key><array/>\n  <key>b</key><true/>\n"
                "  <key>c</key><dict /></dict></plist>",
       PropertyList(Dictionary{{"a", PropertyList(Array{})}, {"b", PropertyList(true)}, {"c", PropertyList(Dictionary{})}})},
      {"CDATA and entities", "<plist><array><string><![CDATA[<b>]]> &amp; &#x263A;</string></array></plist>",
       PropertyList(Array{PropertyList("<b> & ☺")})},
      {"integer written unsigned", "<plist><integer>18446744073709551615</integer></plist>", PropertyList(-1)},
      {"integer with sign", "<plist><integer>-9223372036854775808</integer></plist>",
       PropertyList(std::numeric_limits<std::int64_t>::min())},
      {"scalar without plist element", "<real>2.5</real>", PropertyList(2.5)},
      {"date", "<plist><date>2001-01-01T00:00:01Z</date></plist>", PropertyList(unixMicros(kReferenceDate + kSecond))},
  };
  for (const auto& [name, xml, expected] : cases) {
    EXPECT_EQ(PropertyList::fromData(xml), expected) << name;
  }
}

// Both readers must refuse each input: blank text, a binary header followed by nothing or only
// zeros, JSON, HTML, an empty plist, unclosed elements, and a DOCTYPE whose entity would close an
// element from inside the text.
TEST(PropertyListDecoding, NonsenseGivesNothing) {
  const std::string cases[] = {
      "",
      "   \n",
      "bplist00",
      "bplist00" + std::string(32, '\0'),
      "{\"a\": 1}",
      "<html><body>hi</body></html>",
      "<?xml version=\"1.0\"?><plist version=\"1.0\"></plist>",
      "<plist><array><integer>1</integer></plist>",
      "<plist><array><integer>1</integer>",
      "<plist><string>unterminated</plist>",
      "<!DOCTYPE x [<!ENTITY e \"</array>\">]><plist><array/></plist>",
  };
  for (const auto& input : cases) {
    EXPECT_FALSE(PropertyList::fromData(input)) << input;
    EXPECT_FALSE(PropertyList::fromBinary(input)) << input;
  }
}

// Six history entries holding every scalar kind, big enough that truncating or changing bytes
// lands in offsets, strings, reals, dates and data.
PropertyList sampleForDamage() {
  Array history;
  for (int i = 0; i < 6; ++i) {
    history.push_back(PropertyList(Dictionary{{"latex", PropertyList("x^2+" + std::to_string(i))},
                                              {"a", PropertyList(i)},
                                              {"value", PropertyList(i / 3.0)},
                                              {"flag", PropertyList(i % 2 == 0)},
                                              {"when", PropertyList(unixMicros(kReferenceDate + i * kSecond))},
                                              {"bytes", PropertyList(Data{{0, std::uint8_t(i)}})}}));
  }
  return PropertyList(Dictionary{{"Calculations", PropertyList(std::move(history))}, {"version", PropertyList(0)}});
}

// Every prefix of the binary form, including the empty one, must be refused by both readers.
TEST(PropertyListDecoding, TruncatedEncodingsGiveNothing) {
  const PropertyList sample = sampleForDamage();
  const std::string binary = sample.toBinary();
  for (std::size_t length = 0; length < binary.size(); ++length) {
    EXPECT_FALSE(PropertyList::fromBinary(binary.substr(0, length))) << length;
    EXPECT_FALSE(PropertyList::fromData(binary.substr(0, length))) << length;
  }
  // libplist stops reading at the root's closing tag, so only cuts before it
  // lose the document.
  const std::string xml = sample.toXml();
  // rfind finds the root dictionary's closing tag, since nested dictionaries close earlier; cuts
  // stop before it and step three bytes at a time.
  const std::size_t rootEnd = xml.rfind("</dict>");
  for (std::size_t length = 0; length < rootEnd; length += 3) {
    EXPECT_FALSE(PropertyList::fromData(xml.substr(0, length))) << length;
  }
}

// 1500 rounds with a fixed seed, so any failure repeats. A third of the rounds are random bytes,
// up to 300 long, that must be refused; the rest change one to four bytes of the binary or XML
// sample.
TEST(PropertyListDecoding, DamagedBytesNeverGiveAnUnstableValue) {
  const std::string binary = sampleForDamage().toBinary();
  const std::string xml = sampleForDamage().toXml();
  std::mt19937 random(0x5eed);
  std::uniform_int_distribution<int> byte(0, 255);
  for (int round = 0; round < 1500; ++round) {
    std::string input;
    if (round % 3 == 0) {
      input.resize(std::uniform_int_distribution<std::size_t>(0, 300)(random));
      for (char& c : input) c = static_cast<char>(byte(random));
      // Random bytes alone must never parse; the round-trip check below still runs on them.
      EXPECT_FALSE(PropertyList::fromData(input)) << round;
    } else {
      input = round % 3 == 1 ? binary : xml;
      // 1 + round % 4 gives one to four changes: round 5 changes 2 bytes of the XML.
      for (int changes = 1 + round % 4; changes > 0; --changes) {
        input[std::uniform_int_distribution<std::size_t>(0, input.size() - 1)(random)] = static_cast<char>(byte(random));
      }
    }
    // Whatever damaged input decodes to is a proper value: it encodes and
    // reads back as itself, or is refused as text the formats cannot keep.
    if (const auto decoded = PropertyList::fromData(input)) {
      // Anything accepted must round-trip through binary. An empty encoding means the damage
      // produced text the encoders refuse, which is allowed.
      const std::string again = decoded->toBinary();
      if (!again.empty()) {
        EXPECT_EQ(PropertyList::fromBinary(again), decoded) << round;
      }
    }
  }
}

// Binary property lists built by hand, to describe shapes no writer makes.
std::string bigEndian(std::uint64_t value, int width) {
  // Writes the low width bytes of value, most significant first: bigEndian(258, 2) gives the bytes
  // 0x01 0x02.
  std::string bytes;
  for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) bytes += static_cast<char>((value >> shift) & 0xFF);
  return bytes;
}

// Writes the container marker with the count in its low four bits when the count is under 15;
// otherwise those bits are all set and an 8-byte integer with the count follows. Each reference
// follows as a 4-byte object index. count is passed apart from refs so a file can claim more
// entries than it holds. A dictionary lists all key references, then all value references.
std::string containerObject(unsigned char kind, const std::vector<std::uint64_t>& refs, std::size_t count) {
  std::string object;
  if (count < 15) {
    object += static_cast<char>(kind | count);
  } else {
    object += static_cast<char>(kind | 0x0F);
    object += static_cast<char>(0x13);
    object += bigEndian(count, 8);
  }
  for (auto ref : refs) object += bigEndian(ref, 4);
  return object;
}

std::string arrayObject(const std::vector<std::uint64_t>& refs) { return containerObject(0xA0, refs, refs.size()); }

// Lays out the header and objects, recording each object's start offset before appending it, then
// the offset table, then the 32-byte trailer: six zero bytes, 8-byte offsets, 4-byte references,
// object count, root index and table offset. Objects are numbered by position, so references are
// vector indices.
std::string assemble(const std::vector<std::string>& objects, std::uint64_t root = 0) {
  std::string file = "bplist00";
  std::string table;
  table.reserve(8 * objects.size());
  for (const auto& object : objects) {
    table += bigEndian(file.size(), 8);
    file += object;
  }
  const std::uint64_t tableAt = file.size();
  file += table;
  file += std::string(6, '\0') + static_cast<char>(8) + static_cast<char>(4);
  file += bigEndian(objects.size(), 8) + bigEndian(root, 8) + bigEndian(tableAt, 8);
  return file;
}

// Object i is an array holding object i+1 and the last is empty, giving depth levels under root 0.
std::string binaryNestedArrays(std::size_t depth) {
  std::vector<std::string> objects(depth);
  for (std::size_t i = 0; i + 1 < depth; ++i) objects[i] = arrayObject({i + 1});
  objects.back() = arrayObject({});
  return assemble(objects);
}

std::string binaryNestedDictionaries(std::size_t depth) {
  // Object 0 is the key every dictionary uses; 1..depth are dictionaries.
  std::vector<std::string> objects(depth + 1);
  objects[0] = "\x51k";
  // Each dictionary lists its key reference, then a value reference to the next dictionary down.
  for (std::size_t i = 1; i < depth; ++i) objects[i] = containerObject(0xD0, {0, i + 1}, 1);
  objects.back() = containerObject(0xD0, {}, 0);
  // Root 1 skips the key object.
  return assemble(objects, 1);
}

// Opens depth-1 levels, adds the innermost element, then closes them, so the innermost counts as a
// level: with arrays, depth 2 gives <array><array/></array>.
std::string xmlNested(std::string_view open, std::string_view innermost, std::string_view close, std::size_t depth) {
  std::string xml = "<plist version=\"1.0\">";
  xml.reserve(xml.size() + depth * (open.size() + close.size()) + 32);
  for (std::size_t i = 1; i < depth; ++i) xml += open;
  xml += innermost;
  for (std::size_t i = 1; i < depth; ++i) xml += close;
  return xml + "</plist>";
}

// Each shape is read at exactly kMaxNesting, at one level more, and at 300000 levels. The first
// must keep its depth; the others must be refused without the process running out of stack.
TEST(PropertyListDecoding, NestingBeyondTheLimitGivesNothingWithoutExhaustingTheStack) {
  const std::size_t limit = PropertyList::kMaxNesting;
  // Enough to overflow an 8 MB stack in libplist's recursive binary reader
  // and in its recursive freeing of the tree its XML reader builds.
  const std::size_t hostile = 300'000;
  const struct {
    const char* name;
    std::string (*build)(std::size_t);
  } shapes[] = {
      {"binary arrays", binaryNestedArrays},
      {"binary dictionaries", binaryNestedDictionaries},
      {"xml arrays", [](std::size_t depth) { return xmlNested("<array>", "<array/>", "</array>", depth); }},
      {"xml dictionaries", [](std::size_t depth) { return xmlNested("<dict><key>k</key>", "<dict/>", "</dict>", depth); }},
      // libplist adds the elements after an empty root to that root.
      {"xml after an empty root",
       [](std::size_t depth) {
         // Builds depth-1 levels and puts an empty array straight after the plist start tag, so
         // the levels that follow nest under that root and make depth levels in all.
         std::string xml = xmlNested("<array>", "<array/>", "</array>", depth - 1);
         return xml.insert(xml.find('>') + 1, "<array/>");
       }},
  };
  for (const auto& [name, build] : shapes) {
    const auto atLimit = PropertyList::fromData(build(limit));
    ASSERT_TRUE(atLimit) << name;
    EXPECT_EQ(nestingOf(*atLimit), limit) << name;
    EXPECT_FALSE(PropertyList::fromData(build(limit + 1))) << name;
    EXPECT_FALSE(PropertyList::fromData(build(hostile))) << name;
  }
}

TEST(PropertyListDecoding, SharedAndCyclicObjectsGiveNothing) {
  // Each array holds the next one twice: 60 objects that libplist would
  // expand into 2^60 nodes.
  std::vector<std::string> doubling;
  // Object i holds object i+1 twice for every i below 59; the last object is a two-byte leaf.
  for (std::uint64_t i = 0; i + 1 < 60; ++i) doubling.push_back(arrayObject({i + 1, i + 1}));
  doubling.push_back(std::string("\x10\x01", 2));
  EXPECT_FALSE(PropertyList::fromBinary(assemble(doubling)));

  // One 4 KB blob referenced 4000 times: 16 MB from 36 KB of input.
  const std::vector<std::uint64_t> sameBlob(4000, 1);
  // Object 0 is an array of 4000 references to object 1, a 4096-byte blob.
  EXPECT_FALSE(PropertyList::fromBinary(assemble({arrayObject(sameBlob), containerObject(0x40, {}, 4096) + std::string(4096, 'x')})));

  // The root array holds itself.
  EXPECT_FALSE(PropertyList::fromBinary(assemble({arrayObject({0})})));
  // Two arrays, each holding the other.
  EXPECT_FALSE(PropertyList::fromBinary(assemble({arrayObject({1}), arrayObject({0})})));
  // A reference to object 5 in a file with one object.
  EXPECT_FALSE(PropertyList::fromBinary(assemble({arrayObject({5})})));
  // A count that claims more references than the file holds.
  EXPECT_FALSE(PropertyList::fromBinary(assemble({containerObject(0xA0, {}, std::uint64_t{1} << 40)})));

  // A shared leaf is ordinary: libplist's own writer shares equal values.
  const auto shared = PropertyList::fromBinary(assemble({arrayObject({1, 1, 1}), std::string("\x10\x07", 2)}));
  // The same leaf referenced three times is accepted and read as three equal integers.
  EXPECT_EQ(shared, PropertyList(Array{PropertyList(7), PropertyList(7), PropertyList(7)}));
}

}  // namespace
}  // namespace acm
