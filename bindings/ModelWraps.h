#pragma once
// Class wrappers of the character models (module Tovrin): the model constants, clip and
// clip-group tables, the part and model records, the body morph and its factor-set assets.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XModelConst(script::Registrar& r);
void Wrap_XModelPartMeta(script::Registrar& r);
void Wrap_XModelMeta(script::Registrar& r);
void Wrap_XModelAnim(script::Registrar& r);
void Wrap_XModelAnimGroup(script::Registrar& r);
void Wrap_XModelMorph(script::Registrar& r);
void Wrap_XModelMorphAsset(script::Registrar& r);
void Wrap_ScriptableObjectDictionary_BodyPartType_float(script::Registrar& r);
}  // namespace bindings
