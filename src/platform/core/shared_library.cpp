/*
 * Opens a library at the first symbol lookup and remembers the outcome, so a failed open is
 * neither retried nor warned about again.
 */
#include "platform/core/shared_library.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/core/log.h"

namespace korvane {
namespace {
std::mutex gOpening;  // the synthesizer's thread and the game's may both be first
}  // namespace

void SharedLibrary::Open() {
  std::lock_guard lock(gOpening);
  if (tried_) return;
  handle_ = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
  if (!handle_) {
    const char* why = ::dlerror();
    Log::Warning(std::string(what_) + ": cannot open " + soname_ + ": " + (why ? why : "unknown error"));
  }
  tried_ = true;
}

void* SharedLibrary::FindSymbol(const char* name) {
  // Returns only once the attempt is finished, on whichever thread, so handle_ can be read below
  // without the lock.
  Open();
  if (!handle_) return nullptr;
  void* symbol = ::dlsym(handle_, name);
  if (!symbol) Log::Warning(std::string(what_) + ": " + soname_ + " has no " + name);
  return symbol;
}

}  // namespace korvane
