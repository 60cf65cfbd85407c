/*
 * Runs web requests with libcurl on one worker thread and delivers the responses on the thread
 * that calls update. send queues a request under the mutex and wakes the worker, whose loop starts
 * it, drives it and queues the response. update swaps the finished responses out and calls their
 * callbacks. The callbacks stay on the caller's side in callbacks_, which the worker never
 * touches, so erasing one is enough to keep a cancelled response from being delivered.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <iterator>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "platform/net/CurlLibrary.h"
#include "platform/net/Url.h"

namespace platform {
namespace {

// One running transfer. Worker thread only.
struct Transfer {
  explicit Transfer(const CurlLibrary& library) : curl(library) {}
  const CurlLibrary& curl;
  uint64_t id = 0;
  CURL* easy = nullptr;
  HttpRequest request;
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  curl_slist* headers = nullptr;
  // libcurl writes here during the transfer, so the object must keep its address; it lives on the
  // heap and only its pointer moves.
  char error[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The handle goes first because it still refers to the header list.
    if (easy) curl.easy_cleanup(easy);
    if (headers) curl.slist_free_all(headers);
  }
};

size_t onData(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t bytes = size * count;
  // The limit is checked before storing: with a limit of 100 and 90 bytes held, 10 more are taken
  // and 11 fail the transfer.
  if (transfer->body.size() + bytes > transfer->maxBody) {
    transfer->tooLarge = true;
    return 0;  // fails the transfer with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

}  // namespace

struct HttpClient::Worker {
  Worker(const CurlLibrary* library, const HttpLimits& l)
      : curl(library), limits(l), multi(library != nullptr ? library->multi_init() : nullptr) {}
  ~Worker() {
    // Easy handles are cleaned up before the multi handle they may have been used with.
    transfers.clear();
    if (multi) curl->multi_cleanup(multi);
  }

  void wake() {
    // libcurl allows this call from another thread. A wake-up sent while the worker is not polling
    // makes its next poll return at once, so queued work is not left waiting.
    if (multi) curl->multi_wakeup(multi);
  }
  void run();
  void start(uint64_t id, HttpRequest request);
  void remove(std::vector<std::unique_ptr<Transfer>>::iterator it);
  void finish(CURL* easy, CURLcode code);

  const CurlLibrary* const curl;  // null when libcurl cannot be loaded: nothing is sent
  const HttpLimits limits;
  CURLM* const multi;
  std::thread thread;

  // Guarded by mutex.
  std::mutex mutex;
  bool quit = false;
  std::vector<std::pair<uint64_t, HttpRequest>> incoming;
  std::vector<uint64_t> cancels;
  std::vector<HttpResponse> results;

  // Swapped with results on delivery, so both vectors keep their capacity.
  std::vector<HttpResponse> delivering;             // main thread only
  std::vector<std::unique_ptr<Transfer>> transfers;  // worker only
};

void HttpClient::Worker::run() {
  std::vector<std::pair<uint64_t, HttpRequest>> starting;
  std::vector<uint64_t> stopping;
  for (;;) {
    {
      std::lock_guard lock(mutex);
      // Requests still in `incoming` at this point are dropped without a response.
      if (quit) break;
      starting.swap(incoming);
      stopping.swap(cancels);
    }
    // Starts come before cancels: a request sent and cancelled within one round is then found
    // below, where the reverse order would miss it and let it run.
    for (auto& [id, request] : starting) start(id, std::move(request));
    starting.clear();
    for (uint64_t id : stopping) {
      const auto it = std::find_if(transfers.begin(), transfers.end(), [&](const auto& t) { return t->id == id; });
      // A transfer that has already finished is no longer listed, and its cancel does nothing
      // here.
      if (it != transfers.end()) remove(it);
    }
    stopping.clear();

    int running = 0;
    curl->multi_perform(multi, &running);
    int left = 0;
    // finish removes the handle, which invalidates the message, so it gets the handle and result
    // code by value.
    while (CURLMsg* message = curl->multi_info_read(multi, &left))
      if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    // Sleeps until a socket is ready, a timer of a transfer is due, or the main thread wakes it.
    curl->multi_poll(multi, nullptr, 0, 1000, nullptr);
  }
  while (!transfers.empty()) remove(transfers.end() - 1);
}

void HttpClient::Worker::start(uint64_t id, HttpRequest request) {
  auto t = std::make_unique<Transfer>(*curl);
  t->id = id;
  t->request = std::move(request);
  t->maxBody = limits.maxBodyBytes;
  t->easy = curl->easy_init();
  if (!t->easy) {
    std::lock_guard lock(mutex);
    // The failure travels as an ordinary response, so the callback still hears of it.
    results.push_back({.id = id, .error = "cannot start a transfer"});
    return;
  }
  CURL* e = t->easy;
  const auto setopt = curl->easy_setopt;
  setopt(e, CURLOPT_URL, t->request.url.c_str());
  setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are held to the same two schemes, so a server can't lead the transfer to a local
  // file.
  setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  setopt(e, CURLOPT_MAXREDIRS, limits.maxRedirects);
  // Keeps libcurl from using signals for timeouts, which do not mix with threads.
  setopt(e, CURLOPT_NOSIGNAL, 1L);
  setopt(e, CURLOPT_CONNECTTIMEOUT_MS, limits.connectTimeoutMs);
  setopt(e, CURLOPT_TIMEOUT_MS, limits.totalTimeoutMs);
  setopt(e, CURLOPT_ACCEPT_ENCODING, "");
  setopt(e, CURLOPT_USERAGENT, "virelon");
  setopt(e, CURLOPT_WRITEFUNCTION, onData);
  setopt(e, CURLOPT_WRITEDATA, t.get());
  setopt(e, CURLOPT_ERRORBUFFER, t->error);
  setopt(e, CURLOPT_PRIVATE, t.get());
  if (t->request.method == HttpRequest::Method::Post) {
    setopt(e, CURLOPT_POST, 1L);
    // The explicit size lets a body contain zero bytes.
    setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->request.body.size()));
    setopt(e, CURLOPT_POSTFIELDS, t->request.body.data());  // lives as long as the transfer
    const std::string type = t->request.contentType.empty() ? "application/x-www-form-urlencoded"
                                                            : t->request.contentType;
    // libcurl copies the line, so the temporary string may go.
    t->headers = curl->slist_append(t->headers, ("Content-Type: " + type).c_str());
    setopt(e, CURLOPT_HTTPHEADER, t->headers);
  }
  curl->multi_add_handle(multi, e);
  transfers.push_back(std::move(t));
}

void HttpClient::Worker::remove(std::vector<std::unique_ptr<Transfer>>::iterator it) {
  // The handle must leave the multi handle before erase destroys the transfer and cleans it up.
  curl->multi_remove_handle(multi, (*it)->easy);
  transfers.erase(it);
}

void HttpClient::Worker::finish(CURL* easy, CURLcode code) {
  const auto it = std::find_if(transfers.begin(), transfers.end(), [&](const auto& t) { return t->easy == easy; });
  if (it == transfers.end()) return;
  Transfer& t = **it;
  HttpResponse response;
  response.id = t.id;
  if (code == CURLE_OK) {
    // Completed means an answer arrived, whatever its status: a 404 sets this too and leaves
    // `error` empty.
    response.completed = true;
    curl->easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.status);
    response.body = std::move(t.body);
  } else if (t.tooLarge) {
    // Tested before the general case, where libcurl would report only a write error.
    response.error = "response larger than " + std::to_string(limits.maxBodyBytes) + " bytes";
  } else {
    response.error = t.error[0] != '\0' ? t.error : curl->easy_strerror(code);
  }
  // Destroys `t`, so everything needed from it is in `response` by now.
  remove(it);
  std::lock_guard lock(mutex);
  results.push_back(std::move(response));
}

HttpClient::HttpClient(HttpLimits limits) {
  worker_ = std::make_unique<Worker>(CurlLibrary::shared(), limits);
  worker_->results.reserve(16);
  worker_->delivering.reserve(16);
  // Without a multi handle no thread starts, and send then refuses each request.
  if (worker_->multi) worker_->thread = std::thread(&Worker::run, worker_.get());
}

HttpClient::~HttpClient() {
  {
    std::lock_guard lock(worker_->mutex);
    worker_->quit = true;
  }
  worker_->wake();
  // The worker drops its running transfers before it ends; callbacks still waiting are not called.
  if (worker_->thread.joinable()) worker_->thread.join();
}

uint64_t HttpClient::send(HttpRequest request, Callback callback) {
  // A line break in the content type would start another header line. A refused request returns 0
  // and its callback is not called.
  if (!worker_->thread.joinable() || !isWebUrl(request.url) ||
      request.contentType.find_first_of("\r\n") != std::string::npos)
    return 0;
  const uint64_t id = nextId_++;
  callbacks_.emplace(id, std::move(callback));
  {
    std::lock_guard lock(worker_->mutex);
    worker_->incoming.emplace_back(id, std::move(request));
  }
  worker_->wake();
  return id;
}

uint64_t HttpClient::get(std::string url, Callback callback) {
  return send({.method = HttpRequest::Method::Get, .url = std::move(url)}, std::move(callback));
}

uint64_t HttpClient::post(std::string url, std::string body, Callback callback) {
  return send({.method = HttpRequest::Method::Post, .url = std::move(url), .body = std::move(body)},
              std::move(callback));
}

void HttpClient::cancel(uint64_t id) {
  // Stops here for an id that is unknown, delivered or already cancelled.
  if (callbacks_.erase(id) == 0) return;
  {
    std::lock_guard lock(worker_->mutex);
    worker_->cancels.push_back(id);
  }
  worker_->wake();
}

int HttpClient::update() {
  Worker& w = *worker_;
  if (!w.delivering.empty()) return 0;  // called from a callback
  {
    std::lock_guard lock(w.mutex);
    if (w.results.empty()) return 0;
    // The swap lets callbacks run without the mutex, so they may call send and cancel.
    w.results.swap(w.delivering);
  }
  // Should a callback throw, the results after it wait for the next update.
  size_t next = 0;
  // If the third of five callbacks throws, `next` is 3: the last two responses return to the front
  // of results, ahead of newer ones, and the third is not repeated.
  struct Requeue {
    Worker& w;
    const size_t& next;
    ~Requeue() {
      if (next < w.delivering.size()) {
        std::lock_guard lock(w.mutex);
        w.results.insert(w.results.begin(), std::make_move_iterator(w.delivering.begin() + std::ptrdiff_t(next)),
                         std::make_move_iterator(w.delivering.end()));
      }
      w.delivering.clear();
    }
  } requeue{w, next};
  int called = 0;
  while (next < w.delivering.size()) {
    const HttpResponse& response = w.delivering[next++];
    const auto it = callbacks_.find(response.id);
    if (it == callbacks_.end()) continue;  // cancelled
    // Moved out and erased before the call, because the callback may itself send or cancel and so
    // change the map.
    Callback callback = std::move(it->second);
    callbacks_.erase(it);
    ++called;
    if (callback) callback(response);
  }
  return called;
}

}  // namespace platform
