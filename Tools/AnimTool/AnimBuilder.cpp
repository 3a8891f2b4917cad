// AnimBuilder: reading descriptions and writing the three file formats. See
// AnimBuilder.h.
#include "AnimTool/AnimBuilder.h"

#include "Foundation/Matrix4.h"
#include "Foundation/Quaternion.h"
#include "Foundation/Vector3.h"
#include "Graphics/BoneNameTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace velmar::anim
{

namespace
{

constexpr float DegreesToRadians = 3.14159265358979f / 180.0f;
// Size of the zeroed block that WriteModel lays down first. The counts and section offsets are
// patched into it later, so the vertex data begins at byte 128.
constexpr size_t ModelHeaderSize = 128;
// Bytes given to each name in a model file, terminator included. That leaves 31 characters, the
// limit the Material statement enforces.
constexpr size_t ModelNameField = 32;
// Upper bound on bone-weight pairs per vertex. WriteModel writes four bone bytes and four weights
// per skinned vertex as literal fours, so a change here has to be carried into that layout too.
constexpr size_t MaxInfluences = 4;
constexpr uint32_t VertexAnimationHeaderSize = 52;

// Compares two words without regard to case, which is why keywords and End modes may be typed in
// any case. Bone names do not go through here and are compared exactly.
bool SameWord(const std::string& a, const char* b)
{
    const size_t length = std::strlen(b);
    if (a.size() != length)
        return false;
    for (size_t i = 0; i < length; ++i)
    {
        // The casts to unsigned char matter: std::tolower has undefined behaviour for a negative
        // char, which a byte above 127 can be.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

// Converts the whole token or fails, and leaves value untouched on failure. Exponents such as
// "1e3" pass, while "1.5x" fails because strtod stops before the end of the token.
bool ParseFloat(const std::string& token, float& value)
{
    char* end = nullptr;
    const double number = std::strtod(token.c_str(), &end);
    // An empty token has to be refused by itself, since strtod then stops at the start, which is
    // also the end. The bound of 3.0e38 lies below the largest float, so the narrowing cast cannot
    // produce an infinity from a finite double.
    if (token.empty() || end != token.c_str() + token.size() || !std::isfinite(number) ||
        std::fabs(number) > 3.0e38)
        return false;
    value = static_cast<float>(number);
    return true;
}

// Accepts plain decimal digits whose value is below limit, so signs and spaces fail. With limit 4,
// "3" passes and "4" does not; with limit 0 nothing passes.
bool ParseIndex(const std::string& token, uint64_t limit, uint32_t& value)
{
    // Ten digits are enough for any 32-bit value and stay far below the 64-bit range, so strtoull
    // cannot overflow before the comparison with limit.
    if (token.empty() || token.size() > 10 || !std::all_of(token.begin(), token.end(), [](char c) {
            return c >= '0' && c <= '9';
        }))
        return false;
    const uint64_t number = std::strtoull(token.c_str(), nullptr, 10);
    if (number >= limit)
        return false;
    value = static_cast<uint32_t>(number);
    return true;
}

// A relative path that stays inside the output folder.
bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.size() > 200)
        return false;
    size_t start = 0;
    // The loop runs while start is at most the size, not below it, so that a trailing slash is
    // caught. For "a/" the second pass starts at 2, finds an empty part and fails; a leading or
    // doubled slash fails the same way.
    while (start <= name.size())
    {
        // When no slash is left, find returns npos and min turns it into the end of the name. The
        // last part is then cut like the others, and start moves past the end to finish the loop.
        const size_t slash = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        for (char c : part)
        {
            // Backslashes, colons and spaces are refused here. The slash itself does not reach
            // this test, because it separates the parts.
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
                return false;
        }
        start = slash + 1;
    }
    return true;
}

// Reads "x y z [ax ay az degrees]" from token first on.
bool ParsePose(const std::vector<std::string>& tokens, size_t first, Pose& pose, std::string& fault)
{
    // The subtraction is unsigned, so callers must make sure that at least first tokens exist.
    // Bone checks for three and Key for two before they call.
    const size_t count = tokens.size() - first;
    if (count != 3 && count != 7)
    {
        fault = "takes a position (three numbers) and may add a turn (an axis and degrees)";
        return false;
    }
    // The defaults describe a turn of 0 degrees about the y axis. A pose with only a position
    // therefore passes the axis check below and takes the same path as one with a turn.
    float values[7] = {0, 0, 0, 0, 1, 0, 0};
    for (size_t i = 0; i < count; ++i)
    {
        if (!ParseFloat(tokens[first + i], values[i]))
        {
            fault = "'" + tokens[first + i] + "' is not a number";
            return false;
        }
    }
    std::copy(values, values + 3, pose.position);
    Vector3 axis(values[3], values[4], values[5]);
    const float length = axis.Length();
    // A zero axis gives no direction and would make the division below fail. Writing the test as a
    // negated comparison also refuses a length that is not a number.
    if (!(length > 0.0f))
    {
        fault = "the turn's axis has no length";
        return false;
    }
    Quaternion rotation;
    // The axis is scaled to unit length first, so its length in the description does not matter:
    // "0 0 2 90" and "0 0 1 90" give the same turn.
    rotation.FromAxisAngle(values[6] * DegreesToRadians, axis * (1.0f / length));
    // The rotation is stored with w first. WriteModel passes the four values to the Quaternion in
    // this order and WriteClip writes them in it, so the order must change in all these places or
    // in none.
    pose.rotation[0] = rotation.w;
    pose.rotation[1] = rotation.x;
    pose.rotation[2] = rotation.y;
    pose.rotation[3] = rotation.z;
    return true;
}

// Reads "x y z nx ny nz u v" from token first on.
bool ParseVertex(const std::vector<std::string>& tokens, size_t first, Vertex& vertex, std::string& fault)
{
    // The table fixes the order in which tokens fill the vertex. Callers must have checked that
    // eight tokens follow first, because the loop does not look at the token count.
    float* fields[8] = {&vertex.position[0], &vertex.position[1], &vertex.position[2], &vertex.normal[0],
                        &vertex.normal[1],   &vertex.normal[2],   &vertex.textureCoordinate[0],
                        &vertex.textureCoordinate[1]};
    for (size_t i = 0; i < 8; ++i)
    {
        if (!ParseFloat(tokens[first + i], *fields[i]))
        {
            fault = "'" + tokens[first + i] + "' is not a number";
            return false;
        }
    }
    return true;
}

// Turns the text into a Description one line at a time. The section last opened is the one being
// filled, and it is the last entry of its list, so the statement handlers work on back(). The
// first fault ends the reading, which is why handlers need not undo what they have already stored.
class Reader
{
public:
    explicit Reader(Description& into) : description(into) {}

    bool Read(const std::string& text, std::string& error)
    {
        std::istringstream lines(text);
        std::string line;
        while (std::getline(lines, line))
        {
            // Counted before anything is skipped, so blank and comment lines count too and the
            // first line is number 1.
            ++lineNumber;
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::vector<std::string> tokens;
            std::istringstream words(line);
            std::string word;
            while (words >> word)
            {
                // A comment starts only at the beginning of a word. "Frame 0 # start" gives two
                // tokens, while "a#b" and "a//b" stay whole words.
                if (word[0] == '#' || word.rfind("//", 0) == 0)
                    break;
                tokens.push_back(word);
            }
            if (tokens.empty())
                continue;
            // Each line gets a new, empty fault. ModelStatement and VertexAnimationStatement
            // depend on this, as they read an empty fault as success after MeshStatement.
            std::string fault;
            if (!Statement(tokens, fault))
            {
                error = "line " + std::to_string(lineNumber) + ": " + fault;
                return false;
            }
        }
        // The last section has no following header to close it, so it is checked here. The error
        // names the line where that section began. Text without any section passes and leaves the
        // description empty.
        std::string fault;
        if (!EndSection(fault))
        {
            error = "line " + std::to_string(sectionLine) + ": " + fault;
            return false;
        }
        return true;
    }

private:
    enum class Section
    {
        None,
        Model,
        Clip,
        VertexAnimation
    };

    bool Statement(const std::vector<std::string>& tokens, std::string& fault)
    {
        const std::string& keyword = tokens[0];
        if (SameWord(keyword, "Model") || SameWord(keyword, "Clip") || SameWord(keyword, "VertexAnimation"))
        {
            // A new header closes the section before it, and this must come before section and
            // sectionLine change, since the check and its message still refer to the old one.
            if (!EndSection(fault))
            {
                fault = "the section of line " + std::to_string(sectionLine) + " is incomplete: " + fault;
                return false;
            }
            if (tokens.size() != 2 || !IsSafeName(tokens[1]))
            {
                fault = keyword + " takes one name, a relative path of letters, digits, '_', '-', '.' and '/'";
                return false;
            }
            sectionLine = lineNumber;
            if (SameWord(keyword, "Model"))
            {
                section = Section::Model;
                description.models.push_back({});
                description.models.back().name = tokens[1];
                // The model's name serves as its material until a Material line replaces it.
                description.models.back().material = tokens[1];
            }
            else if (SameWord(keyword, "Clip"))
            {
                section = Section::Clip;
                description.clips.push_back({});
                description.clips.back().name = tokens[1];
            }
            else
            {
                section = Section::VertexAnimation;
                description.animations.push_back({});
                description.animations.back().name = tokens[1];
            }
            return true;
        }
        switch (section)
        {
        // A list has at least one entry whenever its section is current, because the header pushed
        // it before setting this state. That makes back() valid in the handlers.
        case Section::Model:
            return ModelStatement(tokens, description.models.back(), fault);
        case Section::Clip:
            return ClipStatement(tokens, fault);
        case Section::VertexAnimation:
            return VertexAnimationStatement(tokens, fault);
        case Section::None:
            break;
        }
        fault = "'" + keyword + "' before any Model, Clip or VertexAnimation";
        return false;
    }

    // Handles the two statements that models and vertex animations share. There are three
    // outcomes: false with a fault, true with handled set once the line is used, and true with
    // handled clear when the keyword is not one of these, so that the caller goes on looking.
    static bool MeshStatement(const std::vector<std::string>& tokens, ModelDescription& model, bool& handled,
                              std::string& fault)
    {
        handled = true;
        if (SameWord(tokens[0], "Material"))
        {
            if (tokens.size() != 2 || tokens[1].size() >= ModelNameField)
            {
                fault = "Material takes one name of at most 31 characters";
                return false;
            }
            model.material = tokens[1];
            return true;
        }
        if (SameWord(tokens[0], "Triangle"))
        {
            uint32_t corners[3] = {};
            // The count is part of the loop condition so that a short line does not read past its
            // tokens. With a wrong count the loop is skipped and the check below reports it.
            for (size_t i = 0; i < 3 && tokens.size() == 4; ++i)
            {
                if (!ParseIndex(tokens[1 + i], model.vertices.size(), corners[i]))
                {
                    fault = "'" + tokens[1 + i] + "' is not the number of a vertex given before";
                    return false;
                }
            }
            if (tokens.size() != 4)
            {
                fault = "Triangle takes three vertex numbers";
                return false;
            }
            model.indices.insert(model.indices.end(), corners, corners + 3);
            return true;
        }
        handled = false;
        return true;
    }

    bool ModelStatement(const std::vector<std::string>& tokens, ModelDescription& model, std::string& fault)
    {
        bool handled = false;
        // Reached with handled set, an empty fault means the line was taken and a filled one means
        // it failed. This holds only if fault was empty on entry.
        if (!MeshStatement(tokens, model, handled, fault) || handled)
            return fault.empty();
        if (SameWord(tokens[0], "Bone"))
        {
            // Vertices store bone indices, and their lines are checked against whether the model
            // has bones. A bone added after them would make that earlier check untrue, for
            // instance by leaving vertices without influences in a model with bones.
            if (!model.vertices.empty())
            {
                fault = "bones come before the vertices";
                return false;
            }
            if (tokens.size() < 3)
            {
                fault = "Bone takes a name, a parent and a pose";
                return false;
            }
            Bone bone;
            bone.name = tokens[1];
            // A negative result marks a name that the bone table does not hold. Clip keys are
            // checked against the same table, so bones and tracks draw on one set of names.
            if (GetBoneNameIndex(bone.name.c_str()) < 0)
            {
                fault = "'" + bone.name + "' is not a name of the bone table";
                return false;
            }
            if (FindBone(model, bone.name) >= 0)
            {
                fault = "bone '" + bone.name + "' is given twice";
                return false;
            }
            if (tokens[2] == "-")
            {
                if (!model.bones.empty())
                {
                    fault = "only the first bone is the root: give a parent";
                    return false;
                }
            }
            else
            {
                // Parents are looked up among the bones already stored, so a parent's index is
                // smaller than its child's. The hierarchy cannot contain a loop, and walking the
                // bones in order meets each parent before its children.
                bone.parent = FindBone(model, tokens[2]);
                if (bone.parent < 0)
                {
                    fault = "parent '" + tokens[2] + "' is not a bone given before";
                    return false;
                }
            }
            if (model.bones.empty() && bone.parent >= 0)
            {
                fault = "the first bone is the root: its parent is '-'";
                return false;
            }
            if (!ParsePose(tokens, 3, bone.bind, fault))
            {
                fault = "Bone " + fault;
                return false;
            }
            // Tested before the push, so the highest index is 254, which fits the one byte that a
            // vertex keeps per influence.
            if (model.bones.size() >= 255)
            {
                fault = "a model has at most 255 bones";
                return false;
            }
            model.bones.push_back(bone);
            return true;
        }
        if (SameWord(tokens[0], "Vertex"))
        {
            // The keyword and eight numbers make nine tokens, and each influence adds two: 13
            // tokens give (13 - 9) / 2 = 2 pairs. The guard stops the unsigned subtraction from
            // wrapping on a short line.
            const size_t pairs = tokens.size() >= 9 ? (tokens.size() - 9) / 2 : 0;
            if (tokens.size() < 9 || (tokens.size() - 9) % 2 != 0 || pairs > MaxInfluences)
            {
                fault = "Vertex takes eight numbers and up to four bone-weight pairs";
                return false;
            }
            // Both sides must agree: a model without bones takes no pairs, and a model with bones
            // needs at least one per vertex.
            if (model.bones.empty() != (pairs == 0))
            {
                fault = model.bones.empty() ? "a model without bones has no influences"
                                            : "a vertex of a model with bones takes one to four bone-weight pairs";
                return false;
            }
            Vertex vertex;
            if (!ParseVertex(tokens, 1, vertex, fault))
                return false;
            for (size_t k = 0; k < pairs; ++k)
            {
                // Pair k sits at tokens 9 + 2k and 10 + 2k, so the second pair is read from tokens
                // 11 and 12. The name becomes an index into this model's bones, not into the bone
                // table.
                const int32_t bone = FindBone(model, tokens[9 + 2 * k]);
                if (bone < 0)
                {
                    fault = "'" + tokens[9 + 2 * k] + "' is not a bone of this model";
                    return false;
                }
                float weight = 0.0f;
                if (!ParseFloat(tokens[10 + 2 * k], weight) || !(weight > 0.0f))
                {
                    fault = "the weight '" + tokens[10 + 2 * k] + "' is not a number above 0";
                    return false;
                }
                vertex.bones[k] = static_cast<uint8_t>(bone);
                vertex.weights[k] = weight;
            }
            vertex.influences = static_cast<uint32_t>(pairs);
            model.vertices.push_back(vertex);
            return true;
        }
        fault = "unknown statement '" + tokens[0] + "' in a Model";
        return false;
    }

    bool ClipStatement(const std::vector<std::string>& tokens, std::string& fault)
    {
        ClipDescription& clip = description.clips.back();
        if (SameWord(tokens[0], "LoopFrame"))
        {
            if (tokens.size() != 1)
            {
                fault = "LoopFrame takes nothing";
                return false;
            }
            clip.loopFrame = true;
            return true;
        }
        if (SameWord(tokens[0], "Frame"))
        {
            float time = 0.0f;
            if (tokens.size() != 2 || !ParseFloat(tokens[1], time))
            {
                fault = "Frame takes one time in seconds";
                return false;
            }
            // Times must rise strictly, so an equal time is refused as well. The first frame may
            // start at any time, even below zero.
            if (!clip.frames.empty() && !(time > clip.frames.back().time))
            {
                fault = "a frame's time must be later than the one before";
                return false;
            }
            // The frame being left must have a key for each track before another begins. The last
            // frame has no successor and is checked by EndSection instead.
            if (!CompleteFrame(clip, fault))
                return false;
            // The new frame gets one slot per known track, all marked as not yet keyed. For the
            // first frame there are no tracks yet, so both lists start empty and grow with its Key
            // lines.
            clip.frames.push_back({time, std::vector<Pose>(clip.tracks.size()),
                                   std::vector<bool>(clip.tracks.size(), false)});
            return true;
        }
        if (SameWord(tokens[0], "Key"))
        {
            if (clip.frames.empty())
            {
                fault = "a Key comes after a Frame";
                return false;
            }
            if (tokens.size() < 2 || GetBoneNameIndex(tokens[1].c_str()) < 0)
            {
                fault = "Key takes a name of the bone table and a pose";
                return false;
            }
            ClipDescription::Frame& frame = clip.frames.back();
            // The position in tracks is also the position in each frame's keys and keyed. Later
            // frames may list their keys in any order, because the slot comes from the name.
            auto track = static_cast<size_t>(
                std::find(clip.tracks.begin(), clip.tracks.end(), tokens[1]) - clip.tracks.begin());
            if (track == clip.tracks.size())
            {
                // Only the first frame may add tracks. A track that appeared later would be
                // missing from the earlier frames, and their key lists would no longer match the
                // track list.
                if (clip.frames.size() != 1)
                {
                    fault = "bone '" + tokens[1] + "' has no key in the first frame";
                    return false;
                }
                // The three lists grow together, which keeps the new track's index valid in keys
                // and keyed just below.
                clip.tracks.push_back(tokens[1]);
                frame.keys.emplace_back();
                frame.keyed.push_back(false);
            }
            if (frame.keyed[track])
            {
                fault = "bone '" + tokens[1] + "' is keyed twice in one frame";
                return false;
            }
            if (!ParsePose(tokens, 2, frame.keys[track], fault))
            {
                fault = "Key " + fault;
                return false;
            }
            frame.keyed[track] = true;
            return true;
        }
        fault = "unknown statement '" + tokens[0] + "' in a Clip";
        return false;
    }

    bool VertexAnimationStatement(const std::vector<std::string>& tokens, std::string& fault)
    {
        VertexAnimationDescription& animation = description.animations.back();
        if (SameWord(tokens[0], "End"))
        {
            const char* modes[] = {"Clamp", "Loop", "PingPong"};
            // The position in this list is the number stored in the file: Clamp is 0, Loop is 1
            // and PingPong is 2. EndSection tests for 1, so reordering the words would break that
            // check as well as the output.
            for (uint32_t mode = 0; mode < 3; ++mode)
            {
                if (tokens.size() == 2 && SameWord(tokens[1], modes[mode]))
                {
                    animation.endMode = mode;
                    return true;
                }
            }
            fault = "End takes Clamp, Loop or PingPong";
            return false;
        }
        if (SameWord(tokens[0], "Mesh"))
        {
            if (tokens.size() != 2 || !IsSafeName(tokens[1]))
            {
                fault = "Mesh takes one name, a relative path of letters, digits, '_', '-', '.' and '/'";
                return false;
            }
            animation.hasMesh = true;
            animation.mesh.name = tokens[1];
            // A Material line may come before the Mesh line, and its choice must not be
            // overwritten here. Without one, the mesh name is used.
            if (animation.mesh.material.empty())
                animation.mesh.material = tokens[1];
            return true;
        }
        if (SameWord(tokens[0], "Frame"))
        {
            float time = 0.0f;
            if (tokens.size() != 2 || !ParseFloat(tokens[1], time))
            {
                fault = "Frame takes one time in seconds";
                return false;
            }
            if (!animation.frames.empty() && !(time > animation.frames.back().time))
            {
                fault = "a frame's time must be later than the one before";
                return false;
            }
            // Compares the frame just finished with the first, once there are two or more. The
            // first has nothing to be compared with, and the last frame and an empty first one are
            // left to EndSection.
            if (animation.frames.size() > 1 &&
                animation.frames.back().vertices.size() != animation.frames.front().vertices.size())
            {
                fault = "the frame before has " + std::to_string(animation.frames.back().vertices.size()) +
                        " vertices, the first " + std::to_string(animation.frames.front().vertices.size());
                return false;
            }
            animation.frames.push_back({time, {}});
            return true;
        }
        if (SameWord(tokens[0], "Vertex"))
        {
            if (animation.frames.empty())
            {
                fault = "a Vertex comes after a Frame";
                return false;
            }
            if (tokens.size() != 9)
            {
                fault = "Vertex takes eight numbers";
                return false;
            }
            Vertex vertex;
            if (!ParseVertex(tokens, 1, vertex, fault))
                return false;
            animation.frames.back().vertices.push_back(vertex);
            // The first frame doubles as the mesh's vertices. Triangle lines are checked against
            // that list, so they must follow the first-frame vertices they name; vertices of later
            // frames do not extend it.
            if (animation.frames.size() == 1)
                animation.mesh.vertices.push_back(vertex);
            return true;
        }
        bool handled = false;
        if (!MeshStatement(tokens, animation.mesh, handled, fault) || handled)
            return fault.empty();
        fault = "unknown statement '" + tokens[0] + "' in a VertexAnimation";
        return false;
    }

    // Finds the first track that the latest frame leaves without a key. It passes when there is no
    // frame, so the first Frame line of a clip can call it too.
    static bool CompleteFrame(const ClipDescription& clip, std::string& fault)
    {
        if (clip.frames.empty())
            return true;
        const ClipDescription::Frame& frame = clip.frames.back();
        for (size_t track = 0; track < clip.tracks.size(); ++track)
        {
            if (!frame.keyed[track])
            {
                char time[32];
                std::snprintf(time, sizeof(time), "%g", static_cast<double>(frame.time));
                fault = std::string("the frame at ") + time + " s has no key for '" + clip.tracks[track] + "'";
                return false;
            }
        }
        return true;
    }

    // What a section lacks once it is over, or true.
    bool EndSection(std::string& fault)
    {
        switch (section)
        {
        case Section::None:
            return true;
        case Section::Model: {
            const ModelDescription& model = description.models.back();
            // Having a triangle is enough to prove that there are vertices, since each corner had
            // to name one already read.
            if (model.indices.empty())
            {
                fault = "model '" + model.name + "' has no Triangle";
                return false;
            }
            return true;
        }
        case Section::Clip: {
            const ClipDescription& clip = description.clips.back();
            if (clip.frames.empty() || clip.tracks.empty())
            {
                fault = "clip '" + clip.name + "' has no Frame with a Key";
                return false;
            }
            return CompleteFrame(clip, fault);
        }
        case Section::VertexAnimation: {
            const VertexAnimationDescription& animation = description.animations.back();
            if (animation.frames.size() < 2)
            {
                fault = "vertex animation '" + animation.name + "' needs at least two frames";
                return false;
            }
            // Repeats the count check over all frames, because the Frame statement does not see
            // the last one. It also refuses empty frames, which would otherwise match an empty
            // first frame.
            for (const VertexAnimationDescription::Frame& frame : animation.frames)
            {
                if (frame.vertices.empty() || frame.vertices.size() != animation.frames.front().vertices.size())
                {
                    fault = "every frame of vertex animation '" + animation.name +
                            "' needs as many vertices as the first, at least one";
                    return false;
                }
            }
            // Rising times alone do not ensure this: frames at -1 and 0 are in order but end at 0,
            // so they are refused for Loop and accepted for the other two modes.
            if (animation.endMode == 1 && !(animation.frames.back().time > 0.0f))
            {
                fault = "a looping vertex animation must end after 0 s";
                return false;
            }
            // The mesh and its triangles must come together or not at all. BuildFiles writes the
            // model file only when hasMesh is set, so triangles without a Mesh line would be lost
            // without notice.
            if (animation.hasMesh && animation.mesh.indices.empty())
            {
                fault = "the Mesh of vertex animation '" + animation.name + "' has no Triangle";
                return false;
            }
            if (!animation.hasMesh && !animation.mesh.indices.empty())
            {
                fault = "Triangle lines without a Mesh";
                return false;
            }
            return true;
        }
        }
        return true;
    }

    // Returns the index of the bone with exactly this name, or -1. The Bone statement refuses
    // duplicates, so at most one can match.
    static int32_t FindBone(const ModelDescription& model, const std::string& name)
    {
        for (size_t i = 0; i < model.bones.size(); ++i)
        {
            if (model.bones[i].name == name)
                return static_cast<int32_t>(i);
        }
        return -1;
    }

    Description& description;
    Section section = Section::None;
    size_t lineNumber = 0;
    // Line of the header that opened the current section, used in messages about what that section
    // lacks.
    size_t sectionLine = 0;
};

// Builds a file image in memory, low byte first whatever the machine's own byte order. The Append
// methods grow the image at its end, while Put32 overwrites bytes that exist, which lets a writer
// fill in header offsets once it knows them.
class ImageWriter
{
public:
    std::vector<uint8_t> bytes;

    // Does not grow the image: the four bytes from at on must already exist. The value 0x11223344
    // is stored as 44 33 22 11.
    void Put32(size_t at, uint32_t value)
    {
        for (size_t k = 0; k < 4; ++k)
            bytes[at + k] = static_cast<uint8_t>(value >> (8 * k));
    }
    void Append32(uint32_t value)
    {
        bytes.resize(bytes.size() + 4);
        Put32(bytes.size() - 4, value);
    }
    void AppendFloat(float value)
    {
        uint32_t bits = 0;
        // Copying the bits avoids reading a float through an integer pointer, which the language
        // does not allow. 1.0f has the bits 0x3F800000 and is written as 00 00 80 3F.
        std::memcpy(&bits, &value, 4);
        Append32(bits);
    }
    void AppendFloats(const float* values, size_t count)
    {
        for (size_t i = 0; i < count; ++i)
            AppendFloat(values[i]);
    }
    // Writes a field of fixed width, padded with zeros. At most field - 1 characters are copied,
    // so a terminator remains: in a field of 32, a name of 40 characters keeps its first 31. The
    // field must not be 0.
    void AppendName(const std::string& name, size_t field)
    {
        const size_t at = bytes.size();
        bytes.resize(at + field, 0);
        std::memcpy(bytes.data() + at, name.data(), std::min(name.size(), field - 1));
    }
};

} // namespace

bool ReadDescription(const std::string& text, Description& description, std::string& error)
{
    // Drops what the caller's description held before. After a failure it contains whatever was
    // read up to the faulty line, so it should be used only when the result is true.
    description = Description();
    Reader reader(description);
    return reader.Read(text, error);
}

// Writes the header, vertices, indices, bones, hierarchy and one subset, in that order, and notes
// each section's offset as it begins. Three vertices without bones and one triangle give vertices
// at 128, indices at 128 + 3 * 32 = 224 and the remaining sections at 230.
std::vector<uint8_t> WriteModel(const ModelDescription& model)
{
    // The largest influence count decides the layout for the whole file, since all vertices must
    // have the same size.
    uint32_t influences = 0;
    for (const Vertex& vertex : model.vertices)
        influences = std::max(influences, vertex.influences);

    ImageWriter out;
    out.bytes.assign(ModelHeaderSize, 0);
    std::memcpy(out.bytes.data(), "MODEL1.01", 9);
    out.Put32(16, static_cast<uint32_t>(model.vertices.size()));
    out.Put32(20, static_cast<uint32_t>(model.indices.size()));
    out.Put32(24, static_cast<uint32_t>(model.bones.size()));
    out.Put32(28, 1);  // one subset
    out.Put32(32, 1);  // positions
    out.Put32(36, 1);  // normals
    out.Put32(48, 1);  // one texture-coordinate set
    out.Put32(56, influences);

    out.Put32(60, static_cast<uint32_t>(out.bytes.size()));
    for (const Vertex& vertex : model.vertices)
    {
        out.AppendFloats(vertex.position, 3);
        out.AppendFloats(vertex.normal, 3);
        out.AppendFloats(vertex.textureCoordinate, 2);
        // The test uses the file-wide count, not the vertex's own, to keep the stride constant: 32
        // bytes without influences, and 32 + 4 + 16 = 52 with them. All four slots are written
        // even when a vertex uses fewer.
        if (influences != 0)
        {
            out.bytes.insert(out.bytes.end(), vertex.bones, vertex.bones + 4);
            out.AppendFloats(vertex.weights, 4);
        }
    }
    out.Put32(64, static_cast<uint32_t>(out.bytes.size()));
    // With 65536 vertices the highest index is 65535, the largest that 16 bits hold. One vertex
    // more and each index takes four bytes.
    const bool shortIndices = model.vertices.size() <= 65536;
    for (uint32_t index : model.indices)
    {
        if (shortIndices)
        {
            out.bytes.push_back(static_cast<uint8_t>(index));
            out.bytes.push_back(static_cast<uint8_t>(index >> 8));
        }
        else
        {
            out.Append32(index);
        }
    }

    // The offset matrix of a bone takes model space into the bone's: the
    // inverse of its bind pose.
    out.Put32(68, static_cast<uint32_t>(out.bytes.size()));
    for (const Bone& bone : model.bones)
    {
        out.AppendName(bone.name, ModelNameField);
        const Quaternion rotation(bone.bind.rotation[0], bone.bind.rotation[1], bone.bind.rotation[2],
                                  bone.bind.rotation[3]);
        Matrix4 bind;
        rotation.ToMatrix4(bind);
        bind.SetTranslation(Vector3(bone.bind.position[0], bone.bind.position[1], bone.bind.position[2]));
        Matrix4 offset;
        bind.InvertAffine(offset);
        // Three of the four values in each row are written, so a matrix takes 12 floats and a bone
        // record 32 + 48 = 80 bytes.
        for (size_t row = 0; row < 4; ++row)
            out.AppendFloats(offset.m + 4 * row, 3);
    }
    out.Put32(72, static_cast<uint32_t>(out.bytes.size()));
    for (size_t i = 0; i < model.bones.size(); ++i)
    {
        out.Append32(static_cast<uint32_t>(i));
        // The cast keeps the bit pattern of a negative parent, so -1 is written as 0xFFFFFFFF.
        out.Append32(static_cast<uint32_t>(model.bones[i].parent));
    }
    out.Put32(76, static_cast<uint32_t>(out.bytes.size()));
    out.AppendName(model.material, ModelNameField);
    out.Append32(0); // a triangle list
    out.Append32(0);
    // The single subset spans the whole model: all its vertices and, in the last field, the number
    // of triangles rather than indices, so 6 indices are written as 2.
    out.Append32(static_cast<uint32_t>(model.vertices.size()));
    out.Append32(0);
    out.Append32(static_cast<uint32_t>(model.indices.size() / 3));
    // The explicit move is needed because bytes is a member of a local object, and a plain return
    // would copy it.
    return std::move(out.bytes);
}

// Writes the header, the block of track names and then the frames. Each frame must hold its keys
// in the order of tracks, as the reader ensures, because the keys are stored without a name or
// number.
std::vector<uint8_t> WriteClip(const ClipDescription& clip)
{
    // The names with their terminators, cut down to a multiple of 4, plus 4:
    // the block the reader expects.
    size_t names = 0;
    for (const std::string& track : clip.tracks)
        names += track.size() + 1;
    // Names of 5 and 4 characters take 6 + 5 = 11 bytes and give a block of 8 + 4 = 12. A total
    // that is already a multiple of 4 still gains four: 8 becomes 12. The block is thus larger
    // than the names, and the resize below only adds zeros.
    const size_t nameBlock = names / 4 * 4 + 4;

    ImageWriter out;
    out.bytes.assign(28, 0);
    // Eight bytes take in the literal's terminator as well as its seven characters.
    std::memcpy(out.bytes.data(), "ANIM1.0", 8);
    out.Put32(8, static_cast<uint32_t>(clip.tracks.size()));
    out.Put32(12, 0);
    out.Put32(16, static_cast<uint32_t>(clip.frames.size()));
    out.Put32(20, static_cast<uint32_t>(nameBlock));
    out.Put32(24, clip.loopFrame ? 1 : 0);
    const size_t block = out.bytes.size();
    for (const std::string& track : clip.tracks)
        out.bytes.insert(out.bytes.end(), track.c_str(), track.c_str() + track.size() + 1);
    out.bytes.resize(block + nameBlock, 0);

    const auto append16 = [&](float component) {
        // Rounding can leave a component slightly outside -1 to 1, and scaled it could exceed the
        // 16-bit range. After the clamp, 1 becomes 32767 and -1 becomes -32767; the cast cuts
        // fractions towards zero, so 0.5 becomes 16383.
        const float clamped = std::clamp(component, -1.0f, 1.0f);
        const auto bits = static_cast<uint16_t>(static_cast<int16_t>(clamped * 32767.0f));
        out.bytes.push_back(static_cast<uint8_t>(bits));
        out.bytes.push_back(static_cast<uint8_t>(bits >> 8));
    };
    for (const ClipDescription::Frame& frame : clip.frames)
    {
        out.AppendFloat(frame.time);
        for (const Pose& key : frame.keys)
        {
            // A key takes 8 bytes of rotation and 12 of position. With its time, a frame of two
            // tracks fills 4 + 2 * 20 = 44 bytes.
            for (float component : key.rotation)
                append16(component);
            out.AppendFloats(key.position, 3);
        }
    }
    return std::move(out.bytes);
}

// Writes a fixed header and then the frames, each a time followed by 32 bytes per vertex: four
// vertices make frames of 4 + 4 * 32 = 132 bytes.
std::vector<uint8_t> WriteVertexAnimation(const VertexAnimationDescription& animation)
{
    ImageWriter out;
    out.bytes.assign(VertexAnimationHeaderSize, 0);
    std::memcpy(out.bytes.data(), "VERTEXANIM1.0", 13);
    out.Put32(16, static_cast<uint32_t>(animation.frames.size()));
    // One count stands for all frames, which relies on the reader having refused frames of
    // differing size. The test for an empty list keeps frames[0] from being read when there is
    // none.
    out.Put32(20, static_cast<uint32_t>(animation.frames.empty() ? 0 : animation.frames[0].vertices.size()));
    out.Put32(24, 1); // positions
    out.Put32(28, 1); // normals
    out.Put32(40, 1); // texture coordinates
    out.Put32(44, 0); // no colours
    out.Put32(48, animation.endMode);
    for (const VertexAnimationDescription::Frame& frame : animation.frames)
    {
        out.AppendFloat(frame.time);
        for (const Vertex& vertex : frame.vertices)
        {
            out.AppendFloats(vertex.position, 3);
            out.AppendFloats(vertex.normal, 3);
            out.AppendFloats(vertex.textureCoordinate, 2);
        }
    }
    return std::move(out.bytes);
}

// Pairs each section with its relative path and finished bytes and writes nothing to disk itself.
// It expects a description that was read successfully, since the writers do not repeat the
// reader's checks.
std::vector<OutputFile> BuildFiles(const Description& description)
{
    std::vector<OutputFile> files;
    for (const ModelDescription& model : description.models)
        files.push_back({"Models/" + model.name + ".model", WriteModel(model)});
    for (const ClipDescription& clip : description.clips)
        files.push_back({"Animations/" + clip.name + ".anim", WriteClip(clip)});
    for (const VertexAnimationDescription& animation : description.animations)
    {
        // No folder is put in front here, unlike the other two kinds, so any folder must be part
        // of the animation's own name.
        files.push_back({animation.name + ".vertanim", WriteVertexAnimation(animation)});
        // The mesh goes through the same writer as a Model section, with the first frame's
        // vertices as its shape, and lands in the same folder.
        if (animation.hasMesh)
            files.push_back({"Models/" + animation.mesh.name + ".model", WriteModel(animation.mesh)});
    }
    return files;
}

} // namespace velmar::anim
