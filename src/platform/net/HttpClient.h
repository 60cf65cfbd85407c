#pragma once
// HTTP GET and POST on a worker thread (libcurl), with results handed back on the main thread.
//
// Threads. `send`, `cancel`, `update` and the destructor are called on the main thread. The
// worker runs the transfers and only queues their results; `update`, called by the frame loop
// once between frames, calls the callbacks. So a callback runs on the main thread and may send
// or cancel requests itself.
//
// Safety. Only http and https URLs (isWebUrl) are sent, redirects included; certificates and
// host names are verified; a transfer has connect and total time limits and a response-size
// limit, past which it fails.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {

struct HttpRequest {
  enum class Method { Get, Post };
  Method method = Method::Get;
  std::string url{};
  // POST only. Sent as it is (an empty body is a POST with no content).
  std::string body{};
  // POST only; empty means "application/x-www-form-urlencoded".
  std::string contentType{};
};

struct HttpResponse {
  uint64_t id = 0;
  // A response arrived, whatever its status. False: no response (connection, TLS, time or
  // size limit, refused redirect); `error` says why.
  bool completed = false;
  long status = 0;  // HTTP status, 0 without a response
  std::string body{};
  std::string error{};
};

struct HttpLimits {
  long connectTimeoutMs = 15000;
  long totalTimeoutMs = 60000;
  size_t maxBodyBytes = size_t(16) << 20;
  long maxRedirects = 5;
};

class HttpClient {
 public:
  using Callback = std::function<void(const HttpResponse&)>;

  explicit HttpClient(HttpLimits limits = {});
  // Stops every transfer still running (their callbacks are not called) and joins the worker;
  // it does not wait for slow servers.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Starts a request. Returns its id, or 0 when it is refused at once (an address that is not
  // http or https, or a content type with a line break): then nothing is sent and no callback
  // will come. The callback receives failures too (`completed` false).
  uint64_t send(HttpRequest request, Callback callback);
  uint64_t get(std::string url, Callback callback);
  uint64_t post(std::string url, std::string body, Callback callback);

  // The request's callback will not be called, even when its result is already waiting; a
  // transfer still running is stopped. Unknown or finished ids are ignored.
  void cancel(uint64_t id);

  // Calls the callbacks of the requests that finished since the last call, in the order they
  // finished. Returns how many were called.
  int update();

  // Requests sent whose callback has neither run nor been cancelled.
  size_t pending() const { return callbacks_.size(); }

 private:
  struct Worker;
  std::unique_ptr<Worker> worker_;
  std::unordered_map<uint64_t, Callback> callbacks_;  // main thread only
  uint64_t nextId_ = 1;
};

}  // namespace platform
