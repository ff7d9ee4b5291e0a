#pragma once
// Tweens of any value reached through a getter and a setter, of a field of an engine object,
// of the opacity of a colour, and of a text:
//   Tweens::To([&] { return volume; }, [&](float v) { volume = v; }, 1.0f, 0.5f).SetTarget(*source);
//   Tweens::Field(*mover, mover->VerticalSpeed, originalSpeed, 2);
// Without SetTarget the getter and setter run for as long as the tween does, so what they
// reach must outlive it; with a target they never run once the target is gone.
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "platform/core/math.h"
#include "platform/tween/text_reveal.h"
#include "platform/tween/tween_node.h"

namespace korvane {
namespace tween_detail {

// How each value type is interpolated: from + change × progress (ints round to the nearest).
// At progress 1 it is exactly `to`, which the sum need not be after rounding.
template <typename T>
struct Interpolation {
  using Change = T;
  static T At(T from, Change change, T to, float t) { return t == 1 ? to : from + change * t; }
};
template <>
struct Interpolation<int> {
  using Change = double;
  static int At(int from, double change, int to, float t) {
    return t == 1 ? to : from + static_cast<int>(std::lround(change * t));
  }
};
template <typename T>
inline constexpr bool kTweenable = std::is_same_v<T, float> || std::is_same_v<T, int> ||
                                   std::is_same_v<T, Vector2> || std::is_same_v<T, Vector3> || std::is_same_v<T, Color>;

template <typename T, typename G, typename S>
struct AccessorPlug {
  using I = Interpolation<T>;
  G get;
  S set;
  T end;
  T from{}, to{};
  typename I::Change change{};
  void Begin(const Node& n, Object*) {
    from = get();
    to = n.relative ? from + end : end;
    change = static_cast<typename I::Change>(to - from);
  }
  void Apply(Object*, float eased, float loop) { set(I::At(from, change, to, eased + loop)); }
};

template <typename G, typename S>
struct AlphaPlug {
  G get;
  S set;
  float end;
  float from = 0, to = 0;
  void Begin(const Node& n, Object*) {
    from = get().a;
    to = n.relative ? from + end : end;
  }
  void Apply(Object*, float eased, float loop) {
    Color c = get();  // only the alpha is ours; the colour may be changing meanwhile
    c.a = Interpolation<float>::At(from, to - from, to, eased + loop);
    set(c);
  }
};

template <typename G, typename S>
struct TextPlug {
  G get;
  S set;
  // The end text, then from Begin on the start text behind it: one string, so that the plug
  // stays inside its node and a text tween allocates nothing for short texts.
  std::string texts;
  std::string shown{};
  std::size_t endLength = std::string::npos;
  void Begin(const Node& n, Object*) {
    if (endLength == std::string::npos) endLength = texts.size();
    texts.resize(endLength);
    const std::string from = get();
    if (n.relative) {  // relative text is appended
      texts.insert(0, from);
      endLength = texts.size();
    }
    texts += from;
  }
  void Apply(Object*, float eased, float) {
    const std::string_view all = texts;
    RevealText(all.substr(endLength), all.substr(0, endLength), eased, shown);
    set(std::as_const(shown));
  }
};

}  // namespace tween_detail

namespace Tweens {

// A float, int (rounded), Vector2, Vector3 or Color from getter() to `end`.
template <typename G, typename S, typename T = std::decay_t<std::invoke_result_t<G&>>>
Tween To(G getter, S setter, std::type_identity_t<T> end, float duration) {
  static_assert(tween_detail::kTweenable<T>, "Tweens::To animates float, int, Vector2, Vector3 or Color values");
  return tween_detail::MakeTween<tween_detail::AccessorPlug<T, G, S>>({}, duration, std::move(getter),
                                                                        std::move(setter), end);
}

// A field that lives in `owner`; the tween is tied to the owner.
template <typename T>
Tween Field(const Object& owner, T& field, std::type_identity_t<T> end, float duration) {
  static_assert(tween_detail::kTweenable<T>, "Tweens::Field animates float, int, Vector2, Vector3 or Color fields");
  T* p = &field;
  auto get = [p] { return *p; };
  auto set = [p](T v) { *p = v; };
  return tween_detail::MakeTween<tween_detail::AccessorPlug<T, decltype(get), decltype(set)>>(owner.Handle(), duration,
                                                                                                 get, set, end);
}

// Only the alpha of a colour (getter returns a Color, setter takes one).
template <typename G, typename S>
Tween Fade(G getter, S setter, float endAlpha, float duration) {
  return tween_detail::MakeTween<tween_detail::AlphaPlug<G, S>>({}, duration, std::move(getter), std::move(setter),
                                                                 endAlpha);
}

// A text (getter returns a string, setter takes a const std::string&) revealed progressively.
template <typename G, typename S>
Tween Text(G getter, S setter, std::string end, float duration) {
  return tween_detail::MakeTween<tween_detail::TextPlug<G, S>>({}, duration, std::move(getter), std::move(setter),
                                                                std::move(end));
}

}  // namespace Tweens
}  // namespace korvane
