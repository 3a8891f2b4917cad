// ShaderCompiler: HLSL through glslang to SPIR-V, and SPIR-V through
// SPIRV-Cross to the device's GLSL. See ShaderCompiler.h.
//
// Only this file sees glslang and SPIRV-Cross.
#include "Graphics/ShaderCompiler.h"

// glslang's public header hides its HLSL settings unless the front end is
// said to be there; the library is built with it.
#define ENABLE_HLSL 1
#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <string_view>

namespace velmar
{

namespace
{

// Turns one HLSL shader into GLSL 330 text plus tables of its constants, with their registers, and
// its samplers, with their stages. CompileShader runs glslang to get SPIR-V and hands it to
// Translate, which changes names, offsets and locations inside the SPIRV-Cross compiler before any
// text is written, then lets WrapEntry put a new main around the translated one. Names join the
// steps: the wrapper reads the outputs that NameInterface named. The helpers that can fail append
// their error to one shared message string and return false.
constexpr const char* EntryName = "qShaderMain";
constexpr const char* PositionOutput = "qPosition";
// Must equal the name NameInterface builds for colour output 0, "qf_" plus "COLOR0", because the
// alpha test in WrapEntry reads the output by this name.
constexpr const char* ColourOutput = "qf_COLOR0";
// One register is a float4, the unit in which constants are counted and placed.
constexpr uint32_t RegisterBytes = 16;
// The sampler stages of the device.
constexpr uint32_t SamplerStages = 8;

// A semantic as Direct3D 9 names it: "TEXCOORD3" is TEXCOORD with index 3,
// "COLOR" is COLOR with index 0, in any letter case.
struct Semantic
{
    std::string name;
    uint32_t index = 0;
};

// Splits off the trailing digits first, then folds the newer system names into the Direct3D 9
// ones. "sv_Target1" becomes "SV_TARGET1", splits into "SV_TARGET" and 1, loses its prefix and
// ends as COLOR with index 1. Null text gives an empty name with index 0.
Semantic ParseSemantic(const char* text)
{
    Semantic semantic;
    std::string upper = text != nullptr ? text : "";
    for (char& c : upper)
    {
        // The cast matters: toupper is undefined for a negative char.
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    size_t digits = upper.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(upper[digits - 1])) != 0)
    {
        --digits;
    }
    semantic.name = upper.substr(0, digits);
    // std::stoul throws on an empty string and on overflow, so it runs only on one to three
    // digits. A longer run is still cut from the name but leaves the index at 0.
    if (digits < upper.size() && upper.size() - digits <= 3)
    {
        semantic.index = static_cast<uint32_t>(std::stoul(upper.substr(digits)));
    }
    if (semantic.name.starts_with("SV_"))
    {
        semantic.name = semantic.name.substr(3);
    }
    if (semantic.name == "TARGET")
    {
        semantic.name = "COLOR";
    }
    return semantic;
}

// Always writes the index, so COLOR and COLOR0 give the same name. Vertex outputs and pixel inputs
// rely on this to meet.
std::string SemanticName(const Semantic& semantic)
{
    return semantic.name + std::to_string(semantic.index);
}

// The declaration usage a vertex input semantic stands for, or -1.
int SemanticUsage(const std::string& name)
{
    struct Entry
    {
        const char* name;
        uint8_t usage;
    };
    static constexpr Entry Usages[] = {
        {"POSITION", DeclUsage::Position},   {"POSITIONT", DeclUsage::PositionT},
        {"NORMAL", DeclUsage::Normal},       {"COLOR", DeclUsage::Colour},
        {"TEXCOORD", DeclUsage::TexCoord},   {"TANGENT", DeclUsage::Tangent},
        {"BINORMAL", DeclUsage::Binormal},   {"BLENDWEIGHT", DeclUsage::BlendWeight},
        {"BLENDINDICES", DeclUsage::BlendIndices},
    };
    // The comparison is exact, so the name has to come from ParseSemantic, upper case and without
    // digits.
    for (const Entry& entry : Usages)
    {
        if (name == entry.name)
        {
            return entry.usage;
        }
    }
    return -1;
}

// glslang keeps process-wide tables; each compilation holds them while it runs.
class GlslangProcess
{
public:
    GlslangProcess() { glslang::InitializeProcess(); }
    ~GlslangProcess() { glslang::FinalizeProcess(); }
    // A copy would finalise the process once more than it was initialised.
    GlslangProcess(const GlslangProcess&) = delete;
    GlslangProcess& operator=(const GlslangProcess&) = delete;
};

// glslang's includer over the engine's include interface. glslang asks for a
// "" include locally first and then in the system places; the engine's
// handler resolves both alike, so the local request is only noted and
// answered in the second call, and the handler is asked once.
class IncludeAdapter : public glslang::TShader::Includer
{
public:
    explicit IncludeAdapter(ShaderInclude* handler) : include(handler) {}

    IncludeResult* includeLocal(const char* headerName, const char*, size_t) override
    {
        // Returning null makes glslang go on to includeSystem with the same name, where the noted
        // name marks the request as a local one.
        pendingLocal = headerName != nullptr ? headerName : "";
        return nullptr;
    }

    IncludeResult* includeSystem(const char* headerName, const char*, size_t) override
    {
        const std::string name = headerName != nullptr ? headerName : "";
        const ShaderIncludeType type = name == pendingLocal ? ShaderIncludeType::Local : ShaderIncludeType::System;
        // Cleared after one use; otherwise a later <> include of the same name would be reported
        // to the handler as local.
        pendingLocal.clear();
        const void* data = nullptr;
        uint32_t bytes = 0;
        if (include == nullptr || !include->Open(type, name.c_str(), nullptr, &data, &bytes) || data == nullptr)
        {
            return nullptr;
        }
        // The result only points at the handler's data, which must stay valid until
        // releaseInclude. The data pointer also travels as the user data, so that Close gets back
        // exactly what Open gave out.
        return new IncludeResult(name, static_cast<const char*>(data), bytes, const_cast<void*>(data));
    }

    void releaseInclude(IncludeResult* result) override
    {
        if (result == nullptr)
        {
            return;
        }
        if (include != nullptr)
        {
            include->Close(result->userData);
        }
        delete result;
    }

private:
    ShaderInclude* include;
    std::string pendingLocal;
};

// Destroying the context frees all that was made from it: the parsed module, the compiler, the
// resource lists and the strings they returned. Whatever must outlive Translate has to be copied
// first.
struct SpvcContextDeleter
{
    void operator()(spvc_context_s* context) const { spvc_context_destroy(context); }
};
using SpvcContext = std::unique_ptr<spvc_context_s, SpvcContextDeleter>;

void LastError(spvc_context context, std::string& messages)
{
    const char* text = spvc_context_get_last_error_string(context);
    messages += "SPIRV-Cross: ";
    messages += text != nullptr ? text : "unknown error";
    messages += "\n";
}

// A failed query looks the same as an empty list. The entries are copied, but their name pointers
// still belong to the context.
std::vector<spvc_reflected_resource> Resources(spvc_resources resources, spvc_resource_type type)
{
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    if (spvc_resources_get_resource_list_for_type(resources, type, &list, &count) != SPVC_SUCCESS || list == nullptr)
    {
        return {};
    }
    return std::vector<spvc_reflected_resource>(list, list + count);
}

// The globals: every member of the one uniform block takes whole registers.
// The members the code reads come first, in declaration order, so that the
// ones it never reads cannot push them past the profile's registers.
bool LayOutConstants(spvc_compiler compiler, const spvc_reflected_resource& block, bool vertex,
                     CompiledShader& compiled, std::string& messages)
{
    const spvc_type type = spvc_compiler_get_type_handle(compiler, block.base_type_id);
    const unsigned members = spvc_type_get_num_member_types(type);
    std::vector<bool> active(members, false);
    const spvc_buffer_range* ranges = nullptr;
    size_t rangeCount = 0;
    // The ranges name the block members that the code really reads; a member may turn up in more
    // than one range, which only sets its flag again.
    if (spvc_compiler_get_active_buffer_ranges(compiler, block.id, &ranges, &rangeCount) == SPVC_SUCCESS)
    {
        for (size_t i = 0; i < rangeCount; ++i)
        {
            if (ranges[i].index < members)
            {
                active[ranges[i].index] = true;
            }
        }
    }
    std::vector<uint32_t> registerCounts(members, 1);
    for (unsigned member = 0; member < members; ++member)
    {
        size_t bytes = 0;
        if (spvc_compiler_get_declared_struct_member_size(compiler, type, member, &bytes) != SPVC_SUCCESS)
        {
            messages += "error: the size of a shader constant is unknown\n";
            return false;
        }
        // Rounds up to whole registers: a float3 of 12 bytes takes 1, a float4x4 of 64 bytes takes
        // 4. The lower bound of 1 keeps two members from sharing a register when a size of 0 is
        // reported.
        registerCounts[member] =
            std::max<uint32_t>(1, static_cast<uint32_t>((bytes + RegisterBytes - 1) / RegisterBytes));
    }

    uint32_t next = 0;
    // Gives a member the next free registers and writes the matching byte offset into the module.
    // Only members the code reads are listed in the constants, so a lookup by name does not find
    // the others.
    auto place = [&](unsigned member) {
        spvc_compiler_set_member_decoration(compiler, block.base_type_id, member, SpvDecorationOffset,
                                            next * RegisterBytes);
        if (active[member])
        {
            const char* name = spvc_compiler_get_member_name(compiler, block.base_type_id, member);
            compiled.constants.push_back(
                ShaderConstantDescription{name != nullptr ? name : "", next, registerCounts[member]});
        }
        next += registerCounts[member];
    };
    for (unsigned member = 0; member < members; ++member)
    {
        if (active[member])
        {
            place(member);
        }
    }
    // Take a float4x4 that is read, a float that is not and a float3 that is. The matrix gets
    // registers 0 to 3, the float3 register 4 and, in the second pass, the float register 5. Here
    // used is 5 and at the end next is 6.
    const uint32_t used = next;
    for (unsigned member = 0; member < members; ++member)
    {
        if (!active[member])
        {
            place(member);
        }
    }
    const uint32_t limit = vertex ? VertexShaderConstantRegisters : PixelShaderConstantRegisters;
    if (used > limit)
    {
        messages += "error: the shader's constants take " + std::to_string(used) + " registers, more than the " +
                    std::to_string(limit) + " its profile has\n";
        return false;
    }
    // Counts the unread members too, since they are still part of the block and of its size; only
    // the limit above leaves them out.
    compiled.code.constantRegisters = next;

    // The name on the type becomes the GLSL block name, the one on the variable its instance name.
    // The two stages need different block names, because blocks of the same name in one linked
    // program must have the same contents.
    spvc_compiler_set_name(compiler, block.base_type_id,
                           vertex ? DeviceShaderNames::VertexConstantBlock : DeviceShaderNames::PixelConstantBlock);
    spvc_compiler_set_name(compiler, block.id, "qConstants");
    spvc_compiler_unset_decoration(compiler, block.id, SpvDecorationBinding);
    spvc_compiler_unset_decoration(compiler, block.id, SpvDecorationDescriptorSet);
    return true;
}

bool BindSamplers(spvc_compiler compiler, spvc_resources resources, CompiledShader& compiled, std::string& messages)
{
    if (!Resources(resources, SPVC_RESOURCE_TYPE_SEPARATE_IMAGE).empty() ||
        !Resources(resources, SPVC_RESOURCE_TYPE_SEPARATE_SAMPLERS).empty())
    {
        messages += "error: textures and sampler states declared apart are not part of this profile; "
                    "use sampler2D\n";
        return false;
    }
    for (const spvc_reflected_resource& sampler : Resources(resources, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE))
    {
        // The binding is the sampler stage, either as the shader gave it or as mapIO filled it in.
        const uint32_t stage = spvc_compiler_get_decoration(compiler, sampler.id, SpvDecorationBinding);
        if (stage >= SamplerStages)
        {
            messages += "error: sampler " + std::string(sampler.name) + " is bound to stage " +
                        std::to_string(stage) + "; there are " + std::to_string(SamplerStages) + "\n";
            return false;
        }
        // Numbered in list order, not by stage: if the first sampler listed is bound to stage 3,
        // it is called qs_0 and recorded with stage 3. The record is the only place that keeps the
        // stage, as the binding is removed from the module below.
        const std::string name = "qs_" + std::to_string(compiled.code.samplers.size());
        spvc_compiler_set_name(compiler, sampler.id, name.c_str());
        spvc_compiler_unset_decoration(compiler, sampler.id, SpvDecorationBinding);
        spvc_compiler_unset_decoration(compiler, sampler.id, SpvDecorationDescriptorSet);
        compiled.code.samplers.push_back(DeviceShaderSampler{name, stage});
    }
    return true;
}

// Inputs and outputs take the names (and for vertex inputs the locations)
// the device's conventions give their semantics. positionOutput is set when
// the vertex shader writes its position as a plain POSITION output rather
// than as the built-in position.
bool NameInterface(spvc_compiler compiler, spvc_resources resources, bool vertex, bool& positionOutput,
                   bool& colourOutput, std::string& messages)
{
    positionOutput = false;
    colourOutput = false;
    for (const spvc_reflected_resource& input : Resources(resources, SPVC_RESOURCE_TYPE_STAGE_INPUT))
    {
        const Semantic semantic =
            ParseSemantic(spvc_compiler_get_decoration_string(compiler, input.id, SpvDecorationUserSemantic));
        if (vertex)
        {
            const int usage = SemanticUsage(semantic.name);
            // The index is checked before it is narrowed to eight bits; 256 would otherwise wrap
            // to 0 and take the location of the first element.
            const int location =
                usage < 0 || semantic.index > 255
                    ? -1
                    : ShaderInputLocation(static_cast<uint8_t>(usage), static_cast<uint8_t>(semantic.index));
            if (location < 0)
            {
                messages += "error: vertex input " + std::string(input.name) + " has the semantic " +
                            SemanticName(semantic) + ", which no vertex element feeds\n";
                return false;
            }
            spvc_compiler_set_decoration(compiler, input.id, SpvDecorationLocation, static_cast<unsigned>(location));
            spvc_compiler_set_name(compiler, input.id, ("qa_" + SemanticName(semantic)).c_str());
        }
        else
        {
            // Vertex outputs and pixel inputs are matched by name, not by location: both sides
            // become the varying prefix plus the semantic, such as TEXCOORD0. The locations
            // glslang chose for each stage on its own need not agree, so they are dropped.
            spvc_compiler_unset_decoration(compiler, input.id, SpvDecorationLocation);
            spvc_compiler_set_name(compiler, input.id,
                                   (std::string(DeviceShaderNames::VaryingPrefix) + SemanticName(semantic)).c_str());
        }
    }
    for (const spvc_reflected_resource& output : Resources(resources, SPVC_RESOURCE_TYPE_STAGE_OUTPUT))
    {
        const Semantic semantic =
            ParseSemantic(spvc_compiler_get_decoration_string(compiler, output.id, SpvDecorationUserSemantic));
        if (vertex)
        {
            spvc_compiler_unset_decoration(compiler, output.id, SpvDecorationLocation);
            // A position written this way is an ordinary variable to GLSL. It gets a fixed name so
            // that the wrapper can copy it to gl_Position.
            if (semantic.name == "POSITION" && semantic.index == 0)
            {
                spvc_compiler_set_name(compiler, output.id, PositionOutput);
                positionOutput = true;
            }
            else
            {
                spvc_compiler_set_name(
                    compiler, output.id,
                    (std::string(DeviceShaderNames::VaryingPrefix) + SemanticName(semantic)).c_str());
            }
        }
        else if (semantic.name == "COLOR")
        {
            // The semantic index picks the render target: COLOR1 goes to location 1. Outputs with
            // other semantics are left as they are.
            spvc_compiler_set_decoration(compiler, output.id, SpvDecorationLocation, semantic.index);
            spvc_compiler_set_name(compiler, output.id, ("qf_" + SemanticName(semantic)).c_str());
            colourOutput = colourOutput || semantic.index == 0;
        }
    }
    return true;
}

// The device's own main around the translated one: Direct3D's position
// conventions for a vertex shader, the alpha test for a pixel shader.
bool WrapEntry(std::string& source, bool vertex, bool positionOutput, bool colourOutput, std::string& messages)
{
    // SPIRV-Cross names the entry function main whatever it was called in the HLSL. The line
    // breaks on both sides make the search match a whole line, and exactly one match is required,
    // so a change in how SPIRV-Cross prints this line ends in an error and not in a wrong edit.
    const std::string_view entry = "\nvoid main()\n";
    const size_t at = source.find(entry);
    if (at == std::string::npos || source.find(entry, at + 1) != std::string::npos)
    {
        messages += "error: the translated shader has no single entry function\n";
        return false;
    }
    // The translated function is renamed so that the text appended below can define main, call it
    // and then work on its outputs, which are globals in GLSL.
    source.replace(at, entry.size(), std::string("\nvoid ") + EntryName + "()\n");
    if (vertex)
    {
        // Rows are stored top first, so clip y is turned; half a pixel moves
        // Direct3D's pixel centres onto OpenGL's; depth 0..1 becomes -1..1.
        source += std::string("\nuniform vec2 ") + DeviceShaderNames::TargetSizeUniform + ";\n";
        source += "void main()\n{\n    " + std::string(EntryName) + "();\n";
        // The position is copied first because gl_Position may be both the source and the target.
        // With w = 1 and a target 800 wide, x moves by 1/800, half of the 2/800 that a pixel spans
        // in clip space; a z of 0 becomes -1 and a z of 1 stays 1.
        source += std::string("    vec4 qClip = ") + (positionOutput ? PositionOutput : "gl_Position") + ";\n";
        source += std::string("    gl_Position = vec4(qClip.x + qClip.w / ") + DeviceShaderNames::TargetSizeUniform +
                  ".x, -qClip.y + qClip.w / " + DeviceShaderNames::TargetSizeUniform +
                  ".y, qClip.z * 2.0 - qClip.w, qClip.w);\n}\n";
        return true;
    }
    const std::string test = DeviceShaderNames::AlphaTestUniform;
    // In the uniform, x switches the test on, y is the compare function and z the reference on the
    // 0 to 255 scale. It is declared even when the shader writes no colour 0 and there is nothing
    // to test.
    source += "\nuniform vec4 " + test + ";\n";
    source += "void main()\n{\n    " + std::string(EntryName) + "();\n";
    if (colourOutput)
    {
        // The compare values 1 (never) to 8 (always), against 8-bit alpha.
        source += "    if (" + test + ".x != 0.0)\n    {\n";
        // Rounds to the value an 8-bit target would hold, so that the equality tests work on whole
        // numbers: an alpha of 0.5 becomes 128. Function 1 has no term in the expression below, so
        // it discards every pixel.
        source += "        float a = floor(clamp(" + std::string(ColourOutput) + ".a, 0.0, 1.0) * 255.0 + 0.5);\n";
        source += "        float r = " + test + ".z;\n";
        source += "        int f = int(" + test + ".y);\n";
        source += "        bool pass = f == 8 || (f == 2 && a < r) || (f == 3 && a == r) || (f == 4 && a <= r) ||\n";
        source += "                    (f == 5 && a > r) || (f == 6 && a != r) || (f == 7 && a >= r);\n";
        source += "        if (!pass)\n            discard;\n    }\n";
    }
    source += "}\n";
    return true;
}

// The order is fixed: constants, samplers and interface are renamed first, then the text is
// generated from the changed module, and last the entry is wrapped. Names set after the compile
// call would not reach the text. On failure compiled may be partly filled; the caller resets it.
bool Translate(const std::vector<uint32_t>& spirv, bool vertex, CompiledShader& compiled, std::string& messages)
{
    spvc_context rawContext = nullptr;
    if (spvc_context_create(&rawContext) != SPVC_SUCCESS)
    {
        messages += "SPIRV-Cross: no context\n";
        return false;
    }
    // From here on each return path destroys the context.
    SpvcContext context(rawContext);
    spvc_parsed_ir ir = nullptr;
    spvc_compiler compiler = nullptr;
    spvc_resources resources = nullptr;
    // The compiler takes over the parsed module, so ir must not be used again after this.
    if (spvc_context_parse_spirv(rawContext, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(rawContext, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &compiler) !=
            SPVC_SUCCESS ||
        spvc_compiler_create_shader_resources(compiler, &resources) != SPVC_SUCCESS)
    {
        LastError(rawContext, messages);
        return false;
    }

    // glslang gathers loose globals into one uniform block, so more than one block means that the
    // shader declares constant buffers. A shader without constants has no block and skips the
    // layout.
    const std::vector<spvc_reflected_resource> blocks = Resources(resources, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER);
    if (blocks.size() > 1 || !Resources(resources, SPVC_RESOURCE_TYPE_STORAGE_BUFFER).empty() ||
        !Resources(resources, SPVC_RESOURCE_TYPE_STORAGE_IMAGE).empty() ||
        !Resources(resources, SPVC_RESOURCE_TYPE_PUSH_CONSTANT).empty())
    {
        messages += "error: constant buffers and writable resources are not part of this profile\n";
        return false;
    }
    if (!blocks.empty() && !LayOutConstants(compiler, blocks.front(), vertex, compiled, messages))
    {
        return false;
    }
    bool positionOutput = false;
    bool colourOutput = false;
    if (!BindSamplers(compiler, resources, compiled, messages) ||
        !NameInterface(compiler, resources, vertex, positionOutput, colourOutput, messages))
    {
        return false;
    }

    spvc_compiler_options options = nullptr;
    if (spvc_compiler_create_compiler_options(compiler, &options) != SPVC_SUCCESS)
    {
        LastError(rawContext, messages);
        return false;
    }
    // GLSL 330 allows explicit locations on vertex inputs and fragment outputs but has no binding
    // qualifier without the 420pack extension, which is turned off below. This is why sampler
    // stages are handed over in a table.
    spvc_compiler_options_set_uint(options, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_VULKAN_SEMANTICS, SPVC_FALSE);
    spvc_compiler_options_set_bool(options, SPVC_COMPILER_OPTION_GLSL_ENABLE_420PACK_EXTENSION, SPVC_FALSE);
    spvc_compiler_install_compiler_options(compiler, options);
    const char* glsl = nullptr;
    if (spvc_compiler_compile(compiler, &glsl) != SPVC_SUCCESS || glsl == nullptr)
    {
        LastError(rawContext, messages);
        return false;
    }
    // Copied here because the text belongs to the context, which goes away on return.
    compiled.code.source = glsl;
    return WrapEntry(compiled.code.source, vertex, positionOutput, colourOutput, messages);
}

} // namespace

// Returns null for a null or unknown name; case matters. The pointer leads into the constants
// vector and is good only until that changes.
const ShaderConstantDescription* CompiledShader::FindConstant(const char* name) const
{
    for (const ShaderConstantDescription& entry : constants)
    {
        if (name != nullptr && entry.name == name)
        {
            return &entry;
        }
    }
    return nullptr;
}

// Whenever this returns false, compiled is in its default state and messages holds the reason. On
// success messages is empty; warnings from glslang are not passed on.
bool CompileShader(const char* source, uint32_t length, ShaderInclude* include, const char* function,
                   const char* profile, CompiledShader& compiled, std::string& messages)
{
    compiled = CompiledShader{};
    messages.clear();
    const std::string profileName = profile != nullptr ? profile : "";
    bool vertex = false;
    // The match is exact, letter case included; only these two profiles are known.
    if (profileName == "vs_2_0")
    {
        vertex = true;
    }
    else if (profileName != "ps_2_0")
    {
        messages = "error: unknown profile " + profileName + "\n";
        return false;
    }
    if (source == nullptr || function == nullptr || function[0] == '\0')
    {
        messages = "error: no source or no entry function\n";
        return false;
    }

    // Declared before the shader and the program so that it is destroyed after them on every
    // return: they must be gone before glslang is finalised.
    const GlslangProcess process;
    const EShLanguage stage = vertex ? EShLangVertex : EShLangFragment;
    // The program refers to the shader, so it goes first.
    auto shader = std::make_unique<glslang::TShader>(stage);
    const char* const strings[] = {source};
    // glslang takes int lengths and reads a negative one as a null-terminated string. Without the
    // cap a length of 0xFFFFFFFF would turn into -1 and change the meaning.
    const int lengths[] = {static_cast<int>(std::min<uint32_t>(length, 0x7FFFFFFF))};
    const char* const names[] = {"shader"};
    shader->setStringsWithLengthsAndNames(strings, lengths, names, 1);
    // This names the entry in the module, the next call the function to look for in the source;
    // both are the same here.
    shader->setEntryPoint(function);
    shader->setSourceEntryPoint(function);
    shader->setEnvInput(glslang::EShSourceHlsl, stage, glslang::EShClientOpenGL, 100);
    shader->setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
    shader->setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    // The semantics of inputs and outputs stay in the module for the
    // translation to read.
    shader->setEnvTargetHlslFunctionality1();
    // Gives inputs, outputs and samplers without an explicit register a number. Those of the
    // samplers become their stages, while NameInterface replaces or drops most of the locations.
    shader->setAutoMapLocations(true);
    shader->setAutoMapBindings(true);
    const EShMessages rules = static_cast<EShMessages>(EShMsgReadHlsl | EShMsgSpvRules | EShMsgHlslOffsets |
                                                       EShMsgHlslDX9Compatible);
    IncludeAdapter includer(include);
    if (!shader->parse(GetDefaultResources(), 100, false, rules, includer))
    {
        messages = shader->getInfoLog();
        return false;
    }
    auto program = std::make_unique<glslang::TProgram>();
    program->addShader(shader.get());
    // mapIO assigns the automatic bindings and locations, so it has to run after the link and
    // before the SPIR-V is made.
    if (!program->link(rules) || !program->mapIO())
    {
        messages = program->getInfoLog();
        return false;
    }

    std::vector<uint32_t> spirv;
    spv::SpvBuildLogger logger;
    glslang::SpvOptions options;
    // The optimiser's legalisation makes HLSL's function-local samplers and
    // the like valid SPIR-V for the translation.
    options.disableOptimizer = false;
    options.validate = false;
    glslang::GlslangToSpv(*program->getIntermediate(stage), spirv, &logger, &options);
    // The SPIR-V is a copy of its own, so both can go before the translation starts.
    program.reset();
    shader.reset();
    if (spirv.empty())
    {
        messages = logger.getAllMessages();
        if (messages.empty())
        {
            messages = "error: no code was made\n";
        }
        return false;
    }
    if (!Translate(spirv, vertex, compiled, messages))
    {
        // Translate may have added constants or samplers before it failed; the reset keeps a
        // half-filled result from the caller.
        compiled = CompiledShader{};
        return false;
    }
    return true;
}

} // namespace velmar
