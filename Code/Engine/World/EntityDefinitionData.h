// EntityDefinitionData: the data record of an entity definition, the shared
// description of a kind of object or character.
//
// An EntityDefinition holds one, and every Entity embeds its own copy (taken
// by Entity::SetDefinition), so later changes to a definition never reach
// entities that applied it. Both start from the same defaults, which are
// stored as written: no conversion to radians is applied to a default.
//
// Texts, names and rates are arrays indexed by the enums below, each in the
// order of the definition-file keywords that set them (the loader's tables
// follow the same order). A rate keeps the value drawn when its file was
// loaded together with the minimum and maximum as written; for the angular
// rates and the turn speed the value is in radians while the minimum and
// maximum stay in degrees.
//
//     const EntityDefinitionData& d = entity->GetDefinitionData();
//     float walk = d.GetRate(DefinitionRate::WalkSpeed).value;
//     const String& model = d.GetName(DefinitionName::Model);
#pragma once

#include "Foundation/String.h"
#include "Foundation/WideString.h"

#include <cstddef>
#include <cstdint>

namespace velmar
{

// The texts looked up in the string banks, with their keys.
enum class DefinitionText : int32_t
{
    DisplayName,
    Description,
    Description2,
    Count
};

// The named resources and scenes; the last nine are the movement animations.
enum class DefinitionName : int32_t
{
    Thumbnail,
    Model,
    Geometry,
    HUDSceneGraph2D,
    InventorySceneGraph2D,
    IdleAnimation,
    WalkAnimation,
    TurnLeftAnimation,
    TurnRightAnimation,
    RunAnimation,
    BackstepAnimation,
    StepAnimation,
    PickupAnimation,
    PutdownAnimation,
    Count
};

// The movement values drawn from a range when the file is loaded.
enum class DefinitionRate : int32_t
{
    AccelerationRate,
    DecelerationRate,
    AngularAccelerationRate, // radians
    AngularDecelerationRate, // radians
    WalkSpeed,
    RunSpeed,
    SidestepSpeed,
    BackstepSpeed,
    TurnSpeed, // radians
    MovementAnimationSpeed,
    Count
};

// The category of an inventory item.
enum class DefinitionCategory : int32_t
{
    Object = 0,
    Information = 1,
};

class EntityDefinitionData
{
public:
    struct Range
    {
        float value;
        float min;
        float max;
    };

    static constexpr size_t TextCount = static_cast<size_t>(DefinitionText::Count);
    static constexpr size_t NameCount = static_cast<size_t>(DefinitionName::Count);
    static constexpr size_t RateCount = static_cast<size_t>(DefinitionRate::Count);

    EntityDefinitionData();

    const WideString& GetText(DefinitionText which) const { return texts[Index(which)]; }
    const String& GetTextKey(DefinitionText which) const { return textKeys[Index(which)]; }
    void SetText(DefinitionText which, const String& key, const WideString& text);

    const String& GetName(DefinitionName which) const { return names[Index(which)]; }
    void SetName(DefinitionName which, const String& value) { names[Index(which)] = value; }

    const Range& GetRate(DefinitionRate which) const { return rates[Index(which)]; }
    void SetRate(DefinitionRate which, const Range& range) { rates[Index(which)] = range; }
    void SetRateValue(DefinitionRate which, float value) { rates[Index(which)].value = value; }

    DefinitionCategory GetCategory() const { return category; }
    void SetCategory(DefinitionCategory value) { category = value; }
    float GetInteractionDistance() const { return interactionDistance; }
    void SetInteractionDistance(float value) { interactionDistance = value; }
    float GetGroundSnapValue() const { return groundSnapValue; }
    void SetGroundSnapValue(float value) { groundSnapValue = value; }

private:
    template <class E>
    static size_t Index(E which)
    {
        return static_cast<size_t>(which);
    }

    WideString texts[TextCount];
    String textKeys[TextCount];
    String names[NameCount];
    DefinitionCategory category = DefinitionCategory::Object;
    Range rates[RateCount];
    float interactionDistance = 50.0f;
    float groundSnapValue = 0.0f;
};

} // namespace velmar
