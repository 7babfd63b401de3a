#pragma once

#include <string>
#include <utility>
#include <vector>

namespace acm {

// Headers every answer carries, errors included. The policy allows no
// inline script, fonts and styles only from this server, inline style
// attributes (KaTeX positions its glyphs with them), and frames only from
// the video service's privacy-enhanced embed host.
const std::vector<std::pair<std::string, std::string>>& securityHeaders();

}  // namespace acm
