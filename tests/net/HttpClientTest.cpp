// HTTP against a server on 127.0.0.1: results arrive only through update, on the calling
// thread; failures, limits and refused redirects; cancellation; shutdown with a hung server;
// loading libcurl at run time.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "net/LocalHttpServer.h"
#include "platform/net/CurlLibrary.h"
#include "platform/net/Form.h"
#include "platform/net/HttpClient.h"

using platform::CurlLibrary;
using platform::HttpClient;
using platform::HttpResponse;
using testnet::LocalHttpServer;

namespace {

// Runs the frame loop's update until `done` or five seconds.
template <typename Done>
bool pumpUntil(HttpClient& client, Done done) {
  // `done` is tested before each update, so a condition that already holds costs no update. 1000
  // rounds of at least 5 ms make the limit.
  for (int i = 0; i < 1000 && !done(); ++i) {
    client.update();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Asked once more, because the loop may have ended on its count just as the last update brought
  // the result.
  return done();
}

}  // namespace

TEST(HttpClient, AGetIsAnsweredOnTheMainThreadThroughUpdateOnly) {
  LocalHttpServer server;
  HttpClient client;
  std::optional<HttpResponse> response;
  const auto mainThread = std::this_thread::get_id();
  std::thread::id calledOn;
  const uint64_t id = client.get(server.url("/redirect"), [&](const HttpResponse& r) {
    response = r;
    calledOn = std::this_thread::get_id();
  });
  // An id of 0 stands for a refused request, so an accepted one must differ from it.
  ASSERT_NE(id, 0u);
  // Both requests reach the server before the first update, which shows that the transfer and its
  // redirect run without help from the main thread.
  ASSERT_TRUE(server.waitForRequests(2));  // the redirect and /hello
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_FALSE(response);  // finished by now, but not handed out without an update
  ASSERT_TRUE(pumpUntil(client, [&] { return response.has_value(); }));
  EXPECT_EQ(calledOn, mainThread);
  EXPECT_EQ(response->id, id);
  EXPECT_TRUE(response->completed);
  // The status belongs to the page at the end of the redirect, not to the redirect itself.
  EXPECT_EQ(response->status, 200);
  EXPECT_EQ(response->body, "hello world");
  EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClient, APostSendsItsBodyAndContentType) {
  LocalHttpServer server;
  HttpClient client;
  struct Case {
    platform::HttpRequest request;
    std::string echoed;
  };
  // The plus sign is parsed as a space and written back as %20, so the body sent is
  // name=Jo%20Doe&score=12.
  const std::string form = platform::encodeFormVariables(platform::parseFormVariables("name=Jo+Doe&score=12"));
  // The server echoes method, content type and body with bars between them. The rows show the
  // defaults: a POST with no type given is sent as a form, even with an empty body, and a request
  // with no method given is a GET without a content type.
  const Case cases[] = {
      {{.method = platform::HttpRequest::Method::Post, .url = server.url("/echo"), .body = form},
       "POST|application/x-www-form-urlencoded|name=Jo%20Doe&score=12"},
      {{.method = platform::HttpRequest::Method::Post, .url = server.url("/echo")},  // no body at all
       "POST|application/x-www-form-urlencoded|"},
      {{.method = platform::HttpRequest::Method::Post, .url = server.url("/echo"), .body = "{}",
        .contentType = "application/json"},
       "POST|application/json|{}"},
      {{.url = server.url("/echo")}, "GET||"},
  };
  for (const Case& c : cases) {
    std::string body;
    ASSERT_NE(client.send(c.request, [&](const HttpResponse& r) { body = r.body; }), 0u);
    // The echo holds at least the method, so an empty `body` can only mean that the answer has not
    // arrived.
    ASSERT_TRUE(pumpUntil(client, [&] { return !body.empty(); }));
    EXPECT_EQ(body, c.echoed);
  }
}

TEST(HttpClient, FailuresComeBackAsResultsWithoutAResponse) {
  LocalHttpServer server;
  platform::HttpLimits limits;
  // Set low so that /big exceeds it.
  limits.maxBodyBytes = 100000;
  HttpClient client(limits);
  struct Case {
    std::string url;
    bool completed;
    long status;
  };
  // `completed` says whether a usable response came back, not whether the server was happy: 404 is
  // completed, while the three other cases have status 0 and an error text.
  const Case cases[] = {
      {server.url("/missing"), true, 404},  // an error status is still a response
      {server.url("/big"), false, 0},       // over the size limit
      {server.url("/to-file"), false, 0},   // a redirect out of http is not followed
      {"http://127.0.0.1:" + std::to_string(testnet::unusedPort()) + "/", false, 0},  // refused connection
  };
  for (const Case& c : cases) {
    std::optional<HttpResponse> response;
    // These requests are accepted and get an id; their failure arrives later through the callback,
    // like any other result.
    ASSERT_NE(client.get(c.url, [&](const HttpResponse& r) { response = r; }), 0u) << c.url;
    ASSERT_TRUE(pumpUntil(client, [&] { return response.has_value(); })) << c.url;
    EXPECT_EQ(response->completed, c.completed) << c.url;
    EXPECT_EQ(response->status, c.status) << c.url;
    EXPECT_EQ(response->error.empty(), c.completed) << c.url << ": " << response->error;
  }
}

TEST(HttpClient, RequestsThatMustNotLeaveAreRefusedAtOnce) {
  HttpClient client;
  bool called = false;
  const auto callback = [&](const HttpResponse&) { called = true; };
  // Refusal is immediate and shows in the id 0. The cases are two schemes other than http, a URL
  // without a host, and a content type whose line break would add a header line of its own.
  EXPECT_EQ(client.get("file:///etc/passwd", callback), 0u);
  EXPECT_EQ(client.get("ftp://127.0.0.1/", callback), 0u);
  EXPECT_EQ(client.get("http://", callback), 0u);
  EXPECT_EQ(client.send({.method = platform::HttpRequest::Method::Post, .url = "http://127.0.0.1/",
                         .contentType = "text/plain\r\nX-Injected: 1"},
                        callback),
            0u);
  EXPECT_EQ(client.pending(), 0u);
  // An update after the refusals shows that no late failure result was queued for them.
  client.update();
  EXPECT_FALSE(called);
}

TEST(HttpClient, ACancelledRequestNeverCallsBack) {
  LocalHttpServer server;
  HttpClient client;
  int calls = 0;
  const auto count = [&](const HttpResponse&) { ++calls; };

  // Cancelled while the server still holds it.
  const uint64_t slow = client.get(server.url("/slow"), count);
  // Waits until the request has reached the server, so that the cancel hits a running transfer and
  // not one that has yet to start.
  ASSERT_TRUE(server.waitForRequests(1));
  client.cancel(slow);
  EXPECT_EQ(client.pending(), 0u);
  // Lets the held answer go, so a late response would have its chance to reach the callback before
  // the final count.
  server.releaseSlow();

  // Cancelled after its result arrived but before the update that would hand it out.
  const uint64_t quick = client.get(server.url("/hello"), count);
  // The server's count is cumulative: /slow was the first request, this is the second.
  ASSERT_TRUE(server.waitForRequests(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  client.cancel(quick);

  // A request after both still works, and only its own callback runs.
  bool done = false;
  client.get(server.url("/hello"), [&](const HttpResponse&) { done = true; });
  ASSERT_TRUE(pumpUntil(client, [&] { return done; }));
  // Checked after a later request has been through update, so results of the cancelled ones would
  // have been handed out by now.
  EXPECT_EQ(calls, 0);
  client.cancel(12345);  // unknown ids are ignored
}

TEST(HttpClient, ACallbackMaySendTheNextRequest) {
  LocalHttpServer server;
  HttpClient client;
  std::vector<std::string> bodies;
  client.get(server.url("/hello"), [&](const HttpResponse& first) {
    bodies.push_back(first.body);
    // Returning 0 at once keeps a callback from handing out further results while the outer update
    // is still going through them.
    EXPECT_EQ(client.update(), 0);  // nested updates do nothing
    // Sent from inside a callback, this request is answered by a later update of the loop below.
    client.post(server.url("/echo"), "x=1", [&](const HttpResponse& second) { bodies.push_back(second.body); });
  });
  ASSERT_TRUE(pumpUntil(client, [&] { return bodies.size() == 2; }));
  EXPECT_EQ(bodies[1], "POST|application/x-www-form-urlencoded|x=1");
}

TEST(HttpClient, AThrowingCallbackLeavesTheOtherResultsForTheNextUpdate) {
  LocalHttpServer server;
  HttpClient client;
  bool secondCalled = false;
  client.get(server.url("/hello"), [](const HttpResponse&) { throw std::runtime_error("script failed"); });
  client.get(server.url("/hello"), [&](const HttpResponse&) { secondCalled = true; });
  ASSERT_TRUE(server.waitForRequests(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // both results are waiting
  // The callback's exception passes through update to its caller, and the second result stays
  // queued.
  EXPECT_THROW(client.update(), std::runtime_error);
  EXPECT_FALSE(secondCalled);
  ASSERT_TRUE(pumpUntil(client, [&] { return secondCalled; }));
  // The result whose callback threw is used up as well: it is neither kept pending nor delivered
  // again.
  EXPECT_EQ(client.pending(), 0u);
}

TEST(HttpClient, ShuttingDownDoesNotWaitForAHungServer) {
  LocalHttpServer server;  // /slow is never released here
  const auto started = std::chrono::steady_clock::now();
  {
    // The inner block ends the client's life while the server is still running, so the time
    // measured includes its destructor.
    HttpClient client;
    client.get(server.url("/slow"), [](const HttpResponse&) { ADD_FAILURE() << "called after shutdown"; });
    // Makes sure the transfer is under way; otherwise the destructor might have nothing to
    // abandon.
    ASSERT_TRUE(server.waitForRequests(1));
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

TEST(CurlLibrary, LoadsTheSystemsLibraryWholeAndSaysWhyAnotherFileWillNotDo) {
  std::string error;
  // The library is opened by name at run time, and its functions are then called through the
  // returned object.
  const auto curl = CurlLibrary::load("libcurl.so.4", &error);
  ASSERT_NE(curl, nullptr) << error;
  CURL* easy = curl->easy_init();
  ASSERT_NE(easy, nullptr);
  EXPECT_EQ(curl->easy_setopt(easy, CURLOPT_URL, "http://127.0.0.1/"), CURLE_OK);
  curl->easy_cleanup(easy);

  struct Case {
    const char* file;
    std::string error;
  };
  // The first name can't be opened at all. The second is a real library without the curl
  // functions, so loading has to fail on the first symbol it misses and name it.
  for (const Case& c : {Case{"libvirelon-no-such-library.so.4", "cannot load libvirelon-no-such-library.so.4"},
                        Case{"libm.so.6", "libcurl lacks curl_global_init"}}) {
    // Cleared so that a message left from the previous case can't satisfy this one.
    error.clear();
    EXPECT_EQ(CurlLibrary::load(c.file, &error), nullptr) << c.file;
    // Compares only the beginning, so the message may go on with further detail after the expected
    // words.
    EXPECT_EQ(error.substr(0, c.error.size()), c.error) << c.file;
  }
}
