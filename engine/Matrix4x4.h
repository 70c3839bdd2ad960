#pragma once
// 4x4 float matrix, column vectors (p' = M * p); element (row, column).

#include <array>
#include <ostream>

#include "engine/Geometry.h"
#include "engine/Quaternion.h"
#include "engine/Vector.h"

namespace engine {

struct Matrix4x4 {
  // m[column][row], so each column is contiguous.
  std::array<std::array<float, 4>, 4> m{};

  constexpr Matrix4x4() = default;
  static Matrix4x4 identity();
  static Matrix4x4 zero() { return {}; }
  static Matrix4x4 Translate(Vector3 t);
  static Matrix4x4 Rotate(const Quaternion& q);
  static Matrix4x4 Scale(Vector3 s);
  static Matrix4x4 TRS(Vector3 t, const Quaternion& q, Vector3 s);
  static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
  static Matrix4x4 Perspective(float fovDeg, float aspect, float zNear, float zFar);

  float operator()(int row, int col) const { return m[col][row]; }
  float& operator()(int row, int col) { return m[col][row]; }
  Vector4 GetColumn(int i) const { return {m[i][0], m[i][1], m[i][2], m[i][3]}; }
  Vector4 GetRow(int i) const { return {m[0][i], m[1][i], m[2][i], m[3][i]}; }
  void SetColumn(int i, Vector4 v) { m[i] = {v.x, v.y, v.z, v.w}; }
  void SetRow(int i, Vector4 v) { m[0][i] = v.x, m[1][i] = v.y, m[2][i] = v.z, m[3][i] = v.w; }

  Vector3 MultiplyPoint(Vector3 p) const;     // with the projective divide
  Vector3 MultiplyPoint3x4(Vector3 p) const;  // affine
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 transpose() const;
  Matrix4x4 inverse() const;  // zero when singular
  float determinant() const;
  bool isIdentity() const;

  friend Matrix4x4 operator*(const Matrix4x4& a, const Matrix4x4& b);
  friend Vector4 operator*(const Matrix4x4& a, Vector4 v);
  friend bool operator==(const Matrix4x4& a, const Matrix4x4& b);
  friend bool operator!=(const Matrix4x4& a, const Matrix4x4& b) { return !(a == b); }
};

std::ostream& operator<<(std::ostream& os, const Matrix4x4& m);

// The box around a local box placed by the matrix.
Bounds TransformedBounds(const Matrix4x4& m, const Bounds& local);

}  // namespace engine
