#include "platform/PlistInputShape.hpp"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/PropertyList.hpp"

namespace acm {

std::uint64_t readBigEndian(const unsigned char* bytes, std::size_t width) {
  std::uint64_t result = 0;
  for (std::size_t i = 0; i < width; ++i) result = (result << 8) | bytes[i];
  return result;
}

namespace {

// libplist 2.2 reads a binary property list recursively (it overflows the
// stack at about 100 000 nested arrays, 400 KB of input) and frees every tree
// recursively, even the partial tree of a failed XML read. It also copies an
// object that the binary form references from several places once per
// reference, so a few hundred bytes of shared arrays can describe a tree of
// 2^100 nodes, and one large shared string a tree of gigabytes. Input is
// therefore measured before libplist sees it, and refused when it nests
// deeper than kMaxNesting or would expand to more nodes than it has bytes
// (an encoding without shared containers never does) or to more than
// kExpansion times its size in text and data.

class BinaryShape {
 public:
  explicit BinaryShape(std::string_view bytes)
      : bytes_(reinterpret_cast<const unsigned char*>(bytes.data())), size_(bytes.size()) {}

  bool isBounded() {
    constexpr std::size_t kHeader = 8, kTrailer = 32;
    if (size_ < kHeader + kTrailer || std::memcmp(bytes_, "bplist00", kHeader) != 0) return false;
    const unsigned char* trailer = bytes_ + size_ - kTrailer;
    offsetWidth_ = trailer[6];
    refWidth_ = trailer[7];
    const std::uint64_t objectCount = readBigEndian(trailer + 8, 8);
    const std::uint64_t root = readBigEndian(trailer + 16, 8);
    const std::uint64_t tableAt = readBigEndian(trailer + 24, 8);
    objectsEnd_ = size_ - kTrailer;
    if (offsetWidth_ < 1 || offsetWidth_ > 8 || refWidth_ < 1 || refWidth_ > 8) return false;
    if (objectCount == 0 || root >= objectCount || tableAt < kHeader || tableAt > objectsEnd_) return false;
    if (objectCount > (objectsEnd_ - tableAt) / offsetWidth_) return false;
    table_ = bytes_ + tableAt;
    objectCount_ = objectCount;
    return walkFrom(root);
  }

 private:
  // Shared text may legitimately be repeated (libplist's own writer stores
  // equal strings once), but not without limit.
  static constexpr std::uint64_t kExpansion = 64;

  // What an object expands to in libplist's tree.
  struct Measure {
    std::uint64_t depth = 0;  // containers on the longest path down
    std::uint64_t nodes = 1;
    std::uint64_t bytes = 0;  // text and data
  };

  struct Container {
    std::uint64_t object;
    std::uint64_t childCount;
    std::uint64_t keyCount;  // the first children of a dictionary are its keys
    const unsigned char* refs;
    std::uint64_t nextChild = 0;
    Measure measure{1, 1, 0};
  };

  enum class Visit : std::uint8_t { notYet, open, done };

  struct Extent {
    unsigned char kind;
    std::uint64_t count;
    std::uint64_t payloadAt;
  };

  // An object's kind, its element count and where its payload starts; the
  // count sits in the marker's low half or, from 15 on, in an integer object
  // right after it.
  std::optional<Extent> extentOf(std::uint64_t object) const {
    const std::uint64_t offset = readBigEndian(table_ + object * offsetWidth_, offsetWidth_);
    if (offset < 8 || offset >= objectsEnd_) return std::nullopt;
    const unsigned char marker = bytes_[offset];
    Extent extent{static_cast<unsigned char>(marker & 0xF0), marker & 0x0Fu, offset + 1};
    if (extent.count == 0x0F) {
      if (extent.payloadAt >= objectsEnd_) return std::nullopt;
      const unsigned char countMarker = bytes_[extent.payloadAt];
      if ((countMarker & 0xF0) != 0x10 || (countMarker & 0x0F) > 3) return std::nullopt;
      const std::size_t width = std::size_t{1} << (countMarker & 0x0F);
      if (objectsEnd_ - extent.payloadAt - 1 < width) return std::nullopt;
      extent.count = readBigEndian(bytes_ + extent.payloadAt + 1, width);
      extent.payloadAt += 1 + width;
    }
    return extent;
  }

  static std::uint64_t unitSize(unsigned char kind) { return kind == 0x60 ? 2 : 1; }

  // The object's children when it is a container (keys and values alike for
  // a dictionary, since libplist reads both recursively), else its measure
  // as a leaf; false for damage.
  bool describe(std::uint64_t object, std::optional<Container>& container, Measure& leaf) const {
    container.reset();
    const auto extent = extentOf(object);
    if (!extent) return false;
    const bool isArrayOrSet = extent->kind == 0xA0 || extent->kind == 0xC0;
    if (isArrayOrSet || extent->kind == 0xD0) {
      if (extent->count > objectsEnd_) return false;
      const std::uint64_t keys = isArrayOrSet ? 0 : extent->count;
      const std::uint64_t children = extent->count + keys;
      if (children > (objectsEnd_ - extent->payloadAt) / refWidth_) return false;
      container = Container{object, children, keys, bytes_ + extent->payloadAt};
      return true;
    }
    leaf = Measure{};
    if (extent->kind == 0x40 || extent->kind == 0x50 || extent->kind == 0x60) {
      const std::uint64_t unit = unitSize(extent->kind);
      if (extent->count > (objectsEnd_ - extent->payloadAt) / unit) return false;
      leaf.bytes = extent->count * unit;
    }
    return true;
  }

  // libplist 2.2 is built with assertions, and reading a dictionary key
  // asserts that it holds no NUL: such a key would abort the process.
  bool isReadableKey(std::uint64_t object) {
    if (readableKeys_[object]) return true;
    const auto extent = extentOf(object);
    if (!extent || (extent->kind != 0x50 && extent->kind != 0x60)) return false;
    const std::uint64_t unit = unitSize(extent->kind);
    if (extent->count > (objectsEnd_ - extent->payloadAt) / unit) return false;
    const unsigned char* text = bytes_ + extent->payloadAt;
    for (std::uint64_t i = 0; i < extent->count; ++i) {
      if (text[i * unit] == 0 && text[i * unit + unit - 1] == 0) return false;
    }
    readableKeys_[object] = true;
    return true;
  }

  // Depth-first over the object graph with an explicit stack, remembering the
  // measure of every object already visited, so that shared objects cost one
  // visit.
  bool walkFrom(std::uint64_t root) {
    visits_.assign(objectCount_, Visit::notYet);
    measures_.assign(objectCount_, Measure{});
    readableKeys_.assign(objectCount_, false);
    std::vector<Container> stack;
    std::optional<Container> container;
    Measure leaf;
    if (!describe(root, container, leaf)) return false;
    if (!container) return true;
    visits_[root] = Visit::open;
    stack.push_back(*container);
    while (!stack.empty()) {
      Container& top = stack.back();
      if (top.nextChild == top.childCount) {
        const Container finished = top;
        stack.pop_back();
        visits_[finished.object] = Visit::done;
        measures_[finished.object] = finished.measure;
        if (!stack.empty() && !absorb(stack.back(), finished.measure)) return false;
        continue;
      }
      const bool isKey = top.nextChild < top.keyCount;
      const std::uint64_t child = readBigEndian(top.refs + top.nextChild * refWidth_, refWidth_);
      ++top.nextChild;
      if (child >= objectCount_ || (isKey && !isReadableKey(child))) return false;
      switch (visits_[child]) {
        case Visit::open:
          return false;  // a container inside itself
        case Visit::done:
          if (!absorb(top, measures_[child]) || stack.size() + measures_[child].depth > PropertyList::kMaxNesting) return false;
          break;
        case Visit::notYet:
          if (!describe(child, container, leaf)) return false;
          if (!container) {
            visits_[child] = Visit::done;
            measures_[child] = leaf;
            if (!absorb(top, leaf)) return false;
            break;
          }
          if (stack.size() >= PropertyList::kMaxNesting) return false;
          visits_[child] = Visit::open;
          stack.push_back(*container);
          break;
      }
    }
    return true;
  }

  // False once the parent expands beyond what the input may. Each sum stays
  // far below overflow because it is checked after every addition.
  bool absorb(Container& parent, const Measure& child) const {
    parent.measure.depth = std::max(parent.measure.depth, child.depth + 1);
    parent.measure.nodes += child.nodes;
    parent.measure.bytes += child.bytes;
    return parent.measure.nodes <= size_ && parent.measure.bytes <= kExpansion * size_;
  }

  const unsigned char* bytes_;
  std::size_t size_;
  std::size_t objectsEnd_ = 0;
  const unsigned char* table_ = nullptr;
  unsigned offsetWidth_ = 0;
  unsigned refWidth_ = 0;
  std::uint64_t objectCount_ = 0;
  std::vector<Visit> visits_;
  std::vector<Measure> measures_;
  std::vector<bool> readableKeys_;
};

// Follows the tokens of libplist's XML reader (its prolog, comments, tags
// and text content) far enough to know how many containers are open at any
// moment. Anything beyond the plain property-list grammar is refused, so
// that the count can never fall short of libplist's own.
class XmlShape {
 public:
  explicit XmlShape(std::string_view text) : text_(text) {}

  bool isBounded() {
    // libplist keeps the element it adds children to (`depth` levels down)
    // apart from the list of tags still open: a root written "<array/>"
    // still takes the elements that follow.
    std::size_t depth = 0;
    std::size_t open = 0;
    for (;;) {
      skipSpace();
      // The end of the text: whatever libplist made of it was bounded.
      if (at_ >= text_.size()) return true;
      if (text_[at_] != '<') return false;
      ++at_;
      if (startsWith("?")) {
        if (!skipPast("?>", true)) return false;
        continue;
      }
      if (startsWith("!--")) {
        if (!skipPast("-->", false)) return false;
        continue;
      }
      if (startsWith("!DOCTYPE")) {
        // An internal subset ('[') is refused rather than followed.
        if (!skipToOneOf("[>", true) || text_[at_] != '>') return false;
        ++at_;
        continue;
      }
      if (startsWith("!")) return false;

      std::string_view name;
      bool empty = false;
      if (!readTag(name, empty)) return false;
      if (name == "plist" || name == "/plist") continue;
      if (name == "array" || name == "dict") {
        if (depth + 1 > PropertyList::kMaxNesting) return false;
        if (depth == 0 || !empty) ++depth;
        if (!empty) ++open;
        continue;
      }
      if (name == "/array" || name == "/dict") {
        if (open == 0) return false;
        --open;
        if (--depth == 0) return true;  // libplist stops after the root
        continue;
      }
      static constexpr std::string_view kTextElements[] = {"key", "string", "integer", "real", "data", "date", "true", "false"};
      if (std::find(std::begin(kTextElements), std::end(kTextElements), name) == std::end(kTextElements)) return false;
      if (!empty && !skipTextContent(name)) return false;
      if (depth == 0) return true;  // a scalar root ends the document for libplist
    }
  }

 private:
  bool startsWith(std::string_view prefix) const { return text_.substr(at_).starts_with(prefix); }

  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\r' || text_[at_] == '\n')) ++at_;
  }

  // Stops on one of `stops`, stepping over double-quoted runs when asked, as
  // libplist does inside tags and declarations.
  bool skipToOneOf(std::string_view stops, bool overQuotes) {
    while (at_ < text_.size()) {
      if (overQuotes && text_[at_] == '"') {
        const std::size_t close = text_.find('"', at_ + 1);
        if (close == std::string_view::npos) return false;
        at_ = close + 1;
        continue;
      }
      if (stops.find(text_[at_]) != std::string_view::npos) return true;
      ++at_;
    }
    return false;
  }

  bool skipPast(std::string_view end, bool overQuotes) {
    while (at_ < text_.size()) {
      if (overQuotes && text_[at_] == '"') {
        const std::size_t close = text_.find('"', at_ + 1);
        if (close == std::string_view::npos) return false;
        at_ = close + 1;
        continue;
      }
      if (startsWith(end)) {
        at_ += end.size();
        return true;
      }
      ++at_;
    }
    return false;
  }

  // After '<': the name up to white space or an angle bracket, then the
  // rest of the tag up to its '>', quotes skipped.
  bool readTag(std::string_view& name, bool& empty) {
    const std::size_t nameAt = at_;
    while (at_ < text_.size() && std::string_view(" \r\n\t<>").find(text_[at_]) == std::string_view::npos) ++at_;
    if (at_ >= text_.size()) return false;
    const std::size_t nameEnd = at_;
    name = text_.substr(nameAt, nameEnd - nameAt);
    if (text_[at_] != '>' && !skipToOneOf("<>", true)) return false;
    if (text_[at_] != '>') return false;
    empty = at_ > nameAt && text_[at_ - 1] == '/';
    // In "<array/>" the slash ended up in the name.
    if (empty && nameEnd == at_) name.remove_suffix(1);
    ++at_;
    return true;
  }

  // Text, comments and CDATA sections up to the element's closing tag.
  bool skipTextContent(std::string_view name) {
    for (;;) {
      const std::size_t tag = text_.find('<', at_);
      if (tag == std::string_view::npos) return false;
      at_ = tag + 1;
      if (startsWith("!--")) {
        if (!skipPast("-->", false)) return false;
      } else if (startsWith("![CDATA[")) {
        if (!skipPast("]]>", false)) return false;
      } else if (startsWith("/")) {
        ++at_;
        if (!startsWith(name)) return false;
        at_ += name.size();
        skipSpace();
        if (at_ >= text_.size() || text_[at_] != '>') return false;
        ++at_;
        return true;
      } else {
        return false;
      }
    }
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

bool binaryInputIsBounded(std::string_view bytes) { return BinaryShape(bytes).isBounded(); }

bool xmlInputIsBounded(std::string_view text) { return XmlShape(text).isBounded(); }

}  // namespace acm
