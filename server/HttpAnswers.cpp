/*
 * Hands bodies to httplib as content providers instead of set_content, so they go out as given;
 * static bodies are borrowed views, while JSON bodies are owned by their provider.
 */
#include "server/HttpAnswers.hpp"

#include <cassert>
#include <memory>

namespace acm {

void setStaticBody(httplib::Response& res, std::string_view body, std::string_view contentType) {
  res.set_content_provider(body.size(), std::string(contentType),
                           [body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             // httplib asks for a window of the declared size, from offset for
                             // length bytes, and it is written straight from the borrowed bytes.
                             return sink.write(body.data() + offset, length);
                           });
}

void setJson(httplib::Response& res, int status, std::string body) {
  res.status = status;
  res.set_header("Cache-Control", "no-store");
  // A shared_ptr lets each copy of the provider keep the body alive for as long as httplib holds
  // it, after this function has returned.
  auto owned = std::make_shared<const std::string>(std::move(body));
  res.set_content_provider(owned->size(), "application/json",
                           [owned](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                             return sink.write(owned->data() + offset, length);
                           });
}

std::string errorJson(std::string_view reason) {
  // Reasons are this server's own words, so they need no escaping; the
  // assertion keeps it that way.
  assert(!reason.empty() && reason.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ") ==
                                std::string_view::npos);
  // For example, the reason "notFound" gives {"error":"notFound"}.
  return "{\"error\":\"" + std::string(reason) + "\"}";
}

void setError(httplib::Response& res, int status, std::string_view reason) {
  setJson(res, status, errorJson(reason));
}

}  // namespace acm
