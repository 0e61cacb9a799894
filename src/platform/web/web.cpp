/*
 * Fetches addresses with blocking GET requests and hands web addresses to the system's browser.
 * For a fetch, libcurl calls the two collectors while curl_easy_perform runs, and they fill a
 * Response on Get's stack; the status is read once the transfer has succeeded. Header names are
 * lowered both when stored and when looked up, which makes the match case-blind. Failures come
 * back as Error values with a message.
 */
#include "platform/web/web.h"

#include <SDL.h>
#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>
#include <mutex>

namespace hd::web {
namespace {

std::string Lower(std::string_view text) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold.
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

size_t CollectBody(char* data, size_t size, size_t count, void* user) {
    // The body arrives in pieces, hence the append. Returning any other count than the one
    // received makes libcurl abort the transfer.
    static_cast<Response*>(user)->body.append(data, size * count);
    return size * count;
}

// Called once per header line, the status line included; a new status line (after a
// redirect or a "100 Continue") starts the header set over.
size_t CollectHeader(char* data, size_t size, size_t count, void* user) {
    auto& response = *static_cast<Response*>(user);
    std::string_view line(data, size * count);
    if (line.rfind("HTTP/", 0) == 0) {
        response.headers.clear();
    } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
        // Splits at the first colon only, so a time such as 10:30:00 in the value survives. Trim
        // also removes the line's CR LF: "Content-Type: text/html" is stored as "content-type" and
        // "text/html". The blank line ending the headers has no colon and is skipped.
        response.headers[Lower(Trim(line.substr(0, colon)))] = std::string(Trim(line.substr(colon + 1)));
    }
    return size * count;
}

void InitCurlOnce() {
    // Global setup has to happen before the first handle is made, and call_once keeps threads
    // making their first requests together from running it twice.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

std::string Response::Header(std::string_view name) const {
    auto it = headers.find(Lower(name));
    // A header that is absent and one with an empty value both give "".
    return it == headers.end() ? std::string() : it->second;
}

Result<Response> Get(const std::string& url, const RequestOptions& options) {
    InitCurlOnce();
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl) return Error{"web: cannot start a request for " + url};

    Response response;
    char errorText[CURL_ERROR_SIZE] = {};
    // To libcurl a timeout of 0 means no limit of the caller's choosing, so the value is at least
    // 1 ms: 2.5 seconds becomes 2500, and 0.0004 becomes 1.
    const long timeoutMs = std::max(1L, long(options.timeoutSeconds * 1000));
    curl_easy_setopt(curl.get(), CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl.get(), CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_NOSIGNAL, 1L);  // no SIGALRM from worker threads
    curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl.get(), CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl.get(), CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl.get(), CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, CollectBody);
    curl_easy_setopt(curl.get(), CURLOPT_WRITEDATA, &response);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, CollectHeader);
    curl_easy_setopt(curl.get(), CURLOPT_HEADERDATA, &response);

    const CURLcode code = curl_easy_perform(curl.get());
    if (code != CURLE_OK) {
        // libcurl may leave the buffer empty; the general text for the code is used then.
        const std::string reason = errorText[0] ? errorText : curl_easy_strerror(code);
        return Error{"web: GET " + url + " failed: " + reason};
    }
    curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &response.status);
    return response;
}

Result<void> OpenInBrowser(const std::string& url) {
    const size_t mark = url.find("://");
    const std::string scheme = mark == std::string::npos ? "" : Lower(url.substr(0, mark));
    // Something must follow the "://". Without a "://" the scheme is empty, so the test stops
    // before `mark` is used in the sum.
    const bool web = (scheme == "http" || scheme == "https") && url.size() > mark + 3;
    // Control characters, line breaks included, are refused anywhere in the address.
    const bool plain = std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
    if (!web || !plain) return Error{"not a web address: \"" + url + "\""};
    if (SDL_OpenURL(url.c_str()) != 0) return Error{"cannot open \"" + url + "\": " + SDL_GetError()};
    return Ok();
}

}  // namespace hd::web
