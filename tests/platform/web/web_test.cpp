/*
 * Tests HTTP GET against a small local responder and the check made before an address is opened in
 * the browser. Failures come back as a result with an error text, and the tests require that text
 * to name the address or the reason. Timeouts are short, so the cases with no answer end quickly.
 */
#include "platform/web/web.h"

#include "support/http_responder.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

using test::HttpResponder;

TEST(WebGet, ReturnsStatusHeadersAndBody) {
    HttpResponder server(HttpResponder::Reply("404 Not Found", "Date: Tue, 22 Dec 2026 10:00:00 GMT\r\nX-Thing:  spaced value \r\n", "gone"));
    auto response = web::Get(server.url());
    ASSERT_TRUE(response.ok()) << response.error();
    // An error status from the server is still a completed request: the result is ok and carries
    // the 404 and its body.
    EXPECT_EQ(response->status, 404);
    EXPECT_EQ(response->body, "gone");
    EXPECT_EQ(response->Header("date"), "Tue, 22 Dec 2026 10:00:00 GMT");
    EXPECT_EQ(response->Header("DATE"), "Tue, 22 Dec 2026 10:00:00 GMT");
    // Header names match in any letter case, and the spaces around the value are removed.
    EXPECT_EQ(response->Header("x-thing"), "spaced value");
    // An absent header reads as an empty string, not as an error.
    EXPECT_EQ(response->Header("missing"), "");
}

TEST(WebGet, SilentServerEndsAtTheTimeoutWithAnError) {
    HttpResponder server("", /*silent=*/true);
    // The server accepts but does not answer, so only the 0.3-second limit ends the request.
    auto response = web::Get(server.url(), {.timeoutSeconds = 0.3});
    ASSERT_FALSE(response.ok());
    EXPECT_NE(response.error().find(server.url()), std::string::npos) << response.error();
}

TEST(WebGet, UnreachableOrMalformedAddressesFailWithTheAddressNamed) {
    // Bind and drop a listener so the port is known to be closed.
    int closedPort;
    {
        // The probe lives only inside this block; its port number is kept after the listener is
        // gone.
        HttpResponder probe("");
        closedPort = probe.port();
    }
    const std::string addresses[] = {"http://127.0.0.1:" + std::to_string(closedPort) + "/", "not a url at all", ""};
    for (const std::string& address : addresses) {
        auto response = web::Get(address, {.timeoutSeconds = 1});
        ASSERT_FALSE(response.ok()) << address;
        // The prefix must appear even for the empty address, where nothing follows "GET ".
        EXPECT_NE(response.error().find("web: GET " + address), std::string::npos) << response.error();
    }
}

TEST(OpenInBrowser, RefusesWhatIsNotAWebAddress) {
    // Only refusals: a web address would start the machine's browser.
    for (const std::string url : {"", "file:///etc/passwd", "javascript:alert(1)", "ftp://host/x", "https://",
                                  "example.com", "https://host/\nrm", "/usr/bin/xterm"}) {
        auto opened = web::OpenInBrowser(url);
        ASSERT_FALSE(opened.ok()) << url;
        EXPECT_NE(opened.error().find("not a web address"), std::string::npos) << opened.error();
    }
}

}  // namespace
}  // namespace hd
