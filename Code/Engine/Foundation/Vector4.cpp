// Vector4: transformation by a Matrix4.
#include "Foundation/Vector4.h"

#include "Foundation/Matrix4.h"

namespace velmar
{

Vector4 Vector4::Transform(const Vector4& v, const Matrix4& matrix)
{
    const float* m = matrix.m;
    // Each component is the dot product of v with one matrix column, four elements apart in m.
    // Elements 12 to 14 are scaled by v.w, so w = 0 drops them.
    return Vector4(v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12],
                   v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
                   v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14],
                   v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]);
}

} // namespace velmar
