#pragma once
// XUICanvasRoot (shell): the component on "XUIRoot/UICanvas" that the launcher stores; the UI
// framework finds its canvas layers through it later.

#include "engine/MonoBehaviour.h"

class XUICanvasRoot : public engine::MonoBehaviour {};
