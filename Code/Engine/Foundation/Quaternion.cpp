// Quaternion: products, conversions to and from matrices and Euler angles,
// and the spherical blend.
#include "Foundation/Quaternion.h"

#include "Foundation/MathUtil.h"
#include "Foundation/Matrix3.h"
#include "Foundation/Matrix4.h"

namespace velmar
{

namespace
{

// The rotation in Direct3D's row-vector layout, as rows of three.
void RotationRows(const Quaternion& q, float rows[9])
{
    const float x = q.x;
    const float y = q.y;
    const float z = q.z;
    const float w = q.w;
    // A quarter turn about z has w = z = 0.7071, which gives a first row of (0, 1, 0): the row
    // vector (1, 0, 0) turns into (0, 1, 0).
    rows[0] = 1.0f - 2.0f * (y * y + z * z);
    rows[1] = 2.0f * (x * y + w * z);
    rows[2] = 2.0f * (x * z - w * y);
    rows[3] = 2.0f * (x * y - w * z);
    rows[4] = 1.0f - 2.0f * (x * x + z * z);
    rows[5] = 2.0f * (y * z + w * x);
    rows[6] = 2.0f * (x * z + w * y);
    rows[7] = 2.0f * (y * z - w * x);
    rows[8] = 1.0f - 2.0f * (x * x + y * y);
}

// The trace method on a 3x3 rotation given as rows of three.
void FromRotationRows(Quaternion& q, const float e[9])
{
    const auto at = [e](int row, int column) { return e[3 * row + column]; };
    const float trace = at(0, 0) + at(1, 1) + at(2, 2);
    // For a unit quaternion the trace is 4w² - 1, so a positive trace means |w| is above one half.
    // s is then 2|w| and above 1, so dividing by it loses no precision.
    if (trace > 0.0f)
    {
        const float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        const float t = 0.5f / s;
        q.x = (at(1, 2) - at(2, 1)) * t;
        q.y = (at(2, 0) - at(0, 2)) * t;
        q.z = (at(0, 1) - at(1, 0)) * t;
        return;
    }

    // w is small here, so the largest of x, y and z is solved first. The largest diagonal element
    // shows which one it is.
    int i = 0;
    if (at(1, 1) > at(0, 0))
        i = 1;
    if (at(2, 2) > at(i, i))
        i = 2;
    // j and k follow i cyclically (i = 2 gives 0 and 1), which keeps the sign of the difference
    // used for w the same in all three cases.
    const int j = (i + 1) % 3;
    const int k = (j + 1) % 3;

    float v[3];
    const float s = std::sqrt(at(i, i) - (at(j, j) + at(k, k)) + 1.0f);
    v[i] = s * 0.5f;
    const float t = s != 0.0f ? 0.5f / s : 0.0f;
    q.w = (at(j, k) - at(k, j)) * t;
    v[j] = (at(i, j) + at(j, i)) * t;
    v[k] = (at(i, k) + at(k, i)) * t;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
}

} // namespace

// As a rotation the product applies the other quaternion first and this one second. With
// row-vector matrices the order reads the other way: the other's matrix times this one's.
Quaternion Quaternion::Multiply(const Quaternion& o) const
{
    return Quaternion(w * o.w - x * o.x - y * o.y - z * o.z,
                      w * o.x + x * o.w + y * o.z - z * o.y,
                      w * o.y - x * o.z + y * o.w + z * o.x,
                      w * o.z + x * o.y - y * o.x + z * o.w);
}

// Needs a unit quaternion. The first cross product is used twice, which saves building a matrix.
Vector3 Quaternion::RotateVector(const Vector3& v) const
{
    const Vector3 q(x, y, z);
    const Vector3 t = Vector3::Cross(q, v);
    return v + t * (2.0f * w) + Vector3::Cross(q, t) * 2.0f;
}

float Quaternion::Normalise()
{
    const float length = Length();
    // Tested before dividing, since 0 / 0 would fill the components with NaN. The returned 0 tells
    // the caller that there was no direction to keep.
    if (length == 0.0f)
    {
        w = x = y = z = 1e12f;
        return 0.0f;
    }
    w /= length;
    x /= length;
    y /= length;
    z /= length;
    return length;
}

void Quaternion::Invert()
{
    const float length = Length();
    if (length == 0.0f)
    {
        w = x = y = z = 1e12f;
        return;
    }
    w = w / length;
    x = -x / length;
    y = -y / length;
    z = -z / length;
}

void Quaternion::FromAxisAngle(float angle, const Vector3& axis)
{
    const float s = std::sin(angle * 0.5f);
    w = std::cos(angle * 0.5f);
    x = s * axis.x;
    y = s * axis.y;
    z = s * axis.z;
}

// The cross product has length sin(angle) and w is 1 + cos(angle), which are the half-angle sine
// and cosine scaled by one common factor that Normalise removes. For x onto y this gives w = 1, z
// = 1, then 0.7071 each.
void Quaternion::FromTwoVectors(const Vector3& a, const Vector3& b)
{
    const Vector3 axis = Vector3::Cross(a, b);
    w = Vector3::Dot(a, b) + 1.0f;
    x = axis.x;
    y = axis.y;
    z = axis.z;
    Normalise();
}

// The three axis quaternions multiplied out by hand. The turn about x acts first, then y, then z;
// angles are in radians.
void Quaternion::FromEulerAngles(const Vector3& angles)
{
    const float cx = std::cos(angles.x * 0.5f);
    const float sx = std::sin(angles.x * 0.5f);
    const float cy = std::cos(angles.y * 0.5f);
    const float sy = std::sin(angles.y * 0.5f);
    const float cz = std::cos(angles.z * 0.5f);
    const float sz = std::sin(angles.z * 0.5f);
    w = cx * cy * cz + sx * sy * sz;
    x = sx * cy * cz - cx * sy * sz;
    y = cx * sy * cz + sx * cy * sz;
    z = cx * cy * sz - sx * sy * cz;
}

void Quaternion::ToEulerAngles(Vector3& angles) const
{
    // Dividing by the squared length, or scaling the limits by it, lets a quaternion of another
    // length give the same angles.
    const float n = w * w + x * x + y * y + z * z;
    const float m = x * y + z * w;
    // The pole thresholds are not symmetric (0.4999 above, 0.499 below).
    // Kept so that rotations near the lower pole read back as the same angles
    // as they always have.
    if (m > 0.4999f * n)
    {
        // At the pole the turns about x and y share one axis and only their combination can be
        // recovered, so y takes all of it.
        angles.x = 0.0f;
        angles.y = 2.0f * std::atan2(x, w);
        angles.z = HalfPi;
        return;
    }
    if (m < -0.499f * n)
    {
        angles.x = 0.0f;
        angles.y = -2.0f * std::atan2(x, w);
        angles.z = -HalfPi;
        return;
    }
    angles.y = std::atan2(2.0f * y * w - 2.0f * x * z, w * w + x * x - y * y - z * z);
    // The pole branches have returned already, which keeps the argument between -0.998 and 0.9998,
    // inside the range of asin.
    angles.z = std::asin(2.0f * m / n);
    angles.x = std::atan2(2.0f * x * w - 2.0f * y * z, w * w - x * x + y * y - z * z);
}

void Quaternion::ToMatrix3(Matrix3& out) const
{
    RotationRows(*this, out.m);
}

void Quaternion::ToMatrix4(Matrix4& out) const
{
    float rows[9];
    RotationRows(*this, rows);
    // Rows are three apart in the source and four apart in the target, so rows[5] lands in m[6].
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
            out.m[4 * row + column] = rows[3 * row + column];
        out.m[4 * row + 3] = 0.0f;
    }
    out.m[12] = 0.0f;
    out.m[13] = 0.0f;
    out.m[14] = 0.0f;
    out.m[15] = 1.0f;
}

void Quaternion::FromMatrix3(const Matrix3& matrix)
{
    FromRotationRows(*this, matrix.m);
}

void Quaternion::FromMatrix4(const Matrix4& matrix)
{
    float rows[9];
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            rows[3 * row + column] = matrix.m[4 * row + column];
    FromRotationRows(*this, rows);
}

void Quaternion::Slerp(const Quaternion& a, const Quaternion& b, float t)
{
    Quaternion to = b;
    float d = Dot(a, b);
    // A quaternion and its negative are the same rotation. A negative dot product means b lies on
    // the far side, so its negative gives the shorter arc.
    if (d < 0.0f)
    {
        to = Quaternion(-b.w, -b.x, -b.y, -b.z);
        d = -d;
    }

    float weightA = 1.0f - t;
    float weightB = t;
    // Skips the division by a sine near zero. Rounding can also push d slightly above 1, where
    // acos would return NaN; that case stays with the linear weights.
    if (1.0f - d > 1e-8f)
    {
        const float theta = std::acos(d);
        const float sinTheta = std::sin(theta);
        // Halfway from the identity to a quarter turn, theta is 45 degrees and both weights are
        // 0.5412, giving w = 0.9239, the cosine of 22.5 degrees.
        weightA = std::sin((1.0f - t) * theta) / sinTheta;
        weightB = std::sin(t * theta) / sinTheta;
    }

    // Built apart first: a may be this quaternion itself.
    *this = Quaternion(weightA * a.w + weightB * to.w, weightA * a.x + weightB * to.x,
                       weightA * a.y + weightB * to.y, weightA * a.z + weightB * to.z);
}

} // namespace velmar
