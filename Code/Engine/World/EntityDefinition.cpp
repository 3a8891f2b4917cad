// EntityDefinition: reading one "EntityDefinition" block (see
// EntityDefinition.h).
#include "World/EntityDefinition.h"

#include "Foundation/LogFile.h"
#include "Foundation/MathUtil.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/StringContainer.h"
#include "Foundation/StringResource.h"
#include "World/EntityDefinitionContainer.h"

#include <iterator>

namespace velmar
{
namespace
{

// Degrees as written in definition files to radians in memory.
constexpr float DegreesToRadians = 0.017453292f;

// Keyword tables, each in the order of its enum.
constexpr const char* TextKeywords[] = {"DisplayName", "Description", "Description2"};
// ReadLine casts the table index straight to the enum, so the sizes must agree. The assertion
// checks only the count: two swapped words would still compile and store each text under the
// other's value.
static_assert(std::size(TextKeywords) == EntityDefinitionData::TextCount);

// The position is the enum value here too: "IdleAnimation" is at index 5, which is
// DefinitionName::IdleAnimation. A new name goes at the same place in both.
constexpr const char* NameKeywords[] = {
    "Thumbnail",         "Model",           "Geometry",          "HUDSceneGraph2D",
    "InventorySceneGraph2D", "IdleAnimation", "WalkAnimation",   "TurnLeftAnimation",
    "TurnRightAnimation", "RunAnimation",   "BackstepAnimation", "StepAnimation",
    "PickupAnimation",   "PutdownAnimation",
};
static_assert(std::size(NameKeywords) == EntityDefinitionData::NameCount);

// A rate's position gives its DefinitionRate, and inDegrees marks those whose drawn value ReadLine
// converts to radians.
struct RateKeyword
{
    const char* keyword;
    bool inDegrees;
};
constexpr RateKeyword RateKeywords[] = {
    {"AccelerationRate", false}, {"DecelerationRate", false}, {"AngularAccelerationRate", true},
    {"AngularDecelerationRate", true}, {"WalkSpeed", false}, {"RunSpeed", false},
    {"SidestepSpeed", false}, {"BackstepSpeed", false}, {"TurnSpeed", true},
    {"MovementAnimationSpeed", false},
};
static_assert(std::size(RateKeywords) == EntityDefinitionData::RateCount);

// Each word carries its own enum value, so unlike the tables above this one does not depend on
// order.
struct CategoryWord
{
    const char* word;
    DefinitionCategory category;
};
constexpr CategoryWord CategoryWords[] = {
    {"Object", DefinitionCategory::Object},
    {"Information", DefinitionCategory::Information},
};

void LogIllegal(const char* keyword, const String& filePath, int line)
{
    LogLine("Error: EntityDefinitionContainer::Load(), illegal %s command in file %s, line %d\r\n", keyword,
            filePath.GetText(), line);
}

} // namespace

EntityDefinition::EntityDefinition() : Resource(ResourceType::EntityDefinition) {}

EntityDefinition::~EntityDefinition() = default;

// A null line is accepted and gives a definition that has only its defaults. Otherwise the
// children are applied in file order, which is why the last of a repeated keyword counts.
EntityDefinition* EntityDefinition::Load(const String& name, const String& path, const ScriptNode* line)
{
    EntityDefinitionContainer* container = EntityDefinitionContainer::GetInstance();
    if (container == nullptr)
    {
        return nullptr;
    }
    EntityDefinition* definition = container->Create(name, String());
    if (definition == nullptr)
    {
        return nullptr;
    }
    definition->SetFilePath(path);
    for (const ScriptNode* child = line != nullptr ? line->GetFirstChild() : nullptr; child != nullptr;
         child = child->GetNextSibling())
    {
        if (!definition->ReadLine(*child, path))
        {
            // Lines before the bad one have already changed the definition, so it is given back
            // whole instead of staying in the container half filled.
            container->Release(definition);
            return nullptr;
        }
    }
    return definition;
}

// The first word is tried against each keyword group in turn. Once it matches, that branch decides
// the result: a bad parameter fails at once and no later group is tried.
bool EntityDefinition::ReadLine(const ScriptNode& line, const String& path)
{
    const int lineNumber = line.GetLine() + 1;

    for (size_t i = 0; i < std::size(TextKeywords); ++i)
    {
        if (!line.IsKeyword(0, TextKeywords[i]))
        {
            continue;
        }
        if (!line.IsNonEmptyString(1))
        {
            LogIllegal(TextKeywords[i], path, lineNumber);
            return false;
        }
        const String key = line.GetString(1);
        StringContainer* strings = StringContainer::GetInstance();
        // The text is looked up now and stored beside its key, so the string must already be
        // loaded. Having no string container at all is handled like an unknown key and fails the
        // block.
        const StringResource* text = strings != nullptr ? strings->Get(key) : nullptr;
        if (text == nullptr)
        {
            LogLine("Error: EntityDefinitionContainer::Load(), illegal %s, the string %s does not exist\r\n",
                    TextKeywords[i], key.GetText());
            return false;
        }
        data.SetText(static_cast<DefinitionText>(i), key, text->GetText());
        return true;
    }

    for (size_t i = 0; i < std::size(NameKeywords); ++i)
    {
        if (!line.IsKeyword(0, NameKeywords[i]))
        {
            continue;
        }
        if (!line.IsNonEmptyString(1))
        {
            LogIllegal(NameKeywords[i], path, lineNumber);
            return false;
        }
        data.SetName(static_cast<DefinitionName>(i), line.GetString(1));
        return true;
    }

    if (line.IsKeyword(0, "Category"))
    {
        if (!line.IsWord(1))
        {
            LogLine("Error: EntityDefinitionContainer::Load(), missing Category parameter in file %s, line %d\r\n",
                    path.GetText(), lineNumber);
            return false;
        }
        // A word that matches no row falls out of the loop and is logged as illegal, leaving the
        // category as it was.
        for (const CategoryWord& word : CategoryWords)
        {
            if (line.IsKeyword(1, word.word))
            {
                data.SetCategory(word.category);
                return true;
            }
        }
        LogIllegal("Category", path, lineNumber);
        return false;
    }

    for (size_t i = 0; i < std::size(RateKeywords); ++i)
    {
        if (!line.IsKeyword(0, RateKeywords[i].keyword))
        {
            continue;
        }
        if (!line.IsNumber(1))
        {
            LogIllegal(RateKeywords[i].keyword, path, lineNumber);
            return false;
        }
        EntityDefinitionData::Range range{};
        range.min = line.GetFloat(1);
        // Without a second number both bounds are equal: "WalkSpeed 100" gives min 100 and max
        // 100.
        range.max = line.IsNumber(2) ? line.GetFloat(2) : range.min;
        range.value = RandomFloat(range.min, range.max);
        if (RateKeywords[i].inDegrees)
        {
            // Only the drawn value is converted, after the draw, and the bounds stay as written.
            // For "TurnSpeed 90 180" with a draw of 120, value becomes about 2.094 while min and
            // max remain 90 and 180.
            range.value *= DegreesToRadians;
        }
        data.SetRate(static_cast<DefinitionRate>(i), range);
        return true;
    }

    // These two keywords take a single number that is stored as written, with no range, draw or
    // conversion, so they share one parameter check.
    if (line.IsKeyword(0, "InteractionDistance") || line.IsKeyword(0, "GroundSnapValue"))
    {
        const bool distance = line.IsKeyword(0, "InteractionDistance");
        if (!line.IsNumber(1))
        {
            LogIllegal(distance ? "InteractionDistance" : "GroundSnapValue", path, lineNumber);
            return false;
        }
        if (distance)
        {
            data.SetInteractionDistance(line.GetFloat(1));
        }
        else
        {
            data.SetGroundSnapValue(line.GetFloat(1));
        }
        return true;
    }

    // Comment lines reach this point because they match no keyword, and they must be accepted
    // before the error below. Any other unknown first word, such as a misspelt keyword, fails the
    // whole block.
    if (line.IsComment(0))
    {
        return true;
    }
    LogIllegal("Definition", path, lineNumber);
    return false;
}

} // namespace velmar
