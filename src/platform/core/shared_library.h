#pragma once
// A shared library opened when first needed rather than when the program starts: what the first
// frame does not need (the synthesizer, the PNG writer) is not mapped and linked before it.
#include <string>

namespace korvane {

class SharedLibrary {
 public:
  // Opens `soname` on the first call to Find (one warning naming `what` if it cannot be opened).
  SharedLibrary(const char* soname, const char* what) : soname_(soname), what_(what) {}
  SharedLibrary(const SharedLibrary&) = delete;
  SharedLibrary& operator=(const SharedLibrary&) = delete;

  // The library's function `name`, or null when the library or the function is missing.
  template <typename F>
  F Find(const char* name) {
    return reinterpret_cast<F>(FindSymbol(name));
  }

 private:
  void* FindSymbol(const char* name);
  void Open();

  const char* soname_;
  const char* what_;
  void* handle_ = nullptr;
  bool tried_ = false;
};

}  // namespace korvane
