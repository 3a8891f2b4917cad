// Fuzz target: ".anim" skeletal animation clips. The input is written as
// "Animations/fuzz.anim" and taken through the container as an actor takes
// its clips; a clip that loads is then played as the actor plays it: started
// on a skeleton of every bone of the bone table (a chain, so every track
// finds its bone) with a cross-fade from itself, advanced by steps short and
// long (past the end at once, and by steps far beyond the clip's length),
// and the skeleton posed after each step. Every step must end (a hang is a
// fault) with the channel's frame inside the clip.
#include "Graphics/AnimationChannel.h"
#include "Graphics/BoneNameTable.h"
#include "Graphics/Mesh.h"
#include "Graphics/SkinMeshAnimation.h"
#include "Graphics/SkinMeshAnimationContainer.h"
#include "Graphics/SkinMeshInstance.h"

#include "FuzzSupport.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace
{

using namespace velmar;

Mesh EveryBone()
{
    Mesh mesh;
    for (int bone = 0; bone < BoneNameTable::Count; ++bone)
    {
        mesh.bones.push_back({String(BoneNameTable::GetName(bone)), Matrix4()});
        mesh.linkBones.push_back(bone);
        mesh.linkParents.push_back(bone - 1);
    }
    return mesh;
}

void CheckKey(const AnimationChannel& channel, const SkinMeshAnimation& clip)
{
    if (channel.HasAnimation() &&
        (channel.GetKey() < 0 || static_cast<size_t>(channel.GetKey()) >= clip.GetFrameCount()))
    {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static fuzz::FuzzFileSystem files;
    static const Mesh skeleton = EveryBone();
    files.Write("Animations/fuzz.anim", data, size);
    {
        SkinMeshAnimationContainer clips;
        SkinMeshAnimation* clip = clips.GetAnimation(String("fuzz"));
        if (clip != nullptr)
        {
            SkinMeshInstance instance(false);
            instance.Setup(skeleton);
            instance.SetLookAtTarget(true);
            instance.SetLookTarget(Vector3(0, -10, 10));
            instance.PlayAnimation(clip, 1.0f);
            instance.PlayAnimation(clip, 0.5f);
            for (float step : {0.0f, 0.016f, 0.25f, 0.7f, 3.5f, 1000.0f, 0.1f, 1.0e9f, 0.25f})
            {
                instance.AdvanceChannels(step);
                CheckKey(*instance.GetChannelA(), *clip);
                CheckKey(*instance.GetChannelB(), *clip);
                instance.Update(step);
            }
            // A range that starts beyond the clip's end, not looping.
            AnimationChannel channel;
            channel.SetAnimation(clip, -2.0f, clip->GetLength() + 1.0f, 0.5f);
            channel.SetLooping(false);
            channel.Advance(0.5f);
            CheckKey(channel, *clip);
            channel.ReleaseAnimation();
            instance.PlayAnimation(nullptr, 1.0f);
            if (clip->GetReferenceCount() != 1)
            {
                std::abort();
            }
            clips.Release(clip);
        }
        if (clips.GetCount() != 0)
        {
            std::abort();
        }
    }
    files.Clear();
    return 0;
}
