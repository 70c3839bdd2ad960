#pragma once
// Shorter overloads of a member whose trailing parameters default to null, empty or zero: a
// script that leaves them out calls the member with them value-initialised. Leading<F, N>() is
// F taking only its first N parameters (an instance member also takes its object first, and a
// missing object does nothing and answers the result's empty value).

#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/script/ScriptCallThunks.h"

namespace bindings {
namespace detail {

template <auto F, class Head, class Tail>
struct LeadingImpl;

template <auto F, size_t... H, size_t... T>
struct LeadingImpl<F, std::index_sequence<H...>, std::index_sequence<T...>> {
  using S = script::FnSig<decltype(F)>;
  using R = typename S::Ret;
  template <size_t I>
  using At = std::tuple_element_t<I, typename S::Args>;
  static constexpr size_t kHead = sizeof...(H);

  static R Static(At<H>... a) { return F(std::forward<At<H>>(a)..., std::remove_cvref_t<At<kHead + T>>{}...); }
  static R Member(typename S::Class* self, At<H>... a) {
    if (!self) return R();
    return (self->*F)(std::forward<At<H>>(a)..., std::remove_cvref_t<At<kHead + T>>{}...);
  }
};

}  // namespace detail

template <auto F, size_t N>
constexpr auto Leading() {
  using S = script::FnSig<decltype(F)>;
  constexpr size_t kAll = std::tuple_size_v<typename S::Args>;
  static_assert(N < kAll, "a shorter overload leaves out at least one parameter");
  using L = detail::LeadingImpl<F, std::make_index_sequence<N>, std::make_index_sequence<kAll - N>>;
  if constexpr (S::kInstance)
    return &L::Member;
  else
    return &L::Static;
}

}  // namespace bindings
