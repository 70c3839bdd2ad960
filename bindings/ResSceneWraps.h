#pragma once
// Script classes of idle clearing, texture metadata and the scale pool, scenes and the scene
// timer, resource branches, and the sprite-atlas listener with its show and setting components.


namespace script {
class Registrar;
}

namespace bindings {

void Wrap_XResourceIdleCleaner(script::Registrar& r);
void Wrap_XResIdleClearOp(script::Registrar& r);
void Wrap_XTexxMetaUtility(script::Registrar& r);
void Wrap_XTexxMetaAsset(script::Registrar& r);
void Wrap_XTextureScalePool(script::Registrar& r);
void Wrap_XSceneTimer(script::Registrar& r);
void Wrap_XSceneBehaviour(script::Registrar& r);
void Wrap_XSceneManager(script::Registrar& r);
void Wrap_XResBranch(script::Registrar& r);
void Wrap_XUISpriteAtlasListener(script::Registrar& r);
void Wrap_XUISpriteShow(script::Registrar& r);
void Wrap_XUISpriteSetting(script::Registrar& r);

}  // namespace bindings
