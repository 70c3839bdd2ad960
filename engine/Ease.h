#pragma once
// Easing functions of the tweening library: the eased fraction of a tween's progress.

namespace engine {

// Unset stands for the library's default ease (OutQuad).
enum class Ease { Unset = 0, Linear = 1, OutQuad = 2, OutExpo = 3, OutElastic = 4 };

// The eased value of t in [0, 1]; out-elastic overshoots 1 on the way.
float EaseValue(Ease ease, float t);

}  // namespace engine
