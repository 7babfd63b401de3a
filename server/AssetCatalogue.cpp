/*
 * Loads asset folders into memory and looks files up by URL name. Each file gets a name carrying
 * part of its content hash, a media type, a weak ETag and, when it shrinks enough, a gzip copy.
 * load walks each folder recursively and skips hidden entries. It fails on an unusable prefix, a
 * missing folder, an unreadable file, a listing error, or two files answering to one name. find
 * reports both the asset and whether it was reached by its hashed name.
 */
#include "server/AssetCatalogue.hpp"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

#include "server/Gzip.hpp"
#include "server/MediaTypes.hpp"

namespace acm {
namespace {

namespace fs = std::filesystem;

// FNV-1a: the hash only has to change when a file changes, to bust caches;
// nothing depends on it resisting a deliberate collision.
std::string contentHash(std::string_view content) {
  // The well-known 64-bit FNV-1a offset basis and prime.
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char byte : content) {
    hash ^= byte;
    hash *= 0x100000001b3ull;
  }
  static constexpr char digits[] = "0123456789abcdef";
  std::string text(16, '0');
  // Fills from the right, four bits per digit, so the text is always 16 zero-padded hex digits.
  for (int i = 15; i >= 0; --i, hash >>= 4) text[static_cast<std::size_t>(i)] = digits[hash & 0xf];
  return text;
}

bool isHidden(const fs::path& path) {
  std::string name = path.filename().string();
  return !name.empty() && name.front() == '.';
}

std::optional<std::string> readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(content).str();
}

bool isCompressible(std::string_view contentType) {
  return contentType.starts_with("text/") || contentType.starts_with("application/json") ||
         contentType.starts_with("application/manifest+json") || contentType.starts_with("image/svg+xml");
}

bool isUsablePrefix(std::string_view prefix) {
  // Example: "" and "js/" are usable; "/js/", "js" and "a/../" are not.
  if (prefix.empty()) return true;
  return prefix.back() == '/' && prefix.front() != '/' && prefix.find("..") == std::string_view::npos;
}

}  // namespace

std::string hashedAssetName(std::string_view plainName, std::string_view hash) {
  std::size_t slash = plainName.rfind('/');
  std::size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::size_t dot = plainName.rfind('.');
  std::string result;
  // Example, hash "1a2b3c4d": "css/app.min.css" becomes "css/app.min.1a2b3c4d.css" (last dot),
  // while "LICENSE" or "v1.2/README", whose dot lies outside the base name, get ".1a2b3c4d"
  // appended.
  if (dot == std::string_view::npos || dot <= baseStart) {
    result.append(plainName).append(".").append(hash);
  } else {
    result.append(plainName.substr(0, dot)).append(".").append(hash).append(plainName.substr(dot));
  }
  return result;
}

Asset describeAsset(std::string plainName, std::string content) {
  Asset asset;
  std::string hash = contentHash(content);
  // The name takes only the first 8 hex digits; the ETag carries all 16.
  asset.hashedName = hashedAssetName(plainName, std::string_view(hash).substr(0, 8));
  asset.plainName = std::move(plainName);
  asset.contentType = std::string(mediaTypeFor(asset.plainName));
  // Weak, because the gzip encoding and the plain bytes share it.
  asset.etag = "W/\"" + hash + "\"";
  if (isCompressible(asset.contentType)) {
    std::optional<std::string> gzipped = gzip(content);
    // Compressing what barely shrinks would cost browsers a decoding step
    // for nothing.
    if (gzipped && gzipped->size() < content.size() - content.size() / 8) asset.gzipped = std::move(*gzipped);
  }
  asset.content = std::move(content);
  return asset;
}

std::optional<AssetCatalogue> AssetCatalogue::load(const std::vector<AssetDirectory>& directories,
                                                   std::string& error) {
  AssetCatalogue catalogue;
  for (const AssetDirectory& source : directories) {
    if (!isUsablePrefix(source.urlPrefix)) {
      error = "asset prefix \"" + source.urlPrefix + "\" must be empty or a relative folder ending in '/'";
      return std::nullopt;
    }
    std::error_code failure;
    if (!fs::is_directory(source.directory, failure)) {
      error = "asset folder " + source.directory.string() + " does not exist";
      return std::nullopt;
    }
    fs::recursive_directory_iterator walk(source.directory, failure);
    for (; !failure && walk != fs::recursive_directory_iterator(); walk.increment(failure)) {
      const fs::directory_entry& entry = *walk;
      if (isHidden(entry.path())) {
        // A hidden folder is not descended into, so nothing inside it is served.
        if (entry.is_directory(failure)) walk.disable_recursion_pending();
        continue;
      }
      // An error here sets failure, which ends the walk and is reported below.
      if (!entry.is_regular_file(failure)) continue;
      std::optional<std::string> content = readFile(entry.path());
      if (!content) {
        error = "cannot read asset " + entry.path().string();
        return std::nullopt;
      }
      catalogue.assets_.push_back(describeAsset(
          source.urlPrefix + entry.path().lexically_relative(source.directory).generic_string(), std::move(*content)));
    }
    if (failure) {
      error = "cannot list asset folder " + source.directory.string() + ": " + failure.message();
      return std::nullopt;
    }
  }
  // Each asset is indexed under both names, so a plain name that clashes with another asset's
  // hashed name also fails the load.
  for (std::size_t i = 0; i < catalogue.assets_.size(); ++i) {
    const Asset& asset = catalogue.assets_[i];
    for (auto [name, hashed] : {std::pair{&asset.plainName, false}, std::pair{&asset.hashedName, true}}) {
      if (!catalogue.names_.emplace(*name, Entry{i, hashed}).second) {
        error = "two assets answer to the name " + *name;
        return std::nullopt;
      }
    }
  }
  return catalogue;
}

std::optional<AssetCatalogue::Found> AssetCatalogue::find(std::string_view name) const {
  auto found = names_.find(name);
  if (found == names_.end()) return std::nullopt;
  // The pointer stays valid only while assets_ is left unchanged.
  return Found{&assets_[found->second.index], found->second.hashed};
}

std::size_t AssetCatalogue::totalBytes() const {
  std::size_t total = 0;
  for (const Asset& asset : assets_) total += asset.content.size();
  return total;
}

}  // namespace acm
