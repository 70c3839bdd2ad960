#pragma once
// Easing functions of the tweening library: the eased fraction of a tween's progress.

namespace engine {

// Unset stands for the library's default ease (OutQuad). The values are the eases' numbers in
// the library's list (scripts and stored data use them).
enum class Ease { Unset = 0, Linear = 1, OutQuad = 6, OutExpo = 18, OutElastic = 24 };

// The eased value of t in [0, 1]; out-elastic overshoots 1 on the way.
float EaseValue(Ease ease, float t);

}  // namespace engine
