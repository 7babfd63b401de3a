#pragma once

#include <httplib.h>

#include <string>
#include <string_view>

namespace acm {

// Every answer's body goes out through these. httplib compresses a body set
// with set_content on each request, with brotli at its slowest setting
// whenever the browser accepts it: half a second for a large script or
// snapshot. A body handed over as a content provider goes out as it is;
// static files carry their gzip encoding from start.

// `body` must outlive the response (a catalogue entry, the page).
void setStaticBody(httplib::Response& res, std::string_view body, std::string_view contentType);

// API answers: JSON that no cache may keep, since it belongs to one device.
void setJson(httplib::Response& res, int status, std::string body);

// {"error": reason}; reasons are camelCase words.
void setError(httplib::Response& res, int status, std::string_view reason);
std::string errorJson(std::string_view reason);

}  // namespace acm
