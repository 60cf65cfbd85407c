#pragma once
// The local shared-object store: named stores of values that live between runs, one file per
// store name in a per-user folder. Within one run each name answers the same store object; its
// data is read from the file on first use. The text of the file is written and read by a codec
// the engine installs (the save serialization); the store only keeps bytes safe:
//  - names are mapped to file names so that no name can reach outside the store's folder;
//  - a flush writes a temporary file, syncs it and renames it over the old one, so a crash or a
//    full disk never leaves a truncated save; a failed write is reported (PENDING), never silent,
//    and told to the store's write-failure handler with the system's reason;
//  - nor does a flush write a text the codec could not read back at the next start (it would be
//    set aside there, and the player would start with an empty store): the old file stays, the
//    flush is PENDING as a failed write is, with a trace line saying why;
//  - opening a store removes the temporary files its interrupted flushes left behind;
//  - a file the codec cannot read (or one too long to read) is set aside as "<file>.damaged",
//    "<file>.damaged-2", ... (never over an earlier copy) before the store starts empty, so a
//    damaged save is not lost by the next flush. An empty file is simply no save yet.
#include <exception>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "core/Value.h"

namespace platform {

// The error a rejected store name raises.
class StoreError : public std::runtime_error {
 public:
  StoreError() : std::runtime_error("Error #2134: Cannot create SharedObject.") {}
};

enum class FlushStatus { FLUSHED = 0, PENDING = 1 };

// What a codec's encode raises for data whose text its own decode would refuse (over a bound of
// the reader, such as its length).
class StoreTextRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Turns a store's data into the text of its file and back.
class StoreCodec {
 public:
  virtual ~StoreCodec() = default;
  // The text of the data. Throws StoreTextRefused when decode would refuse that text, any other
  // std::exception for data it cannot encode at all.
  virtual std::string encode(const core::Map& data) const = 0;
  // The data the text holds; nullopt when the text cannot be read.
  virtual std::optional<core::MapRef> decode(std::string_view text) const = 0;
};

class SharedObjectStore;

class SharedObject {
 public:
  const std::string& name() const { return name_; }
  // The store's fields, in the order they were set (or read from the file).
  core::Map& data() { return *data_; }
  const core::MapRef& dataRef() const { return data_; }

  // Writes every field to the file. A store with no field writes nothing and keeps its file.
  // PENDING, with the file as it was, when the write fails or the codec refuses the text; the
  // fields stay for a later flush. Raises what the codec raises for data it cannot encode.
  FlushStatus flush();

 private:
  friend class SharedObjectStore;
  SharedObject(std::string name, std::filesystem::path file, const SharedObjectStore& owner);

  std::string name_;
  std::filesystem::path file_;
  const SharedObjectStore* owner_;
  core::MapRef data_;
  bool failureTold_ = false;  // since the last write that succeeded
};

class SharedObjectStore {
 public:
  SharedObjectStore(std::filesystem::path folder, std::shared_ptr<const StoreCodec> codec);

  // The store of that name, made and read from its file on first use (after removing the file's
  // leftover temporary files). Throws StoreError for a
  // name that cannot be a store (empty, or too long for a file name once mapped).
  std::shared_ptr<SharedObject> getLocal(std::string_view name);
  // Flushes every store opened in this run (at a normal exit); true when all were written. A
  // store whose fields cannot be encoded (the codec throws) is reported to `failed` and the
  // others are still written; the failed store keeps its fields and can be flushed again later.
  using FlushFailure = std::function<void(std::string_view name, const std::exception& error)>;
  bool flushAll(const FlushFailure& failed = nullptr);

  const std::filesystem::path& folder() const { return folder_; }
  const StoreCodec& codec() const { return *codec_; }

  // Told when a flush cannot write a store's file: the file and the system's reason for the step
  // that failed ("No space left on device", "Not a directory"). Once per store until one of its
  // writes succeeds again, so a game that saves often says it once.
  using WriteFailure = std::function<void(const std::filesystem::path& file, std::string_view reason)>;
  void setWriteFailure(WriteFailure told) { writeFailure_ = std::move(told); }
  const WriteFailure& writeFailure() const { return writeFailure_; }

  // The file name of a store: bytes outside [A-Za-z0-9_-] and a leading dot are written as
  // %XX, so the mapping is one-to-one and never yields a path separator or "..". nullopt for a
  // name that cannot be a store.
  static std::optional<std::string> fileNameFor(std::string_view name);
  // The per-user folder for stores of the application `appFolder`: $XDG_DATA_HOME/appFolder,
  // else ~/.local/share/appFolder.
  static std::filesystem::path defaultFolder(std::string_view appFolder);

 private:
  std::filesystem::path folder_;
  std::shared_ptr<const StoreCodec> codec_;
  std::map<std::string, std::shared_ptr<SharedObject>, std::less<>> stores_;
  WriteFailure writeFailure_;
};

// Writes `bytes` to `file` atomically: a temporary file beside it, synced, renamed over it.
// False (and the old file untouched) when any step fails, with errno the failed step's.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

}  // namespace platform
