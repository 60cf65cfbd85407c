/*
 * Opens libcurl at run time and fills a table of function pointers from it. A table is handed out
 * only when complete, so callers need not test single entries. The shared copy goes through load
 * and then global initialisation before anyone receives it.
 */
#include "platform/net/CurlLibrary.h"

#include <dlfcn.h>

#include "core/Trace.h"

namespace platform {
namespace {

// Resolves `name` into `slot`; false (and the reason) when the library lacks it.
template <typename Function>
bool resolve(void* handle, const char* name, Function& slot, std::string* error) {
  // The cast takes its type from the field being filled, which has the signature declared in
  // curl.h.
  slot = reinterpret_cast<Function>(dlsym(handle, name));
  if (slot == nullptr && error != nullptr) *error = std::string("libcurl lacks ") + name;
  return slot != nullptr;
}

}  // namespace

std::unique_ptr<CurlLibrary> CurlLibrary::load(const char* file, std::string* error) {
  // RTLD_NOW makes unresolved functions fail here rather than at their first call; RTLD_LOCAL
  // keeps the library's names from serving libraries loaded later.
  void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    if (error != nullptr) {
      // dlerror clears its message on return, so the result is held rather than asked for twice.
      const char* why = dlerror();
      *error = std::string("cannot load ") + file + (why != nullptr ? std::string(": ") + why : std::string());
    }
    return nullptr;
  }
  auto curl = std::make_unique<CurlLibrary>();
  // Stored before the lookups, so that a failed one still closes the library.
  curl->handle_ = handle;
  // The chain stops at the first missing name, which is the one `error` reports.
  const bool complete =
      resolve(handle, "curl_global_init", curl->global_init, error) &&
      resolve(handle, "curl_easy_init", curl->easy_init, error) &&
      resolve(handle, "curl_easy_cleanup", curl->easy_cleanup, error) &&
      resolve(handle, "curl_easy_setopt", curl->easy_setopt, error) &&
      resolve(handle, "curl_easy_getinfo", curl->easy_getinfo, error) &&
      resolve(handle, "curl_easy_strerror", curl->easy_strerror, error) &&
      resolve(handle, "curl_multi_init", curl->multi_init, error) &&
      resolve(handle, "curl_multi_cleanup", curl->multi_cleanup, error) &&
      resolve(handle, "curl_multi_add_handle", curl->multi_add_handle, error) &&
      resolve(handle, "curl_multi_remove_handle", curl->multi_remove_handle, error) &&
      resolve(handle, "curl_multi_perform", curl->multi_perform, error) &&
      resolve(handle, "curl_multi_poll", curl->multi_poll, error) &&
      resolve(handle, "curl_multi_wakeup", curl->multi_wakeup, error) &&
      resolve(handle, "curl_multi_info_read", curl->multi_info_read, error) &&
      resolve(handle, "curl_slist_append", curl->slist_append, error) &&
      resolve(handle, "curl_slist_free_all", curl->slist_free_all, error);
  if (!complete) return nullptr;  // the destructor lets the library go
  return curl;
}

const CurlLibrary* CurlLibrary::shared() {
  // Initialised once by the first client, on the main thread; never let go (see the header).
  static const CurlLibrary* const library = [] {
    std::string error;
    std::unique_ptr<CurlLibrary> curl = load("libcurl.so.4", &error);
    if (curl != nullptr && curl->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
      error = "libcurl could not be initialised";
      // Destroying the object closes the library, and the null result is remembered: later calls
      // do not try again.
      curl.reset();
    }
    if (curl == nullptr) core::trace("HTTP: " + error + "; web requests are refused");
    // Gives up ownership, so the destructor never runs for this copy.
    return curl.release();
  }();
  return library;
}

CurlLibrary::~CurlLibrary() {
  if (handle_ != nullptr) dlclose(handle_);
}

}  // namespace platform
