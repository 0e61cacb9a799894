#pragma once
// HTTP requests over libcurl, with access to the response headers.
#include "platform/core/result.h"

#include <map>
#include <string>
#include <string_view>

namespace hd::web {

struct Response {
    long status = 0;
    /// Header names in lower case ("date", "content-type"); a repeated header keeps its last value.
    std::map<std::string, std::string> headers;
    std::string body;

    /// The header's value, or "" when the response has none. `name` is matched without case.
    std::string Header(std::string_view name) const;
};

struct RequestOptions {
    /// Whole request (connect, send, receive) must finish within this many seconds.
    double timeoutSeconds = 5;
};

/// Blocking GET. Fails with a message naming the address when the server cannot be reached,
/// the time runs out, or the address is not a valid URL. Any HTTP status is a response.
Result<Response> Get(const std::string& url, const RequestOptions& options = {});

/// Opens `url` in the system's browser. Only http and https addresses are opened; anything else
/// (a file, a program, an empty text) is refused with a message and opens nothing.
Result<void> OpenInBrowser(const std::string& url);

}  // namespace hd::web
