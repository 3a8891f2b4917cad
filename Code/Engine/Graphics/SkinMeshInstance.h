// SkinMeshInstance: the skeleton state of one skinned model: its bones'
// matrices, the two animation channels that pose them, and the head look-at.
//
// Set up once from the mesh's bones and bone links (parents before
// children). Every bone is mapped to its BoneNameTable index then, so each
// update finds a bone's track in a clip by index, never by name. Until the
// first update with a clip on channel A every skinning matrix is the rest
// matrix (half a turn about y).
//
// Channel A plays the current clip, channel B the one being faded out; the
// blend weight is channel B's share of the pose (1 shows B, 0 shows A). The
// owner of the model (the actor) drives them once a frame, in this order:
//
//     instance->SetLookTarget(targetInModelSpace);  // when the head tracks
//     instance->AdvanceChannels(dt);                 // A, then B and the fade
//     model->UpdateAnimation(dt);                    // Update, then skinning
//
// and starts a clip with PlayAnimation, which cross-fades from the clip
// playing into the new one over 0.1 s (the weight falls by 10 a second).
//
// An instance made without channels belongs to a level-of-detail model: it
// borrows the main model's channels for one update (BorrowChannels, Update,
// ReturnChannels) and keeps its blend weight at 0.
//
// A bone without a track in the clip playing (its name is outside the table,
// or the clip lacks that table bone) keeps its bind pose relative to its
// parent.
//
// The head look-at turns "Bip01_Head" towards the look target at up to 120
// degrees a second, at most 35 degrees up or down and 70 to either side, and
// back to neutral when the target is behind (beyond 120 degrees), farther
// than 500 units, or looking is off. Only the head's skinning matrix takes
// the turn; the bones below it keep the clip's pose.
#pragma once

#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "Foundation/String.h"
#include "Foundation/Vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace velmar
{

class AnimationChannel;
class Mesh;
class SkinMeshAnimation;

class SkinMeshInstance
{
public:
    // The head height of an instance without a head bone.
    static constexpr float DefaultHeadHeight = 80.0f;
    // The fastest head turn, in radians a second (120 degrees).
    static constexpr float HeadTurnRate = 2.0943952f;
    static constexpr float HeadTurnBehind = 2.0943952f;
    static constexpr float HeadPitchLimit = 0.61086524f;
    static constexpr float HeadYawLimit = 1.2217305f;
    // Squared distances: nearer than this the target gives no direction,
    // beyond the other it is too far to look at (500 units).
    static constexpr float HeadTargetTooNear = 0.0001f;
    static constexpr float HeadTargetTooFar = 250000.0f;
    static constexpr float HeadNeutral = 0.00001f;
    // The blend weight falls by this much a second in a cross-fade.
    static constexpr float FadeRate = 10.0f;

    // Applied to the root bone's pose: rows (0 0 1) (0 1 0) (-1 0 0).
    static const Matrix4& GetRootMatrix();
    // Every skinning matrix before the first animated update: rows
    // (-1 0 0) (0 1 0) (0 0 -1).
    static const Matrix4& GetRestMatrix();

    explicit SkinMeshInstance(bool withoutChannels);
    ~SkinMeshInstance();

    SkinMeshInstance(const SkinMeshInstance&) = delete;
    SkinMeshInstance& operator=(const SkinMeshInstance&) = delete;

    // Takes the mesh's bones and links. Links that name bones outside the
    // mesh, or a bone after the first without a parent, leave the instance
    // without a skeleton (bone count 0), which nothing then skins.
    void Setup(const Mesh& mesh);
    // Poses every bone from channel A (blended with B while it has a clip),
    // then turns the head. Nothing without a clip on channel A.
    void Update(float seconds);
    void UpdateHeadLook(float seconds);

    // The owner's part, once a frame: advances channel A when it has a clip;
    // when channel B has one, advances it and lowers the blend weight by
    // FadeRate x seconds, or stops B once the weight would reach 0.
    void AdvanceChannels(float seconds);
    // Starts clip on channel A from its beginning to its end at speed; the
    // clip A played goes to channel B at weight 1 (weight 0 when A had
    // none). Null stops both channels.
    void PlayAnimation(SkinMeshAnimation* clip, float speed);

    // Only an instance without channels borrows; false (nothing changed)
    // for one with channels of its own or a lender without any.
    bool BorrowChannels(const SkinMeshInstance& lender);
    void ReturnChannels();

    int32_t GetBoneCount() const { return boneCount; }
    int32_t GetRootBone() const { return rootBone; }
    const std::vector<int32_t>& GetTableIndices() const { return tableIndices; }
    const std::vector<String>& GetBoneNames() const { return boneNames; }
    const std::vector<Matrix4>& GetOffsetMatrices() const { return offsetMatrices; }
    const std::vector<Matrix4>& GetBindMatrices() const { return bindMatrices; }
    const std::vector<Matrix4>& GetLocalMatrices() const { return localMatrices; }
    const std::vector<Matrix4>& GetWorldMatrices() const { return worldMatrices; }
    const std::vector<Matrix4>& GetSkinningMatrices() const { return skinningMatrices; }

    AnimationChannel* GetChannelA() const { return channelA; }
    AnimationChannel* GetChannelB() const { return channelB; }
    float GetBlendWeight() const { return blendWeight; }
    void SetBlendWeight(float weight) { blendWeight = weight; }
    bool IsWithoutChannels() const { return withoutChannels; }

    // Set whenever the matrices change; the skinning clears it.
    bool IsChanged() const { return changed; }
    void ClearChanged() { changed = false; }

    int32_t GetHeadBone() const { return headBone; }
    int32_t GetHeadParent() const { return headParent; }
    float GetHeadHeight() const { return headHeight; }
    bool IsHeadLookAvailable() const { return headLookAvailable; }
    bool IsLookingAtTarget() const { return lookAtTarget; }
    void SetLookAtTarget(bool on) { lookAtTarget = on; }
    const Vector3& GetLookTarget() const { return lookTarget; }
    // In model space.
    void SetLookTarget(const Vector3& target) { lookTarget = target; }
    // Pitch, yaw, roll in radians.
    const Vector3& GetHeadAngles() const { return headAngles; }

private:
    // A bone's pose in one channel: its track's keys around the channel's
    // time, or the bone's own rest pose when the clip has no track for it.
    void ChannelPose(const AnimationChannel& channel, int32_t bone, Quaternion& rotation, Vector3& position) const;

    int32_t boneCount = 0;
    int32_t rootBone = 0;
    std::vector<int32_t> tableIndices;
    std::vector<String> boneNames;
    std::vector<Matrix4> offsetMatrices;
    std::vector<Matrix4> bindMatrices;
    std::vector<int32_t> linkBones;
    std::vector<int32_t> linkParents;
    std::vector<Matrix4> localMatrices;
    std::vector<Matrix4> worldMatrices;
    std::vector<Matrix4> skinningMatrices;
    // The bind pose relative to the parent, for bones without a track.
    std::vector<Quaternion> restRotations;
    std::vector<Vector3> restPositions;

    std::unique_ptr<AnimationChannel> ownChannelA;
    std::unique_ptr<AnimationChannel> ownChannelB;
    AnimationChannel* channelA = nullptr;
    AnimationChannel* channelB = nullptr;
    float blendWeight = 0.0f;
    bool withoutChannels = false;
    bool changed = true;

    int32_t headBone = -1;
    int32_t headParent = -1;
    float headHeight = DefaultHeadHeight;
    bool headLookAvailable = false;
    bool lookAtTarget = false;
    Vector3 lookTarget;
    Vector3 headAngles;
};

} // namespace velmar
