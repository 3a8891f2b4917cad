// World: reading scene-graph files into the 3D tree. See World.h.
//
// A file, "SceneGraphs/" + name + ".txt", holds at its top level:
//     SceneGraph "name" { ... }      entity blocks and scene settings
//     Billboard "name" { ... }       a billboard resource
//     BillboardMaterials { ... }     material definitions (MaterialFile)
// Inside a SceneGraph block:
//     <class> "name" { ... }         an entity block, nested blocks its children
//     StartPosition x y z, StartAngle a, AmbientColour r g b
// and anything else there is ignored. An entity joins its parent only once
// its whole block was read; a failure releases it (and the children it has
// by then) and ends the file's load, keeping what earlier lines built.
#include "World/World.h"

#include "Foundation/AABB.h"
#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/Variable.h"
#include "Foundation/VariableContainer.h"
#include "Foundation/VariableType.h"
#include "Foundation/Vector3.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/MaterialFile.h"
#include "Graphics/Model.h"
#include "Graphics/ModelContainer.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "Graphics/TextureStage.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptSystem.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/BillboardContainerException.h"
#include "World/BillboardEntity.h"
#include "World/CollisionGeometry.h"
#include "World/CollisionGeometryContainer.h"
#include "World/Entity.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinition.h"
#include "World/EntityDefinitionContainer.h"
#include "World/EntityDefinitionData.h"
#include "World/Interaction.h"
#include "World/InteractionContainer.h"
#include "World/InteractionEntity.h"
#include "World/Light.h"
#include "World/NodeKinds.h"
#include "World/RenderableEntity.h"
#include "World/SceneGraph.h"
#include "World/SceneGraphFileLines.h"
#include "World/SetDefinitionException.h"

namespace velmar
{

namespace
{

// Pi / 180. EulerRotation lines are written in degrees while the entity is given radians, so 90 on
// the line becomes about 1.5708.
constexpr float DegreesToRadians = 0.017453292f;
// The height of a Bounds line's box, which gives only x and z.
constexpr float BoundsHalfHeight = 1000000.0f;
// Serves as the starting value of BillboardLines::material and as the sign that no other material
// was named: BillboardMaterial compares against it to decide whether a Material line conflicts
// with a RawMaterial. A Material line that spells out this very name therefore counts as none
// given.
const char* const DefaultBillboardMaterial = "+BillboardOneOne";
// The texture address mode CLAMP.
constexpr int32_t AddressClamp = 1;

// Which entities a property line applies to.
enum class Applies
{
    All,
    Renderable, // RenderableEntity and every class derived from it
    Light,
    Billboard,
};

// The property handlers cast the entity to RenderableEntity, Light or BillboardEntity without
// testing it again. This test, made through the Applies value in the handler's table row, is what
// makes those casts valid, so a row must never be wider than the class its handler casts to.
bool AppliesTo(Applies applies, const Entity& entity)
{
    switch (applies)
    {
    case Applies::All:
        return true;
    case Applies::Renderable:
        return entity.IsKind(EntityKind::Renderable);
    case Applies::Light:
        return entity.IsKind(EntityKind::Light);
    case Applies::Billboard:
        return entity.IsKind(EntityKind::Billboard);
    }
    return false;
}

// Only for passing straight into a log call; nothing here keeps the pointer.
const char* NameText(const Entity& entity)
{
    return entity.GetName().GetText();
}

// The handlers of the property lines: each logs its own error and answers
// false, or applies the line and answers true. The entity is of a class the
// line applies to.

bool ReadFunction(const ScriptNode& line, Entity& entity)
{
    // An empty string passes this test, unlike the one in ReadModel, and is then judged by the
    // function container like any other name.
    if (!line.IsString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), unnamed Function\r\n");
        return false;
    }
    const String function = line.GetString(1);
    ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    // The function has to be registered by the time the line is read, since it is looked up here
    // and not later when the entity runs. A missing container gives the same error as an unknown
    // name.
    if (functions == nullptr || !functions->Exists(function))
    {
        LogLine("Error: World::LoadSceneGraph(), the function %s does not exist\r\n", function.GetText());
        return false;
    }
    // The setter's own answer decides whether the line succeeds, so it can still fail the load
    // after the name was found.
    return entity.SetFunction(function);
}

// Checks every conflict before SetDefinition is called, so a line refused by one of these checks
// leaves the entity as it was. What the definition names decides which checks apply: one with
// neither a model nor a geometry fits an entity of any class.
bool ReadDefinition(const ScriptNode& line, Entity& entity)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), illegal Entity Definition\r\n");
        return false;
    }
    // An entity takes one definition at most; a second line is an error, not a replacement.
    if (entity.HasDefinition())
    {
        LogLine("Error: World::LoadSceneGraph(), the entity %s already has a definition\r\n", NameText(entity));
        return false;
    }
    const String name = line.GetString(1);
    EntityDefinitionContainer* definitions = EntityDefinitionContainer::GetInstance();
    const EntityDefinition* definition = definitions != nullptr ? definitions->Get(name) : nullptr;
    if (definition == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), illegal Entity Definition, the definition %s does not exist\r\n",
                name.GetText());
        return false;
    }
    const EntityDefinitionData& data = definition->GetData();
    const String& model = data.GetName(DefinitionName::Model);
    const String& geometry = data.GetName(DefinitionName::Geometry);
    if (!model.IsEmpty() || !geometry.IsEmpty())
    {
        if (!entity.IsKind(EntityKind::Renderable))
        {
            LogLine("Error: World::LoadSceneGraph(), the entity %s is not a RenderableEntity\r\n", NameText(entity));
            return false;
        }
        // The kind test just above makes this cast valid. Definition itself is open to all
        // entities in the table, so the table gives no such guarantee here.
        const auto& renderable = static_cast<const RenderableEntity&>(entity);
        // Only what the definition really names can clash. An entity that got its model from an
        // earlier Model line may still take a definition that names just a geometry, but not one
        // that names a model as well.
        if (!model.IsEmpty() && renderable.GetModel() != nullptr)
        {
            LogLine("Error: World::LoadSceneGraph(), the entity %s already has a model\r\n", NameText(entity));
            return false;
        }
        if (!geometry.IsEmpty() && renderable.GetCollisionGeometry() != nullptr)
        {
            LogLine("Error: World::LoadSceneGraph(), the entity %s already has a Geometry\r\n", NameText(entity));
            return false;
        }
    }
    // Exceptions are turned into a false answer because LoadEntity releases a half-read entity
    // only when a handler answers false. One that escaped from here would pass over that release
    // and the rest of the load's error handling.
    try
    {
        entity.SetDefinition(definition);
    }
    catch (SetDefinitionException::type code)
    {
        if (code == SetDefinitionException::Model)
        {
            LogLine("Error: World::LoadSceneGraph(), couldn't load Model %s\r\n", model.GetText());
        }
        else if (code == SetDefinitionException::Geometry)
        {
            LogLine("Error: World::LoadSceneGraph(), couldn't load Geometry %s\r\n", geometry.GetText());
        }
        else
        {
            LogLine("Error: World::LoadSceneGraph(), unknown error\r\n");
        }
        return false;
    }
    catch (...)
    {
        LogLine("Error: World::LoadSceneGraph(), unknown error\r\n");
        return false;
    }
    return true;
}

// Cannot fail the load: whatever GetSwitch makes of the argument is applied, and the other switch
// lines, Render, RenderIndividual, MainLit, Main and Static, work the same way.
bool ReadActive(const ScriptNode& line, Entity& entity)
{
    entity.SetActive(line.GetSwitch(1));
    return true;
}

bool ReadRender(const ScriptNode& line, Entity& entity)
{
    static_cast<RenderableEntity&>(entity).SetRenderFlag(RenderableEntity::RenderFlagRender, line.GetSwitch(1));
    return true;
}

bool ReadRenderIndividual(const ScriptNode& line, Entity& entity)
{
    static_cast<RenderableEntity&>(entity).SetRenderFlag(RenderableEntity::RenderFlagRenderIndividual,
                                                         line.GetSwitch(1));
    return true;
}

// The model's reference passes through three hands: the container gives one for loading, the
// entity takes its own in SetModel, and the loading one then goes to the script system's list or
// back to the container.
bool ReadModel(const ScriptNode& line, Entity& entity)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), unnamed Model\r\n");
        return false;
    }
    auto& renderable = static_cast<RenderableEntity&>(entity);
    // A model already set, by an earlier Model line for instance, makes this one an error. The
    // test comes before the load so that no reference has to be given back on this path.
    if (renderable.GetModel() != nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), the entity %s already has a model\r\n", NameText(entity));
        return false;
    }
    const String name = line.GetString(1);
    ModelContainer* models = ModelContainer::GetInstance();
    Model* model = models != nullptr ? models->GetModel(name, 0) : nullptr;
    if (model == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), couldn't load Model %s\r\n", name.GetText());
        return false;
    }
    // Has to come before the loading reference is handed on. Were that reference released first,
    // it could be the last one and the entity would be given a model that is already gone.
    renderable.SetModel(model);
    // The loading reference is the world-scope list's, given back when the
    // world is released; the entity took its own.
    if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
    {
        scripts->AddModel(model);
    }
    else
    {
        // Without a script system there is no list to hold the loading reference, so it is
        // returned at once and the entity's own keeps the model. models cannot be null here, since
        // a model was obtained from it.
        models->Release(model);
    }
    return true;
}

// Follows ReadModel step by step, with the same limit of one per entity and the same order: test
// for an earlier geometry, acquire, let the entity take its reference, then pass the acquired one
// on.
bool ReadGeometry(const ScriptNode& line, Entity& entity)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), unnamed Geometry\r\n");
        return false;
    }
    auto& renderable = static_cast<RenderableEntity&>(entity);
    if (renderable.GetCollisionGeometry() != nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), the entity %s already has a Geometry\r\n", NameText(entity));
        return false;
    }
    const String name = line.GetString(1);
    CollisionGeometryContainer* geometries = CollisionGeometryContainer::GetInstance();
    CollisionGeometry* geometry = geometries != nullptr ? geometries->Acquire(name) : nullptr;
    if (geometry == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), couldn't load Geometry %s\r\n", name.GetText());
        return false;
    }
    renderable.SetCollisionGeometry(geometry);
    // As for a model: the acquired reference is the world-scope list's.
    if (ZelScriptSystem* scripts = ZelScriptSystem::GetInstance())
    {
        scripts->AddCollisionGeometry(geometry);
    }
    else
    {
        geometries->Release(geometry);
    }
    return true;
}

bool ReadMainLit(const ScriptNode& line, Entity& entity)
{
    static_cast<RenderableEntity&>(entity).SetRenderFlag(RenderableEntity::RenderFlagMainLit, line.GetSwitch(1));
    return true;
}

// The keyword alone sets the flag and its arguments are not looked at, so "Frozen" followed by a
// word for off still freezes the entity. No line in the table clears it again.
bool ReadFrozen(const ScriptNode& /*line*/, Entity& entity)
{
    static_cast<RenderableEntity&>(entity).frozen = true;
    return true;
}

bool ReadType(const ScriptNode& line, Entity& entity)
{
    // Fetched before the line is checked so that the error can print it. The type is stored only
    // if the argument is a bare word, not a quoted string, and Light knows it.
    const String word = line.GetWord(1);
    const int32_t type = Light::GetTypeFromName(word);
    if (!line.IsWord(1) || type == Light::Unknown)
    {
        LogLine("Error: World::LoadSceneGraph(), unknown light type %s\r\n", word.GetText());
        return false;
    }
    static_cast<Light&>(entity).lightType = type;
    return true;
}

bool ReadMain(const ScriptNode& line, Entity& entity)
{
    static_cast<Light&>(entity).main = line.GetSwitch(1);
    return true;
}

// The three numbers are passed on as written; they are not scaled to unit length here.
bool ReadDirection(const ScriptNode& line, Entity& entity)
{
    if (!line.AreNumbers(1, 3))
    {
        LogLine("Error: World::LoadSceneGraph(), invalid Direction for entity %s\r\n", NameText(entity));
        return false;
    }
    static_cast<Light&>(entity).SetDirection(line.GetVector3(1));
    return true;
}

bool ReadDiffuseColour(const ScriptNode& line, Entity& entity)
{
    if (!line.AreNumbers(1, 3))
    {
        LogLine("Error: World::LoadSceneGraph(), invalid DiffuseColour for entity %s\r\n", NameText(entity));
        return false;
    }
    static_cast<Light&>(entity).SetDiffuseColour(line.GetVector3(1));
    return true;
}

bool ReadSpecularColour(const ScriptNode& line, Entity& entity)
{
    if (!line.AreNumbers(1, 3))
    {
        LogLine("Error: World::LoadSceneGraph(), invalid SpecularColour for entity %s\r\n", NameText(entity));
        return false;
    }
    static_cast<Light&>(entity).SetSpecularColour(line.GetVector3(1));
    return true;
}

// Works as a pair with ReadBounds: each tests its new value against what the other has set so far,
// so the two agree in whichever order they come. The order still matters for which lines are
// accepted. "Translation 150 0 150" followed by "Bounds 100 200 100 200" passes the bounds test,
// because 150 lies within 100 to 200 on both axes; with Bounds first, the box is tested against
// the translation the entity had before.
bool ReadTranslation(const ScriptNode& line, Entity& entity)
{
    if (!line.AreNumbers(1, 3))
    {
        LogLine("Error: World::LoadSceneGraph(), incomplete Translation for entity %s\r\n", NameText(entity));
        return false;
    }
    const Vector3 translation = line.GetVector3(1);
    if (!entity.boundsBox.Contains(translation))
    {
        LogLine("Error: World::LoadSceneGraph(), the translation is outside of the entity %s bounds\r\n",
                NameText(entity));
        return false;
    }
    entity.SetTranslation(translation);
    return true;
}

bool ReadEulerRotation(const ScriptNode& line, Entity& entity)
{
    if (!line.AreNumbers(1, 3))
    {
        LogLine("Error: World::LoadSceneGraph(), invalid EulerRotation for entity %s\r\n", NameText(entity));
        return false;
    }
    // The conversion is done on the whole vector, so "EulerRotation 0 90 0" reaches the entity as
    // about (0, 1.5708, 0).
    entity.SetEulerRotation(line.GetVector3(1) * DegreesToRadians);
    return true;
}

bool ReadScale(const ScriptNode& line, Entity& entity)
{
    if (!line.AreNumbers(1, 3))
    {
        LogLine("Error: World::LoadSceneGraph(), invalid Scale for entity %s\r\n", NameText(entity));
        return false;
    }
    entity.SetScale(line.GetVector3(1));
    return true;
}

bool ReadBounds(const ScriptNode& line, Entity& entity)
{
    // The order on the line is lowest x, highest x, lowest z, highest z: "Bounds -100 100 -50 50"
    // gives a box from (-100, -1000000, -50) to (100, 1000000, 50). The values are read before the
    // line is checked, but the box reaches the entity only after the test below. That test is
    // strict, so a box with no width in x or z is refused.
    const float minX = line.GetFloat(1);
    const float maxX = line.GetFloat(2);
    const float minZ = line.GetFloat(3);
    const float maxZ = line.GetFloat(4);
    AABB box;
    box.FromCorners(Vector3(minX, -BoundsHalfHeight, minZ), Vector3(maxX, BoundsHalfHeight, maxZ));
    // The entity's own translation, not its world position: the bounds hold
    // it in its parent's space.
    if (!line.AreNumbers(1, 4) || !(minX < maxX) || !(minZ < maxZ) || !box.Contains(entity.GetTranslation()))
    {
        LogLine("Error: World::LoadSceneGraph(), illegal entity bounds for %s\r\n", NameText(entity));
        return false;
    }
    entity.boundsBox = box;
    return true;
}

bool ReadInteraction(const ScriptNode& line, Entity& entity)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), unnamed Interaction\r\n");
        return false;
    }
    // The table lets this line through for every renderable entity, so the narrower class has to
    // be tested here before the cast below. The outcome differs by class: a light skips an
    // Interaction line quietly, while a renderable entity that is not an InteractionEntity fails
    // the load.
    if (!entity.IsKind(EntityKind::Interaction))
    {
        LogLine("Error: World::LoadSceneGraph(), the entity %s is not an InteractionEntity\r\n", NameText(entity));
        return false;
    }
    const String interactionName = line.GetString(1);
    InteractionContainer* interactions = InteractionContainer::GetInstance();
    Interaction* interaction = interactions != nullptr ? interactions->Get(interactionName) : nullptr;
    if (interaction == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), the interaction %s doesn't exist\r\n", interactionName.GetText());
        return false;
    }
    auto& holder = static_cast<InteractionEntity&>(entity);
    // An entity keeps its first interaction; the error names that one, which helps to find the
    // earlier line.
    if (holder.GetInteraction() != nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), the entity %s is already bound to an interaction, %s\r\n",
                NameText(entity), holder.GetInteraction()->GetName().GetText());
        return false;
    }
    holder.SetInteraction(interaction);
    return true;
}

bool ReadStatic(const ScriptNode& line, Entity& entity)
{
    entity.isStatic = line.GetSwitch(1);
    return true;
}

// The billboard must already be in the container when this line is read, as it is only looked up
// by name and not built from here.
bool ReadBillboardDefinition(const ScriptNode& line, Entity& entity)
{
    if (!line.IsString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), missing Definition\r\n");
        return false;
    }
    const String name = line.GetString(1);
    BillboardContainer* billboards = BillboardContainer::GetInstance();
    try
    {
        if (billboards == nullptr)
        {
            // Thrown just to be caught below, so that a missing container and an unknown name
            // share one error message.
            throw BillboardContainerException::NoSuchBillboard;
        }
        static_cast<BillboardEntity&>(entity).SetBillboard(billboards->Get(name));
    }
    catch (BillboardContainerException code)
    {
        if (code == BillboardContainerException::NoSuchBillboard)
        {
            LogLine("Error: World::LoadSceneGraph(), the BillboardDefinition %s does not exist\r\n", name.GetText());
        }
        else
        {
            LogLine("Error: World::LoadSceneGraph(), unknown error\r\n");
        }
        return false;
    }
    return true;
}

// All four numbers are required: "Colour 1 0 0" fails the load and no fourth value is filled in.
bool ReadColour(const ScriptNode& line, Entity& entity)
{
    if (!line.AreNumbers(1, 4))
    {
        LogLine("Error: World::LoadSceneGraph(), illegal entity Colour for %s\r\n", NameText(entity));
        return false;
    }
    static_cast<BillboardEntity&>(entity).SetColour(line.GetFloat(1), line.GetFloat(2), line.GetFloat(3),
                                                    line.GetFloat(4));
    return true;
}

// One row of the table that drives entity blocks. Adding a property means adding a handler and a
// row; LoadEntity and FindProperty need no change.
struct Property
{
    const char* keyword;
    Applies applies;
    // On an entity the line does not apply to: false skips it quietly, true
    // treats the keyword as not recognised (an illegal command).
    bool strict;
    // Called only with an entity that passed AppliesTo for this row. A false answer makes
    // LoadEntity release the entity.
    bool (*read)(const ScriptNode& line, Entity& entity);
};

// In the order the lines are matched: the first keyword that fits wins.
constexpr Property Properties[] = {
    {"Function", Applies::All, false, &ReadFunction},
    {"Definition", Applies::All, false, &ReadDefinition},
    {"Active", Applies::All, false, &ReadActive},
    {"Render", Applies::Renderable, false, &ReadRender},
    {"RenderIndividual", Applies::Renderable, false, &ReadRenderIndividual},
    {"Model", Applies::Renderable, false, &ReadModel},
    {"Geometry", Applies::Renderable, false, &ReadGeometry},
    {"MainLit", Applies::Renderable, false, &ReadMainLit},
    {"Frozen", Applies::Renderable, false, &ReadFrozen},
    {"Type", Applies::Light, false, &ReadType},
    {"Main", Applies::Light, false, &ReadMain},
    {"Direction", Applies::Light, false, &ReadDirection},
    {"DiffuseColour", Applies::Light, false, &ReadDiffuseColour},
    {"SpecularColour", Applies::Light, false, &ReadSpecularColour},
    {"Translation", Applies::All, false, &ReadTranslation},
    {"EulerRotation", Applies::All, false, &ReadEulerRotation},
    {"Scale", Applies::All, false, &ReadScale},
    {"Bounds", Applies::All, false, &ReadBounds},
    {"Interaction", Applies::Renderable, false, &ReadInteraction},
    {"Static", Applies::All, false, &ReadStatic},
    {"BillboardDefinition", Applies::Billboard, true, &ReadBillboardDefinition},
    {"Colour", Applies::Billboard, false, &ReadColour},
};

// The property that reads the line for this entity, null when none does.
// skip is set for a known keyword that this entity's class ignores.
const Property* FindProperty(const ScriptNode& line, const Entity& entity, bool& skip)
{
    // The null answer has two meanings and skip tells them apart. "Model" inside a light gives
    // null with skip true, and LoadEntity moves on to the next line. "BillboardDefinition" inside
    // a light is strict, so it gives null with skip false and ends as an illegal command, provided
    // it is not an entity class either.
    skip = false;
    for (const Property& property : Properties)
    {
        if (!line.IsKeyword(0, property.keyword))
        {
            continue;
        }
        if (AppliesTo(property.applies, entity))
        {
            return &property;
        }
        // A strict row does not end the search: the loop goes on through the remaining rows and
        // answers null when none of them fits.
        if (!property.strict)
        {
            skip = true;
            return nullptr;
        }
    }
    return nullptr;
}

// StartPosition, StartAngle and AmbientColour inside a SceneGraph block;
// anything else there, these with bad arguments included, is ignored.
void ReadSceneSetting(const ScriptNode& line, SceneGraph* root)
{
    VariableContainer* globals = VariableContainer::GetInstance();
    if (line.IsKeyword(0, "StartPosition") && line.AreNumbers(1, 3))
    {
        // The array is reached through its first element's name and the others through GetElement.
        // For "StartPosition 10 0 5", tokens 1, 2 and 3 go to elements 0, 1 and 2. A variable or
        // element that does not exist is passed over without an error, since a scene setting never
        // fails the load.
        Variable* head = globals != nullptr ? globals->Get("startPosition[0]") : nullptr;
        for (uint16_t i = 0; head != nullptr && i < 3; ++i)
        {
            if (Variable* element = head->GetElement(i))
            {
                element->SetFloat(VariableType::Float, line.GetFloat(1 + i));
            }
        }
    }
    else if (line.IsKeyword(0, "StartAngle") && line.IsNumber(1))
    {
        if (Variable* angle = globals != nullptr ? globals->Get("startAngle") : nullptr)
        {
            angle->SetFloat(VariableType::Float, line.GetFloat(1));
        }
    }
    else if (line.IsKeyword(0, "AmbientColour") && line.AreNumbers(1, 3) && root != nullptr)
    {
        root->ambientRed = line.GetFloat(1);
        root->ambientGreen = line.GetFloat(2);
        root->ambientBlue = line.GetFloat(3);
    }
}

// What a Billboard block's lines gave.
struct BillboardLines
{
    Texture* texture = nullptr; // one reference, given back by the loader
    String material = DefaultBillboardMaterial;
    String rawMaterial;
    bool hasRawMaterial = false;
    // These stay zero when the block gives no coordinates, and LoadBillboard hands them to
    // SetMaterial as they are.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// Takes the pointer by reference and clears it, so a repeated call does nothing and a null texture
// needs no test by the caller. Each reference in BillboardLines::texture is thus given back once.
void GiveBackTexture(Texture*& texture)
{
    TextureContainer* textures = TextureContainer::GetInstance();
    if (texture != nullptr && textures != nullptr)
    {
        textures->Release(texture);
    }
    texture = nullptr;
}

// Changes out only when the line is accepted. After a failure out may still hold the texture of an
// earlier line, which the caller has to give back.
bool ReadBillboardLine(const ScriptNode& line, const String& name, BillboardLines& out)
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (line.IsKeyword(0, "Texture"))
    {
        if (!line.IsNonEmptyString(1))
        {
            LogLine("Error: World::LoadSceneGraph(), unnamed Billboard %s Texture\r\n", name.GetText());
            return false;
        }
        const String textureName = line.GetString(1);
        TextureContainer* textures = TextureContainer::GetInstance();
        Texture* texture = textures != nullptr ? textures->GetTexture(textureName) : nullptr;
        if (texture == nullptr)
        {
            LogLine("Error: World::LoadSceneGraph(), Billboard %s, texture %s does not exist\r\n", name.GetText(),
                    textureName.GetText());
            return false;
        }
        // The old texture goes only after the new one was obtained. A failed lookup thus leaves
        // out unchanged, and naming the same texture twice never drops its count to zero in
        // between. The last Texture line of a block wins.
        GiveBackTexture(out.texture);
        out.texture = texture;
        return true;
    }
    if (line.IsKeyword(0, "Material"))
    {
        if (!line.IsNonEmptyString(1))
        {
            LogLine("Error: World::LoadSceneGraph(), unnamed Billboard %s Material\r\n", name.GetText());
            return false;
        }
        const String material = line.GetString(1);
        // Only the name is checked and kept. The material itself is made in BillboardMaterial once
        // the whole block was read, because it needs the texture and the Texture line may come
        // after this one.
        if (materials == nullptr || !materials->Exists(material))
        {
            LogLine("Error: World::LoadSceneGraph(), Billboard %s, material %s does not exist\r\n", name.GetText(),
                    material.GetText());
            return false;
        }
        out.material = material;
        return true;
    }
    if (line.IsKeyword(0, "RawMaterial"))
    {
        if (!line.IsNonEmptyString(1))
        {
            LogLine("Error: World::LoadSceneGraph(), unnamed Billboard %s RawMaterial\r\n", name.GetText());
            return false;
        }
        // Unlike Texture and Material, where a later line replaces the earlier one, a second
        // RawMaterial is an error.
        if (out.hasRawMaterial)
        {
            LogLine("Error: World::LoadSceneGraph(), Billboard %s already defines a RawMaterial\r\n", name.GetText());
            return false;
        }
        const String text = line.GetString(1);
        // The lookup is only a test that the name exists, made here so that the load stops at the
        // faulty line. The result is dropped, and BillboardMaterial looks the name up again to
        // take a reference.
        if (materials == nullptr || materials->FindMaterial(text) == nullptr)
        {
            LogLine("Error: World::LoadSceneGraph(), Billboard %s, material %s does not exist\r\n", name.GetText(),
                    text.GetText());
            return false;
        }
        out.rawMaterial = text;
        out.hasRawMaterial = true;
        return true;
    }
    // Tried after the named keywords and before the error. A false answer leads on to the comment
    // test, and whatever is no comment either is reported as illegal.
    if (ReadTexelCoords(line, out.x, out.y, out.width, out.height))
    {
        return true;
    }
    if (line.IsComment(0))
    {
        return true;
    }
    LogLine("Error: World::LoadSceneGraph(), illegal Billboard definition command on line %d\r\n",
            line.GetLine() + 1);
    return false;
}

// The material a billboard draws with, with one reference for the caller,
// or null after a logged error.
MaterialResource* BillboardMaterial(const String& name, const BillboardLines& lines)
{
    MaterialContainer* materials = MaterialContainer::GetInstance();
    if (materials == nullptr)
    {
        return nullptr;
    }
    // A raw material is used exactly as it was defined, with no texture put in and its address
    // modes untouched. The other path combines a named material with the block's texture.
    if (lines.hasRawMaterial)
    {
        if (lines.texture != nullptr || lines.material != DefaultBillboardMaterial)
        {
            LogLine("Error: World::LoadSceneGraph(), billboard %s defines both a raw material and a texture and/or "
                    "material\n",
                    name.GetText());
            return nullptr;
        }
        MaterialResource* raw = materials->FindMaterial(lines.rawMaterial);
        if (raw != nullptr)
        {
            // FindMaterial only looks up, while GetTextureMaterial below comes with a reference.
            // Taking one here makes both paths alike for LoadBillboard, which releases the
            // material once whichever way it was made.
            materials->AddReference(raw);
        }
        return raw;
    }
    MaterialResource* material = materials->GetTextureMaterial(lines.material, lines.texture);
    // The resource type is what makes the cast to StaticMaterial valid, and the count makes sure
    // there is a stage 0 to ask for. Materials of another type are returned with their address
    // modes unchanged.
    if (material != nullptr && material->GetResourceType() == ResourceType::StaticMaterial &&
        material->GetTextureCount() > 0)
    {
        // A billboard shows one picture: its edges must not wrap.
        if (TextureStage* stage = static_cast<StaticMaterial*>(material)->GetStage(0))
        {
            // With clamping, a sample that falls just outside the picture repeats the nearest edge
            // texel. With wrapping, filtering would blend in texels from the opposite edge and
            // show a thin line along the border.
            stage->addressU = AddressClamp;
            stage->addressV = AddressClamp;
            stage->addressW = AddressClamp;
        }
    }
    return material;
}

} // namespace

// Which words open an entity block depends on the types registered in the container. Without a
// container no line is an entity, so scene loading then treats such blocks as it treats unknown
// lines.
bool World::IsEntityType(const ScriptNode& line)
{
    EntityContainer* entities = EntityContainer::GetInstance();
    return entities != nullptr && line.IsWord(0) && entities->HasType(line.GetWord(0));
}

bool World::LoadSceneGraphs()
{
    for (const String& file : sceneGraphFiles)
    {
        // The empty block name selects every SceneGraph block of the file, and the last argument
        // has its billboards built too. The first failing file ends the loop, so later files are
        // not read; a world that recorded no files succeeds.
        if (!LoadSceneGraph(root, file, String(), true))
        {
            return false;
        }
    }
    return true;
}

bool World::LoadSceneGraph(Entity* parent, const String& file, const String& block, bool loadBillboards)
{
    // Handles the lines inside a chosen SceneGraph block. Only a failing entity makes it answer
    // false; a line that is neither an entity nor a known setting still counts as read.
    const auto entry = [this, parent](const ScriptNode& line) {
        if (IsEntityType(line))
        {
            return LoadEntity(line, parent);
        }
        // The scene settings are the world's: its root's ambient colour,
        // whichever parent this file is read under.
        ReadSceneSetting(line, static_cast<SceneGraph*>(root));
        return true;
    };
    // Handles the top-level blocks other than SceneGraph and tells the reader which of three
    // things happened: the block was read, it failed after an error, or its keyword is unknown.
    const auto other = [this, loadBillboards](const ScriptNode& line) {
        if (line.IsKeyword(0, "Billboard"))
        {
            // The condition groups as (not loading, or loaded) before the choice of answer. With
            // loadBillboards off, LoadBillboard is not called and the block passes as read.
            // BillboardMaterials blocks below do not depend on that flag.
            return !loadBillboards || LoadBillboard(line) ? SceneGraphLine::Read : SceneGraphLine::Failed;
        }
        if (line.IsKeyword(0, "BillboardMaterials"))
        {
            // The reader holds the definitions' creation references; the
            // world keeps it, so the materials last as long as the world.
            auto reader = std::make_unique<MaterialFile>();
            // The answer is kept in a variable because the reader is moved into the world's list
            // before it is examined. The reader is stored even after a failure, so materials
            // defined ahead of the bad line keep their references until the full release.
            const bool loaded = reader->LoadMaterial(String(), line.GetFirstChild());
            billboardMaterials.push_back(std::move(reader));
            if (!loaded)
            {
                LogLine("Error: World::LoadSceneGraph(), error during billboard material definition parsing\n");
                return SceneGraphLine::Failed;
            }
            return SceneGraphLine::Read;
        }
        return SceneGraphLine::Illegal;
    };
    return ReadSceneGraphFile("LoadSceneGraph", "SceneGraph", "SceneGraph", file, block, entry, other);
}

// Calls itself for nested blocks, so a child is complete and attached before its parent is. A
// failure unwinds the same way: if B inside A has a bad line, B is released and false returned,
// which ends A's loop, and A is released in turn. The caller must have checked the line with
// IsEntityType, since the first word is used as the class.
bool World::LoadEntity(const ScriptNode& line, Entity* parent)
{
    if (!line.IsNonEmptyString(1))
    {
        LogLine("Error: World::LoadSceneGraph(), unnamed entity\r\n");
        return false;
    }
    const String entityName = line.GetString(1);
    EntityContainer* entities = EntityContainer::GetInstance();
    if (entities == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), unknown error\r\n");
        return false;
    }
    // Names are unique across the whole container, not just among siblings, so two scene graphs
    // loaded together cannot both use a name.
    if (entities->Exists(entityName))
    {
        LogLine("Error: World::LoadSceneGraph(), an entity already exists with the name %s\r\n", entityName.GetText());
        return false;
    }
    Entity* entity = entities->Create(entityName, line.GetWord(0));
    if (entity == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), unknown error\r\n");
        return false;
    }

    bool ok = true;
    // Lines take effect strictly in file order, which matters for pairs such as Translation and
    // Bounds. The loop stops as soon as ok turns false, so nothing after the failing line is
    // applied.
    for (const ScriptNode* entry = line.GetFirstChild(); ok && entry != nullptr; entry = entry->GetNextSibling())
    {
        bool skip = false;
        // Property keywords are tried before entity classes, so a class that shared its name with
        // a keyword in the table could not be opened as a nested block here.
        if (const Property* property = FindProperty(*entry, *entity, skip))
        {
            ok = property->read(*entry, *entity);
        }
        else if (skip || entry->IsComment(0))
        {
            continue;
        }
        else if (IsEntityType(*entry))
        {
            // The recursive call attaches the child to this entity itself; there is nothing to add
            // here when it succeeds.
            ok = LoadEntity(*entry, entity);
        }
        else
        {
            LogLine("Error: World::LoadSceneGraph(), illegal command on line %d\r\n", entry->GetLine() + 1);
            ok = false;
        }
    }
    if (!ok)
    {
        // The entity has not joined its parent yet, so the tree needs no repair before the
        // release.
        entities->Release(entity);
        return false;
    }
    // With no parent the entity stays in the container, unattached, and the load still counts as
    // successful.
    if (parent != nullptr)
    {
        parent->AddChild(entity);
    }
    return true;
}

// Works in two stages: the block's lines are first gathered in BillboardLines, then turned into a
// material and a billboard. That leaves the lines free to come in any order and keeps failures in
// the first stage from leaving a billboard behind.
bool World::LoadBillboard(const ScriptNode& line)
{
    BillboardContainer* billboards = BillboardContainer::GetInstance();
    String billboardName;
    // Nothing is held yet at this point, so a refused name can return without giving anything
    // back.
    if (!ReadNewBlockName(line, "LoadSceneGraph", "Billboard", "a Billboard", billboards, billboardName))
    {
        return false;
    }

    BillboardLines lines;
    for (const ScriptNode* entry = line.GetFirstChild(); entry != nullptr; entry = entry->GetNextSibling())
    {
        if (!ReadBillboardLine(*entry, billboardName, lines))
        {
            // The failing line may follow a good Texture line, whose reference would otherwise be
            // lost.
            GiveBackTexture(lines.texture);
            return false;
        }
    }
    // A raw material brings its own picture, so only the other kind needs a Texture line. The
    // texture is null on this path, so there is no reference to give back.
    if (!lines.hasRawMaterial && lines.texture == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), No texture specified for the Billboard %s\r\n",
                billboardName.GetText());
        return false;
    }
    MaterialResource* material = BillboardMaterial(billboardName, lines);
    // The material's stage holds the texture now.
    GiveBackTexture(lines.texture);
    // Tested only after the texture was given back, so a material that could not be made does not
    // leave the block's texture reference behind.
    if (material == nullptr)
    {
        return false;
    }
    Billboard* billboard = billboards != nullptr ? billboards->Create(billboardName, String()) : nullptr;
    if (billboard != nullptr)
    {
        // The billboard has to be given the material before the release below gives up the
        // reference that BillboardMaterial returned.
        billboard->SetMaterial(material, lines.x, lines.y, lines.width, lines.height);
    }
    // Runs whether or not the billboard was created, which is why the failure is reported only
    // afterwards. The container needs no null test, because without one BillboardMaterial would
    // have returned null.
    MaterialContainer::GetInstance()->Release(static_cast<Material*>(material));
    if (billboard == nullptr)
    {
        LogLine("Error: World::LoadSceneGraph(), unknown error\r\n");
        return false;
    }
    return true;
}

} // namespace velmar
