// SkinMeshInstance: setting a skeleton up, posing it from the channels and
// turning its head. See SkinMeshInstance.h.
#include "Graphics/SkinMeshInstance.h"

#include "Graphics/AnimationChannel.h"
#include "Graphics/BoneNameTable.h"
#include "Graphics/Mesh.h"
#include "Graphics/SkinMeshAnimation.h"

#include <algorithm>
#include <cmath>

namespace velmar
{

namespace
{

// Fills the upper 3 x 3 part from nine numbers given row by row; rows[6], the start of the third
// row, goes to m[8]. The fourth row and column stay as the Matrix4 constructor leaves them.
Matrix4 MakeRows(const float rows[9])
{
    Matrix4 matrix;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            matrix.m[4 * row + column] = rows[3 * row + column];
        }
    }
    return matrix;
}

// RotationY(y) x RotationX(x) x RotationZ(z): z first, then x, then y.
Matrix4 FromEulerAnglesYXZ(float x, float y, float z)
{
    Matrix4 aboutY;
    aboutY.RotationY(y);
    Matrix4 aboutX;
    aboutX.RotationX(x);
    Matrix4 aboutZ;
    aboutZ.RotationZ(z);
    return aboutY * aboutX * aboutZ;
}

Matrix4 PoseMatrix(const Quaternion& rotation, const Vector3& position)
{
    Matrix4 matrix;
    rotation.ToMatrix4(matrix);
    matrix.SetTranslation(position);
    return matrix;
}

} // namespace

// A quarter turn about the y axis, standing in for the parent that the root bone lacks. It is
// built on the first call and shared by all instances.
const Matrix4& SkinMeshInstance::GetRootMatrix()
{
    static const float rows[9] = {0, 0, 1, 0, 1, 0, -1, 0, 0};
    static const Matrix4 root = MakeRows(rows);
    return root;
}

// A half turn about the y axis: the skinning matrix of every bone in the rest pose, which Setup
// builds its rest transforms around.
const Matrix4& SkinMeshInstance::GetRestMatrix()
{
    static const float rows[9] = {-1, 0, 0, 0, 1, 0, 0, 0, -1};
    static const Matrix4 rest = MakeRows(rows);
    return rest;
}

// The raw pointers are what the rest of the class works through, so owned and borrowed channels
// are handled alike. Without channels of its own, an instance gets them from BorrowChannels.
SkinMeshInstance::SkinMeshInstance(bool noChannels) : withoutChannels(noChannels)
{
    if (!withoutChannels)
    {
        ownChannelA = std::make_unique<AnimationChannel>();
        ownChannelB = std::make_unique<AnimationChannel>();
        channelA = ownChannelA.get();
        channelB = ownChannelB.get();
    }
}

SkinMeshInstance::~SkinMeshInstance() = default;

void SkinMeshInstance::Setup(const Mesh& mesh)
{
    const size_t count = mesh.bones.size();
    bool linked = mesh.linkBones.size() == count && mesh.linkParents.size() == count && count > 0;
    for (size_t k = 0; linked && k < count; ++k)
    {
        const int32_t bone = mesh.linkBones[k];
        const int32_t parent = mesh.linkParents[k];
        const auto limit = static_cast<int32_t>(count);
        // Both indices must lie inside the bone arrays, since they are used there unchecked later.
        // Only the first link, the root, may have a negative parent.
        linked = bone >= 0 && bone < limit && parent < limit && (k == 0 || parent >= 0);
    }
    if (!linked)
    {
        // Every per-bone array stays empty: an update then walks nothing.
        boneCount = 0;
        return;
    }

    boneCount = static_cast<int32_t>(count);
    tableIndices.assign(count, -1);
    boneNames.assign(count, String(""));
    offsetMatrices.assign(count, Matrix4());
    bindMatrices.assign(count, Matrix4());
    localMatrices.assign(count, Matrix4());
    worldMatrices.assign(count, Matrix4());
    skinningMatrices.assign(count, GetRestMatrix());
    restRotations.assign(count, Quaternion());
    restPositions.assign(count, Vector3());
    linkBones = mesh.linkBones;
    linkParents = mesh.linkParents;

    for (size_t i = 0; i < count; ++i)
    {
        boneNames[i] = mesh.bones[i].name;
        tableIndices[i] = GetBoneNameIndex(boneNames[i].GetText());
        offsetMatrices[i] = mesh.bones[i].offset;
        // The offset matrix leads from the mesh into the bone's space; its inverse is the bone's
        // placement in the bind pose, and element 13 of that is the y translation kept as the
        // head's height.
        offsetMatrices[i].InvertAffine(bindMatrices[i]);
        if (tableIndices[i] == BoneNameTable::Head)
        {
            headBone = static_cast<int32_t>(i);
            headHeight = bindMatrices[i].m[13];
        }
    }
    rootBone = linkBones[0];
    // Needs headBone from the loop above. Without a head bone nothing matches, as negative link
    // bones were refused.
    for (size_t k = 0; k < count; ++k)
    {
        if (linkBones[k] == headBone)
        {
            headParent = linkParents[k];
        }
    }
    // The head look multiplies by the parent's matrices, so a head without a parent cannot use it.
    headLookAvailable = headBone >= 0 && headParent >= 0;

    // The rest pose of a bone without a track, relative to its parent: the
    // one that gives it the rest skinning matrix while its parent has it,
    // world = bind x rest matrix.
    Matrix4 inverseRoot;
    GetRootMatrix().InvertAffine(inverseRoot);
    for (size_t k = 0; k < count; ++k)
    {
        const auto bone = static_cast<size_t>(linkBones[k]);
        // For a child, local x parent world is bind x parent offset x parent bind x rest, which
        // shrinks to bind x rest; the bone's own offset then leaves just the rest matrix. For the
        // root, the inverse cancels the root matrix that Update multiplies in.
        const Matrix4 local = k == 0 ? bindMatrices[bone] * GetRestMatrix() * inverseRoot
                                     : bindMatrices[bone] * offsetMatrices[static_cast<size_t>(linkParents[k])];
        restRotations[bone].FromMatrix4(local);
        restPositions[bone] = local.GetTranslation();
    }
    changed = true;
}

// Reads one bone's pose from one channel. The channel must have a clip, as the pointer is used
// without a test; Update asks HasAnimation first.
void SkinMeshInstance::ChannelPose(const AnimationChannel& channel, int32_t bone, Quaternion& rotation,
                                   Vector3& position) const
{
    const SkinMeshAnimation* clip = channel.GetAnimation();
    const auto index = static_cast<size_t>(bone);
    const int32_t track = clip->GetTrackOfTableBone(tableIndices[index]);
    const std::vector<AnimationFrame>& frames = clip->GetFrames();
    // A bone whose name is not in the table has index -1, which gets track -1 and so the rest pose
    // as well.
    if (track < 0 || frames.empty())
    {
        rotation = restRotations[index];
        position = restPositions[index];
        return;
    }
    const size_t last = frames.size() - 1;
    // The key is raised to 0 before the cast, as a negative one would turn into a huge index. With
    // 3 frames, key 1 blends frames 1 and 2, while key 5 gives frame 2 on both sides; a clip of
    // one frame blends with itself.
    const size_t from = std::min(static_cast<size_t>(std::max(channel.GetKey(), 0)), last);
    const size_t to = std::min(from + 1, last);
    const AnimationKey& a = frames[from].keys[static_cast<size_t>(track)];
    const AnimationKey& b = frames[to].keys[static_cast<size_t>(track)];
    rotation.Slerp(a.rotation, b.rotation, channel.GetFraction());
    position = Vector3::Lerp(a.position, b.position, channel.GetFraction());
}

void SkinMeshInstance::Update(float seconds)
{
    // Without a clip on channel A the last pose stays, even if channel B has one, and the head
    // does not turn either.
    if (channelA == nullptr || !channelA->HasAnimation())
    {
        return;
    }
    changed = true;
    const bool blend = channelB != nullptr && channelB->HasAnimation();
    for (int32_t bone = 0; bone < boneCount; ++bone)
    {
        Quaternion rotation;
        Vector3 position;
        ChannelPose(*channelA, bone, rotation, position);
        if (blend)
        {
            Quaternion rotationB;
            Vector3 positionB;
            ChannelPose(*channelB, bone, rotationB, positionB);
            // The weight is channel B's share: 1 shows B alone, 0 shows A alone.
            rotation.Slerp(rotation, rotationB, blendWeight);
            position = Vector3::Lerp(position, positionB, blendWeight);
        }
        localMatrices[static_cast<size_t>(bone)] = PoseMatrix(rotation, position);
    }
    if (boneCount == 0)
    {
        return;
    }

    const auto root = static_cast<size_t>(rootBone);
    worldMatrices[root] = localMatrices[root] * GetRootMatrix();
    // Goes by link order, not bone order, and relies on each parent being listed before its
    // children; otherwise a child would be placed by its parent's matrix from the previous update.
    for (size_t k = 1; k < static_cast<size_t>(boneCount); ++k)
    {
        const auto bone = static_cast<size_t>(linkBones[k]);
        worldMatrices[bone].Multiply(localMatrices[bone], worldMatrices[static_cast<size_t>(linkParents[k])]);
    }
    for (size_t bone = 0; bone < static_cast<size_t>(boneCount); ++bone)
    {
        skinningMatrices[bone].Multiply(offsetMatrices[bone], worldMatrices[bone]);
    }
    if (headLookAvailable)
    {
        // Comes last because it starts from the finished matrices and replaces the head's skinning
        // matrix made above.
        UpdateHeadLook(seconds);
    }
}

// Moves headAngles towards the target, or back to zero without one, by at most maxStep, then turns
// the head by them. The turn is multiplied into the head's local matrix, which Update rebuilds
// each time; a second call without that rebuild would add the turn again.
void SkinMeshInstance::UpdateHeadLook(float seconds)
{
    if (!headLookAvailable)
    {
        return;
    }
    const auto head = static_cast<size_t>(headBone);
    const auto parent = static_cast<size_t>(headParent);
    const float maxStep = HeadTurnRate * seconds;
    if (lookAtTarget)
    {
        Matrix4 toHead;
        worldMatrices[head].InvertAffine(toHead);
        const Vector3 d = toHead.TransformPoint(lookTarget);
        // Changes from the head bone's axes to those the angles are measured in; the arguments of
        // FromEulerAnglesYXZ below change back. The near and far limits are compared with squared
        // lengths. A target that is too near leaves the angles as they are.
        const Vector3 q(-d.y, d.x, d.z);
        if (q.LengthSquared() > HeadTargetTooNear)
        {
            Vector3 target = Vector3::DirectionToAngles(Vector3(), q);
            // Tested before the clamping, so a target behind the head brings it back to the middle
            // instead of holding it at the yaw limit. The return is limited by maxStep like any
            // other turn.
            if (target.y < -HeadTurnBehind || target.y > HeadTurnBehind || q.LengthSquared() > HeadTargetTooFar)
            {
                target = Vector3();
            }
            else
            {
                target.x = std::clamp(target.x, -HeadPitchLimit, HeadPitchLimit);
                target.y = std::clamp(target.y, -HeadYawLimit, HeadYawLimit);
            }
            Vector3 delta = target - headAngles;
            const float length = delta.Length();
            // A difference of length 0.4 with a step of 0.1 is scaled by 0.25. The second test
            // prevents a division by zero when both the step and the difference are 0.
            if (length >= maxStep && length > 0.0f)
            {
                delta *= maxStep / length;
            }
            headAngles += delta;
        }
    }
    else
    {
        // Close enough to neutral: the head keeps the pose Update gave it.
        if (headAngles.LengthSquared() < HeadNeutral)
        {
            return;
        }
        const float length = headAngles.Length();
        if (length >= maxStep)
        {
            // Shortens the angles without changing their direction: length 0.5 and step 0.1 give a
            // factor of 0.8, leaving 0.4.
            headAngles *= 1.0f - maxStep / length;
        }
        else
        {
            headAngles = Vector3();
        }
    }

    const Matrix4 turn = FromEulerAnglesYXZ(headAngles.y, -headAngles.x, 0.0f);
    Matrix4& local = localMatrices[head];
    // The position is taken out and put back, so the turn changes the head's rotation but not its
    // place relative to the parent.
    const Vector3 translation = local.GetTranslation();
    local.SetTranslation(Vector3());
    local = turn * local;
    local.SetTranslation(translation);
    // The skinning matrix is offset x world, so multiplying by the bind matrix cancels the offset
    // and gives the parent's world matrix.
    const Matrix4 parentWorld = bindMatrices[parent] * skinningMatrices[parent];
    skinningMatrices[head] = offsetMatrices[head] * (local * parentWorld);
    changed = true;
}

// Moves the channels' time and the fade on; the pose itself follows with the next Update.
void SkinMeshInstance::AdvanceChannels(float seconds)
{
    if (channelA != nullptr && channelA->HasAnimation())
    {
        channelA->Advance(seconds);
    }
    if (channelB != nullptr && channelB->HasAnimation())
    {
        channelB->Advance(seconds);
        const float weight = blendWeight - FadeRate * seconds;
        if (weight <= 0.0f)
        {
            // Once faded out, channel B drops its clip. blendWeight keeps its last value, which
            // Update ignores while B has no clip.
            channelB->SetAnimation(nullptr, 1.0f, 0.0f, 0.0f);
        }
        else
        {
            blendWeight = weight;
        }
    }
}

void SkinMeshInstance::PlayAnimation(SkinMeshAnimation* clip, float speed)
{
    if (channelA == nullptr || channelB == nullptr)
    {
        return;
    }
    if (clip == nullptr)
    {
        channelA->SetAnimation(nullptr, 1.0f, 0.0f, 0.0f);
        channelB->SetAnimation(nullptr, 1.0f, 0.0f, 0.0f);
        return;
    }
    // The running clip moves to channel B at full weight and fades out there, replacing whatever B
    // was still fading. The copy has to be made before channel A is given the new clip.
    if (channelA->HasAnimation())
    {
        *channelB = *channelA;
        blendWeight = 1.0f;
    }
    else
    {
        blendWeight = 0.0f;
    }
    // From the start to the clip's own end, whatever its length.
    channelA->SetAnimation(clip, 1.0f, 0.0f, 100000.0f);
    channelA->SetSpeed(speed);
}

bool SkinMeshInstance::BorrowChannels(const SkinMeshInstance& lender)
{
    if (!withoutChannels || lender.channelA == nullptr || lender.channelB == nullptr)
    {
        return false;
    }
    // Only the pointers are taken. The lender still owns the channels and must outlive their use
    // here, and advancing them through both instances would move their time on twice.
    channelA = lender.channelA;
    channelB = lender.channelB;
    return true;
}

void SkinMeshInstance::ReturnChannels()
{
    // An instance with channels of its own keeps them.
    if (withoutChannels)
    {
        channelA = nullptr;
        channelB = nullptr;
    }
}

} // namespace velmar
