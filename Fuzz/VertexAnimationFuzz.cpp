// Fuzz target: ".vertanim" vertex animations. The input is written as
// "fuzz.vertanim" and loaded through the manager as a world file's
// VertexAnimation line loads it; an animation that loads is then played as
// the per-frame update plays it: advanced by steps short and long (past
// both ends at once) and interpolated into vertices of its own size after
// each step. Every step must end (a hang is a fault) between two
// neighbouring frames of the file.
#include "Graphics/VertexAnimation.h"
#include "Graphics/VertexAnimationManager.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace velmar;
    static fuzz::FuzzFileSystem files;
    files.Write("fuzz.vertanim", data, size);
    {
        VertexAnimationManager animations;
        animations.PushHeap();
        const VertexAnimation* animation = nullptr;
        try
        {
            animation = animations.Load("fuzz", "fuzz.vertanim");
        }
        catch (...)
        {
            // Refused: the reader threw its file error.
        }
        if (animation != nullptr)
        {
            std::vector<uint8_t> vertices(static_cast<size_t>(animation->GetVertexCount()) *
                                          animation->GetVertexSize());
            VertexAnimation::State state;
            for (float step : {0.0f, 0.016f, 0.25f, 0.7f, 3.5f, 1000.0f, 0.1f, 1.0e9f, 0.25f})
            {
                animation->Advance(state, step);
                if (state.frameB != state.frameA + 1 || state.frameB >= animation->GetFrameCount())
                {
                    std::abort();
                }
                animation->Interpolate(state, vertices.data());
            }
        }
        animations.PopHeap();
        if (animations.GetHeapCount() != 0 || animations.GetInstanceCount() != 0)
        {
            std::abort();
        }
    }
    files.Clear();
    return 0;
}
