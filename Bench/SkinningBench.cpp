// quillon-skinning-bench: times the CPU skinning of a skinned model against
// a plain loop of the same sum, the floor it is measured by.
//
//   quillon-skinning-bench [--repeat N]
//
// The model is 10,000 vertices on a palette of 30 bone matrices, every
// vertex with 4 influences (distinct bones, weights that add up to 1): the
// engine's loops (SkinVertices, what Model::UpdateAnimation runs) skin it
// into a vertex image of the skinned format, and so does the plain loop
// below, written for this benchmark: one pass over the vertices summing
// w x (p x M) and w x (n x M's 3x3) over the four influences. Both write the
// same bytes, which is checked. Each of N rounds (default 7) times a batch
// of skinnings on each side in turn, in process CPU time; the line printed
// gives the medians in microseconds per skinning and their ratio, engine /
// plain loop, whose goal is at most 1.3. Exits with 1 when the two results
// differ.
#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "Graphics/Model.h"
#include "Graphics/SkinVertices.h"

#include "BenchTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace velmar;

constexpr uint32_t VertexCount = 10000;
constexpr int BoneCount = 30;
constexpr int Influences = 4;
// Skinnings per timed batch: long enough for the clock, short enough to
// repeat.
constexpr int Batch = 200;
constexpr double Goal = 1.3;

// The floor: the same matrix-palette sum, as anyone would first write it.
void PlainSkinning(const std::vector<SkinVertex>& vertices, const std::vector<Matrix4>& palette, float* out)
{
    for (const SkinVertex& vertex : vertices)
    {
        float position[3] = {0, 0, 0};
        float normal[3] = {0, 0, 0};
        for (int j = 0; j < Influences; ++j)
        {
            const float* m = palette[static_cast<size_t>(vertex.boneIndices[j])].m;
            const float w = vertex.weights[j];
            const Vector3& p = vertex.position;
            const Vector3& n = vertex.normal;
            position[0] += w * (p.x * m[0] + p.y * m[4] + p.z * m[8] + m[12]);
            position[1] += w * (p.x * m[1] + p.y * m[5] + p.z * m[9] + m[13]);
            position[2] += w * (p.x * m[2] + p.y * m[6] + p.z * m[10] + m[14]);
            normal[0] += w * (n.x * m[0] + n.y * m[4] + n.z * m[8]);
            normal[1] += w * (n.x * m[1] + n.y * m[5] + n.z * m[9]);
            normal[2] += w * (n.x * m[2] + n.y * m[6] + n.z * m[10]);
        }
        out[0] = position[0];
        out[1] = position[1];
        out[2] = position[2];
        out[3] = normal[0];
        out[4] = normal[1];
        out[5] = normal[2];
        out[6] = vertex.texCoord0.x;
        out[7] = vertex.texCoord0.y;
        out += SkinnedVertexFloats;
    }
}

std::vector<SkinVertex> MakeVertices(std::mt19937& random)
{
    std::uniform_real_distribution<float> coordinate(-50.0f, 50.0f);
    std::uniform_real_distribution<float> share(0.05f, 1.0f);
    std::vector<SkinVertex> vertices(VertexCount);
    for (SkinVertex& vertex : vertices)
    {
        vertex.position = Vector3(coordinate(random), coordinate(random), coordinate(random));
        vertex.normal = Vector3(coordinate(random), coordinate(random), coordinate(random)).GetNormalised();
        vertex.texCoord0 = Vector2(share(random), share(random));
        int bones[BoneCount];
        for (int b = 0; b < BoneCount; ++b)
            bones[b] = b;
        std::shuffle(bones, bones + BoneCount, random);
        float total = 0.0f;
        for (int j = 0; j < Influences; ++j)
        {
            vertex.boneIndices[j] = bones[j];
            vertex.weights[j] = share(random);
            total += vertex.weights[j];
        }
        for (float& weight : vertex.weights)
            weight /= total;
    }
    return vertices;
}

std::vector<Matrix4> MakePalette(std::mt19937& random)
{
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    std::vector<Matrix4> palette(BoneCount);
    for (Matrix4& matrix : palette)
    {
        Quaternion rotation(value(random), value(random), value(random), value(random));
        rotation.Normalise();
        rotation.ToMatrix4(matrix);
        matrix.SetTranslation(Vector3(value(random), value(random), value(random)) * 20.0f);
    }
    return palette;
}

int Usage()
{
    std::fprintf(stderr, "usage: quillon-skinning-bench [--repeat N]\n");
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    int repeat = 7;
    if (!bench::ParseRepeat(argc, argv, repeat))
    {
        return Usage();
    }

    std::mt19937 random(27);
    const std::vector<SkinVertex> vertices = MakeVertices(random);
    const std::vector<Matrix4> palette = MakePalette(random);
    const uint32_t influenceCounts[4] = {0, 0, 0, VertexCount};
    std::vector<uint8_t> engineImage(VertexCount * SkinnedVertexFloats * sizeof(float));
    std::vector<float> plainImage(VertexCount * SkinnedVertexFloats);

    SkinVertices(vertices.data(), influenceCounts, palette.data(), engineImage.data());
    PlainSkinning(vertices, palette, plainImage.data());
    if (std::memcmp(engineImage.data(), plainImage.data(), engineImage.size()) != 0)
    {
        std::printf("skinning     the engine's loops and the plain loop write different vertices\n");
        return 1;
    }

    std::vector<double> engineTimes;
    std::vector<double> plainTimes;
    for (int round = 0; round < repeat; ++round)
    {
        double start = bench::CpuSeconds();
        for (int i = 0; i < Batch; ++i)
        {
            SkinVertices(vertices.data(), influenceCounts, palette.data(), engineImage.data());
            // Keeps the compiler from dropping all but the last pass.
            asm volatile("" : : "r"(engineImage.data()) : "memory");
        }
        engineTimes.push_back((bench::CpuSeconds() - start) / Batch);
        start = bench::CpuSeconds();
        for (int i = 0; i < Batch; ++i)
        {
            PlainSkinning(vertices, palette, plainImage.data());
            asm volatile("" : : "r"(plainImage.data()) : "memory");
        }
        plainTimes.push_back((bench::CpuSeconds() - start) / Batch);
    }
    const double engine = bench::Median(engineTimes) * 1e6;
    const double plain = bench::Median(plainTimes) * 1e6;
    const double ratio = plain > 0.0 ? engine / plain : 0.0;
    std::printf("skinning     engine %8.1f us   plain loop %8.1f us   ratio %.2f (goal %.1f%s)   "
                "(%u vertices, %d bones, %d influences, medians of %d rounds)\n",
                engine, plain, ratio, Goal, ratio <= Goal ? ", met" : ", missed", VertexCount, BoneCount, Influences,
                repeat);
    return 0;
}
