#pragma once
// Class wrappers of the world map (module Tovrin): the map view, the map model constants, the
// area masks, map lines, tile materials, the sub camera, the camera dolly, the look-at, the
// stage ground records and the chapter-screen tool (the global table's cardxchapterTool).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XAreaMaskMeta(script::Registrar& r);
void Wrap_XSpriteAreaMask(script::Registrar& r);
void Wrap_XSLGModelConst(script::Registrar& r);
void Wrap_XSceneLookAtCam(script::Registrar& r);
void Wrap_XTralvoDollyCart(script::Registrar& r);
void Wrap_XWorldMap(script::Registrar& r);
void Wrap_XStageGroundMeta(script::Registrar& r);
void Wrap_cardxchapterTool(script::Registrar& r);
void Wrap_XMapCrossLine(script::Registrar& r);
void Wrap_XMapLine(script::Registrar& r);
void Wrap_XStageLine(script::Registrar& r);
void Wrap_XMapTileMeta(script::Registrar& r);
void Wrap_XMapSubCamera(script::Registrar& r);
}  // namespace bindings
