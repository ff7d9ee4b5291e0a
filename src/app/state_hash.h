#pragma once
// A fingerprint of the game's course, for telling whether two runs with the same seed and the
// same input went the same way frame by frame. Each frame, after it ends, folds into one
// FNV-1a 64 stream the game state, the head's position, every ball's position, every placed
// block's value and position, the score and the money. Reading the scene allocates nothing.
#include <cstdint>
#include <string>

namespace korvane {

class StateHash {
 public:
  // Folds in the scene as the last frame left it.
  void Fold();
  uint64_t value() const { return hash_; }

 private:
  void Bytes(const void* data, size_t size);
  template <typename T>
  void Value(const T& v) {
    Bytes(&v, sizeof v);
  }

  uint64_t hash_ = 14695981039346656037ull;  // the FNV-1a 64 offset basis
};

// Sixteen lower-case hexadecimal digits.
std::string StateHashText(uint64_t hash);

}  // namespace korvane
