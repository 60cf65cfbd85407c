#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 (a free port) for the HTTP client tests, on a thread of
// its own. One connection at a time, "Connection: close". Paths:
//   /hello    200 "hello world"        /echo     200 "<method>|<content type>|<body>"
//   /missing  404 "nope"               /slow     200 "late", once releaseSlow() was called
//   /big      200, 300000 bytes        /to-file  302 to file:///etc/passwd
//   /redirect 302 to /hello
// and 200 with the body given to serveBody for any path set there.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testnet {

class LocalHttpServer {
 public:
  struct Request {
    std::string method, path, contentType, body;
  };

  LocalHttpServer();
  ~LocalHttpServer();

  std::string url(const std::string& path) const;
  std::vector<Request> requests() const;
  // Waits until `count` requests have arrived (their answer may still be pending).
  bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  void releaseSlow();
  // From now on `path` answers 200 with `body`.
  void serveBody(const std::string& path, std::string body);

 private:
  void run();
  void serve(int connection);

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Request> requests_;
  bool slowReleased_ = false;
  std::map<std::string, std::string> bodies_;
  std::thread thread_;
};

// A port on 127.0.0.1 where nothing listens (bound, then closed).
int unusedPort();

}  // namespace testnet
