#pragma once
// A tween id made of a name and a number, most often an object's instance id ("BonusSpin1234"),
// built in place: such ids are made at every placement or role change, and a std::string of
// that length would be a heap allocation each time.
#include <charconv>
#include <cstddef>
#include <string_view>

namespace korvane {

class NumberedId {
 public:
  // A name longer than the room left for the number is cut short.
  NumberedId(std::string_view name, int number) {
    size_t n = name.size() < kNameRoom ? name.size() : kNameRoom;
    name.copy(text_, n);
    size_ = static_cast<size_t>(std::to_chars(text_ + n, text_ + sizeof text_, number).ptr - text_);
  }
  std::string_view view() const { return {text_, size_}; }
  operator std::string_view() const { return view(); }  // NOLINT: passed where an id is wanted

 private:
  static constexpr size_t kNameRoom = 20;
  char text_[kNameRoom + 12];  // an int has at most 11 characters
  size_t size_;
};

}  // namespace korvane
