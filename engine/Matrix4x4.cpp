/*
 * Builds, combines and applies 4x4 transforms for column vectors, so in a product the rightmost
 * matrix acts first. The builders fill matrices by (row, column), and the products and point
 * functions read them the same way. Determinant and inverse share the 3x3 minors of Det3, worked
 * in double and rounded to float at the end. No function changes its operands; each returns a new
 * value.
 */
#include "engine/Matrix4x4.h"

#include <cmath>

namespace engine {

Matrix4x4 Matrix4x4::identity() {
  Matrix4x4 r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0f;
  return r;
}

Matrix4x4 Matrix4x4::Translate(Vector3 t) {
  Matrix4x4 r = identity();
  // The offset sits in the fourth column, which is multiplied by w: points move, while
  // MultiplyVector leaves it out.
  r(0, 3) = t.x, r(1, 3) = t.y, r(2, 3) = t.z;
  return r;
}

// Expects a unit quaternion, since nothing here normalizes it; another length would distort the
// result. For 90 degrees about z, z = w = 0.7071, so zz and wz are 1 and the x axis maps to y.
Matrix4x4 Matrix4x4::Rotate(const Quaternion& q) {
  float x2 = q.x * 2, y2 = q.y * 2, z2 = q.z * 2;
  float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2, xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
  float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
  Matrix4x4 r = identity();
  r(0, 0) = 1 - (yy + zz), r(0, 1) = xy - wz, r(0, 2) = xz + wy;
  r(1, 0) = xy + wz, r(1, 1) = 1 - (xx + zz), r(1, 2) = yz - wx;
  r(2, 0) = xz - wy, r(2, 1) = yz + wx, r(2, 2) = 1 - (xx + yy);
  return r;
}

Matrix4x4 Matrix4x4::Scale(Vector3 s) {
  Matrix4x4 r;
  // Starts from all zeros, so the last diagonal element has to be set as well, or w would be lost.
  r(0, 0) = s.x, r(1, 1) = s.y, r(2, 2) = s.z, r(3, 3) = 1;
  return r;
}

Matrix4x4 Matrix4x4::TRS(Vector3 t, const Quaternion& q, Vector3 s) {
  // Scales first, then rotates, then translates; another order would scale or rotate the offset
  // too.
  return Translate(t) * Rotate(q) * Scale(s);
}

// Maps the box to -1..1 on each axis, with z = -n going to -1 and z = -f to 1. Opposite sides must
// differ, as their differences are divisors.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 o = identity();
  o(0, 0) = 2 / (r - l), o(1, 1) = 2 / (t - b), o(2, 2) = -2 / (f - n);
  o(0, 3) = -(r + l) / (r - l), o(1, 3) = -(t + b) / (t - b), o(2, 3) = -(f + n) / (f - n);
  return o;
}

Matrix4x4 Matrix4x4::Perspective(float fovDeg, float aspect, float n, float f) {
  Matrix4x4 p;
  // The angle is the vertical field of view; aspect narrows only x.
  float c = 1.0f / std::tan(fovDeg * Mathf::Deg2Rad * 0.5f);
  p(0, 0) = c / aspect, p(1, 1) = c;
  p(2, 2) = -(f + n) / (f - n), p(2, 3) = -2 * f * n / (f - n);
  // Makes w equal to -z, so the later divide shrinks distant points. With n = 1 and f = 3, z = -1
  // gives -1 / 1 = -1 and z = -3 gives 3 / 3 = 1.
  p(3, 2) = -1;
  return p;
}

Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b) {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += a(row, k) * b(k, col);
      r(row, col) = s;
    }
  return r;
}

Vector4 operator*(const Matrix4x4& a, Vector4 v) {
  Vector4 r;
  for (int row = 0; row < 4; ++row)
    r[row] = a(row, 0) * v.x + a(row, 1) * v.y + a(row, 2) * v.z + a(row, 3) * v.w;
  return r;
}

bool operator==(const Matrix4x4& a, const Matrix4x4& b) {
  for (int c = 0; c < 4; ++c)
    if (a.GetColumn(c) != b.GetColumn(c)) return false;
  return true;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  Vector4 r = *this * Vector4(p, 1);
  // A point with w = 0 has no finite position and comes back as the zero vector.
  float w = r.w != 0.0f ? 1.0f / r.w : 0.0f;
  return {r.x * w, r.y * w, r.z * w};
}

// Skips the bottom row and the divide, so it suits affine matrices but not a perspective one.
Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * p.x + a(0, 1) * p.y + a(0, 2) * p.z + a(0, 3),
          a(1, 0) * p.x + a(1, 1) * p.y + a(1, 2) * p.z + a(1, 3),
          a(2, 0) * p.x + a(2, 1) * p.y + a(2, 2) * p.z + a(2, 3)};
}

// Leaves out the translation column, for directions and offsets. Normals under uneven scale need
// the inverse transpose instead.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  const Matrix4x4& a = *this;
  return {a(0, 0) * v.x + a(0, 1) * v.y + a(0, 2) * v.z, a(1, 0) * v.x + a(1, 1) * v.y + a(1, 2) * v.z,
          a(2, 0) * v.x + a(2, 1) * v.y + a(2, 2) * v.z};
}

Matrix4x4 Matrix4x4::transpose() const {
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) r(row, col) = (*this)(col, row);
  return r;
}

namespace {
// Cofactor expansion over doubles: exact enough for transforms and safe on singular input.
double Det3(const Matrix4x4& a, int skipRow, int skipCol) {
  // Lists the three rows and columns that remain: skipping 1 leaves 0, 2 and 3.
  int rows[3], cols[3];
  for (int i = 0, r = 0; i < 4; ++i)
    if (i != skipRow) rows[r++] = i;
  for (int i = 0, c = 0; i < 4; ++i)
    if (i != skipCol) cols[c++] = i;
  auto e = [&](int r, int c) { return static_cast<double>(a(rows[r], cols[c])); };
  return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
         e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
         e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}
}  // namespace

float Matrix4x4::determinant() const {
  double d = 0;
  for (int c = 0; c < 4; ++c) d += ((c & 1) ? -1.0 : 1.0) * (*this)(0, c) * Det3(*this, 0, c);
  return static_cast<float>(d);
}

Matrix4x4 Matrix4x4::inverse() const {
  // Repeats the expansion of determinant() to keep it in double: a uniform scale of 1e-16 has
  // determinant 1e-48, which would round to 0 as a float.
  double d = 0;
  for (int c = 0; c < 4; ++c) d += ((c & 1) ? -1.0 : 1.0) * (*this)(0, c) * Det3(*this, 0, c);
  if (d == 0.0) return zero();
  Matrix4x4 r;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col) {
      double cof = (((row + col) & 1) ? -1.0 : 1.0) * Det3(*this, row, col);
      // The swapped indices transpose the cofactors, as the inverse requires.
      r(col, row) = static_cast<float>(cof / d);
    }
  return r;
}

bool Matrix4x4::isIdentity() const { return *this == identity(); }

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m) {
  for (int r = 0; r < 4; ++r) os << m.GetRow(r) << (r < 3 ? "\n" : "");
  return os;
}

Bounds TransformedBounds(const Matrix4x4& m, const Bounds& local) {
  const Vector3 lo = local.min(), hi = local.max();
  Bounds out(m.MultiplyPoint3x4(lo), Vector3());
  // Each bit of corner picks hi or lo on one axis: 5 (binary 101) is hi.x, lo.y, hi.z. All eight
  // are needed because a rotation can make any corner the outermost.
  for (int corner = 1; corner < 8; ++corner)
    out.Encapsulate(m.MultiplyPoint3x4({corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z}));
  return out;
}

}  // namespace engine
