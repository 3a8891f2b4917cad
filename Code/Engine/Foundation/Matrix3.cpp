// Matrix3: products, inversion, orthonormalisation and the 2D rotation.
#include "Foundation/Matrix3.h"

#include "Foundation/Vector3.h"

#include <cmath>

namespace velmar
{

namespace
{

// The adjugate (transposed cofactors) of m into out, which may be m itself;
// returns the determinant.
float Adjugate(const float* source, float* result)
{
    float m[9];
    for (int i = 0; i < 9; ++i)
        m[i] = source[i];
    float out[9];
    // The cofactor signs are folded into the order of the operands: out[1] is -(m[1] * m[8] - m[2]
    // * m[7]), the cofactor of m[3] moved to its transposed place.
    out[0] = m[4] * m[8] - m[5] * m[7];
    out[1] = m[2] * m[7] - m[1] * m[8];
    out[2] = m[1] * m[5] - m[2] * m[4];
    out[3] = m[5] * m[6] - m[3] * m[8];
    out[4] = m[0] * m[8] - m[2] * m[6];
    out[5] = m[2] * m[3] - m[0] * m[5];
    out[6] = m[3] * m[7] - m[4] * m[6];
    out[7] = m[1] * m[6] - m[0] * m[7];
    out[8] = m[0] * m[4] - m[1] * m[3];
    for (int i = 0; i < 9; ++i)
        result[i] = out[i];
    // Expansion along the first row, whose cofactors sit in the first column of the adjugate. It
    // reads the local copy because result may already have overwritten source.
    return m[0] * out[0] + m[1] * out[3] + m[2] * out[6];
}

} // namespace

void Matrix3::Multiply(const Matrix3& a, const Matrix3& b)
{
    const float* p = a.m;
    const float* q = b.m;
    // Through a temporary, so that a or b may be this matrix.
    float r[9];
    r[0] = p[0] * q[0] + p[1] * q[3] + p[2] * q[6];
    r[1] = p[0] * q[1] + p[1] * q[4] + p[2] * q[7];
    r[2] = p[0] * q[2] + p[1] * q[5] + p[2] * q[8];
    r[3] = p[3] * q[0] + p[4] * q[3] + p[5] * q[6];
    r[4] = p[3] * q[1] + p[4] * q[4] + p[5] * q[7];
    r[5] = p[3] * q[2] + p[4] * q[5] + p[5] * q[8];
    r[6] = p[6] * q[0] + p[7] * q[3] + p[8] * q[6];
    r[7] = p[6] * q[1] + p[7] * q[4] + p[8] * q[7];
    r[8] = p[6] * q[2] + p[7] * q[5] + p[8] * q[8];
    for (int i = 0; i < 9; ++i)
        m[i] = r[i];
}

void Matrix3::MultiplyMatrix2(const Matrix3& source, float a, float b, float c, float d)
{
    for (int row = 0; row < 3; ++row)
    {
        // Both columns are read before either is written, so source may be this matrix. Row 2 is
        // included, so a translation is turned too: (10, 0) with a = 0, b = 1, c = -1, d = 0
        // becomes (0, 10).
        const float m0 = source.m[3 * row];
        const float m1 = source.m[3 * row + 1];
        m[3 * row] = m0 * a + m1 * c;
        m[3 * row + 1] = m0 * b + m1 * d;
        m[3 * row + 2] = source.m[3 * row + 2];
    }
}

bool Matrix3::Invert(Matrix3& out) const
{
    const float determinant = Adjugate(m, out.m);
    // Only an exact zero is refused; a tiny determinant still divides and gives very large
    // elements. For a diagonal of 2s the adjugate diagonal is 4 and the determinant 8, giving 0.5.
    if (determinant == 0.0f)
        return false;
    for (float& element : out.m)
        element /= determinant;
    return true;
}

bool Matrix3::Invert()
{
    Matrix3 inverse;
    const bool result = Invert(inverse);
    *this = inverse;
    return result;
}

float Matrix3::Determinant() const
{
    return m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) +
           m[2] * (m[3] * m[7] - m[4] * m[6]);
}

void Matrix3::Orthonormalise()
{
    // The old row 2 is never read, so a mirrored set of axes comes out unmirrored. Row 0 keeps its
    // direction and row 1 only fixes the plane: rows (2, 0, 0) and (1, 1, 0) give (1, 0, 0), (0,
    // 1, 0) and (0, 0, 1).
    Vector3 axisX(m[0], m[1], m[2]);
    const Vector3 axisY(m[3], m[4], m[5]);
    axisX.Normalise();
    const Vector3 axisZ = Vector3::Cross(axisX, axisY).GetNormalised();
    // Needs no normalising, as the cross product of two perpendicular unit vectors already has
    // length 1.
    const Vector3 newY = Vector3::Cross(axisZ, axisX);
    m[0] = axisX.x;
    m[1] = axisX.y;
    m[2] = axisX.z;
    m[3] = newY.x;
    m[4] = newY.y;
    m[5] = newY.z;
    m[6] = axisZ.x;
    m[7] = axisZ.y;
    m[8] = axisZ.z;
}

void Matrix3::Rotation(float angle)
{
    // The angle is in radians. A positive one turns the x axis towards the y axis: at a quarter
    // turn the point (1, 0) goes to (0, 1).
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    m[0] = c;
    m[1] = s;
    m[2] = 0.0f;
    m[3] = -s;
    m[4] = c;
    m[5] = 0.0f;
    m[6] = 0.0f;
    m[7] = 0.0f;
    m[8] = 1.0f;
}

} // namespace velmar
