#pragma once
// Class wrappers of the map's view visibility components, the march mover and the bird
// (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XMapViewVisible(script::Registrar& r);
void Wrap_XCityViewVisible(script::Registrar& r);
void Wrap_XViewSeeker(script::Registrar& r);
void Wrap_XMapLineMover(script::Registrar& r);
void Wrap_BirdAction(script::Registrar& r);
}  // namespace bindings
