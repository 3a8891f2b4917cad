// ParticleAnimation: reading a ParticleAnimation block. See
// ParticleAnimation.h.
//
// The number forms each command accepts, v a value, t a duration (a single
// number sets both bounds; a pair is min max):
//   Wait                                  t | tmin tmax
//   Scale, Rotation, Rotate, Alpha, Luminance, Transparency, AngularSpeed,
//   Speed                                 v | vmin vmax | vmin vmax t |
//                                         vmin vmax tmin tmax
//   Colour                                4 singles [t] | 4 pairs [t | tmin tmax]
//   ColourRGB                             3 singles [t] | 3 pairs [t | tmin tmax]
//   VelocityRotate                        2 singles [t] | 2 pairs [t | tmin tmax]
//   Velocity                              3 singles | 3 pairs [+ 2 ignored]
//   Damping, Gravity, SpeedMultiplier     v | vmin vmax
//   Translation                           3 singles | 3 pairs
// End, Pause and ResetTranslation read nothing after the keyword.
#include "World/ParticleAnimation.h"

#include "Foundation/LogFile.h"
#include "Foundation/ResourceType.h"
#include "Foundation/ScriptNode.h"
#include "Foundation/String.h"
#include "Script/ZelScriptFunctionContainer.h"
#include "World/BillboardContainer.h"
#include "World/BillboardContainerException.h"
#include "World/ParticleAnimationContainer.h"

#include <cstdint>
#include <map>
#include <iterator>
#include <span>

namespace velmar
{

namespace
{

// Degrees in the file, radians in memory, in single precision.
constexpr float DegreesToRadians = 0.017453292f;

// Tells ReadCommand how to treat what follows the keyword. None returns at once, Numbers goes
// through the form tables, and Timeline only stores a name for Load to resolve later. Billboard,
// Animation and Function share one path: token 1 must be a string, and it is looked up in the
// container of its kind.
enum class Arguments : uint8_t
{
    None,
    Numbers,
    Timeline,
    Billboard,
    Animation,
    Function,
};

// One accepted count of numbers: the values as singles or pairs, then 0, 1
// or 2 durations. Numbers beyond those are read by no one (Velocity's 8).
struct NumberForm
{
    // The total of numbers on the line, and the key FindForm searches by: the values, doubled when
    // they are pairs, plus the durations. Four values as pairs with one duration give 9.
    int8_t count;
    bool pairs;
    int8_t durations;
};

// Wait has no values, so the pairs flag plays no part here and both numbers are durations: "Wait 1
// 3" draws a time between 1 and 3.
constexpr NumberForm WaitForms[] = {{1, false, 1}, {2, false, 2}};
// Two numbers are a range, not a value and a duration: "Alpha 0 1" matches {2, true, 0} and draws
// a target between 0 and 1 with a duration of 0. To reach a fixed value over time the value is
// written twice, as in "Alpha 1 1 0.5".
constexpr NumberForm ScalarForms[] = {{1, false, 0}, {2, true, 0}, {3, true, 1}, {4, true, 2}};
constexpr NumberForm ColourForms[] = {{4, false, 0}, {5, false, 1}, {8, true, 0}, {9, true, 1}, {10, true, 2}};
constexpr NumberForm ColourRGBForms[] = {{3, false, 0}, {4, false, 1}, {6, true, 0}, {7, true, 1}, {8, true, 2}};
constexpr NumberForm VelocityRotateForms[] = {{2, false, 0}, {3, false, 1}, {4, true, 0}, {5, true, 1}, {6, true, 2}};
constexpr NumberForm VelocityForms[] = {{3, false, 0}, {6, true, 0}, {8, true, 0}};
constexpr NumberForm SettingForms[] = {{1, false, 0}, {2, true, 0}};
constexpr NumberForm TranslationForms[] = {{3, false, 0}, {6, true, 0}};

struct CommandSyntax
{
    const char* keyword;
    ParticleCommandKind kind;
    Arguments arguments;
    // How many entries of minimum and maximum ReadNumbers fills. It must not exceed
    // ParticleCommand::MaxValues, because the loop there indexes both arrays without a check.
    int8_t values;
    // Bit i set: value i is an angle, given in degrees.
    uint8_t angles;
    // Empty for each kind whose arguments are not Numbers; ReadCommand never consults it for
    // those.
    std::span<const NumberForm> forms;
};

// By kind, in the order of ParticleCommandKind.
constexpr CommandSyntax Commands[] = {
    {"End", ParticleCommandKind::End, Arguments::None, 0, 0, {}},
    {"Pause", ParticleCommandKind::Pause, Arguments::None, 0, 0, {}},
    {"Unpause", ParticleCommandKind::Unpause, Arguments::Timeline, 0, 0, {}},
    {"Wait", ParticleCommandKind::Wait, Arguments::Numbers, 0, 0, WaitForms},
    {"Scale", ParticleCommandKind::Scale, Arguments::Numbers, 1, 0, ScalarForms},
    {"Rotation", ParticleCommandKind::Rotation, Arguments::Numbers, 1, 1, ScalarForms},
    {"Rotate", ParticleCommandKind::Rotate, Arguments::Numbers, 1, 1, ScalarForms},
    {"Colour", ParticleCommandKind::Colour, Arguments::Numbers, 4, 0, ColourForms},
    {"ColourRGB", ParticleCommandKind::ColourRGB, Arguments::Numbers, 3, 0, ColourRGBForms},
    {"Alpha", ParticleCommandKind::Alpha, Arguments::Numbers, 1, 0, ScalarForms},
    {"Luminance", ParticleCommandKind::Luminance, Arguments::Numbers, 1, 0, ScalarForms},
    {"Transparency", ParticleCommandKind::Transparency, Arguments::Numbers, 1, 0, ScalarForms},
    {"Billboard", ParticleCommandKind::Billboard, Arguments::Billboard, 0, 0, {}},
    {"Velocity", ParticleCommandKind::Velocity, Arguments::Numbers, 3, 3, VelocityForms},
    {"Damping", ParticleCommandKind::Damping, Arguments::Numbers, 1, 0, SettingForms},
    {"Gravity", ParticleCommandKind::Gravity, Arguments::Numbers, 1, 0, SettingForms},
    {"AngularSpeed", ParticleCommandKind::AngularSpeed, Arguments::Numbers, 1, 1, ScalarForms},
    {"Translation", ParticleCommandKind::Translation, Arguments::Numbers, 3, 0, TranslationForms},
    {"ResetTranslation", ParticleCommandKind::ResetTranslation, Arguments::None, 0, 0, {}},
    {"Speed", ParticleCommandKind::Speed, Arguments::Numbers, 1, 0, ScalarForms},
    {"SpeedMultiplier", ParticleCommandKind::SpeedMultiplier, Arguments::Numbers, 1, 0, SettingForms},
    {"VelocityRotate", ParticleCommandKind::VelocityRotate, Arguments::Numbers, 2, 3, VelocityRotateForms},
    {"Spawn", ParticleCommandKind::Spawn, Arguments::Animation, 0, 0, {}},
    {"Function", ParticleCommandKind::Function, Arguments::Function, 0, 0, {}},
};
// Catches a kind added without a row here, or the reverse. It compares counts only, so a row in
// the wrong place passes.
static_assert(std::size(Commands) == static_cast<size_t>(ParticleCommandKindCount));

// Compares token 0 with each keyword in turn. The result points into the constant table, so it
// stays valid; nullptr means an unknown keyword, which Load reports as an error.
const CommandSyntax* FindCommand(const ScriptNode& line)
{
    for (const CommandSyntax& syntax : Commands)
    {
        if (line.IsKeyword(0, syntax.keyword))
        {
            return &syntax;
        }
    }
    return nullptr;
}

// The count alone picks the form, and the first match wins, so the counts within one table must
// differ. CountNumbers returns -1 when something other than a number follows the keyword; no form
// has that count, so such a line fails just like one with too many or too few numbers.
const NumberForm* FindForm(const CommandSyntax& syntax, int count)
{
    for (const NumberForm& form : syntax.forms)
    {
        if (form.count == count)
        {
            return &form;
        }
    }
    return nullptr;
}

// The numbers of the line (from token 1) into the command by the form.
void ReadNumbers(const ScriptNode& line, const CommandSyntax& syntax, const NumberForm& form,
                 ParticleCommand& command)
{
    // Token 0 is the keyword. From here the cursor moves one token per number read, so the reads
    // must stay in file order: minimum, maximum, next value, then the durations.
    int token = 1;
    for (int i = 0; i < syntax.values; ++i)
    {
        command.minimum[i] = line.GetFloat(token++);
        command.maximum[i] = form.pairs ? line.GetFloat(token++) : command.minimum[i];
        // For "Velocity -10 10 0 360 20 40" the mask is 3, bits 0 and 1. Pitch becomes about
        // -0.175 to 0.175 and yaw 0 to about 6.283, while value 2, the speed, keeps 20 to 40.
        if ((syntax.angles & (1u << i)) != 0)
        {
            command.minimum[i] *= DegreesToRadians;
            command.maximum[i] *= DegreesToRadians;
        }
    }
    // Without a duration in the form both bounds keep their default of 0. "Scale 1 3 2 4" has used
    // tokens 1 and 2 for the value by now, so tokens 3 and 4 give a duration between 2 and 4.
    if (form.durations > 0)
    {
        command.durationMin = line.GetFloat(token++);
        command.durationMax = form.durations > 1 ? line.GetFloat(token) : command.durationMin;
    }
}

// An Unpause whose target is resolved once every timeline is known.
struct PendingUnpause
{
    String target;
    // Positions rather than a pointer to the command: the vectors of timelines and commands still
    // grow after this is recorded, and growth can move their elements.
    size_t timeline;
    size_t command;
};

// One command line into command; false after a logged error.
bool ReadCommand(const ScriptNode& line, const CommandSyntax& syntax, ParticleCommand& command,
                 PendingUnpause& unpause)
{
    const int lineNumber = line.GetLine() + 1;
    command.kind = syntax.kind;
    switch (syntax.arguments)
    {
    case Arguments::None:
        return true;
    case Arguments::Numbers:
    {
        const NumberForm* form = FindForm(syntax, ParticleAnimation::CountNumbers(line));
        if (form == nullptr)
        {
            LogLine("Error: EntityDefinitionContainer::Load(), illegal %s command at line %d\r\n", syntax.keyword,
                    lineNumber);
            return false;
        }
        ReadNumbers(line, syntax, *form, command);
        return true;
    }
    case Arguments::Timeline:
        if (!line.IsNonEmptyString(1))
        {
            LogLine("Error: ParticleAnimationContainer::Load(), unnamed Unpause Timeline at line %d\r\n", lineNumber);
            return false;
        }
        // Only the name is taken here, as the target may be a timeline further down the block.
        // Load fills in command.timeline once all names are known.
        unpause.target = line.GetString(1);
        return true;
    case Arguments::Billboard:
    case Arguments::Animation:
    case Arguments::Function:
        break;
    }

    if (!line.IsString(1))
    {
        LogLine("Error: ParticleAnimationContainer::Load(), illegal %s event command at line %d\r\n", syntax.keyword,
                lineNumber);
        return false;
    }
    const String name = line.GetString(1);
    if (syntax.arguments == Arguments::Billboard)
    {
        BillboardContainer* billboards = BillboardContainer::GetInstance();
        try
        {
            // A missing container is turned into the exception for an unknown billboard, so both
            // cases end in the same logged error below.
            if (billboards == nullptr)
            {
                throw BillboardContainerException::NoSuchBillboard;
            }
            command.billboard = billboards->Get(name);
        }
        catch (BillboardContainerException)
        {
            LogLine("Error: ParticleAnimationContainer::Load(), cannot find the Billboard %s at line %d\r\n",
                    name.GetText(), lineNumber);
            return false;
        }
        return true;
    }
    if (syntax.arguments == Arguments::Animation)
    {
        ParticleAnimationContainer* animations = ParticleAnimationContainer::GetInstance();
        // Get reports an unknown name with nullptr here, not with an exception as for billboards.
        // An animation can name itself, because the container creates it under its name before its
        // block is read.
        command.animation = animations != nullptr ? animations->Get(name) : nullptr;
        if (command.animation == nullptr)
        {
            LogLine("Error: ParticleAnimationContainer::Load(), cannot find the ParticleAnimation %s at line %d\r\n",
                    name.GetText(), lineNumber);
            return false;
        }
        return true;
    }
    ZelScriptFunctionContainer* functions = ZelScriptFunctionContainer::GetInstance();
    command.function = functions != nullptr ? functions->Find(name) : nullptr;
    if (command.function == nullptr)
    {
        LogLine("Error: ParticleAnimationContainer::Load(), cannot find the Function %s at line %d\r\n", name.GetText(),
                lineNumber);
        return false;
    }
    return true;
}

} // namespace

ParticleAnimation::ParticleAnimation() : Resource(ResourceType::ParticleAnimation) {}

ParticleAnimation::~ParticleAnimation() = default;

// Counting starts after the keyword and stops at a comment: "Alpha 0 1 // 0.5" gives 2, while
// "Alpha 0 x" gives -1 as soon as x is reached.
int ParticleAnimation::CountNumbers(const ScriptNode& node)
{
    int count = 0;
    for (int i = 1; i < node.GetTokenCount() && !node.IsComment(i); ++i)
    {
        if (!node.IsNumber(i))
        {
            return -1;
        }
        ++count;
    }
    return count;
}

// Works in two passes. The first appends a timeline for each Timeline line, fills it through
// FindCommand and ReadCommand, and notes every Unpause; the second turns the noted names into
// indices. On failure the timelines read so far stay in the object, with Unpause targets possibly
// unresolved, so the caller must discard it, as ParticleAnimationContainer::Load does.
bool ParticleAnimation::Load(const ScriptNode& node)
{
    std::map<String, size_t, StringLessFn> timelineIndices;
    std::vector<PendingUnpause> unpauses;

    // A block without any Timeline line is accepted and leaves no timelines, and a Timeline
    // without commands is accepted as an empty one. Code that walks the timelines has to allow for
    // both.
    for (const ScriptNode* line = node.GetFirstChild(); line != nullptr; line = line->GetNextSibling())
    {
        const int lineNumber = line->GetLine() + 1;
        if (line->IsComment(0))
        {
            continue;
        }
        if (!line->IsKeyword(0, "Timeline"))
        {
            LogLine("Error: ParticleAnimationContainer::Load(), illegal ParticleAnimation command at line %d\r\n",
                    lineNumber);
            return false;
        }
        if (!line->IsNonEmptyString(1))
        {
            LogLine("Error: ParticleAnimationContainer::Load(), unnamed Timeline at line %d\r\n", lineNumber);
            return false;
        }
        const String timelineName = line->GetString(1);
        if (timelineIndices.count(timelineName) != 0)
        {
            LogLine("Error: ParticleAnimationContainer::Load(), duplicate Timeline name %s at line %d\r\n",
                    timelineName.GetText(), lineNumber);
            return false;
        }
        // Taken before emplace_back, so it is the index of the slot added below.
        const size_t timelineIndex = timelines.size();
        timelineIndices.emplace(timelineName, timelineIndex);
        timelines.emplace_back();

        for (const ScriptNode* commandLine = line->GetFirstChild(); commandLine != nullptr;
             commandLine = commandLine->GetNextSibling())
        {
            const int commandLineNumber = commandLine->GetLine() + 1;
            if (commandLine->IsComment(0))
            {
                continue;
            }
            const CommandSyntax* syntax = FindCommand(*commandLine);
            if (syntax == nullptr)
            {
                LogLine("Error: ParticleAnimationContainer::Load(), illegal Timeline event command at line %d\r\n",
                        commandLineNumber);
                return false;
            }
            ParticleCommand command;
            // The current size is the position the command will get from push_back below. Comment
            // lines are skipped earlier and take no position, so it counts real commands only.
            PendingUnpause unpause{String(), timelineIndex, timelines[timelineIndex].size()};
            // Keeps an exception from the script or container calls from leaving Load; it becomes
            // a logged error and a false result like the other failures.
            try
            {
                if (!ReadCommand(*commandLine, *syntax, command, unpause))
                {
                    return false;
                }
            }
            catch (...)
            {
                LogLine("Error: ParticleAnimationContainer::Load(), unknown error at line %d\r\n", commandLineNumber);
                return false;
            }
            if (command.kind == ParticleCommandKind::Unpause)
            {
                unpauses.push_back(unpause);
            }
            timelines[timelineIndex].push_back(command);
        }
    }

    // Must run after the loop above, when every timeline has its index. In the "Smoke" example of
    // the header, Unpause is command 3 of timeline 0 and "Drift" is timeline 1, so
    // timelines[0][3].timeline becomes 1.
    for (const PendingUnpause& unpause : unpauses)
    {
        auto found = timelineIndices.find(unpause.target);
        if (found == timelineIndices.end())
        {
            LogLine("Error: ParticleAnimationContainer::Load(), can't find the timeline reference %s\r\n",
                    unpause.target.GetText());
            return false;
        }
        timelines[unpause.timeline][unpause.command].timeline = static_cast<int32_t>(found->second);
    }
    return true;
}

} // namespace velmar
