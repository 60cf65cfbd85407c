/*
 * Answers a test's HTTP requests on a background thread, one connection after another. The
 * constructor binds and listens before it starts the thread, so a client may connect as soon as
 * the object exists. The thread's loop accepts a connection and hands it to serve(), which reads
 * one request, records it and then answers. The test's thread and the server's thread share the
 * recorded requests, the set bodies and the release flag under mutex_, and changed_ wakes waiters
 * on either side.
 */
#include "net/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <stdexcept>

namespace testnet {
namespace {

int bindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname below reads back which one it chose.
  address.sin_port = 0;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    throw std::runtime_error("cannot bind 127.0.0.1");
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

std::string lower(std::string text) {
  // The cast keeps bytes above 127 from reaching tolower as negative numbers, for which it is
  // undefined.
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Reads until `done` holds for what arrived, the peer closes, or two seconds pass.
template <typename Done>
bool readUntil(int fd, std::string& data, Done done) {
  // The text is tested before the first wait, so a body that came along with the headers costs no
  // poll. The two seconds count anew for each wait, not for the whole read.
  while (!done(data)) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 2000) <= 0) return false;
    char buffer[4096];
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) return false;
    data.append(buffer, size_t(n));
  }
  return true;
}

void respond(int fd, int status, const std::string& reason, const std::string& body, const std::string& extra = "") {
  // `extra` holds whole header lines, each with its own "\r\n", because the blank line that ends
  // the headers follows it directly.
  const std::string text = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\nContent-Length: " +
                           std::to_string(body.size()) + "\r\nConnection: close\r\n" + extra + "\r\n" + body;
  size_t sent = 0;
  while (sent < text.size()) {
    // send may take only a part, as with the 300000 bytes of /big, hence the loop. MSG_NOSIGNAL
    // turns a client that has gone into an error return; SIGPIPE would end the test program.
    const ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += size_t(n);
  }
}

}  // namespace

LocalHttpServer::LocalHttpServer() {
  listener_ = bindLoopback(port_);
  ::listen(listener_, 8);
  thread_ = std::thread(&LocalHttpServer::run, this);
}

LocalHttpServer::~LocalHttpServer() {
  {
    std::lock_guard lock(mutex_);  // so that a waiting /slow cannot miss it
    stop_ = true;
  }
  changed_.notify_all();
  // The thread has to end before the listener is closed, since run() polls that descriptor until
  // it sees stop_.
  thread_.join();
  ::close(listener_);
}

std::string LocalHttpServer::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

std::vector<LocalHttpServer::Request> LocalHttpServer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

bool LocalHttpServer::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // Requests are never removed from the list, so `count` is the total since construction. The
  // result is false if the time runs out first.
  return changed_.wait_for(lock, timeout, [&] { return requests_.size() >= count; });
}

void LocalHttpServer::releaseSlow() {
  {
    std::lock_guard lock(mutex_);
    slowReleased_ = true;
  }
  changed_.notify_all();
}

void LocalHttpServer::serveBody(const std::string& path, std::string body) {
  std::lock_guard lock(mutex_);
  bodies_[path] = std::move(body);
}

void LocalHttpServer::run() {
  while (!stop_) {
    pollfd p{listener_, POLLIN, 0};
    // The short timeout brings the loop back to stop_ every 20 ms even when no client connects.
    if (::poll(&p, 1, 20) <= 0) continue;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    serve(connection);
    ::close(connection);
  }
}

void LocalHttpServer::serve(int fd) {
  std::string data;
  // A client that never finishes its headers gets no answer and is not recorded.
  if (!readUntil(fd, data, [](const std::string& d) { return d.find("\r\n\r\n") != std::string::npos; })) return;
  const size_t headerEnd = data.find("\r\n\r\n") + 4;
  Request request;
  const size_t sp1 = data.find(' ');
  const size_t sp2 = data.find(' ', sp1 + 1);
  request.method = data.substr(0, sp1);
  // For "POST /echo HTTP/1.1" the spaces are at 4 and 10, so the path is the 5 characters from 5
  // on.
  request.path = data.substr(sp1 + 1, sp2 - sp1 - 1);
  size_t contentLength = 0;
  // Starts after the request line and stops at headerEnd - 2, where the closing blank line begins;
  // a request with no headers skips the loop.
  for (size_t at = data.find("\r\n") + 2; at < headerEnd - 2;) {
    const size_t end = data.find("\r\n", at);
    const std::string line = data.substr(at, end - at);
    const size_t colon = line.find(':');
    const std::string name = lower(line.substr(0, colon));
    std::string value = colon == std::string::npos ? "" : line.substr(colon + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (name == "content-length") contentLength = std::stoul(value);
    if (name == "content-type") request.contentType = value;
    at = end + 2;
  }
  readUntil(fd, data, [&](const std::string& d) { return d.size() >= headerEnd + contentLength; });
  request.body = data.substr(headerEnd, contentLength);
  {
    // Recorded before the answer is chosen, so a test can wait for a /slow request that is still
    // held back.
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
  }
  changed_.notify_all();

  std::string served;
  bool known = false;
  {
    std::lock_guard lock(mutex_);
    // Set bodies are looked up first and so win over the built-in paths. The copy lets the lock go
    // before anything is sent.
    if (auto it = bodies_.find(request.path); it != bodies_.end()) {
      served = it->second;
      known = true;
    }
  }
  if (known) {
    respond(fd, 200, "OK", served);
  } else if (request.path == "/hello") {
    respond(fd, 200, "OK", "hello world");
  } else if (request.path == "/echo") {
    respond(fd, 200, "OK", request.method + "|" + request.contentType + "|" + request.body);
  } else if (request.path == "/slow") {
    std::unique_lock lock(mutex_);
    // stop_ ends the wait too; otherwise the destructor would wait forever for a /slow request
    // nobody released. While it waits, no other connection is served.
    changed_.wait(lock, [&] { return slowReleased_ || stop_; });
    lock.unlock();
    respond(fd, 200, "OK", "late");
  } else if (request.path == "/big") {
    respond(fd, 200, "OK", std::string(300000, 'x'));
  } else if (request.path == "/to-file") {
    respond(fd, 302, "Found", "", "Location: file:///etc/passwd\r\n");
  } else if (request.path == "/redirect") {
    respond(fd, 302, "Found", "", "Location: /hello\r\n");
  } else {
    respond(fd, 404, "Not Found", "nope");
  }
}

int unusedPort() {
  int port = 0;
  const int fd = bindLoopback(port);
  ::close(fd);
  return port;
}

}  // namespace testnet
