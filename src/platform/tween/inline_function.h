#pragma once
// A move-only callable that keeps small captures in place, so that setting a tween callback
// allocates nothing: a lambda capturing up to `Capacity` bytes (four pointers by default) is
// stored inside the object; a larger one is moved to the heap.
#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace korvane {

template <typename Signature, std::size_t Capacity = 32>
class InlineFunction;

template <typename R, typename... Args, std::size_t Capacity>
class InlineFunction<R(Args...), Capacity> {
 public:
  InlineFunction() = default;
  InlineFunction(std::nullptr_t) {}
  template <typename F, typename D = std::decay_t<F>,
            typename = std::enable_if_t<!std::is_same_v<D, InlineFunction> && std::is_invocable_r_v<R, D&, Args...>>>
  InlineFunction(F&& f) {  // NOLINT: implicit, so that a lambda can be passed where a callback is wanted
    if constexpr (kFitsInPlace<D>) {
      ::new (static_cast<void*>(buffer_)) D(std::forward<F>(f));
      ops_ = &kInPlaceOps<D>;
    } else {
      ::new (static_cast<void*>(buffer_)) D*(new D(std::forward<F>(f)));
      ops_ = &kBoxedOps<D>;
    }
  }
  InlineFunction(InlineFunction&& o) noexcept { MoveFrom(o); }
  InlineFunction& operator=(InlineFunction&& o) noexcept {
    if (this != &o) {
      Reset();
      MoveFrom(o);
    }
    return *this;
  }
  InlineFunction(const InlineFunction&) = delete;
  InlineFunction& operator=(const InlineFunction&) = delete;
  ~InlineFunction() { Reset(); }

  explicit operator bool() const { return ops_ != nullptr; }
  R operator()(Args... args) const { return ops_->call(buffer_, std::forward<Args>(args)...); }
  void Reset() {
    if (ops_) ops_->destroy(buffer_);
    ops_ = nullptr;
  }

 private:
  struct Ops {
    R (*call)(void* self, Args&&... args);
    void (*move)(void* to, void* from);  // moves and destroys the source
    void (*destroy)(void* self);
  };
  template <typename D>
  static constexpr bool kFitsInPlace = sizeof(D) <= Capacity && alignof(D) <= alignof(std::max_align_t) &&
                                       std::is_nothrow_move_constructible_v<D>;
  template <typename D>
  static constexpr Ops kInPlaceOps{
      [](void* s, Args&&... a) -> R { return (*static_cast<D*>(s))(std::forward<Args>(a)...); },
      [](void* to, void* from) {
        ::new (to) D(std::move(*static_cast<D*>(from)));
        static_cast<D*>(from)->~D();
      },
      [](void* s) { static_cast<D*>(s)->~D(); }};
  template <typename D>
  static constexpr Ops kBoxedOps{
      [](void* s, Args&&... a) -> R { return (**static_cast<D**>(s))(std::forward<Args>(a)...); },
      [](void* to, void* from) { ::new (to) D*(*static_cast<D**>(from)); },
      [](void* s) { delete *static_cast<D**>(s); }};

  void MoveFrom(InlineFunction& o) noexcept {
    if (!o.ops_) return;
    o.ops_->move(buffer_, o.buffer_);
    ops_ = o.ops_;
    o.ops_ = nullptr;
  }

  alignas(std::max_align_t) mutable unsigned char buffer_[Capacity];
  const Ops* ops_ = nullptr;
};

}  // namespace korvane
