// AnimatedMaterial: frames, timing, copies and the lighting-pass form. See
// AnimatedMaterial.h.
#include "Graphics/AnimatedMaterial.h"

#include "Foundation/ResourceType.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/StaticMaterial.h"

#include <cmath>
#include <unordered_set>

namespace velmar
{

namespace
{

// Steps in one Update beyond which the remaining time is folded into whole
// rounds: a frame time never passes that many frames of real content, so
// this only bounds the work a pathological list (tiny durations) can cause.
constexpr int MaxStepsPerUpdate = 1 << 16;

void AddMaterialReference(Material* material)
{
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        materials->AddReference(material);
    }
}

void ReleaseMaterial(Material* material)
{
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        materials->Release(material);
    }
}

} // namespace

AnimatedMaterial::AnimatedMaterial() : MaterialResource(ResourceType::AnimatedMaterial) {}

AnimatedMaterial::~AnimatedMaterial()
{
    ClearFrames();
    if (RenderStateManager* states = RenderStateManager::GetInstance())
    {
        states->ForgetMaterial(this);
    }
}

void AnimatedMaterial::ClearFrames()
{
    std::vector<Frame> old;
    old.swap(frames);
    for (const Frame& frame : old)
    {
        ReleaseMaterial(frame.material);
    }
}

void AnimatedMaterial::ForgetFrames()
{
    frames.clear();
    current = -1;
}

AnimatedMaterial& AnimatedMaterial::operator=(const AnimatedMaterial& other)
{
    if (&other == this)
    {
        return *this;
    }
    for (const Frame& frame : other.frames)
    {
        AddMaterialReference(frame.material);
    }
    ClearFrames();
    frames = other.frames;
    timeLeft = other.timeLeft;
    paused = other.paused;
    if (timeLeft >= 0.0f)
    {
        current = other.current;
    }
    // The index kept from before must still name a frame of the new list.
    if (current >= static_cast<int>(frames.size()))
    {
        current = -1;
    }
    return *this;
}

const Material& AnimatedMaterial::Current() const
{
    if (current >= 0 && static_cast<size_t>(current) < frames.size())
    {
        return *frames[static_cast<size_t>(current)].material;
    }
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        if (const MaterialResource* fallback = materials->GetDefaultMaterial())
        {
            return *fallback;
        }
    }
    static const StaticMaterial none;
    return none;
}

bool AnimatedMaterial::AddFrame(Material* material, float duration)
{
    if (material == nullptr || material == this)
    {
        return false;
    }
    if (const auto* animated = dynamic_cast<const AnimatedMaterial*>(material))
    {
        if (animated->ContainsMaterial(this))
        {
            return false;
        }
    }
    AddMaterialReference(material);
    frames.push_back(Frame{material, duration});
    return true;
}

void AnimatedMaterial::SetFrame(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= frames.size())
    {
        return;
    }
    current = index;
    timeLeft = frames[static_cast<size_t>(index)].duration;
}

void AnimatedMaterial::Reset()
{
    current = frames.empty() ? -1 : 0;
    for (size_t i = 0; i < frames.size(); ++i)
    {
        if (frames[i].duration != 0.0f)
        {
            current = static_cast<int>(i);
            break;
        }
    }
    timeLeft = 0.0f;
}

void AnimatedMaterial::Update(float seconds)
{
    if (paused || current < 0 || frames.empty())
    {
        return;
    }
    // A round of frames that lasts no time (or less) would never bring the
    // time left back up: such a material stays where it is.
    float round = 0.0f;
    for (const Frame& frame : frames)
    {
        round += frame.duration;
    }
    if (!(round > 0.0f))
    {
        return;
    }
    timeLeft -= seconds;
    int steps = 0;
    while (timeLeft < 0.0f)
    {
        if (++steps > MaxStepsPerUpdate)
        {
            timeLeft = std::fmod(timeLeft, round) + round;
            steps = 0;
            if (!(timeLeft < 0.0f))
            {
                break;
            }
        }
        current = (current + 1) % static_cast<int>(frames.size());
        timeLeft += frames[static_cast<size_t>(current)].duration;
    }
}

bool AnimatedMaterial::HasDuration() const
{
    for (const Frame& frame : frames)
    {
        if (frame.duration > 0.0f)
        {
            return true;
        }
    }
    return false;
}

bool AnimatedMaterial::ContainsMaterial(const Material* material) const
{
    // Each animated material is searched once: material files build frames
    // of frames that share their materials, and following every path of
    // such a graph takes time that doubles with each level.
    std::vector<const AnimatedMaterial*> pending{this};
    std::unordered_set<const AnimatedMaterial*> searched{this};
    while (!pending.empty())
    {
        const AnimatedMaterial* next = pending.back();
        pending.pop_back();
        for (const Frame& frame : next->frames)
        {
            if (frame.material == material)
            {
                return true;
            }
            const auto* animated = dynamic_cast<const AnimatedMaterial*>(frame.material);
            if (animated != nullptr && searched.insert(animated).second)
            {
                pending.push_back(animated);
            }
        }
    }
    return false;
}

void AnimatedMaterial::AddRefFrames()
{
    for (const Frame& frame : frames)
    {
        AddMaterialReference(frame.material);
    }
}

void AnimatedMaterial::ReleaseFrames()
{
    for (const Frame& frame : frames)
    {
        ReleaseMaterial(frame.material);
    }
}

void AnimatedMaterial::MakeLightingPass()
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (materials == nullptr)
    {
        return;
    }
    for (Frame& frame : frames)
    {
        const MaterialResource* source = materials->FindHeldMaterial(frame.material);
        if (source == nullptr)
        {
            continue;
        }
        MaterialResource* copy = materials->CreateCopy(source->GetName(), "+Lighting");
        if (copy == nullptr)
        {
            continue;
        }
        copy->MakeLightingPass();
        Material* old = frame.material;
        frame.material = copy;
        materials->Release(old);
    }
}

} // namespace velmar
