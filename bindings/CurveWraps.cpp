#include "bindings/CurveWraps.h"

#include <memory>
#include <vector>

#include "core/script/ScriptClass.h"
#include "engine/AnimationCurve.h"
#include "engine/Vector.h"
#include "ui/XBezier.h"

namespace bindings {

namespace {

using engine::Vector3;
using Points = std::vector<Vector3>;

void SetEasing(XBezier* b, std::shared_ptr<engine::AnimationCurve> curve) { b->SetCurve(std::move(curve)); }
void SetEasingData(XBezier* b, std::vector<float> data) { b->SetCurve(&data); }
Vector3 NextPosAt(XBezier* b, float p) { return b->NextPos(p); }
Vector3 NextPosTimed(XBezier* b) { return b->NextPos(); }
Points VerTexArr(XBezier* b) { return b->GetVerTexArr(); }

Vector3 Point2(Vector3 p0, Vector3 p1, float t) { return XBezier::GetPoint(p0, p1, t); }
Vector3 Point3(Vector3 p0, Vector3 p1, Vector3 p2, float t) { return XBezier::GetPoint(p0, p1, p2, t); }
Vector3 Point4(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) { return XBezier::GetPoint(p0, p1, p2, p3, t); }
Points Eval2(Vector3 s, Vector3 e, float n) { return XBezier::EvalAll(s, e, n); }
Points Eval3(Vector3 s, Vector3 e, Vector3 p1, float n) { return XBezier::EvalAll(s, e, p1, n); }
Points Eval4(Vector3 s, Vector3 e, Vector3 p1, Vector3 p2, float n) { return XBezier::EvalAll(s, e, p1, p2, n); }

}  // namespace

void Wrap_XBezier(script::Registrar& r) {
  using script::Ctor;
  using B = XBezier;
  r.BeginClass<B>("XBezier")
      .New<Ctor<>, Ctor<Vector3, Vector3, float>, Ctor<Vector3, Vector3, Vector3, float>,
           Ctor<Vector3, Vector3, Vector3, Vector3, float>>()
      .Func<&SetEasingData, &SetEasing>("SetCurve")
      .Func<&NextPosAt, &NextPosTimed>("NextPos")
      .Func<&VerTexArr>("GetVerTexArr")
      .Func<&Point2, &Point3, &Point4>("GetPoint")
      .Func<&B::GetFirstDerivative>("GetFirstDerivative")
      .Func<&Eval2, &Eval3, &Eval4>("EvalAll")
      .Var<&B::null_v>("null_v")
      .End();
}

}  // namespace bindings
