#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/ServerOptions.hpp"

namespace acm {

struct Asset {
  std::string plainName;   // e.g. "katex/fonts/KaTeX_Main-Regular.woff2"
  std::string hashedName;  // e.g. "katex/fonts/KaTeX_Main-Regular.1f0c5a7e.woff2"
  std::string contentType;
  std::string etag;
  std::string content;
  std::string gzipped;  // empty when the kind does not compress or it saved too little
};

// An asset from its name and content: hashed name, type, ETag, and the gzip
// encoding worked out once rather than per request.
Asset describeAsset(std::string plainName, std::string content);

// The static files, read once at start and kept in memory. A request's path
// is only ever a key into this catalogue and never reaches the file system,
// so no spelling of "..", encoded or not, can lead outside the asset folders.
//
// Every file answers to two names: the hashed one, which changes whenever
// the content does and may therefore be cached for good, and the plain one,
// which files referring to each other by relative URL (a stylesheet and its
// fonts) still use.
class AssetCatalogue {
 public:
  struct Found {
    const Asset* asset;
    bool hashed;  // asked for by its hashed name
  };

  // Reads every file under the directories, skipping hidden ones. A missing
  // directory, an unreadable file or two files answering to the same name
  // make it fail with the reason in `error`.
  static std::optional<AssetCatalogue> load(const std::vector<AssetDirectory>& directories, std::string& error);

  std::optional<Found> find(std::string_view name) const;

  std::size_t size() const { return assets_.size(); }
  std::size_t totalBytes() const;

 private:
  struct Entry {
    std::size_t index;
    bool hashed;
  };
  std::vector<Asset> assets_;
  std::map<std::string, Entry, std::less<>> names_;
};

// "app.js" with content hash "3f2a9c1b" becomes "app.3f2a9c1b.js".
std::string hashedAssetName(std::string_view plainName, std::string_view hash);

}  // namespace acm
