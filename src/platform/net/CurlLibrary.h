#pragma once
// libcurl, loaded when the first HTTP client starts instead of linked into the program. With the
// TLS, compression, directory and authentication libraries it brings, linking it costs every run
// some 6 MiB of resident pages and milliseconds of start-up, and most runs never send a request.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace platform {

// The entry points the HTTP client calls, resolved from one loaded copy of the library.
struct CurlLibrary {
  decltype(&::curl_global_init) global_init = nullptr;
  decltype(&::curl_easy_init) easy_init = nullptr;
  decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
  decltype(&::curl_easy_setopt) easy_setopt = nullptr;
  decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
  decltype(&::curl_easy_strerror) easy_strerror = nullptr;
  decltype(&::curl_multi_init) multi_init = nullptr;
  decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
  decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
  decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
  decltype(&::curl_multi_perform) multi_perform = nullptr;
  decltype(&::curl_multi_poll) multi_poll = nullptr;
  decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
  decltype(&::curl_multi_info_read) multi_info_read = nullptr;
  decltype(&::curl_slist_append) slist_append = nullptr;
  decltype(&::curl_slist_free_all) slist_free_all = nullptr;

  // Loads the library file `file` (a name the dynamic loader looks up, or a path) and resolves
  // every entry point. Null, with the reason in `error`, when the file cannot be loaded or lacks
  // an entry point; the library is then let go again.
  static std::unique_ptr<CurlLibrary> load(const char* file, std::string* error);

  // The process's copy of the system's libcurl, loaded and initialised on the first call; null
  // when it cannot be loaded (the reason is traced once).
  static const CurlLibrary* shared();

  CurlLibrary() = default;
  CurlLibrary(const CurlLibrary&) = delete;
  CurlLibrary& operator=(const CurlLibrary&) = delete;
  // Lets the library go. The shared copy is never destroyed: transfers may still be ending on
  // a worker thread at exit.
  ~CurlLibrary();

 private:
  void* handle_ = nullptr;
};

}  // namespace platform
