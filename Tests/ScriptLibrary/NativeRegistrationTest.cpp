// Registration of the natives: the order table of all 465 names, what a real
// script system registers for the families built so far (the rows that
// exist, each at its place in that order, nothing of the others), the
// declaration rows' signatures, and the refusal of a name declared twice.
#include "ScriptLibrary/NativeOrder.h"

#include "Script/ZelScriptFunction.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "Script/ZelScriptNativeDeclaration.h"
#include "ScriptLibrary/CoreFunctions.h"
#include "ScriptLibrary/ScriptLibraryBindings.h"
#include "ScriptLibraryFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace velmar
{
namespace
{

using test::ScriptLibraryFixture;

// Filters the order table down to the given families and keeps its order, which makes the result
// the reference for table rows and registered functions alike. An empty set gives an empty list.
std::vector<std::string> OrderNamesOf(const std::set<NativeFamily>& families)
{
    std::vector<std::string> names;
    for (const NativeOrderEntry& entry : GetNativeOrder())
    {
        if (families.count(entry.family) != 0)
        {
            names.emplace_back(entry.name);
        }
    }
    return names;
}

// A set loses order and repeats, so it tells which families are built and nothing more; their
// sequence is tested on GetBuiltFamilies directly.
std::set<NativeFamily> BuiltFamilies()
{
    std::set<NativeFamily> families;
    for (const ScriptLibraryFamily& family : ScriptLibraryBindings::GetBuiltFamilies())
    {
        families.insert(family.family);
    }
    return families;
}

// The length of the table, the sum of the family sizes and the uniqueness of the names have to
// agree. Family numbers may stay equal or rise from one entry to the next but not fall, which
// makes each family one unbroken block.
TEST(NativeOrder, HoldsAll465NamesOnceWithFamiliesInRegistrationOrder)
{
    const auto order = GetNativeOrder();
    // Has to stop the test on a wrong size, as the fixed places below reach up to 463.
    ASSERT_EQ(order.size(), 465u);
    std::set<std::string> names;
    int familySizes = 0;
    for (int family = 0; family < NativeFamilyCount; ++family)
    {
        // The cast takes the families to be numbered from 0 to NativeFamilyCount - 1.
        familySizes += GetNativeFamilySize(static_cast<NativeFamily>(family));
    }
    EXPECT_EQ(familySizes, 465);
    int previousFamily = 0;
    for (const NativeOrderEntry& entry : order)
    {
        EXPECT_TRUE(names.insert(entry.name).second) << "twice: " << entry.name;
        EXPECT_GE(static_cast<int>(entry.family), previousFamily) << entry.name;
        previousFamily = static_cast<int>(entry.family);
    }
    EXPECT_STREQ(order.front().name, "Stop");
    // Places at the borders of families: Core's 27 names fill 0 to 26, so Math starts at 27, and
    // its 17 names put the first of Vector2 at 44.
    EXPECT_STREQ(order[27].name, "Squared");
    EXPECT_STREQ(order[44].name, "ZeroVector2");
    EXPECT_STREQ(order[463].name, "StopModelVertexAnimation");
    EXPECT_STREQ(order.back().name, "GetDefinition");
    EXPECT_EQ(order.back().family, NativeFamily::Definition);
    EXPECT_EQ(FindNativeOrderIndex("CallFunction"), 22);
    // Lookup respects case: the lower-case spelling is a different name, and -1 is the answer for
    // a name that is not in the table.
    EXPECT_EQ(FindNativeOrderIndex("callfunction"), -1);
    EXPECT_STREQ(GetNativeFamilyName(NativeFamily::VertexAnimation), "VertexAnimation");
}

// The families are counted from the entries themselves and compared as whole maps, so a family
// missing on either side fails just as a wrong number does. The sizes listed add up to 465; a new
// native changes its family's number here and the totals in the test above.
TEST(NativeOrder, FamilySizesAreThoseOfTheirRoutines)
{
    const std::map<NativeFamily, int> sizes = {
        {NativeFamily::Core, 27},       {NativeFamily::Math, 17},        {NativeFamily::Vector2, 16},
        {NativeFamily::Vector3, 24},    {NativeFamily::Matrix3, 11},     {NativeFamily::Matrix4, 12},
        {NativeFamily::Entity2D, 74},   {NativeFamily::Entity, 134},     {NativeFamily::Resource, 31},
        {NativeFamily::Input, 6},       {NativeFamily::World, 48},       {NativeFamily::Sound, 11},
        {NativeFamily::File, 3},        {NativeFamily::Interaction, 47}, {NativeFamily::VertexAnimation, 3},
        {NativeFamily::Definition, 1},
    };
    std::map<NativeFamily, int> counted;
    for (const NativeOrderEntry& entry : GetNativeOrder())
    {
        // Indexing the map creates a family's count at 0 when it is first met.
        ++counted[entry.family];
    }
    EXPECT_EQ(counted, sizes);
}

// The names of a family's rows, as its table lists them.
std::vector<std::string> RowNamesOf(const ScriptLibraryFamily& family)
{
    std::vector<std::string> rows;
    for (const ZelScriptNativeDeclaration& row : family.rows())
    {
        rows.emplace_back(row.GetName());
    }
    return rows;
}

// Every row of a built family, in the order of the built families.
std::vector<std::string> BuiltRowNames()
{
    std::vector<std::string> names;
    for (const ScriptLibraryFamily& family : ScriptLibraryBindings::GetBuiltFamilies())
    {
        const std::vector<std::string> rows = RowNamesOf(family);
        names.insert(names.end(), rows.begin(), rows.end());
    }
    return names;
}

// Whether every name of rows stands in order, each once, in names.
bool IsSubsequence(const std::vector<std::string>& rows, const std::vector<std::string>& names)
{
    // The search resumes from here and moves forward only, so a name that stands before the last
    // match is not found again.
    auto next = names.begin();
    for (const std::string& row : rows)
    {
        next = std::find(next, names.end(), row);
        if (next == names.end())
        {
            return false;
        }
        // Steps past the match, so a repeated row needs a second occurrence: {"A", "A"} against A,
        // B, C, D fails at its second "A".
        ++next;
    }
    return true;
}

// Tests the helper itself, since the registration tests below rest on it. {"C", "B"} fails because
// after "C" the search has "D" left to look at.
TEST(NativeRegistration, SubsequenceTestAcceptsRowsInOrderOnly)
{
    const std::vector<std::string> order = {"A", "B", "C", "D"};
    EXPECT_TRUE(IsSubsequence({"A", "C", "D"}, order));
    EXPECT_TRUE(IsSubsequence({}, order));
    EXPECT_FALSE(IsSubsequence({"C", "B"}, order));
    EXPECT_FALSE(IsSubsequence({"A", "A"}, order));
    EXPECT_FALSE(IsSubsequence({"A", "E"}, order));
}

// A family registers the rows whose parts exist, each at its place: never
// a row out of order, twice, or of another family.
TEST(NativeRegistration, EachBuiltFamilyTableIsInOrderWithinItsSliceOfTheOrderTable)
{
    for (const ScriptLibraryFamily& family : ScriptLibraryBindings::GetBuiltFamilies())
    {
        const std::vector<std::string> rows = RowNamesOf(family);
        // An empty list is a subsequence of any list, so the check below would pass for a family
        // without rows. That case has to be ruled out separately.
        EXPECT_FALSE(rows.empty()) << GetNativeFamilyName(family.family);
        EXPECT_TRUE(IsSubsequence(rows, OrderNamesOf({family.family}))) << GetNativeFamilyName(family.family);
    }
}

// Stricter than the test above, which lets a family leave rows out: equality also fails when one
// of the family's names has no row in its table.
TEST(NativeRegistration, EveryBuiltFamilyRegistersWhole)
{
    for (const ScriptLibraryFamily& family : ScriptLibraryBindings::GetBuiltFamilies())
    {
        EXPECT_EQ(RowNamesOf(family), OrderNamesOf({family.family})) << GetNativeFamilyName(family.family);
    }
}

TEST(NativeRegistration, BuiltFamiliesComeInRegistrationOrder)
{
    // Starts below 0, the lowest family number, so that the strict comparison lets the first
    // family through.
    int previous = -1;
    for (const ScriptLibraryFamily& family : ScriptLibraryBindings::GetBuiltFamilies())
    {
        // Strictly greater, where the order table allows equal neighbours: there a family has many
        // entries, while here a second entry for the same family would declare its rows twice.
        EXPECT_GT(static_cast<int>(family.family), previous) << GetNativeFamilyName(family.family);
        previous = static_cast<int>(family.family);
    }
    // The expected set is spelled out instead of being derived, so adding or dropping a built
    // family has to be repeated here.
    EXPECT_EQ(BuiltFamilies(), (std::set<NativeFamily>{NativeFamily::Core, NativeFamily::Math, NativeFamily::Vector2,
                                                       NativeFamily::Vector3, NativeFamily::Matrix3, NativeFamily::Matrix4,
                                                       NativeFamily::Entity2D, NativeFamily::Entity, NativeFamily::Resource,
                                                       NativeFamily::Input, NativeFamily::World, NativeFamily::Sound,
                                                       NativeFamily::File, NativeFamily::Interaction,
                                                       NativeFamily::VertexAnimation,
                                                       NativeFamily::Definition}));
}

// Adds nothing to the fixture. It gives the tests that look at the registered functions a suite
// name of their own.
class NativeRegistrationSystem : public ScriptLibraryFixture
{
};

// Handles are handed out in creation order by a fresh registry, so sorting
// the registered functions by handle gives the order they were declared in.
TEST_F(NativeRegistrationSystem, RegistersTheBuiltFamiliesInOrderAndNothingElse)
{
    std::vector<const ZelScriptFunction*> functions;
    // The order in which the container hands out its entries is not relied on; the pointers are
    // gathered first and put in order by handle afterwards.
    for (const auto& entry : system->GetFunctions().GetResources())
    {
        functions.push_back(entry.second);
    }
    std::sort(functions.begin(), functions.end(),
              [](const ZelScriptFunction* a, const ZelScriptFunction* b) { return a->GetHandle() < b->GetHandle(); });
    std::vector<std::string> registered;
    for (const ZelScriptFunction* function : functions)
    {
        EXPECT_TRUE(function->IsNative()) << function->GetName().GetText();
        registered.emplace_back(function->GetName().GetText());
    }
    // Equality rules out surplus functions as well as missing ones. The line after it holds the
    // same list against the order table, which does not depend on the family tables.
    EXPECT_EQ(registered, BuiltRowNames());
    EXPECT_TRUE(IsSubsequence(registered, OrderNamesOf(BuiltFamilies())));
    EXPECT_EQ(NewLog(), "");
}

// Walks the whole order table and checks in both directions: a name with a row must be found in
// the system, and a name without one must not. Comparing the two truth values catches either fault
// in a single check.
TEST_F(NativeRegistrationSystem, NativesOfRowsNotBuiltAreNotRegistered)
{
    const std::vector<std::string> built = BuiltRowNames();
    for (const NativeOrderEntry& entry : GetNativeOrder())
    {
        const bool isBuilt = std::find(built.begin(), built.end(), entry.name) != built.end();
        EXPECT_EQ(system->GetFunctions().Find(entry.name) != nullptr, isBuilt) << entry.name;
    }
}

struct SignatureCase
{
    const char* name;
    VariableType result;
    // A kind and an array size per parameter. The size is 0 for a single value, the element count
    // for an array of fixed length, and -1 for an array parameter without one, such as that of
    // ArraySize.
    std::vector<std::pair<VariableType, int32_t>> parameters;
};

std::ostream& operator<<(std::ostream& out, const SignatureCase& c)
{
    return out << c.name;
}

class NativeSignatures : public ScriptLibraryFixture, public testing::WithParamInterface<SignatureCase>
{
};

// Kinds and sizes are kept in two lists that belong together by index. They are paired up and
// compared as a whole, so a missing, surplus or misplaced parameter fails, not just a wrong kind.
TEST_P(NativeSignatures, DeclareTheResultKindAndParameters)
{
    const SignatureCase& c = GetParam();
    const ZelScriptFunction& function = Function(c.name);
    EXPECT_EQ(function.GetResultKind(), c.result);
    std::vector<std::pair<VariableType, int32_t>> parameters;
    for (int32_t i = 0; i < function.GetParameterCount(); ++i)
    {
        parameters.emplace_back(function.GetParameterKinds()[i], function.GetParameterSizes()[i]);
    }
    EXPECT_EQ(parameters, c.parameters);
}

constexpr VariableType I = VariableType::Int;
constexpr VariableType F = VariableType::Float;
constexpr VariableType S = VariableType::String;
// Serves both as a result kind, as for Stop, and as a parameter kind, as for the array given to
// ArraySize.
constexpr VariableType A = VariableType::Undefined;

// Clamp's first parameter is declared as a single Float like its two bounds, although the native
// writes its result through it, and its own result kind is Undefined. Abs takes and returns an
// Int, which fits its result of 3 for -3.7.
INSTANTIATE_TEST_SUITE_P(
    CoreAndMath, NativeSignatures,
    testing::Values(SignatureCase{"Stop", A, {}}, SignatureCase{"WaitFrames", A, {{I, 0}}},
                    SignatureCase{"WaitTime", A, {{F, 0}}}, SignatureCase{"ArraySize", I, {{A, -1}}},
                    SignatureCase{"ArrayFindLast", I, {{A, -1}, {A, 0}, {I, 0}}},
                    SignatureCase{"AppendStringFormatted", A, {{A, 0}, {A, 0}, {S, 0}}},
                    SignatureCase{"NumberToString", S, {{A, 0}}}, SignatureCase{"CallFunction", A, {{S, 0}}},
                    SignatureCase{"RandomArray", I, {{A, -1}, {I, 0}, {I, 0}}},
                    SignatureCase{"GetSubstring", S, {{S, 0}, {I, 0}, {I, 0}}},
                    SignatureCase{"Pow", F, {{F, 0}, {F, 0}, {F, 0}}}, SignatureCase{"Clamp", A, {{F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"RandomInteger", I, {{I, 0}, {I, 0}}}, SignatureCase{"Abs", I, {{I, 0}}},
                    SignatureCase{"Sign", F, {{F, 0}}}));

// The sizes carry the shape: 2 and 3 for vectors, 9 and 16 for matrices. SetMatrix3 has ten
// parameters, its array of 9 and nine single values. ProjectVector3 takes three single floats
// after its array, where ScreenProject takes an array of 2.
INSTANTIATE_TEST_SUITE_P(
    VectorsMatricesAndInput, NativeSignatures,
    testing::Values(SignatureCase{"ZeroVector2", A, {{F, 2}}}, SignatureCase{"SetVector2", A, {{F, 2}, {F, 0}, {F, 0}}},
                    SignatureCase{"MultiplyAddVector2", A, {{F, 2}, {F, 2}, {F, 0}, {F, 2}}},
                    SignatureCase{"DotProduct2", F, {{F, 2}, {F, 2}}},
                    SignatureCase{"LerpVector2", A, {{F, 2}, {F, 2}, {F, 2}, {F, 0}}},
                    SignatureCase{"SetVector3", A, {{F, 3}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"CrossProduct3", A, {{F, 3}, {F, 3}, {F, 3}}},
                    SignatureCase{"ProjectVector3", A, {{F, 3}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"ScreenProject", A, {{F, 3}, {F, 2}}},
                    SignatureCase{"XZDistanceSquaredVector3", F, {{F, 3}, {F, 3}}},
                    SignatureCase{"SetMatrix3", A, {{F, 9}, {F, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"TranslateMatrix3", A, {{F, 9}, {F, 2}}},
                    SignatureCase{"TransformVector2", A, {{F, 2}, {F, 2}, {F, 9}}},
                    SignatureCase{"ScaleMatrix4", A, {{F, 16}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"TransformVector3", A, {{F, 3}, {F, 3}, {F, 16}}},
                    SignatureCase{"LookAtMatrix4", A, {{F, 16}, {F, 3}, {F, 3}, {F, 3}}},
                    SignatureCase{"IsKeyHeld", I, {{I, 0}}}, SignatureCase{"GetMousePosition", I, {{F, 2}}},
                    SignatureCase{"WasMouseButtonPressed", I, {{I, 0}}}));

// Natives with similar names differ in shape: SetEntityTranslation takes three single floats after
// its Int, SetEntityTranslationVector one array of 3. In the same way GetCameraNearFar has an
// array of 2 and SetCameraNearFar two floats. GetEntityLocalTransform has a Float result besides
// its array of 16, while its Set counterpart has none. Names must match the registered ones letter
// for letter, IsStaticInteractionPageAcivated included.
INSTANTIATE_TEST_SUITE_P(
    Entity, NativeSignatures,
    testing::Values(SignatureCase{"CreateEntity", I, {{S, 0}, {S, 0}}},
                    SignatureCase{"CreateEntityFromDefinition", I, {{S, 0}, {S, 0}, {S, 0}}},
                    SignatureCase{"ReleaseEntity", A, {{I, 0}}}, SignatureCase{"GetEntityName", S, {{I, 0}}},
                    SignatureCase{"GetEntityCount", I, {}}, SignatureCase{"SetEntityFunction", A, {{I, 0}, {S, 0}}},
                    SignatureCase{"GetEntityFSMState", S, {{I, 0}}}, SignatureCase{"LoadGeometry", I, {{S, 0}}},
                    SignatureCase{"SetEntityTranslation", A, {{I, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"SetEntityTranslationVector", A, {{I, 0}, {F, 3}}},
                    SignatureCase{"GetEntityYEulerRotation", F, {{I, 0}}},
                    SignatureCase{"GetEntityLocalTransform", F, {{I, 0}, {F, 16}}},
                    SignatureCase{"SetEntityLocalTransform", A, {{I, 0}, {F, 16}}},
                    SignatureCase{"GetEntityAngularVelocity", A, {{I, 0}, {F, 3}}},
                    SignatureCase{"GetCameraNearFar", A, {{I, 0}, {F, 2}}},
                    SignatureCase{"SetCameraNearFar", A, {{I, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"GetFollowCameraEntity", I, {{I, 0}}},
                    SignatureCase{"SetBillboardEntityColour", A, {{I, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"SetEntityDefinition", A, {{I, 0}, {I, 0}}},
                    SignatureCase{"AddSplinePointAsCurve", A, {{I, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"TerminateSpline", A, {{I, 0}}},
                    SignatureCase{"RegisterEntityCollision", I, {{S, 0}, {I, 0}, {I, 0}}},
                    SignatureCase{"EntitiesCollidedThisFrame", I, {{I, 0}}},
                    SignatureCase{"UnregisterEntityCollision", A, {{I, 0}}},
                    SignatureCase{"SetActorAnimation", A, {{I, 0}, {I, 0}, {F, 0}, {I, 0}}},
                    SignatureCase{"SetActorHeadLookTarget", A, {{I, 0}, {F, 3}}},
                    SignatureCase{"GetActorHeadHeight", F, {{I, 0}}},
                    SignatureCase{"GetActorTargetAngle", F, {{I, 0}, {F, 3}}},
                    SignatureCase{"SetNPCSplineEndFunction", A, {{I, 0}, {S, 0}}},
                    SignatureCase{"SetEntityInteraction", A, {{I, 0}, {I, 0}}},
                    SignatureCase{"DoesEntityHaveInteraction", I, {{I, 0}}},
                    SignatureCase{"StartInteraction", A, {{I, 0}, {I, 0}, {I, 0}}},
                    SignatureCase{"StopInteraction", A, {}},
                    SignatureCase{"GetInteractionPageListItem", S, {{I, 0}, {S, 0}, {S, 0}, {I, 0}}},
                    SignatureCase{"SetInteractionGotoPage", S, {{I, 0}, {S, 0}, {S, 0}}},
                    SignatureCase{"SetInteractionControlResourceName", S, {{I, 0}, {S, 0}, {S, 0}, {S, 0}}},
                    SignatureCase{"IsStaticInteractionPageAcivated", I, {{I, 0}, {S, 0}}},
                    SignatureCase{"SetPlayerTurnToAngle", A, {{I, 0}, {F, 0}}},
                    SignatureCase{"SetPlayerControl", A, {{I, 0}}}, SignatureCase{"GetPlayerControl", I, {}},
                    SignatureCase{"WasActionButtonPressed", I, {}},
                    SignatureCase{"SetPlayerActionButton", A, {{I, 0}}},
                    SignatureCase{"GetCurrentInventoryEntity", I, {}},
                    SignatureCase{"PlayerDropInventoryEntity", A, {{I, 0}, {F, 3}}},
                    SignatureCase{"InitialiseRadar", A, {{S, 0}}},
                    SignatureCase{"AddRadarPip", I, {{I, 0}, {I, 0}, {I, 0}}},
                    SignatureCase{"GetRadarWorldStep", F, {}},
                    SignatureCase{"ShowRadarPipType", A, {{I, 0}, {I, 0}}}));

// CreateMaterial and GetSoundSystemVolume have empty lists, so a parameter added to either of them
// would fail here. SetBillboardProperties is the mixed one: two Ints, a String and four Floats, in
// that order.
INSTANTIATE_TEST_SUITE_P(
    ResourcesSoundFilesAndDefinitions, NativeSignatures,
    testing::Values(SignatureCase{"LoadTexture", I, {{S, 0}}}, SignatureCase{"CreateMaterial", I, {}},
                    SignatureCase{"SetBillboardProperties", A, {{I, 0}, {I, 0}, {S, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"SetLightAttenuation", A, {{I, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"SetAnimatedMaterialFrame", A, {{I, 0}, {I, 0}}},
                    SignatureCase{"LoadSound", I, {{S, 0}, {I, 0}}},
                    SignatureCase{"PlaySound", I, {{I, 0}, {F, 0}, {F, 0}, {I, 0}}},
                    SignatureCase{"GetSoundChannelVolume", F, {{I, 0}}}, SignatureCase{"GetSoundSystemVolume", F, {}},
                    SignatureCase{"AppendFile", A, {{S, 0}, {S, 0}}},
                    SignatureCase{"SetModelVertexAnimation", A, {{I, 0}, {I, 0}}},
                    SignatureCase{"GetDefinition", I, {{S, 0}}}));

// GetEntity2DColour declares four single Floats, not an array of 4, whereas GetEntity2DSize takes
// an array of 2 and GetEntity2DWorldTransform one of 9. GetSaveGameFileList has its array without
// a fixed length between a String and an Int.
INSTANTIATE_TEST_SUITE_P(
    Entity2DAndSaveGames, NativeSignatures,
    testing::Values(SignatureCase{"CreateEntity2D", I, {{S, 0}, {S, 0}}},
                    SignatureCase{"GetEntity2DSize", A, {{I, 0}, {F, 2}}},
                    SignatureCase{"GetEntity2DWorldTransform", F, {{I, 0}, {F, 9}}},
                    SignatureCase{"GetEntity2DColour", A, {{I, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"SetSprite2DProperties", A, {{I, 0}, {I, 0}, {I, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"GetTextPixelWidth", F, {{S, 0}, {I, 0}}},
                    SignatureCase{"DoesEntity2DNameExist", I, {{S, 0}}},
                    SignatureCase{"GetSaveGameString", S, {{I, 0}, {S, 0}}},
                    SignatureCase{"SetSaveGameFloat", A, {{I, 0}, {S, 0}, {F, 0}}},
                    SignatureCase{"GetSaveGameFileList", I, {{S, 0}, {A, -1}, {I, 0}}}));

// CreateParticle is the longest row: two Ints, a Float, two arrays of 3 and eight more Floats, 13
// parameters in all. The single Floats share one kind, so the row fixes how many there are but
// cannot tell two of them apart.
INSTANTIATE_TEST_SUITE_P(
    World, NativeSignatures,
    testing::Values(SignatureCase{"LoadWorld", A, {{S, 0}}}, SignatureCase{"ExitWorld", A, {}},
                    SignatureCase{"SetScreenClearColour", A, {{F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"GetCamera", I, {}},
                    SignatureCase{"CreateParticle", A, {{I, 0}, {I, 0}, {F, 0}, {F, 3}, {F, 3}, {F, 0}, {F, 0},
                                                        {F, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}, {F, 0}}},
                    SignatureCase{"LoadSceneGraph2D", A, {{I, 0}, {S, 0}, {S, 0}}},
                    SignatureCase{"GetOverlayAlpha", F, {}}, SignatureCase{"GetTextInput", S, {}},
                    SignatureCase{"SetVirtualDisplaySize", A, {{F, 0}, {F, 0}}},
                    SignatureCase{"IsEntityUnderPoint", I, {{I, 0}, {F, 2}, {F, 0}}},
                    SignatureCase{"GetClosestEntityUnderPoint", I, {{F, 2}, {F, 0}}},
                    SignatureCase{"JavaScriptInvoke", I, {{S, 0}}},
                    SignatureCase{"PlayFlashMovie", I, {{S, 0}, {I, 0}, {I, 0}, {I, 0}, {I, 0}}},
                    SignatureCase{"IsFlashRunning", I, {}}));

// The dialog-box definition's 23 parameters: a name, four textures, four
// material names and fourteen texel values.
TEST_F(NativeRegistrationSystem, CreateDialogBoxDefinitionTakesItsTwentyThreeValuesInOrder)
{
    const ZelScriptFunction& function = Function("CreateDialogBoxDefinition");
    ASSERT_EQ(function.GetParameterCount(), 23);
    const std::vector<VariableType>& kinds = function.GetParameterKinds();
    // Built up run by run: 1 + 4 + 4 + 14 gives the 23 asserted above.
    std::vector<VariableType> expected = {S};
    expected.insert(expected.end(), 4, I);
    expected.insert(expected.end(), 4, S);
    expected.insert(expected.end(), 14, F);
    EXPECT_EQ(kinds, expected);
    EXPECT_EQ(function.GetResultKind(), A);
}

struct GrammarCase
{
    const char* signature;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const GrammarCase& c)
{
    return out << '"' << c.signature << (c.valid ? "\" valid" : "\" refused");
}

// Derives from the plain parameter class and not from the fixture, because a signature is judged
// by its text alone and needs no script system.
class SignatureGrammar : public testing::TestWithParam<GrammarCase>
{
};

// Fills the handler place of the declarations made in the tests below, which look at what is
// declared and do not call it.
void NoHandler(ZelScriptProcessor&) {}

TEST_P(SignatureGrammar, AcceptsRunsOfKindsAndSizesOnly)
{
    const GrammarCase& c = GetParam();
    EXPECT_EQ(ZelScriptNativeDeclaration::IsValidSignature(c.signature), c.valid) << '"' << c.signature << '"';
}

// Runs are parted by exactly one space, so a leading, trailing or doubled space is refused, as is
// a comma. A run is an optional count with a star, a kind letter and an optional size in brackets:
// "16*f" is valid, "3f" lacks the star. A count or size of 0 is refused and so is a count of 65,
// while "a[]" may leave the size open. An empty text is valid and means no parameters.
INSTANTIATE_TEST_SUITE_P(
    Signatures, SignatureGrammar,
    testing::Values(GrammarCase{"", true}, GrammarCase{"f", true}, GrammarCase{"f[16] 16*f", true},
                    GrammarCase{"a[] a i", true}, GrammarCase{"s f[3] f[2] i", true},
                    GrammarCase{"f ", false}, GrammarCase{" f", false}, GrammarCase{"f  f", false},
                    GrammarCase{"x", false}, GrammarCase{"f[", false}, GrammarCase{"f[0]", false},
                    GrammarCase{"0*f", false}, GrammarCase{"65*f", false}, GrammarCase{"3f", false},
                    GrammarCase{"f[3]x", false}, GrammarCase{"f,f", false}));

// Seventeen parameters come from just two runs: one Float array of 16, then sixteen single Floats
// with an array size of 0. The parameter count adds up the counts of the runs, 1 + 16, and not the
// number of runs.
TEST(NativeDeclaration, ASignatureGivesItsParametersRunByRun)
{
    constexpr ZelScriptNativeDeclaration row{"SetMatrix4", &NoHandler, VariableType::Undefined, "f[16] 16*f"};
    EXPECT_EQ(row.GetParameterCount(), 17);
    std::vector<std::tuple<int32_t, VariableType, int32_t>> runs;
    row.ForEachRun([&runs](const ZelScriptParameterRun& run) { runs.emplace_back(run.count, run.kind, run.arraySize); });
    EXPECT_EQ(runs, (std::vector<std::tuple<int32_t, VariableType, int32_t>>{{1, F, 16}, {16, F, 0}}));
}

// The second "Stop" row differs from the registered one in handler, result kind and parameter
// count, so an overwrite would show in the handler or the count checked below.
TEST_F(NativeRegistrationSystem, ASecondDeclarationOfANameIsRefusedAndTheFirstKept)
{
    ZelScriptFunction& stop = Function("Stop");
    // Noted before the rows are declared, as stop refers to the registered function itself and
    // would show a replaced handler afterwards.
    const auto handler = stop.GetNativeHandler();
    constexpr ZelScriptNativeDeclaration rows[] = {
        {"Stop", &NoHandler, VariableType::Int, "i"},
        {"NotYetDeclared", &NoHandler, VariableType::Float, "f f"},
    };
    // The result counts the rows that were accepted. Refusing "Stop" does not end the batch:
    // "NotYetDeclared" comes after it and is still declared.
    EXPECT_EQ(ZelScriptNativeDeclaration::DeclareAll(system->GetFunctions(), rows), 1);
    EXPECT_EQ(stop.GetNativeHandler(), handler);
    EXPECT_EQ(stop.GetParameterCount(), 0);
    EXPECT_EQ(Function("NotYetDeclared").GetParameterCount(), 2);
    EXPECT_EQ(NewLog(), "Error: ZelScriptSystem::RegisterFunctions(), function Stop is already declared\r\n");
}

// The fixture's system has its Core functions already, so running their registration again must
// leave the count as it was. The log is searched for one name instead of being compared whole,
// because the other Core names are refused in the same run and leave lines of their own.
TEST_F(NativeRegistrationSystem, ReplayingAFamilyAgainDeclaresNothingTwice)
{
    const size_t before = system->GetFunctions().GetCount();
    ScriptFunctions::RegisterCoreFunctions(system->GetFunctions());
    EXPECT_EQ(system->GetFunctions().GetCount(), before);
    EXPECT_THAT(NewLog(), testing::HasSubstr("function GetSubstring is already declared"));
}

} // namespace
} // namespace velmar
