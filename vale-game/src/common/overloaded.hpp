#pragma once
// One visitor from several lambdas, for std::visit over the game's variants.

namespace vale_game {

template <class... F>
struct Overloaded : F... {
    using F::operator()...;
};
// clang 16 does not yet deduce aggregate bases without a guide.
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

}  // namespace vale_game
