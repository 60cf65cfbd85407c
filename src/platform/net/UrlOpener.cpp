#include "platform/net/UrlOpener.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <utility>

#include "core/Trace.h"
#include "platform/net/Url.h"

extern char** environ;

namespace platform {
namespace {

// Starts `program` (looked up on PATH) with one argument, stdin and stdout on /dev/null, in a
// process group of its own (a Ctrl-C meant for the game does not reach the browser), with
// default signal handling and nothing blocked. Returns the pid, or -1 with errno-like `error`.
pid_t spawnDetached(const std::string& program, const std::string& argument, int& error) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);

  std::string arg0 = program;
  std::string arg1 = argument;
  char* argv[] = {arg0.data(), arg1.data(), nullptr};
  pid_t pid = -1;
  error = posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv, environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

}  // namespace

UrlOpener::UrlOpener(Mode mode, std::string launcher) : mode_(mode), launcher_(std::move(launcher)) {}

UrlOpener::~UrlOpener() { reapChildren(); }

bool UrlOpener::open(std::string_view url) {
  std::string why;
  if (!isWebUrl(url, &why)) {
    core::trace("Browser: not opening " + printableUrl(url) + ": " + why);
    return false;
  }
  if (mode_ == Mode::Launch) {
    reapChildren();
    int error = 0;
    const pid_t pid = spawnDetached(launcher_, std::string(url), error);
    if (pid < 0) {
      core::trace("Browser: cannot start " + launcher_ + ": " + std::strerror(error));
      return false;
    }
    children_.push_back(pid);
  }
  opened_.emplace_back(url);
  return true;
}

void UrlOpener::reapChildren() {
  // Never waits: a launcher still running is looked at again next time (or left to the system
  // when the program ends).
  std::erase_if(children_, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace platform
