// Matrix4: rotations, products, the inverses, the determinant and the
// Direct3D-style view and projection matrices.
#include "Foundation/Matrix4.h"

#include "Foundation/Matrix3.h"

#include <cmath>

namespace velmar
{

void Matrix4::Translation(const Vector3& offset)
{
    Identity();
    SetTranslation(offset);
}

void Matrix4::Scaling(const Vector3& scale)
{
    Identity();
    m[0] = scale.x;
    m[5] = scale.y;
    m[10] = scale.z;
}

void Matrix4::Transpose()
{
    for (int row = 0; row < 4; ++row)
    {
        for (int column = row + 1; column < 4; ++column)
        {
            const float swapped = m[4 * row + column];
            m[4 * row + column] = m[4 * column + row];
            m[4 * column + row] = swapped;
        }
    }
}

void Matrix4::RotationX(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Identity();
    m[5] = c;
    m[6] = s;
    m[9] = -s;
    m[10] = c;
}

void Matrix4::RotationY(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Identity();
    m[0] = c;
    m[2] = -s;
    m[8] = s;
    m[10] = c;
}

void Matrix4::RotationZ(float angle)
{
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    Identity();
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
}

void Matrix4::FromEulerAngles(const Vector3& angles)
{
    // RotationZ(roll) x RotationX(pitch) x RotationY(yaw), multiplied out.
    const float cp = std::cos(angles.x);
    const float sp = std::sin(angles.x);
    const float cy = std::cos(angles.y);
    const float sy = std::sin(angles.y);
    const float cr = std::cos(angles.z);
    const float sr = std::sin(angles.z);
    m[0] = cr * cy + sr * sp * sy;
    m[1] = sr * cp;
    m[2] = sr * sp * cy - cr * sy;
    m[3] = 0.0f;
    m[4] = cr * sp * sy - sr * cy;
    m[5] = cr * cp;
    m[6] = sr * sy + cr * sp * cy;
    m[7] = 0.0f;
    m[8] = cp * sy;
    m[9] = -sp;
    m[10] = cp * cy;
    m[11] = 0.0f;
    m[12] = 0.0f;
    m[13] = 0.0f;
    m[14] = 0.0f;
    m[15] = 1.0f;
}

void Matrix4::Multiply(const Matrix4& a, const Matrix4& b)
{
    const float* p = a.m;
    const float* q = b.m;
    // Through a temporary, so that a or b may be this matrix.
    float r[16];
    r[0] = p[0] * q[0] + p[1] * q[4] + p[2] * q[8] + p[3] * q[12];
    r[1] = p[0] * q[1] + p[1] * q[5] + p[2] * q[9] + p[3] * q[13];
    r[2] = p[0] * q[2] + p[1] * q[6] + p[2] * q[10] + p[3] * q[14];
    r[3] = p[0] * q[3] + p[1] * q[7] + p[2] * q[11] + p[3] * q[15];
    r[4] = p[4] * q[0] + p[5] * q[4] + p[6] * q[8] + p[7] * q[12];
    r[5] = p[4] * q[1] + p[5] * q[5] + p[6] * q[9] + p[7] * q[13];
    r[6] = p[4] * q[2] + p[5] * q[6] + p[6] * q[10] + p[7] * q[14];
    r[7] = p[4] * q[3] + p[5] * q[7] + p[6] * q[11] + p[7] * q[15];
    r[8] = p[8] * q[0] + p[9] * q[4] + p[10] * q[8] + p[11] * q[12];
    r[9] = p[8] * q[1] + p[9] * q[5] + p[10] * q[9] + p[11] * q[13];
    r[10] = p[8] * q[2] + p[9] * q[6] + p[10] * q[10] + p[11] * q[14];
    r[11] = p[8] * q[3] + p[9] * q[7] + p[10] * q[11] + p[11] * q[15];
    r[12] = p[12] * q[0] + p[13] * q[4] + p[14] * q[8] + p[15] * q[12];
    r[13] = p[12] * q[1] + p[13] * q[5] + p[14] * q[9] + p[15] * q[13];
    r[14] = p[12] * q[2] + p[13] * q[6] + p[14] * q[10] + p[15] * q[14];
    r[15] = p[12] * q[3] + p[13] * q[7] + p[14] * q[11] + p[15] * q[15];
    for (int i = 0; i < 16; ++i)
        m[i] = r[i];
}

void Matrix4::MultiplyMatrix3(const Matrix4& m4, const Matrix3& m3)
{
    const float* p = m4.m;
    const float* q = m3.m;
    for (int row = 0; row < 4; ++row)
    {
        // The row is read whole before it is written, so m4 may be this.
        const float x = p[4 * row];
        const float y = p[4 * row + 1];
        const float z = p[4 * row + 2];
        const float w = p[4 * row + 3];
        float* out = m + 4 * row;
        out[0] = x * q[0] + y * q[3] + z * q[6];
        out[1] = x * q[1] + y * q[4] + z * q[7];
        out[2] = x * q[2] + y * q[5] + z * q[8];
        out[3] = w;
    }
}

bool Matrix4::InvertAffine(Matrix4& out) const
{
    // The 3x3 linear part's adjugate (transposed cofactors).
    float adjugate[9];
    adjugate[0] = m[5] * m[10] - m[6] * m[9];
    adjugate[1] = m[2] * m[9] - m[1] * m[10];
    adjugate[2] = m[1] * m[6] - m[2] * m[5];
    adjugate[3] = m[6] * m[8] - m[4] * m[10];
    adjugate[4] = m[0] * m[10] - m[2] * m[8];
    adjugate[5] = m[2] * m[4] - m[0] * m[6];
    adjugate[6] = m[4] * m[9] - m[5] * m[8];
    adjugate[7] = m[1] * m[8] - m[0] * m[9];
    adjugate[8] = m[0] * m[5] - m[1] * m[4];
    const float determinant = m[0] * adjugate[0] + m[1] * adjugate[3] + m[2] * adjugate[6];

    if (determinant == 0.0f)
    {
        // Callers that ignore the result still get the adjugate, as they
        // always have; nothing else of out is written.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 3; ++column)
                out.m[4 * row + column] = adjugate[3 * row + column];
        return false;
    }

    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out.m[4 * row + column] = adjugate[3 * row + column] / determinant;

    const float tx = m[12];
    const float ty = m[13];
    const float tz = m[14];
    out.m[12] = -(tx * out.m[0] + ty * out.m[4] + tz * out.m[8]);
    out.m[13] = -(tx * out.m[1] + ty * out.m[5] + tz * out.m[9]);
    out.m[14] = -(tx * out.m[2] + ty * out.m[6] + tz * out.m[10]);
    out.m[3] = 0.0f;
    out.m[7] = 0.0f;
    out.m[11] = 0.0f;
    out.m[15] = 1.0f;
    return true;
}

bool Matrix4::InvertAffine()
{
    Matrix4 inverse = *this;
    const bool result = InvertAffine(inverse);
    *this = inverse;
    return result;
}

void Matrix4::Invert()
{
    float work[16];
    float result[16] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                        0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    for (int i = 0; i < 16; ++i)
        work[i] = m[i];

    const auto addRow = [&](int target, int source) {
        for (int column = 0; column < 4; ++column)
        {
            work[4 * target + column] += work[4 * source + column];
            result[4 * target + column] += result[4 * source + column];
        }
    };

    // A zero on the diagonal gets the first row, in row order, that has a
    // non-zero entry in that column added to it, before any elimination.
    // Adding rows leaves the inverse as it is and only decides its rounding,
    // which is kept so that results match those the content was built with.
    for (int diagonal = 0; diagonal < 4; ++diagonal)
    {
        if (work[5 * diagonal] != 0.0f)
            continue;
        for (int row = 0; row < 4; ++row)
        {
            if (work[4 * row + diagonal] != 0.0f)
            {
                addRow(diagonal, row);
                break;
            }
        }
    }

    for (int column = 0; column < 4; ++column)
    {
        // Elimination can still leave a zero pivot in an invertible matrix
        // (e.g. rows 0 and 1 equal in their first two columns). A later row
        // with a non-zero entry here keeps the rows already reduced intact;
        // when there is none the matrix is singular and the division below
        // yields the non-finite result callers expect.
        if (work[5 * column] == 0.0f)
        {
            for (int row = column + 1; row < 4; ++row)
            {
                if (work[4 * row + column] != 0.0f)
                {
                    addRow(column, row);
                    break;
                }
            }
        }

        const float pivot = work[5 * column];
        for (int row = 0; row < 4; ++row)
        {
            if (row == column)
                continue;
            const float factor = work[4 * row + column] / pivot;
            for (int k = 0; k < 4; ++k)
            {
                work[4 * row + k] -= factor * work[4 * column + k];
                result[4 * row + k] -= factor * result[4 * column + k];
            }
        }
    }

    for (int row = 0; row < 4; ++row)
    {
        const float diagonal = work[5 * row];
        for (int column = 0; column < 4; ++column)
            m[4 * row + column] = result[4 * row + column] / diagonal;
    }
}

float Matrix4::Determinant() const
{
    // 2x2 minors of the bottom two rows, shared by the four 3x3 cofactors.
    const float m2233 = m[10] * m[15] - m[11] * m[14];
    const float m2133 = m[9] * m[15] - m[11] * m[13];
    const float m2132 = m[9] * m[14] - m[10] * m[13];
    const float m2033 = m[8] * m[15] - m[11] * m[12];
    const float m2032 = m[8] * m[14] - m[10] * m[12];
    const float m2031 = m[8] * m[13] - m[9] * m[12];

    const float cofactor0 = m[5] * m2233 - m[6] * m2133 + m[7] * m2132;
    const float cofactor1 = m[4] * m2233 - m[6] * m2033 + m[7] * m2032;
    const float cofactor2 = m[4] * m2133 - m[5] * m2033 + m[7] * m2031;
    const float cofactor3 = m[4] * m2132 - m[5] * m2032 + m[6] * m2031;

    return m[0] * cofactor0 - m[1] * cofactor1 + m[2] * cofactor2 - m[3] * cofactor3;
}

bool Matrix4::PerspectiveFov(float fov, float aspect, float nearZ, float farZ)
{
    const float halfSin = std::sin(fov * 0.5f);
    if (std::fabs(farZ - nearZ) < 0.001f || std::fabs(halfSin) < 0.001f)
        return false;

    const float cotangent = std::cos(fov * 0.5f) / halfSin;
    const float depth = farZ - nearZ;
    for (float& element : m)
        element = 0.0f;
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = farZ / depth;
    m[11] = 1.0f;
    m[14] = -nearZ * farZ / depth;
    return true;
}

void Matrix4::LookAt(const Vector3& eye, const Vector3& target, const Vector3& up)
{
    const Vector3 axisZ = (target - eye).GetNormalised();
    const Vector3 axisX = Vector3::Cross(up, axisZ).GetNormalised();
    const Vector3 axisY = Vector3::Cross(axisZ, axisX);
    m[0] = axisX.x;
    m[1] = axisY.x;
    m[2] = axisZ.x;
    m[3] = 0.0f;
    m[4] = axisX.y;
    m[5] = axisY.y;
    m[6] = axisZ.y;
    m[7] = 0.0f;
    m[8] = axisX.z;
    m[9] = axisY.z;
    m[10] = axisZ.z;
    m[11] = 0.0f;
    m[12] = -Vector3::Dot(axisX, eye);
    m[13] = -Vector3::Dot(axisY, eye);
    m[14] = -Vector3::Dot(axisZ, eye);
    m[15] = 1.0f;
}

} // namespace velmar
