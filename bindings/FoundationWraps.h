/*
 * Declares one registration function per foundation class. Each takes the script registrar by
 * reference, so a caller can add classes separately. Registrar is only forward-declared here,
 * which spares includers its full header.
 */
#pragma once
// Class wrappers of the foundation library's script-visible classes (module Tovrin).

namespace script {
class Registrar;
}

namespace bindings {
void Wrap_XEngineConst(script::Registrar& r);
void Wrap_XFileUtil(script::Registrar& r);
void Wrap_XUtility(script::Registrar& r);
void Wrap_XMath(script::Registrar& r);
void Wrap_XDoubleCalc(script::Registrar& r);
void Wrap_XLog(script::Registrar& r);
void Wrap_XMd5(script::Registrar& r);
void Wrap_XTime(script::Registrar& r);
void Wrap_XJsonObj(script::Registrar& r);
void Wrap_XStreamWriter(script::Registrar& r);
void Wrap_XStream(script::Registrar& r);
void Wrap_XStreamReader(script::Registrar& r);
}  // namespace bindings
