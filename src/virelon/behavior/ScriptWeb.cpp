// The scripting interface's web calls: pages opened in the browser and HTTP requests, both only
// for http and https addresses (the platform layer refuses any other), and the share address.
// The outside services have no back end on this platform; their calls are inline in Script.h.
#include "core/ScriptError.h"
#include "core/Trace.h"
#include "platform/net/Form.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlOpener.h"
#include "virelon/behavior/Script.h"
#include "virelon/behavior/TimedTask.h"
#include "virelon/utils/SaveText.h"

namespace virelon::behavior {

using core::Value;

namespace {

std::unique_ptr<platform::UrlOpener>& openerSlot() {
  static std::unique_ptr<platform::UrlOpener> opener;
  return opener;
}
std::unique_ptr<platform::HttpClient>& clientSlot() {
  static std::unique_ptr<platform::HttpClient> client;
  return client;
}

// The completion event a handler receives: the address, the HTTP status and the response text.
Value completeEvent(const std::string& url, const platform::HttpResponse& response) {
  return Value::map({{"type", Value("complete")},
                     {"url", Value(url)},
                     {"status", Value(int32_t(response.status))},
                     {"data", Value(response.body)}});
}

// Sends the request; the handler (null: the default) runs on the main thread once a response
// arrived. Returns the request id, 0 when it was refused (traced).
uint64_t send(platform::HttpRequest request, const Value& onComplete) {
  const Value handler = onComplete.isFunction()
                            ? onComplete
                            : Value::function([](std::span<const Value> args) {
                                Script::defaultURLHandler(args.empty() ? Value() : args[0]);
                                return Value();
                              });
  const std::string url = request.url;
  const uint64_t id = Script::httpClient().send(std::move(request), [handler, url](const platform::HttpResponse& r) {
    if (!r.completed) return;  // a failed request calls nothing
    try {
      handler.call({completeEvent(url, r)});
    } catch (const core::ScriptError& e) {
      core::trace(e.text());
    }
  });
  if (id == 0) core::trace("Cannot open URL.");
  return id;
}

}  // namespace

platform::UrlOpener& Script::urlOpener() {
  auto& slot = openerSlot();
  if (!slot) slot = std::make_unique<platform::UrlOpener>(platform::UrlOpener::Mode::Launch);
  return *slot;
}
void Script::useUrlOpener(std::unique_ptr<platform::UrlOpener> opener) { openerSlot() = std::move(opener); }

platform::HttpClient& Script::httpClient() {
  auto& slot = clientSlot();
  if (!slot) slot = std::make_unique<platform::HttpClient>();
  return *slot;
}

int Script::updateWeb() {
  auto& slot = clientSlot();
  return slot ? slot->update() : 0;
}

void Script::openURLInBrowser(const std::string& url) { urlOpener().open(url); }

void Script::visitURL(const std::string& url, const Value& onComplete) {
  platform::HttpRequest request;
  request.url = url;
  send(std::move(request), onComplete);
}

void Script::postToURL(const std::string& url, const Value& data, const Value& onComplete) {
  platform::HttpRequest request;
  request.method = platform::HttpRequest::Method::Post;
  request.url = url;
  if (!data.isNull()) {
    const std::string text = data.isString() ? data.asString() : data.toString();
    request.body = platform::encodeFormVariables(platform::parseFormVariables(text));
  }
  const uint64_t id = send(std::move(request), onComplete);
  if (id == 0) return;
  // The request is closed half a second of game time later, answered or not.
  runLater(500, Value::function([id](std::span<const Value>) {
             if (clientSlot()) clientSlot()->cancel(id);
             return Value();
           }),
           nullptr);
}

void Script::defaultURLHandler(const Value& event) {
  std::string url;
  if (const core::Map* m = event.getIfMap()) {
    if (const Value* u = m->find("url"); u && u->isString()) url = u->asString();
  }
  core::trace("Visited URL: " + url);
}

void Script::simpleTweet(const std::string& message, const std::string& url) {
  openURLInBrowser(tweetAddress + utils::SaveText::encodeText(message + " " + url));
}

core::ListRef Script::getCompletedGPGQuests() { return core::makeList(); }

}  // namespace virelon::behavior
