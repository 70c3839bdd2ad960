#pragma once
// Class wrappers of AI and navigation (module Tovrin): behaviour-tree constants, manager, agents,
// metas and trace flags; path-grid constants, agents, managers, grids, results and points.

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XBehavTreeConst(script::Registrar& r);
void Wrap_XBehavTreeManager(script::Registrar& r);
void Wrap_XBehavTreeAgent(script::Registrar& r);
void Wrap_XBehavTreeMeta(script::Registrar& r);
void Wrap_XBehavTreeLogLevel(script::Registrar& r);
void Wrap_XPathGridConst(script::Registrar& r);
void Wrap_XPathGridAgent(script::Registrar& r);
void Wrap_XPathGridManager(script::Registrar& r);
void Wrap_XPathGridMeta(script::Registrar& r);
void Wrap_XPathGridResult(script::Registrar& r);
void Wrap_XPathGridPos(script::Registrar& r);
}  // namespace bindings
