// SkinVertices: the skinning loops. See SkinVertices.h.
#include "Graphics/SkinVertices.h"

#include "Foundation/Matrix4.h"
#include "Graphics/Model.h"

namespace velmar
{

namespace
{

// One group of vertices with exactly Influences bones each. The sums stay in
// locals and go out as floats: the vertex image is plain storage that nothing
// else reads meanwhile, and a byte copy per vertex made the loop up to a
// tenth slower.
template <int Influences>
const SkinVertex* SkinGroup(const SkinVertex* __restrict vertex, uint32_t count, const Matrix4* __restrict matrices,
                            float* __restrict& out)
{
    for (uint32_t i = 0; i < count; ++i, ++vertex, out += SkinnedVertexFloats)
    {
        const Vector3 p = vertex->position;
        const Vector3 n = vertex->normal;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        float nx = 0.0f;
        float ny = 0.0f;
        float nz = 0.0f;
        for (int j = 0; j < Influences; ++j)
        {
            const float* m = matrices[vertex->boneIndices[j]].m;
            const float w = vertex->weights[j];
            x += w * (p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]);
            y += w * (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]);
            z += w * (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
            nx += w * (n.x * m[0] + n.y * m[4] + n.z * m[8]);
            ny += w * (n.x * m[1] + n.y * m[5] + n.z * m[9]);
            nz += w * (n.x * m[2] + n.y * m[6] + n.z * m[10]);
        }
        out[0] = x;
        out[1] = y;
        out[2] = z;
        out[3] = nx;
        out[4] = ny;
        out[5] = nz;
        out[6] = vertex->texCoord0.x;
        out[7] = vertex->texCoord0.y;
    }
    return vertex;
}

} // namespace

void SkinVertices(const SkinVertex* vertices, const uint32_t influenceCounts[4], const Matrix4* matrices,
                  uint8_t* out)
{
    float* __restrict target = reinterpret_cast<float*>(out);
    const SkinVertex* vertex = vertices;
    vertex = SkinGroup<1>(vertex, influenceCounts[0], matrices, target);
    vertex = SkinGroup<2>(vertex, influenceCounts[1], matrices, target);
    vertex = SkinGroup<3>(vertex, influenceCounts[2], matrices, target);
    SkinGroup<4>(vertex, influenceCounts[3], matrices, target);
}

} // namespace velmar
