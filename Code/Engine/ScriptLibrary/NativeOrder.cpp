// NativeOrder: the registration-order table and its compile-time checks.
#include "ScriptLibrary/NativeOrder.h"

#include <cstddef>
#include <cstring>

namespace velmar
{
namespace
{

// This fixes the position of each native's name and the family it belongs to, and answers lookups
// by name and by family. The rows are grouped in blocks, one per family, and two parallel arrays
// give each family's printable name and size, both indexed by the enum's value. Compile-time
// checks tie the three together, so a row that is added, moved or repeated without matching
// changes stops the build. The functions at the end only read these constants, so they need no
// setup and can be called in any order.
constexpr NativeOrderEntry NativeOrderTable[] = {
    // Core (27)
    {"Stop", NativeFamily::Core},
    {"Wait", NativeFamily::Core},
    {"WaitFrames", NativeFamily::Core},
    {"WaitTime", NativeFamily::Core},
    {"ArraySize", NativeFamily::Core},
    {"Output", NativeFamily::Core},
    {"Print", NativeFamily::Core},
    {"ZeroArray", NativeFamily::Core},
    {"SetArray", NativeFamily::Core},
    {"CopyArray", NativeFamily::Core},
    {"ArraySum", NativeFamily::Core},
    {"ArrayAverage", NativeFamily::Core},
    {"ArrayFindFirst", NativeFamily::Core},
    {"ArrayFindLast", NativeFamily::Core},
    {"AppendString", NativeFamily::Core},
    {"AppendStringFormatted", NativeFamily::Core},
    {"StringToNumber", NativeFamily::Core},
    {"NumberToString", NativeFamily::Core},
    {"CompareString", NativeFamily::Core},
    {"ICompareString", NativeFamily::Core},
    {"RemoveArrayElement", NativeFamily::Core},
    {"DebugBreak", NativeFamily::Core},
    {"CallFunction", NativeFamily::Core},
    {"RandomArray", NativeFamily::Core},
    {"StringLength", NativeFamily::Core},
    {"GetStringCharacter", NativeFamily::Core},
    {"GetSubstring", NativeFamily::Core},
    // Math (17)
    {"Squared", NativeFamily::Math},
    {"Sqrt", NativeFamily::Math},
    {"Pow", NativeFamily::Math},
    {"Sin", NativeFamily::Math},
    {"Cos", NativeFamily::Math},
    {"Tan", NativeFamily::Math},
    {"ASin", NativeFamily::Math},
    {"ACos", NativeFamily::Math},
    {"ATan", NativeFamily::Math},
    {"Floor", NativeFamily::Math},
    {"Ceil", NativeFamily::Math},
    {"Clamp", NativeFamily::Math},
    {"RandomInteger", NativeFamily::Math},
    {"RandomFloat", NativeFamily::Math},
    {"Abs", NativeFamily::Math},
    {"FloatAbs", NativeFamily::Math},
    {"Sign", NativeFamily::Math},
    // Vector2 (16)
    {"ZeroVector2", NativeFamily::Vector2},
    {"SetVector2", NativeFamily::Vector2},
    {"CopyVector2", NativeFamily::Vector2},
    {"NegateVector2", NativeFamily::Vector2},
    {"AddVector2", NativeFamily::Vector2},
    {"SubtractVector2", NativeFamily::Vector2},
    {"MultiplyVector2", NativeFamily::Vector2},
    {"MultiplyAddVector2", NativeFamily::Vector2},
    {"DotProduct2", NativeFamily::Vector2},
    {"CrossProduct2", NativeFamily::Vector2},
    {"MagnitudeVector2", NativeFamily::Vector2},
    {"MagnitudeSquaredVector2", NativeFamily::Vector2},
    {"NormaliseVector2", NativeFamily::Vector2},
    {"LerpVector2", NativeFamily::Vector2},
    {"DistanceVector2", NativeFamily::Vector2},
    {"DistanceSquaredVector2", NativeFamily::Vector2},
    // Vector3 (24)
    {"ZeroVector3", NativeFamily::Vector3},
    {"SetVector3", NativeFamily::Vector3},
    {"CopyVector3", NativeFamily::Vector3},
    {"NegateVector3", NativeFamily::Vector3},
    {"AddVector3", NativeFamily::Vector3},
    {"SubtractVector3", NativeFamily::Vector3},
    {"MultiplyVector3", NativeFamily::Vector3},
    {"MultiplyAddVector3", NativeFamily::Vector3},
    {"DotProduct3", NativeFamily::Vector3},
    {"CrossProduct3", NativeFamily::Vector3},
    {"MagnitudeVector3", NativeFamily::Vector3},
    {"MagnitudeSquaredVector3", NativeFamily::Vector3},
    {"NormaliseVector3", NativeFamily::Vector3},
    {"LerpVector3", NativeFamily::Vector3},
    {"RotateXVector3", NativeFamily::Vector3},
    {"RotateYVector3", NativeFamily::Vector3},
    {"RotateZVector3", NativeFamily::Vector3},
    {"AlignToVector3", NativeFamily::Vector3},
    {"ProjectVector3", NativeFamily::Vector3},
    {"ScreenProject", NativeFamily::Vector3},
    {"DistanceVector3", NativeFamily::Vector3},
    {"DistanceSquaredVector3", NativeFamily::Vector3},
    {"XZDistanceVector3", NativeFamily::Vector3},
    {"XZDistanceSquaredVector3", NativeFamily::Vector3},
    // Matrix3 (11)
    {"ZeroMatrix3", NativeFamily::Matrix3},
    {"IdentityMatrix3", NativeFamily::Matrix3},
    {"SetMatrix3", NativeFamily::Matrix3},
    {"CopyMatrix3", NativeFamily::Matrix3},
    {"ScaleMatrix3", NativeFamily::Matrix3},
    {"TranslateMatrix3", NativeFamily::Matrix3},
    {"AddMatrix3", NativeFamily::Matrix3},
    {"SubtractMatrix3", NativeFamily::Matrix3},
    {"MultiplyMatrix3", NativeFamily::Matrix3},
    {"TransformVector2", NativeFamily::Matrix3},
    {"InvertMatrix3", NativeFamily::Matrix3},
    // Matrix4 (12)
    {"ZeroMatrix4", NativeFamily::Matrix4},
    {"IdentityMatrix4", NativeFamily::Matrix4},
    {"SetMatrix4", NativeFamily::Matrix4},
    {"CopyMatrix4", NativeFamily::Matrix4},
    {"ScaleMatrix4", NativeFamily::Matrix4},
    {"TranslateMatrix4", NativeFamily::Matrix4},
    {"AddMatrix4", NativeFamily::Matrix4},
    {"SubtractMatrix4", NativeFamily::Matrix4},
    {"MultiplyMatrix4", NativeFamily::Matrix4},
    {"TransformVector3", NativeFamily::Matrix4},
    {"InvertMatrix43", NativeFamily::Matrix4},
    {"LookAtMatrix4", NativeFamily::Matrix4},
    // Entity2D (74)
    {"CreateEntity2D", NativeFamily::Entity2D},
    {"ReleaseEntity2D", NativeFamily::Entity2D},
    {"GetEntity2D", NativeFamily::Entity2D},
    {"GetEntity2DName", NativeFamily::Entity2D},
    {"AddChildEntity2D", NativeFamily::Entity2D},
    {"AddChildEntity2DToFront", NativeFamily::Entity2D},
    {"RemoveChildEntity2D", NativeFamily::Entity2D},
    {"RemoveAllChildEntities2D", NativeFamily::Entity2D},
    {"SetEntity2DActive", NativeFamily::Entity2D},
    {"GetEntity2DActive", NativeFamily::Entity2D},
    {"SetEntity2DFunction", NativeFamily::Entity2D},
    {"SetEntity2DSize", NativeFamily::Entity2D},
    {"GetEntity2DSize", NativeFamily::Entity2D},
    {"GetEntity2DWidth", NativeFamily::Entity2D},
    {"SetEntity2DWidth", NativeFamily::Entity2D},
    {"GetEntity2DHeight", NativeFamily::Entity2D},
    {"SetEntity2DTranslation", NativeFamily::Entity2D},
    {"GetEntity2DTranslation", NativeFamily::Entity2D},
    {"GetEntity2DXTranslation", NativeFamily::Entity2D},
    {"GetEntity2DYTranslation", NativeFamily::Entity2D},
    {"AddEntity2DTranslation", NativeFamily::Entity2D},
    {"SetEntity2DRotation", NativeFamily::Entity2D},
    {"GetEntity2DRotation", NativeFamily::Entity2D},
    {"AddEntity2DRotation", NativeFamily::Entity2D},
    {"SetEntity2DVelocity", NativeFamily::Entity2D},
    {"GetEntity2DVelocity", NativeFamily::Entity2D},
    {"GetEntity2DXVelocity", NativeFamily::Entity2D},
    {"GetEntity2DYVelocity", NativeFamily::Entity2D},
    {"SetEntity2DAngularSpeed", NativeFamily::Entity2D},
    {"GetEntity2DAngularSpeed", NativeFamily::Entity2D},
    {"SetEntity2DScale", NativeFamily::Entity2D},
    {"GetEntity2DScale", NativeFamily::Entity2D},
    {"GetEntity2DXScale", NativeFamily::Entity2D},
    {"GetEntity2DYScale", NativeFamily::Entity2D},
    {"GetEntity2DLocalTransform", NativeFamily::Entity2D},
    {"GetEntity2DWorldTransform", NativeFamily::Entity2D},
    {"SetEntity2DColour", NativeFamily::Entity2D},
    {"GetEntity2DColour", NativeFamily::Entity2D},
    {"SetEntity2DRGB", NativeFamily::Entity2D},
    {"GetEntity2DRGB", NativeFamily::Entity2D},
    {"SetEntity2DAlpha", NativeFamily::Entity2D},
    {"GetEntity2DAlpha", NativeFamily::Entity2D},
    {"SetEntity2DTransparency", NativeFamily::Entity2D},
    {"GetEntity2DTransparency", NativeFamily::Entity2D},
    {"SetEntity2DAlignment", NativeFamily::Entity2D},
    {"GetEntity2DXAlignment", NativeFamily::Entity2D},
    {"GetEntity2DYAlignment", NativeFamily::Entity2D},
    {"SetEntity2DRender", NativeFamily::Entity2D},
    {"GetEntity2DRender", NativeFamily::Entity2D},
    {"SetEntity2DRenderIndividual", NativeFamily::Entity2D},
    {"GetEntity2DRenderIndividual", NativeFamily::Entity2D},
    {"SetTextEntity2DText", NativeFamily::Entity2D},
    {"SetNumericEntity2DFormat", NativeFamily::Entity2D},
    {"SetTextEntity2DFont", NativeFamily::Entity2D},
    {"SetNumericEntity2DValue", NativeFamily::Entity2D},
    {"SetTextEntity2DShadow", NativeFamily::Entity2D},
    {"IsMouseOverEntity2D", NativeFamily::Entity2D},
    {"IsEntity2DLeftMouseHeld", NativeFamily::Entity2D},
    {"IsEntity2DRightMouseHeld", NativeFamily::Entity2D},
    {"WasEntity2DLeftMousePressed", NativeFamily::Entity2D},
    {"WasEntity2DRightMousePressed", NativeFamily::Entity2D},
    {"CreateSprite2D", NativeFamily::Entity2D},
    {"ReleaseSprite2D", NativeFamily::Entity2D},
    {"SetSprite2DProperties", NativeFamily::Entity2D},
    {"SetSpriteEntity2DSprite", NativeFamily::Entity2D},
    {"GetSprite2D", NativeFamily::Entity2D},
    {"GetDialogBoxDefinition", NativeFamily::Entity2D},
    {"CreateDialogBoxDefinition", NativeFamily::Entity2D},
    {"SetDialogBoxEntity2DDefinition", NativeFamily::Entity2D},
    {"SetDialogBoxEntity2DOverlayHighlight", NativeFamily::Entity2D},
    {"GetTextPixelWidth", NativeFamily::Entity2D},
    {"SetDialogBoxEntity2DUpdateHighlight", NativeFamily::Entity2D},
    {"DoesEntity2DExist", NativeFamily::Entity2D},
    {"DoesEntity2DNameExist", NativeFamily::Entity2D},
    // Entity (134)
    {"CreateEntity", NativeFamily::Entity},
    {"CreateEntityFromDefinition", NativeFamily::Entity},
    {"ReleaseEntity", NativeFamily::Entity},
    {"GetEntity", NativeFamily::Entity},
    {"GetEntityAtIndex", NativeFamily::Entity},
    {"GetEntityName", NativeFamily::Entity},
    {"GetEntityCount", NativeFamily::Entity},
    {"HasChildEntity", NativeFamily::Entity},
    {"AddChildEntity", NativeFamily::Entity},
    {"AddChildEntityToFront", NativeFamily::Entity},
    {"RemoveChildEntity", NativeFamily::Entity},
    {"RemoveAllChildEntities", NativeFamily::Entity},
    {"SetEntityActive", NativeFamily::Entity},
    {"GetEntityActive", NativeFamily::Entity},
    {"SetEntityFunction", NativeFamily::Entity},
    {"SetEntityTranslation", NativeFamily::Entity},
    {"SetEntityTranslationVector", NativeFamily::Entity},
    {"GetEntityTranslation", NativeFamily::Entity},
    {"GetEntityXTranslation", NativeFamily::Entity},
    {"GetEntityYTranslation", NativeFamily::Entity},
    {"GetEntityZTranslation", NativeFamily::Entity},
    {"AddEntityTranslation", NativeFamily::Entity},
    {"SetEntityEulerRotation", NativeFamily::Entity},
    {"SetEntityEulerRotationVector", NativeFamily::Entity},
    {"GetEntityEulerRotation", NativeFamily::Entity},
    {"GetEntityXEulerRotation", NativeFamily::Entity},
    {"GetEntityYEulerRotation", NativeFamily::Entity},
    {"GetEntityZEulerRotation", NativeFamily::Entity},
    {"AddEntityEulerRotation", NativeFamily::Entity},
    {"SetEntityScale", NativeFamily::Entity},
    {"GetEntityScale", NativeFamily::Entity},
    {"GetEntityXScale", NativeFamily::Entity},
    {"GetEntityYScale", NativeFamily::Entity},
    {"GetEntityZScale", NativeFamily::Entity},
    {"SetEntityLocalTransform", NativeFamily::Entity},
    {"GetEntityLocalTransform", NativeFamily::Entity},
    {"GetEntityWorldTransform", NativeFamily::Entity},
    {"SetEntityVelocity", NativeFamily::Entity},
    {"GetEntityVelocity", NativeFamily::Entity},
    {"GetEntityXVelocity", NativeFamily::Entity},
    {"GetEntityYVelocity", NativeFamily::Entity},
    {"GetEntityZVelocity", NativeFamily::Entity},
    {"SetEntityAngularVelocity", NativeFamily::Entity},
    {"GetEntityAngularVelocity", NativeFamily::Entity},
    {"GetEntityXAngularVelocity", NativeFamily::Entity},
    {"GetEntityYAngularVelocity", NativeFamily::Entity},
    {"GetEntityZAngularVelocity", NativeFamily::Entity},
    {"SetEntityModel", NativeFamily::Entity},
    {"GetEntityModel", NativeFamily::Entity},
    {"SetActorAnimation", NativeFamily::Entity},
    {"SetActorAnimationSpeed", NativeFamily::Entity},
    {"HasActorAnimationFinished", NativeFamily::Entity},
    {"SetActorIdleAnimation", NativeFamily::Entity},
    {"SetEntityRender", NativeFamily::Entity},
    {"GetEntityRender", NativeFamily::Entity},
    {"SetEntityRenderIndividual", NativeFamily::Entity},
    {"GetEntityRenderIndividual", NativeFamily::Entity},
    {"SetCameraFOV", NativeFamily::Entity},
    {"GetCameraFOV", NativeFamily::Entity},
    {"SetCameraNearFar", NativeFamily::Entity},
    {"GetCameraNearFar", NativeFamily::Entity},
    {"SetFollowCameraEntity", NativeFamily::Entity},
    {"GetFollowCameraEntity", NativeFamily::Entity},
    {"SetFollowCameraDistance", NativeFamily::Entity},
    {"GetFollowCameraDistance", NativeFamily::Entity},
    {"SetFollowCameraVerticalOffset", NativeFamily::Entity},
    {"GetFollowCameraVerticalOffset", NativeFamily::Entity},
    {"SetFollowCameraLookAtVerticalOffset", NativeFamily::Entity},
    {"GetFollowCameraLookAtVerticalOffset", NativeFamily::Entity},
    {"SetFirstPersonCameraEntity", NativeFamily::Entity},
    {"GetFirstPersonCameraEntity", NativeFamily::Entity},
    {"LoadGeometry", NativeFamily::Entity},
    {"SetEntityCollisionGeometry", NativeFamily::Entity},
    {"GetEntityCollisionGeometry", NativeFamily::Entity},
    {"SetActorHeadLook", NativeFamily::Entity},
    {"SetActorHeadLookTarget", NativeFamily::Entity},
    {"SetActorHeadLookEntityTarget", NativeFamily::Entity},
    {"GetActorHeadHeight", NativeFamily::Entity},
    {"SetEntityFSMState", NativeFamily::Entity},
    {"GetEntityFSMState", NativeFamily::Entity},
    {"HasEntityFSMState", NativeFamily::Entity},
    {"InitialiseEntity", NativeFamily::Entity},
    {"SetEntityInteraction", NativeFamily::Entity},
    {"GetEntityInteraction", NativeFamily::Entity},
    {"DoesEntityHaveInteraction", NativeFamily::Entity},
    {"SetInteractionEntity", NativeFamily::Entity},
    {"GetInteractionEntity", NativeFamily::Entity},
    {"SetActorRunEnable", NativeFamily::Entity},
    {"SetActorSideStepEnable", NativeFamily::Entity},
    {"SetEntityStatic", NativeFamily::Entity},
    {"GetEntityStatic", NativeFamily::Entity},
    {"IsEntityAnActor", NativeFamily::Entity},
    {"SetNPCZelScriptMovementControl", NativeFamily::Entity},
    {"SetNPCWalkToDestination", NativeFamily::Entity},
    {"SetNPCWalkAlongSpline", NativeFamily::Entity},
    {"ClearNPCWalkAlongSpline", NativeFamily::Entity},
    {"SetNPCSplineEndFunction", NativeFamily::Entity},
    {"IsNPCWalkToDestinationReached", NativeFamily::Entity},
    {"GetActorTargetAngle", NativeFamily::Entity},
    {"SetNPCRotateToAngle", NativeFamily::Entity},
    {"IsNPCRotateToAngleReached", NativeFamily::Entity},
    {"SetNPCTurnToAngle", NativeFamily::Entity},
    {"IsNPCTurnToAngleReached", NativeFamily::Entity},
    {"SetPlayerTurnToAngle", NativeFamily::Entity},
    {"IsPlayerTurnToAngleReached", NativeFamily::Entity},
    {"SetBillboardEntityBillboard", NativeFamily::Entity},
    {"SetBillboardEntityRotation", NativeFamily::Entity},
    {"SetBillboardEntityScale", NativeFamily::Entity},
    {"SetBillboardEntityColour", NativeFamily::Entity},
    {"SetBillboardEntityDrawDistance", NativeFamily::Entity},
    {"IsEntityRenderable", NativeFamily::Entity},
    {"IsEntityInteractable", NativeFamily::Entity},
    {"IsEntityAnNPC", NativeFamily::Entity},
    {"DoesEntityExist", NativeFamily::Entity},
    {"DoesEntityNameExist", NativeFamily::Entity},
    {"AddSplinePointAsCurve", NativeFamily::Entity},
    {"AddSplinePointAsLine", NativeFamily::Entity},
    {"LoopSpline", NativeFamily::Entity},
    {"TerminateSpline", NativeFamily::Entity},
    {"SetCameraToOverride", NativeFamily::Entity},
    {"SetEntityToLookAt", NativeFamily::Entity},
    {"ClearEntityToLookAt", NativeFamily::Entity},
    {"GetActorWalkSpeed", NativeFamily::Entity},
    {"GetActorRunSpeed", NativeFamily::Entity},
    {"GetActorSidestepSpeed", NativeFamily::Entity},
    {"GetActorBackstepSpeed", NativeFamily::Entity},
    {"SetActorWalkSpeed", NativeFamily::Entity},
    {"SetActorRunSpeed", NativeFamily::Entity},
    {"SetActorSidestepSpeed", NativeFamily::Entity},
    {"SetActorBackstepSpeed", NativeFamily::Entity},
    {"SetEntityDefinition", NativeFamily::Entity},
    {"RegisterEntityCollision", NativeFamily::Entity},
    {"EntitiesCollidedThisFrame", NativeFamily::Entity},
    {"UnregisterEntityCollision", NativeFamily::Entity},
    // Resource (31)
    {"LoadTexture", NativeFamily::Resource},
    {"GetTexture", NativeFamily::Resource},
    {"LoadModel", NativeFamily::Resource},
    {"GetModel", NativeFamily::Resource},
    {"LoadSkinMeshAnimation", NativeFamily::Resource},
    {"GetSkinMeshAnimation", NativeFamily::Resource},
    {"LoadFont", NativeFamily::Resource},
    {"GetFont", NativeFamily::Resource},
    {"CreateMaterial", NativeFamily::Resource},
    {"CreateMaterialCopy", NativeFamily::Resource},
    {"ReleaseMaterial", NativeFamily::Resource},
    {"GetMaterial", NativeFamily::Resource},
    {"FindMaterial", NativeFamily::Resource},
    {"CreateBillboard", NativeFamily::Resource},
    {"ReleaseBillboard", NativeFamily::Resource},
    {"SetBillboardProperties", NativeFamily::Resource},
    {"GetBillboard", NativeFamily::Resource},
    {"SetLightType", NativeFamily::Resource},
    {"SetLightIsMain", NativeFamily::Resource},
    {"SetLightAttenuation", NativeFamily::Resource},
    {"SetLightRange", NativeFamily::Resource},
    {"SetLightAmbientColour", NativeFamily::Resource},
    {"SetLightDiffuseColour", NativeFamily::Resource},
    {"SetLightSpecularColour", NativeFamily::Resource},
    {"GetVideo", NativeFamily::Resource},
    {"PlayVideo", NativeFamily::Resource},
    {"PauseVideo", NativeFamily::Resource},
    {"StopVideo", NativeFamily::Resource},
    {"PlayAnimatedMaterial", NativeFamily::Resource},
    {"PauseAnimatedMaterial", NativeFamily::Resource},
    {"SetAnimatedMaterialFrame", NativeFamily::Resource},
    // Input (6)
    {"IsKeyHeld", NativeFamily::Input},
    {"WasKeyPressed", NativeFamily::Input},
    {"GetMousePosition", NativeFamily::Input},
    {"GetMouseMovement", NativeFamily::Input},
    {"IsMouseButtonHeld", NativeFamily::Input},
    {"WasMouseButtonPressed", NativeFamily::Input},
    // World (48)
    {"LoadWorld", NativeFamily::World},
    {"ExitWorld", NativeFamily::World},
    {"SpawnWorld", NativeFamily::World},
    {"SetScreenClearColour", NativeFamily::World},
    {"SetCamera", NativeFamily::World},
    {"GetCamera", NativeFamily::World},
    {"GetInteraction", NativeFamily::World},
    {"CreateParticle", NativeFamily::World},
    {"ResetParticleSystem", NativeFamily::World},
    {"GetParticleAnimation", NativeFamily::World},
    {"LoadSceneGraph", NativeFamily::World},
    {"LoadSceneGraph2D", NativeFamily::World},
    {"GetSceneGraph", NativeFamily::World},
    {"GetSceneGraph2D", NativeFamily::World},
    {"SetOverlayColour", NativeFamily::World},
    {"SetOverlayAlpha", NativeFamily::World},
    {"GetOverlayAlpha", NativeFamily::World},
    {"SetOverlayFadeUp", NativeFamily::World},
    {"SetOverlayFadeDown", NativeFamily::World},
    {"SetEscapeKeyQuit", NativeFamily::World},
    {"SetAmbientLightingColour", NativeFamily::World},
    {"CreateSaveGame", NativeFamily::World},
    {"ReleaseSaveGame", NativeFamily::World},
    {"LoadSaveGame", NativeFamily::World},
    {"WriteSaveGame", NativeFamily::World},
    {"AddSaveGameInteger", NativeFamily::World},
    {"AddSaveGameFloat", NativeFamily::World},
    {"AddSaveGameString", NativeFamily::World},
    {"SetSaveGameInteger", NativeFamily::World},
    {"SetSaveGameFloat", NativeFamily::World},
    {"SetSaveGameString", NativeFamily::World},
    {"GetSaveGameInteger", NativeFamily::World},
    {"GetSaveGameFloat", NativeFamily::World},
    {"GetSaveGameString", NativeFamily::World},
    {"GetSaveGameFileList", NativeFamily::World},
    {"SetTextInputActive", NativeFamily::World},
    {"SetTextInputLimit", NativeFamily::World},
    {"GetTextInput", NativeFamily::World},
    {"IsTextInputComplete", NativeFamily::World},
    {"SetVirtualCoordinates", NativeFamily::World},
    {"SetVirtualDisplaySize", NativeFamily::World},
    {"IsEntityUnderPoint", NativeFamily::World},
    {"GetClosestEntityUnderPoint", NativeFamily::World},
    {"JavaScriptInvoke", NativeFamily::World},
    {"ShellExecute", NativeFamily::World},
    {"PlayFlashMovie", NativeFamily::World},
    {"StopFlashMovie", NativeFamily::World},
    {"IsFlashRunning", NativeFamily::World},
    // Sound (11)
    {"SetSoundResources", NativeFamily::Sound},
    {"ReleaseSoundResources", NativeFamily::Sound},
    {"LoadSound", NativeFamily::Sound},
    {"GetSound", NativeFamily::Sound},
    {"PlaySound", NativeFamily::Sound},
    {"StopSoundChannel", NativeFamily::Sound},
    {"IsSoundChannelPlaying", NativeFamily::Sound},
    {"SetSoundChannelVolume", NativeFamily::Sound},
    {"GetSoundChannelVolume", NativeFamily::Sound},
    {"SetSoundSystemVolume", NativeFamily::Sound},
    {"GetSoundSystemVolume", NativeFamily::Sound},
    // File (3)
    {"CreateFile", NativeFamily::File},
    {"AppendFile", NativeFamily::File},
    {"LoadPackFile", NativeFamily::File},
    // Interaction (47)
    {"IsInteractionActive", NativeFamily::Interaction},
    {"IsCurrentInteractionPage", NativeFamily::Interaction},
    {"StartInteraction", NativeFamily::Interaction},
    {"StopInteraction", NativeFamily::Interaction},
    {"UpdateInteraction", NativeFamily::Interaction},
    {"SetInteractionUsed", NativeFamily::Interaction},
    {"HasInteractionBeenUsed", NativeFamily::Interaction},
    {"SetInteractionPageEnable", NativeFamily::Interaction},
    {"IsInteractionControlSelected", NativeFamily::Interaction},
    {"SetInteractionControlVisible", NativeFamily::Interaction},
    {"GetInteractionPageSlotItem", NativeFamily::Interaction},
    {"GetInteractionPageListItemCount", NativeFamily::Interaction},
    {"GetInteractionPageListItem", NativeFamily::Interaction},
    {"SetInteractionGotoPage", NativeFamily::Interaction},
    {"SetInteractionControlResourceName", NativeFamily::Interaction},
    {"IsStaticInteractionPageAcivated", NativeFamily::Interaction},
    {"RemoveStaticInteractionPage", NativeFamily::Interaction},
    {"OpenPlayerHUD", NativeFamily::Interaction},
    {"ClosePlayerHUD", NativeFamily::Interaction},
    {"OpenInventory", NativeFamily::Interaction},
    {"CloseInventory", NativeFamily::Interaction},
    {"SetPlayerActionButton", NativeFamily::Interaction},
    {"IsPlayerActionButtonPressed", NativeFamily::Interaction},
    {"AddEntityToInventory", NativeFamily::Interaction},
    {"RemoveEntityFromInventory", NativeFamily::Interaction},
    {"IsEntityInInventory", NativeFamily::Interaction},
    {"GetInventoryGivenEntity", NativeFamily::Interaction},
    {"GetInventoryDroppedEntity", NativeFamily::Interaction},
    {"IsInventoryOpen", NativeFamily::Interaction},
    {"GetInventoryDeletedEntity", NativeFamily::Interaction},
    {"GetCurrentInventoryEntity", NativeFamily::Interaction},
    {"PlayerCollectInteractionEntity", NativeFamily::Interaction},
    {"PlayerGiveToInteractionEntity", NativeFamily::Interaction},
    {"PlayerDropInventoryEntity", NativeFamily::Interaction},
    {"IsActionButtonHeld", NativeFamily::Interaction},
    {"WasActionButtonPressed", NativeFamily::Interaction},
    {"SetPlayerControl", NativeFamily::Interaction},
    {"GetPlayerControl", NativeFamily::Interaction},
    {"InitialiseRadar", NativeFamily::Interaction},
    {"AddRadarPip", NativeFamily::Interaction},
    {"SetRadarUpdateFrequency", NativeFamily::Interaction},
    {"SetRadarWorldStep", NativeFamily::Interaction},
    {"GetRadarWorldStep", NativeFamily::Interaction},
    {"SetRadarMaxDistance", NativeFamily::Interaction},
    {"GetRadarMaxDistance", NativeFamily::Interaction},
    {"IsRadarPipTypeShown", NativeFamily::Interaction},
    {"ShowRadarPipType", NativeFamily::Interaction},
    // VertexAnimation (3)
    {"GetVertexAnimation", NativeFamily::VertexAnimation},
    {"SetModelVertexAnimation", NativeFamily::VertexAnimation},
    {"StopModelVertexAnimation", NativeFamily::VertexAnimation},
    // Definition (1)
    {"GetDefinition", NativeFamily::Definition},
};

// Indexed by the enum's numeric value, so the entries must stand in enum order: Core at 0, Entity
// at 7, Definition at 15. The check below compares only the number of entries, so two names that
// change places still compile and the order has to be kept by hand.
constexpr const char* NativeFamilyNames[] = {
    "Core",   "Math",     "Vector2", "Vector3", "Matrix3", "Matrix4",     "Entity2D",        "Entity",
    "Resource", "Input", "World",   "Sound",   "File",    "Interaction", "VertexAnimation", "Definition",
};

// Also indexed by the enum's value. The running sums give each family's first row: Core starts at
// 0, Math at 27, Vector2 at 44, Vector3 at 60, and so on up to Definition at 464, with a total of
// 465. Adding a native means raising its family's number here, adding its row inside that family's
// block, and raising NativeCount.
constexpr int NativeFamilyCounts[] = {27, 17, 16, 24, 11, 12, 74, 134, 31, 6, 48, 11, 3, 47, 3, 1};

// Dividing the table's size in bytes by that of one row gives the row count at compile time.
// NativeCount is declared apart from the table, so this is what keeps the two equal, and the loops
// below depend on it because they use NativeCount as their bound.
static_assert(sizeof(NativeOrderTable) / sizeof(NativeOrderTable[0]) == NativeCount, "465 natives");
// The array takes its length from its initialiser, so a family added to the enum and to
// NativeFamilyCount without a name here would leave it one entry short. GetNativeFamilyName would
// then pass its range test and read past the end; this check rules that out.
static_assert(sizeof(NativeFamilyNames) / sizeof(NativeFamilyNames[0]) == NativeFamilyCount,
              "one name per family");
// The same guard for the sizes: both GetNativeFamilySize and the contiguity check index this array
// by any value below NativeFamilyCount, so it has to have exactly that many entries.
static_assert(sizeof(NativeFamilyCounts) / sizeof(NativeFamilyCounts[0]) == NativeFamilyCount,
              "one count per family");

// Families are contiguous, in enum order, with the stated sizes.
constexpr bool FamiliesAreContiguous()
{
    // One running position for the whole table, not reset between families, so each family's block
    // has to begin exactly where the one before it ended.
    int index = 0;
    // The family number is the enum value itself, so this loop also settles the order of the
    // blocks: the block checked third must carry the enum value 2.
    for (int family = 0; family < NativeFamilyCount; ++family)
    {
        // Both counters advance together: i measures progress within the family while index moves
        // through the table. For Math, i runs from 0 to 16 while index runs from 27 to 43, and
        // index is 44 when Vector2 begins.
        for (int i = 0; i < NativeFamilyCounts[family]; ++i, ++index)
        {
            // The bound is tested first because reading beyond the array is not allowed in a
            // constant expression; sizes that add up to too much therefore give a plain false. The
            // second half catches a row in the wrong block. If Math's size were 16, the row at 43,
            // Sign, would be compared with Vector2 and fail.
            if (index >= NativeCount || static_cast<int>(NativeOrderTable[index].family) != family)
            {
                return false;
            }
        }
    }
    // The loop alone would accept sizes that add up to too little, since it stops once they are
    // used up. With a size of 0 for Definition, index would end at 464 and the last row would go
    // unchecked; comparing with the full count turns that into a failure.
    return index == NativeCount;
}
// The function is evaluated while compiling, so the check costs nothing at run time. Code that
// holds the table can therefore take a family as one unbroken run of rows whose length is that
// family's size.
static_assert(FamiliesAreContiguous(), "families contiguous, in order, with their sizes");

// Compares two names byte for byte, so case matters. It is written out as a loop because
// std::strcmp cannot be relied on in a constant expression. Both pointers must be non-null and
// lead to zero-terminated text.
constexpr bool SameName(const char* a, const char* b)
{
    // Only a is tested for its end. While the two characters are equal and a's is not the
    // terminator, b's is not the terminator either, so neither pointer can run past its own text.
    while (*a != '\0' && *a == *b)
    {
        ++a;
        ++b;
    }
    // The loop stops at the first difference or at the end of a, and this comparison tells the two
    // apart. For GetEntity against GetEntity2D it stops with the terminator facing '2', so the
    // names differ. For Abs against Abs it stops with both at the terminator, so they match.
    return *a == *b;
}

// Natives share one namespace with script functions: a name registered twice
// would leave the second declaration out of the registry.
constexpr bool NamesAreUnique()
{
    // Compares each row with the rows after it, whatever their families, since the names have to
    // differ across the whole table and not just within a block. For 465 rows that is 107,880
    // pairs, all handled during compilation, and the number grows with the square of the table's
    // length.
    for (int i = 0; i < NativeCount; ++i)
    {
        // Starting at i + 1 keeps a row from being compared with itself, which would always match,
        // and visits each pair once. For the last row the loop has nothing to do.
        for (int j = i + 1; j < NativeCount; ++j)
        {
            // Only whole names count as equal. CompareString and ICompareString live side by side,
            // as do GetEntity and GetEntityName, because a shared part or a common beginning is
            // not a match.
            if (SameName(NativeOrderTable[i].name, NativeOrderTable[j].name))
            {
                return false;
            }
        }
    }
    return true;
}
// The lookup by name depends on this: as no name occurs twice, the first row that matches is the
// only one, and a name stands for exactly one position.
static_assert(NamesAreUnique(), "no native name twice");

} // namespace

// Gives a read-only view of the whole table in registration order. The position of an entry in the
// span is the same number that FindNativeOrderIndex returns for its name.
std::span<const NativeOrderEntry> GetNativeOrder()
{
    // The array converts to a span that carries its length, so callers need no separate count. The
    // table has static storage, so the view and the name pointers in it remain valid for the whole
    // run.
    return NativeOrderTable;
}

// Turns a family into its printable name by direct indexing. The text is a string literal with
// static lifetime, so the caller may keep the pointer and must not free it.
const char* GetNativeFamilyName(NativeFamily family)
{
    // An enum variable can hold a number that matches no enumerator, for instance after a cast
    // from an int. In the unsigned type a negative value becomes a very large one, so the single
    // upper comparison below turns away values on both sides of the valid range.
    const auto index = static_cast<size_t>(family);
    // A value out of range gives an empty text and not a null pointer, so the result can be
    // printed or compared without a test first.
    return index < static_cast<size_t>(NativeFamilyCount) ? NativeFamilyNames[index] : "";
}

// Gives the number of rows a family has in the table, for example 74 for Entity2D and 1 for
// Definition. It reads the stated size and does not count rows; the contiguity check is what makes
// the two the same.
int GetNativeFamilySize(NativeFamily family)
{
    // The same unsigned conversion as for the family's name, so both functions accept exactly the
    // same set of values.
    const auto index = static_cast<size_t>(family);
    // A family out of range has size 0, so a loop over its rows simply does nothing. Each real
    // family has at least one row, which keeps 0 distinct from a valid answer.
    return index < static_cast<size_t>(NativeFamilyCount) ? NativeFamilyCounts[index] : 0;
}

// Finds a native's position in the registration order, counted from 0 over all families: Stop is
// 0, Squared is 27, Clamp is 38 and GetDefinition is 464. The search walks the table from the top,
// so a name near the end or an unknown one costs up to 465 comparisons; code that asks often may
// prefer to keep the answer.
int FindNativeOrderIndex(const char* name)
{
    // Comparing through a null pointer with std::strcmp is undefined, so a null name is answered
    // here, in the same way as a name that is not in the table.
    if (name == nullptr)
    {
        return -1;
    }
    for (int i = 0; i < NativeCount; ++i)
    {
        // The match is exact and case-sensitive, the same rule that SameName applies while
        // compiling: Sqrt is found, sqrt is not. Names have to be passed just as they are spelt in
        // the table, including IsStaticInteractionPageAcivated.
        if (std::strcmp(NativeOrderTable[i].name, name) == 0)
        {
            // Stopping at the first match is enough because names are unique in the table. The
            // index can be used directly on the span from GetNativeOrder, where the entry also
            // tells the family.
            return i;
        }
    }
    // No valid position is negative, so -1 cannot be mistaken for a row. Callers must test for it
    // before they use the result as an index.
    return -1;
}

} // namespace velmar
