// GLDevice: OpenGL objects, targets, presentation and the fixed-function
// draws. See GLDevice.h.
//
// OpenGL state is set where it is used (a clear forces its masks on and the
// scissor off, a draw sets what its program needs). The draw path remembers
// what it set (ContextCache) and sends only changes; every other place that
// binds or changes OpenGL state tells that memory what it disturbed, so no
// draw depends on what an earlier call left behind.
#include "Graphics/Device/GLDevice.h"

#include "Foundation/LogFile.h"
#include "Graphics/Device/DeviceDefaults.h"
#include "Graphics/Device/DeviceFormats.h"
#include "Graphics/Device/GLFixedFunction.h"
#include "Platform/LoadedLibraries.h"

// Has to come before the GL headers: glext.h declares the newer entry points as callable functions
// only when this macro is set, and the code below calls them directly, without loading pointers at
// run time.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace velmar
{

namespace
{

// One row of the table that turns a texture format into what OpenGL needs: how the driver stores
// it, how the store's bytes are laid out for transfers in both directions, and how missing
// channels read in a shader. Creation, lock, unlock and the back buffer's transfers go through the
// same row, so a wrong entry garbles them together.
struct GLFormat
{
    DeviceFormat format;
    GLenum internalFormat;
    GLenum pixelFormat; // for a block format: 0
    GLenum pixelType;
    // What a shader receives as red, green, blue and alpha, given to the texture once at its
    // creation. A8 keeps its byte in OpenGL's red channel, so a stored 128 samples as (0, 0, 0,
    // 0.502) through Zero, Zero, Zero, R.
    std::array<GLint, 4> swizzle;
    // Whether the format may be created with render target usage. PlatformSupportsTexture is the
    // one reader; a format marked false can still be sampled.
    bool renderable;
};

// Short names so that the swizzle columns of the table can be read as channel lists.
constexpr GLint R = GL_RED;
constexpr GLint G = GL_GREEN;
constexpr GLint B = GL_BLUE;
constexpr GLint A = GL_ALPHA;
constexpr GLint Zero = GL_ZERO;
constexpr GLint One = GL_ONE;

// Texel layouts are little-endian words: A8R8G8B8 is the bytes B, G, R, A,
// which is GL_BGRA with unsigned bytes; the packed 16-bit formats use the
// reversed packed types so that the first named GL component is the lowest
// bits. Formats without alpha sample alpha as 1; A8 samples (0, 0, 0, a),
// luminance formats (l, l, l, 1) or (l, l, l, a), as Direct3D does.
const std::array<GLFormat, 25> GLFormatTable = {{
    {DeviceFormat::A8R8G8B8, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, A}, true},
    {DeviceFormat::X8R8G8B8, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE, {R, G, B, One}, true},
    {DeviceFormat::R8G8B8, GL_RGB8, GL_BGR, GL_UNSIGNED_BYTE, {R, G, B, One}, false},
    {DeviceFormat::R5G6B5, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, {R, G, B, One}, true},
    {DeviceFormat::X1R5G5B5, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, One}, true},
    {DeviceFormat::A1R5G5B5, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, {R, G, B, A}, true},
    {DeviceFormat::A4R4G4B4, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, A}, true},
    {DeviceFormat::X4R4G4B4, GL_RGB4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV, {R, G, B, One}, false},
    {DeviceFormat::R3G3B2, GL_R3_G3_B2, GL_RGB, GL_UNSIGNED_BYTE_3_3_2, {R, G, B, One}, false},
    {DeviceFormat::A8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {Zero, Zero, Zero, R}, false},
    {DeviceFormat::L8, GL_R8, GL_RED, GL_UNSIGNED_BYTE, {R, R, R, One}, false},
    {DeviceFormat::A8L8, GL_RG8, GL_RG, GL_UNSIGNED_BYTE, {R, R, R, G}, false},
    {DeviceFormat::L16, GL_R16, GL_RED, GL_UNSIGNED_SHORT, {R, R, R, One}, false},
    {DeviceFormat::A8B8G8R8, GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, A}, true},
    {DeviceFormat::X8B8G8R8, GL_RGB8, GL_RGBA, GL_UNSIGNED_BYTE, {R, G, B, One}, true},
    {DeviceFormat::A2R10G10B10, GL_RGB10_A2, GL_BGRA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, true},
    {DeviceFormat::A2B10G10R10, GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, {R, G, B, A}, true},
    {DeviceFormat::G16R16, GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {R, G, One, One}, true},
    {DeviceFormat::A16B16G16R16, GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, {R, G, B, A}, true},
    {DeviceFormat::R16F, GL_R16F, GL_RED, GL_HALF_FLOAT, {R, One, One, One}, true},
    {DeviceFormat::G16R16F, GL_RG16F, GL_RG, GL_HALF_FLOAT, {R, G, One, One}, true},
    {DeviceFormat::A16B16G16R16F, GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, {R, G, B, A}, true},
    {DeviceFormat::DXT1, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {R, G, B, A}, false},
    {DeviceFormat::DXT3, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {R, G, B, A}, false},
    {DeviceFormat::DXT5, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {R, G, B, A}, false},
}};

// A linear search that first folds the premultiplied block formats onto their plain twins, so DXT2
// returns the DXT3 row. The pointer goes into a constant table and stays valid for the life of the
// program. Null means that OpenGL has no match here; the hooks take that as a refusal or do
// nothing.
const GLFormat* FindGLFormat(DeviceFormat format)
{
    // The premultiplied block formats hold the same blocks as DXT3 and DXT5.
    if (format == DeviceFormat::DXT2)
    {
        format = DeviceFormat::DXT3;
    }
    else if (format == DeviceFormat::DXT4)
    {
        format = DeviceFormat::DXT5;
    }
    for (const GLFormat& entry : GLFormatTable)
    {
        if (entry.format == format)
        {
            return &entry;
        }
    }
    return nullptr;
}

// The renderbuffer storage for one depth format. The stencil flag does not affect creation;
// BindTargets uses it to pick the attachment point, which has to agree with the storage or the
// framebuffer is incomplete.
struct GLDepthFormat
{
    DeviceFormat format;
    GLenum internalFormat;
    bool stencil;
};

// Several formats share one storage. D24X4S4 gets 8 stencil bits although it names 4, and the
// lockable formats get ordinary renderbuffers. The rows with stencil use packed depth and stencil
// storage, which a single renderbuffer needs to serve both.
constexpr std::array<GLDepthFormat, 8> GLDepthTable = {{
    {DeviceFormat::D16, GL_DEPTH_COMPONENT16, false},
    {DeviceFormat::D16Lockable, GL_DEPTH_COMPONENT16, false},
    {DeviceFormat::D24X8, GL_DEPTH_COMPONENT24, false},
    {DeviceFormat::D32, GL_DEPTH_COMPONENT32, false},
    {DeviceFormat::D24S8, GL_DEPTH24_STENCIL8, true},
    {DeviceFormat::D24X4S4, GL_DEPTH24_STENCIL8, true},
    {DeviceFormat::D32FLockable, GL_DEPTH_COMPONENT32F, false},
    {DeviceFormat::D24FS8, GL_DEPTH32F_STENCIL8, true},
}};

// Null for a format outside the table, which makes PlatformSupportsDepth answer no and
// PlatformDepthSurfaceCreated fail.
const GLDepthFormat* FindGLDepthFormat(DeviceFormat format)
{
    for (const GLDepthFormat& entry : GLDepthTable)
    {
        if (entry.format == format)
        {
            return &entry;
        }
    }
    return nullptr;
}

GLenum GLPrimitive(DevicePrimitive type)
{
    switch (type)
    {
    case DevicePrimitive::PointList:
        return GL_POINTS;
    case DevicePrimitive::LineList:
        return GL_LINES;
    case DevicePrimitive::LineStrip:
        return GL_LINE_STRIP;
    case DevicePrimitive::TriangleList:
        return GL_TRIANGLES;
    case DevicePrimitive::TriangleStrip:
        return GL_TRIANGLE_STRIP;
    case DevicePrimitive::TriangleFan:
        return GL_TRIANGLE_FAN;
    }
    // Reached only by a value outside the enumeration. VertexCount returns 0 for such a value, so
    // the draw that combines the two draws nothing.
    return GL_POINTS;
}

// Turns a count of primitives into the count of vertices or indices that OpenGL's draw calls
// expect. Four triangles take 3 * 4 = 12 as a list but 4 + 2 = 6 as a strip or fan, where each
// triangle after the first adds one vertex. PlatformDrawPrimitiveUP also sizes its index upload by
// this result.
GLsizei VertexCount(DevicePrimitive type, uint32_t count)
{
    switch (type)
    {
    case DevicePrimitive::PointList:
        return static_cast<GLsizei>(count);
    case DevicePrimitive::LineList:
        return static_cast<GLsizei>(2 * count);
    case DevicePrimitive::LineStrip:
        return static_cast<GLsizei>(count + 1);
    case DevicePrimitive::TriangleList:
        return static_cast<GLsizei>(3 * count);
    case DevicePrimitive::TriangleStrip:
    case DevicePrimitive::TriangleFan:
        return static_cast<GLsizei>(count + 2);
    }
    return 0;
}

// Wrap is the default branch, so it also covers an address value that none of the cases names. A
// sampler state with an unexpected number therefore repeats the texture instead of raising an
// OpenGL error.
GLint GLAddress(uint32_t mode)
{
    switch (mode)
    {
    case TextureAddressValue::Mirror:
        return GL_MIRRORED_REPEAT;
    case TextureAddressValue::Clamp:
        return GL_CLAMP_TO_EDGE;
    case TextureAddressValue::Border:
        return GL_CLAMP_TO_BORDER;
    case TextureAddressValue::MirrorOnce:
        return GL_MIRROR_CLAMP_TO_EDGE;
    default:
        return GL_REPEAT;
    }
}

// OpenGL packs the filter within a level and the filter between levels into one value, where the
// store keeps two states. A linear minification with a point mip filter gives
// GL_LINEAR_MIPMAP_NEAREST. Values other than Point and None count as linear, anisotropic
// included.
GLint GLMinFilter(uint32_t minFilter, uint32_t mipFilter, bool hasMips)
{
    const bool linear = minFilter != TextureFilterValue::Point && minFilter != TextureFilterValue::None;
    // Without levels below the first, or with mipmapping off, a filter that does not mention
    // mipmaps is needed: the texture then samples its first level, whatever the mip state says.
    // This is why the result depends on the texture as well as on the sampler states.
    if (!hasMips || mipFilter == TextureFilterValue::None)
    {
        return linear ? GL_LINEAR : GL_NEAREST;
    }
    const bool mipLinear = mipFilter != TextureFilterValue::Point;
    if (linear)
    {
        return mipLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_NEAREST;
    }
    return mipLinear ? GL_NEAREST_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST;
}

// Called before a group of creation calls so that the NoErrors after it judges that group alone.
// An error left by an earlier call would otherwise make a good texture or buffer look failed and
// be deleted.
void ClearErrors()
{
    while (glGetError() != GL_NO_ERROR)
    {
    }
}

// Reads the error flags until none is left instead of stopping at the first, because OpenGL may
// hold several. Stopping early would leave a flag behind for the next check to find.
bool NoErrors()
{
    bool clean = true;
    while (glGetError() != GL_NO_ERROR)
    {
        clean = false;
    }
    return clean;
}

// One triangle over the whole window; rows are stored top first and the
// window's row 0 is its bottom, so the image is sampled upside down.
const char* const PresentVertexShader = R"(#version 330 core
out vec2 imageCoord;
void main()
{
    vec2 corner = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
    imageCoord = vec2((corner.x + 1.0) * 0.5, 1.0 - (corner.y + 1.0) * 0.5);
    gl_Position = vec4(corner, 0.0, 1.0);
}
)";

// Writes alpha 1 whatever the image holds, so the window's own alpha, if it has one, stays opaque.
// The image's filter is chosen in PlatformPresent.
const char* const PresentFragmentShader = R"(#version 330 core
in vec2 imageCoord;
uniform sampler2D image;
out vec4 fragmentColour;
void main()
{
    fragmentColour = vec4(texture(image, imageCoord).rgb, 1.0);
}
)";

// 0 when the source does not compile, with the driver's log in log when
// one is given.
GLuint CompileShader(GLenum kind, const char* source, std::string* log = nullptr)
{
    // The source is passed with a null length array, so it has to be a null-terminated string. The
    // callers satisfy that with literals or with c_str().
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE)
    {
        if (log != nullptr)
        {
            // The log is fetched into a fixed 2048 characters and then cut to the length the
            // driver reports, so a longer message is truncated. The max guards the conversion to
            // size_t against a negative length.
            log->assign(2048, '\0');
            GLsizei length = 0;
            glGetShaderInfoLog(shader, static_cast<GLsizei>(log->size()), &length, log->data());
            log->resize(static_cast<size_t>(std::max<GLsizei>(length, 0)));
        }
        // Deleting the failed object here lets callers treat 0 as both "failed" and "nothing to
        // free": OpenGL ignores a delete of shader 0.
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The program of two compiled shaders, which stay the caller's (they are
// detached again, so that many programs can share them); 0 when they do not
// link, with the driver's log in log when one is given.
GLuint LinkShaders(GLuint vertexShader, GLuint fragmentShader, std::string* log = nullptr)
{
    const GLuint linked = glCreateProgram();
    glAttachShader(linked, vertexShader);
    glAttachShader(linked, fragmentShader);
    glLinkProgram(linked);
    // Detaching after the link does not harm the program, which keeps its linked code. It does let
    // glDeleteShader free a shader at once; a shader still attached would stay alive until its
    // last program goes.
    glDetachShader(linked, vertexShader);
    glDetachShader(linked, fragmentShader);
    GLint status = GL_FALSE;
    glGetProgramiv(linked, GL_LINK_STATUS, &status);
    if (status == GL_TRUE)
    {
        return linked;
    }
    if (log != nullptr)
    {
        log->assign(2048, '\0');
        GLsizei length = 0;
        glGetProgramInfoLog(linked, static_cast<GLsizei>(log->size()), &length, log->data());
        log->resize(static_cast<size_t>(std::max<GLsizei>(length, 0)));
    }
    glDeleteProgram(linked);
    return 0;
}

// The elements an FVF code stands for, so that both ways of naming a layout
// draw through one path.
std::vector<VertexElement> ElementsFromFVF(uint32_t fvf)
{
    std::vector<VertexElement> elements;
    uint16_t offset = 0;
    // Appends one element at the running offset and moves the offset on by the element's size. The
    // order of the calls below is therefore the memory layout; swapping two of them would make
    // both elements read the wrong bytes.
    auto add = [&](uint8_t type, uint8_t usage, uint8_t index, uint16_t bytes) {
        elements.push_back(VertexElement{0, offset, type, DeclMethod::Default, usage, index});
        offset = static_cast<uint16_t>(offset + bytes);
    };
    // The two position forms exclude each other here, with the transformed one tested first. It
    // takes 16 bytes instead of 12, which shifts everything behind it by 4.
    if ((fvf & VertexFVF::XYZRHW) != 0)
    {
        add(DeclType::Float4, DeclUsage::PositionT, 0, 16);
    }
    else if ((fvf & VertexFVF::XYZ) != 0)
    {
        add(DeclType::Float3, DeclUsage::Position, 0, 12);
    }
    if ((fvf & VertexFVF::Normal) != 0)
    {
        add(DeclType::Float3, DeclUsage::Normal, 0, 12);
    }
    if ((fvf & VertexFVF::Diffuse) != 0)
    {
        add(DeclType::Colour, DeclUsage::Colour, 0, 4);
    }
    if ((fvf & VertexFVF::Specular) != 0)
    {
        add(DeclType::Colour, DeclUsage::Colour, 1, 4);
    }
    // Bits 8 to 11 hold the number of coordinate sets: 0x212 >> 8 is 2, so two elements with usage
    // indices 0 and 1 are added, 8 bytes each.
    const uint32_t texCount = (fvf >> 8) & 0xF;
    for (uint32_t i = 0; i < texCount; ++i)
    {
        add(DeclType::Float2, DeclUsage::TexCoord, static_cast<uint8_t>(i), 8);
    }
    return elements;
}

// For a program whose shaders are not shared with others: both are deleted once the link is done,
// whether it worked or not, and the program alone is returned. The caller owns it and gets 0 on
// failure.
GLuint LinkProgram(const char* vertexSource, const char* fragmentSource)
{
    GLuint vertexShader = CompileShader(GL_VERTEX_SHADER, vertexSource);
    GLuint fragmentShader = CompileShader(GL_FRAGMENT_SHADER, fragmentSource);
    if (vertexShader == 0 || fragmentShader == 0)
    {
        // One of the two may have compiled while the other did not, so both names are deleted; the
        // failed one is 0, which OpenGL ignores.
        glDeleteShader(vertexShader);
        glDeleteShader(fragmentShader);
        return 0;
    }
    const GLuint linked = LinkShaders(vertexShader, fragmentShader);
    glDeleteShader(vertexShader);
    glDeleteShader(fragmentShader);
    return linked;
}

} // namespace

namespace
{

// Looks the function up by its Direct3D number: 4 gives GL_LEQUAL. Both 0 and numbers above 8 give
// GL_ALWAYS, so an odd state lets pixels through rather than passing OpenGL an invalid enum, which
// would leave the previous function in force.
GLenum GLCompare(uint32_t compare)
{
    // compare-table: CompareValue 1 (never) to 8 (always).
    constexpr std::array<GLenum, 9> table = {GL_ALWAYS, GL_NEVER,   GL_LESS,     GL_EQUAL, GL_LEQUAL,
                                             GL_GREATER, GL_NOTEQUAL, GL_GEQUAL, GL_ALWAYS};
    return compare < table.size() ? table[compare] : GL_ALWAYS;
}

// Indexed by the Direct3D number: 5 gives GL_SRC_ALPHA and 6 GL_ONE_MINUS_SRC_ALPHA, the usual
// transparency pair. Numbers outside 1 to 15 give GL_ONE. Entries 12 and 13 hold just the source
// half of the "both" values; GLBlendPair supplies the other half.
GLenum GLBlend(uint32_t blend)
{
    // blend-table: BlendValue 1 (zero) to 15 (inverse blend factor); the two
    // "both" values are resolved by the caller.
    constexpr std::array<GLenum, 16> table = {
        GL_ONE,        GL_ZERO,           GL_ONE,           GL_SRC_COLOR,         GL_ONE_MINUS_SRC_COLOR,
        GL_SRC_ALPHA,  GL_ONE_MINUS_SRC_ALPHA, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_DST_COLOR,
        GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA_SATURATE, GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_CONSTANT_COLOR,
        GL_ONE_MINUS_CONSTANT_COLOR};
    return blend < table.size() ? table[blend] : GL_ONE;
}

// The source and destination factors of a blend pair; the "both" source
// values set the destination too, as Direct3D defines them.
void GLBlendPair(uint32_t source, uint32_t destination, GLenum& glSource, GLenum& glDestination)
{
    // The plain lookup comes first and the "both" cases then overwrite its result, destination
    // included. With BothSrcAlpha the destination state is ignored, so even a destination of zero
    // ends as GL_ONE_MINUS_SRC_ALPHA.
    glSource = GLBlend(source);
    glDestination = GLBlend(destination);
    if (source == BlendValue::BothSrcAlpha)
    {
        glSource = GL_SRC_ALPHA;
        glDestination = GL_ONE_MINUS_SRC_ALPHA;
    }
    else if (source == BlendValue::BothInvSrcAlpha)
    {
        glSource = GL_ONE_MINUS_SRC_ALPHA;
        glDestination = GL_SRC_ALPHA;
    }
}

// Addition is the default branch, so an unset or unknown operation blends in the ordinary way.
GLenum GLBlendOp(uint32_t op)
{
    switch (op)
    {
    case BlendOpValue::Subtract:
        return GL_FUNC_SUBTRACT;
    case BlendOpValue::RevSubtract:
        return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOpValue::Min:
        return GL_MIN;
    case BlendOpValue::Max:
        return GL_MAX;
    default:
        return GL_FUNC_ADD;
    }
}

// Numbers 4 and 5 saturate at the ends of the stencil range while 7 and 8 wrap round, so 255
// incremented stays 255 with the former and becomes 0 with the latter. A number outside the table
// keeps the stencil value.
GLenum GLStencilOp(uint32_t op)
{
    // stencil-table: StencilOpValue 1 (keep) to 8 (decrement).
    constexpr std::array<GLenum, 9> table = {GL_KEEP,      GL_KEEP,   GL_ZERO,      GL_REPLACE, GL_INCR,
                                             GL_DECR,      GL_INVERT, GL_INCR_WRAP, GL_DECR_WRAP};
    return op < table.size() ? table[op] : GL_KEEP;
}

float FloatState(uint32_t bits)
{
    return std::bit_cast<float>(bits);
}

// Splits a packed colour with alpha in the top byte and scales each byte to 0..1, in the order
// OpenGL takes them. 0x80FF0000 becomes (1, 0, 0, 0.502).
std::array<float, 4> ARGBToRGBA(uint32_t argb)
{
    return {static_cast<float>((argb >> 16) & 0xFF) / 255.0f, static_cast<float>((argb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(argb & 0xFF) / 255.0f, static_cast<float>((argb >> 24) & 0xFF) / 255.0f};
}

// Two overloads serve the two ways the store keeps colours: four floats in lights and materials, a
// packed word in render states. Both set a vec4 of the program in use, so UseProgram has to come
// first.
void SetColour(GLint location, const DeviceColourValue& colour)
{
    glUniform4f(location, colour.r, colour.g, colour.b, colour.a);
}

void SetColour(GLint location, uint32_t argb)
{
    const std::array<float, 4> rgba = ARGBToRGBA(argb);
    glUniform4f(location, rgba[0], rgba[1], rgba[2], rgba[3]);
}

// A point as a row vector times the matrix.
DeviceVector TransformPoint(const DeviceVector& p, const Matrix4& m)
{
    return DeviceVector{p.x * m.m[0] + p.y * m.m[4] + p.z * m.m[8] + m.m[12],
                        p.x * m.m[1] + p.y * m.m[5] + p.z * m.m[9] + m.m[13],
                        p.x * m.m[2] + p.y * m.m[6] + p.z * m.m[10] + m.m[14]};
}

// As TransformPoint but without the translation in elements 12 to 14, since moving the camera must
// not turn a direction. The length changes with any scale in the matrix, so PrepareDraw normalises
// the result.
DeviceVector TransformDirection(const DeviceVector& d, const Matrix4& m)
{
    return DeviceVector{d.x * m.m[0] + d.y * m.m[4] + d.z * m.m[8], d.x * m.m[1] + d.y * m.m[5] + d.z * m.m[9],
                        d.x * m.m[2] + d.y * m.m[6] + d.z * m.m[10]};
}

// Where an element of a vertex goes, and how it is read: -1 for an element
// the programs do not read.
struct AttributeFormat
{
    GLint location = -1;
    GLint size = 0;
    GLenum type = GL_FLOAT;
    GLboolean normalised = GL_FALSE;
};

// Decides slot and format separately: the usage picks the fixed-function location and the type
// picks how the bytes are read. SetVertexLayout uses the location for fixed-function draws; for
// shader draws it takes the format from here and the location from ShaderInputLocation.
AttributeFormat FindAttribute(const VertexElement& element)
{
    AttributeFormat format;
    switch (element.usage)
    {
    case DeclUsage::Position:
    case DeclUsage::PositionT:
        // Transformed and untransformed positions share one slot, as a vertex has one or the
        // other; the generated program knows from its key which it reads. A second position, usage
        // index 1 or more, is not read.
        format.location = element.usageIndex == 0 ? static_cast<GLint>(FixedFunctionAttribute::Position) : -1;
        break;
    case DeclUsage::Normal:
        format.location = element.usageIndex == 0 ? static_cast<GLint>(FixedFunctionAttribute::Normal) : -1;
        break;
    case DeclUsage::Colour:
        if (element.usageIndex <= 1)
        {
            format.location = static_cast<GLint>(element.usageIndex == 0 ? FixedFunctionAttribute::Diffuse
                                                                        : FixedFunctionAttribute::Specular);
        }
        break;
    case DeclUsage::TexCoord:
        if (element.usageIndex < FixedFunctionCoordinateSets)
        {
            format.location = static_cast<GLint>(FixedFunctionAttribute::TexCoord0 + element.usageIndex);
        }
        break;
    default:
        break;
    }
    switch (element.type)
    {
    case DeclType::Float1:
    case DeclType::Float2:
    case DeclType::Float3:
    case DeclType::Float4:
        // Relies on the four float types having consecutive numbers: Float3 is two above Float1,
        // so its size is 3.
        format.size = element.type - DeclType::Float1 + 1;
        break;
    case DeclType::Colour:
        // Stored as the bytes B, G, R, A.
        format.size = GL_BGRA;
        // OpenGL accepts GL_BGRA in place of a component count only together with normalised
        // bytes, so these two fields belong to it. The shader then receives red first, in 0..1.
        format.type = GL_UNSIGNED_BYTE;
        format.normalised = GL_TRUE;
        break;
    case DeclType::UByte4:
        // Left unnormalised, so the shader sees whole numbers from 0 to 255 as floats, which suits
        // indices and weights scaled by the shader itself.
        format.size = 4;
        format.type = GL_UNSIGNED_BYTE;
        break;
    default:
        // An unsupported type leaves size at 0 as well as clearing the location. SetVertexLayout
        // tests that size to skip the element for shader draws, which do not look at this
        // location.
        format.location = -1;
        break;
    }
    return format;
}

} // namespace

// The fixed-function shaders made so far, by half key, and the programs
// linked from their pairs, with their uniform locations and what their
// uniforms hold. A shader that does not compile, or a pair that does not
// link, keeps an entry without a name, so it is neither tried nor logged
// again.
struct GLDevice::ProgramCache
{
    // The uniforms belong to the program, not to the context: their values survive while other
    // programs are in use. That is why the versions seen are kept here per program, while matrices
    // worked out once for everybody sit in ContextCache.
    struct Program
    {
        // The locations that follow stay -1 when the generated source has no such uniform or the
        // driver dropped it. OpenGL ignores an upload to location -1, so PrepareDraw can send
        // values without asking which uniforms this program has.
        GLuint name = 0;
        GLint worldView = -1;
        GLint normalMatrix = -1;
        GLint projection = -1;
        GLint targetSize = -1;
        GLint textureMatrix = -1;
        GLint materialDiffuse = -1;
        GLint materialAmbient = -1;
        GLint materialSpecular = -1;
        GLint materialEmissive = -1;
        GLint materialPower = -1;
        GLint globalAmbient = -1;
        GLint lightDiffuse = -1;
        GLint lightSpecular = -1;
        GLint lightAmbient = -1;
        GLint lightPosition = -1;
        GLint lightDirection = -1;
        GLint lightAttenuation = -1;
        GLint lightRange = -1;
        GLint fogColour = -1;
        GLint fogParams = -1;
        GLint textureFactor = -1;
        GLint stageConstant = -1;
        GLint alphaRef = -1;
        GLint depthBias = -1;

        // The state versions whose values the uniforms hold (0: none yet).
        uint64_t worldSeen = 0;
        uint64_t viewSeen = 0;
        uint64_t projectionSeen = 0;
        uint64_t textureMatricesSeen = 0;
        uint64_t materialSeen = 0;
        uint64_t lightSeen = 0;
        uint64_t lightViewSeen = 0;
        uint64_t targetsSeen = 0;
        uint64_t renderStatesSeen = 0;
        uint64_t stageStatesSeen = 0;
        // The render and stage states the uniforms were last set from.
        bool valuesKnown = false;
        // The raw state values behind the scalar and colour uniforms, in the order PrepareDraw
        // lists them. They are meaningful only once valuesKnown is set; before that an unset
        // uniform could be mistaken for one holding 0.
        std::array<uint32_t, 10> stateValues{};
        std::array<uint32_t, FixedFunctionStages> stageConstants{};
    };

    // A bound on the programs kept: far more than the states any content
    // combines, so only a pathological stream of states starts again.
    static constexpr size_t Limit = 1024;

    // Compiled halves are kept apart from linked pairs because many states differ in one half.
    // Three vertex and four fragment shaders can make twelve programs from seven compilations.
    std::unordered_map<FixedFunctionVertexKey, GLuint, FixedFunctionKeyHash> vertexShaders;
    std::unordered_map<FixedFunctionFragmentKey, GLuint, FixedFunctionKeyHash> fragmentShaders;
    std::unordered_map<uint64_t, Program> linked;

    // The key of the last draw and its program, and what the key was made
    // from, so that a draw whose states did not move skips building it.
    bool keyKnown = false;
    FixedFunctionKey key;
    // Points into linked. The elements of an unordered_map do not move when it grows, so the
    // pointer outlives later insertions; Clear removes the elements and therefore has to null it.
    Program* current = nullptr;
    std::array<uint32_t, FixedFunctionKeyStates.size()> keyStates{};
    uint64_t keyRenderStates = 0;
    uint64_t keyStageStates = 0;
    uint64_t keyLayout = 0;
    uint64_t keyLight = 0;
    // One bit per stage with a bound texture, as built in PrepareDraw. Replacing one texture by
    // another leaves it unchanged, so such a draw keeps its program.
    uint32_t keyTextures = 0;

    Program* Find(const FixedFunctionKey& key);
    void Clear();

private:
    template <typename Key>
    static GLuint Shader(std::unordered_map<Key, GLuint, FixedFunctionKeyHash>& shaders, const Key& key,
                         GLenum kind);
};

template <typename Key>
GLuint GLDevice::ProgramCache::Shader(std::unordered_map<Key, GLuint, FixedFunctionKeyHash>& shaders, const Key& key,
                                      GLenum kind)
{
    // The key decides the generator at compile time, so the two maps share this code. The result
    // is stored even when it is 0, which keeps a source that does not compile from being generated
    // and compiled again on later draws.
    auto found = shaders.find(key);
    if (found != shaders.end())
    {
        return found->second;
    }
    std::string source;
    if constexpr (std::is_same_v<Key, FixedFunctionVertexKey>)
    {
        source = GenerateFixedFunctionVertexSource(key);
    }
    else
    {
        source = GenerateFixedFunctionFragmentSource(key);
    }
    const GLuint shader = CompileShader(kind, source.c_str());
    shaders.emplace(key, shader);
    return shader;
}

GLDevice::ProgramCache::Program* GLDevice::ProgramCache::Find(const FixedFunctionKey& fullKey)
{
    // The bound is checked before the lookup, so at 1024 programs the cache starts again even if
    // the wanted one is in it. Clear also drops the remembered key, which is why PrepareDraw marks
    // the key as known only after this call returns.
    if (linked.size() >= Limit)
    {
        Clear();
    }
    const GLuint vertex = Shader(vertexShaders, VertexKeyOf(fullKey), GL_VERTEX_SHADER);
    const GLuint fragment = Shader(fragmentShaders, FragmentKeyOf(fullKey), GL_FRAGMENT_SHADER);
    // The two shader names form one number, vertex name in the upper half: vertex 3 and fragment 4
    // give 3 * 2^32 + 4 = 12884901892. A half that did not compile contributes 0, so its pairs are
    // remembered as failures too.
    const uint64_t pair = (static_cast<uint64_t>(vertex) << 32) | fragment;
    auto found = linked.find(pair);
    if (found != linked.end())
    {
        // A remembered failure comes back as null, and the draw is skipped without another attempt
        // or log line.
        return found->second.name != 0 ? &found->second : nullptr;
    }
    Program program;
    if (vertex != 0 && fragment != 0)
    {
        program.name = LinkShaders(vertex, fragment);
    }
    if (program.name == 0)
    {
        LogLine("Error: GLDevice, the fixed-function program for this state does not build\r\n");
        linked.emplace(pair, program);
        return nullptr;
    }
    const GLuint name = program.name;
    // Captures the name by value, because program is copied into the map at the end and the lambda
    // should not depend on which copy is meant.
    auto location = [name](const char* uniform) { return glGetUniformLocation(name, uniform); };
    program.worldView = location("uWorldView");
    program.normalMatrix = location("uNormalMatrix");
    program.projection = location("uProjection");
    program.targetSize = location("uTargetSize");
    program.textureMatrix = location("uTextureMatrix");
    program.materialDiffuse = location("uMaterialDiffuse");
    program.materialAmbient = location("uMaterialAmbient");
    program.materialSpecular = location("uMaterialSpecular");
    program.materialEmissive = location("uMaterialEmissive");
    program.materialPower = location("uMaterialPower");
    program.globalAmbient = location("uGlobalAmbient");
    program.lightDiffuse = location("uLightDiffuse");
    program.lightSpecular = location("uLightSpecular");
    program.lightAmbient = location("uLightAmbient");
    program.lightPosition = location("uLightPosition");
    program.lightDirection = location("uLightDirection");
    program.lightAttenuation = location("uLightAttenuation");
    program.lightRange = location("uLightRange");
    program.fogColour = location("uFogColour");
    program.fogParams = location("uFogParams");
    program.textureFactor = location("uTextureFactor");
    program.stageConstant = location("uStageConstant");
    program.alphaRef = location("uAlphaRef");
    program.depthBias = location("uDepthBias");
    // Each stage's sampler reads the texture unit of its number, for good.
    glUseProgram(name);
    for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
    {
        const std::string uniform = "uStageTexture" + std::to_string(stage);
        glUniform1i(location(uniform.c_str()), static_cast<GLint>(stage));
    }
    // Using the program above went round UseProgram, so the context memory still names the
    // previous one. PrepareDraw clears that memory after calling Find; another caller would have
    // to do the same.
    return &linked.emplace(pair, program).first->second;
}

// Needs the device's context to be current, as it deletes OpenGL objects. Failed programs have
// name 0 and are skipped; the shaders are deleted unconditionally, since OpenGL ignores shader 0.
void GLDevice::ProgramCache::Clear()
{
    for (const auto& entry : linked)
    {
        if (entry.second.name != 0)
        {
            glDeleteProgram(entry.second.name);
        }
    }
    for (const auto& entry : vertexShaders)
    {
        glDeleteShader(entry.second);
    }
    for (const auto& entry : fragmentShaders)
    {
        glDeleteShader(entry.second);
    }
    linked.clear();
    vertexShaders.clear();
    fragmentShaders.clear();
    keyKnown = false;
    current = nullptr;
}

// The programs linked from pairs of shaders, by the pair's handles. A pair
// that does not link keeps an entry without a program, so it is neither
// tried nor logged again.
struct GLDevice::ShaderProgramCache
{
    // One linked pair of the caller's shaders. Its constants live in the shared blocks, so apart
    // from the samplers it has just two uniforms to keep current, each followed by the state
    // version it was set from.
    struct Program
    {
        GLuint name = 0;
        GLint targetSize = -1;
        // Takes four values: 1 or 0 for enabled, the compare function's number, the reference from
        // 0 to 255, and an unused 0. The shader's code does the comparison with them, since core
        // OpenGL has no alpha test of its own.
        GLint alphaTest = -1;
        // The stages of the samplers (each uniform reads its stage's unit).
        std::vector<uint32_t> samplers;
        uint64_t targetsSeen = 0;
        uint64_t renderStatesSeen = 0;
    };

    std::map<std::pair<uint32_t, uint32_t>, Program> programs;

    // Drops the programs made with the shader.
    void Forget(bool vertex, uint32_t id)
    {
        // Each key is a pair of a vertex and a pixel handle, and a shader can be in many pairs, so
        // the whole map is searched. Failed pairs are removed as well, though they have nothing to
        // delete in OpenGL.
        for (auto it = programs.begin(); it != programs.end();)
        {
            if ((vertex ? it->first.first : it->first.second) == id)
            {
                if (it->second.name != 0)
                {
                    glDeleteProgram(it->second.name);
                }
                // Erasing returns the next position, so the loop advances either here or in the
                // other branch, not in both; advancing twice would skip a program.
                it = programs.erase(it);
            }
            else
            {
                ++it;
            }
        }
    }

    void Clear()
    {
        for (const auto& entry : programs)
        {
            if (entry.second.name != 0)
            {
                glDeleteProgram(entry.second.name);
            }
        }
        programs.clear();
    }
};

// What the context holds as the draw path last set it. ~0u marks a binding
// that is not known; a flag off, a group that must be sent again whole.
struct GLDevice::ContextCache
{
    // Zero cannot mark the unknown, because 0 is a real answer: nothing bound. With a value that
    // OpenGL does not hand out in practice, the first comparison after a Forget fails and the
    // binding is sent.
    static constexpr GLuint Unknown = ~0u;

    GLuint program = Unknown;
    GLuint vertexArray = Unknown;
    GLuint arrayBuffer = Unknown;
    GLuint activeUnit = Unknown;
    std::array<GLuint, DeviceSamplerCount> unitTextures{};

    // The framebuffer: attached for this target and depth surface, bound,
    // with the viewport on the target.
    bool targetsReady = false;
    // Kept apart from targetsReady so that an incomplete framebuffer is also remembered: draws are
    // then refused at once, without attaching and checking again until a target changes.
    bool targetsComplete = false;
    DeviceSurface target = DeviceSurface::None;
    DeviceSurface depth = DeviceSurface::None;
    uint64_t targetsVersion = 0;
    // The size of the bound target, written by BindTargets and read when a program's target size
    // uniform is brought up to date. It is valid only after BindTargets has succeeded.
    uint32_t targetWidth = 0;
    uint32_t targetHeight = 0;

    // One vertex array per buffer, offset, stride, declaration or FVF code
    // and location scheme met, as a model keeps one per mesh: a draw of
    // another model binds its array instead of pointing every attribute
    // again. Each remembers its element buffer.
    struct VertexArray
    {
        GLuint name = 0;
        // OpenGL stores the element buffer binding inside the vertex array, unlike the array
        // buffer binding, which belongs to the context. Hence one field per array here and a
        // single arrayBuffer for the context.
        GLuint elementBuffer = Unknown;
        bool hasPosition = false;
    };
    using VertexArrayKey = std::tuple<GLuint, uint32_t, uint32_t, uint32_t, uint32_t, bool>;
    // Bounds the arrays kept when content keeps varying offsets or strides. Reaching it drops them
    // all, and the arrays still in use are made again as their draws come round.
    static constexpr size_t VertexArrayLimit = 512;
    std::map<VertexArrayKey, VertexArray> vertexArrays;
    // The draw's array, for as long as the key and the layout version hold.
    VertexArray* layout = nullptr;
    // The key and version that layout was chosen for. They are left as they are when layout is
    // nulled, and mean nothing while it is null.
    VertexArrayKey layoutKey;
    uint64_t layoutVersion = 0;
    // Which defaults the attributes that a vertex lacks read (context
    // state, not an array's): 0 not known, 1 fixed-function, 2 shaders.
    int attributeDefaults = 0;
    // The elements of the last FVF code drawn with.
    uint32_t fvf = 0;
    std::vector<VertexElement> fvfElements;

    // Each stage's texture as the store names it, with its OpenGL name and
    // whether it has levels below the first.
    struct Stage
    {
        bool known = false;
        DeviceTexture texture = DeviceTexture::None;
        GLuint name = 0;
        // Together with the mip filter state this decides the minification filter. Going from a
        // mipmapped texture to one with a single level therefore changes the sampler object even
        // when no sampler state moved.
        bool hasMips = false;
        // The stage's sampler object, its parameters' sampler-state version
        // and mip choice, and whether it is bound to its unit.
        GLuint sampler = 0;
        uint64_t samplerVersion = 0;
        bool samplerHasMips = false;
        bool samplerBound = false;
    };
    std::array<Stage, DeviceSamplerCount> stages{};

    // The raster state last sent, from the render states and the scissor
    // rectangle it was made from.
    bool rasterReady = false;
    uint64_t rasterVersion = 0;
    // The values are compared one by one when the version has moved, as a change to a state
    // outside this set moves the version as well. Their order is that of the Read list in
    // ApplyRasterState, and a static_assert there ties the two lengths together.
    std::array<uint32_t, 27> rasterStates{};
    DeviceRect rasterScissor;

    // World x view and its normal matrix; the light in view space.
    uint64_t worldViewWorld = 0;
    uint64_t worldViewView = 0;
    Matrix4 worldView;
    std::array<float, 9> normalMatrix{};
    uint64_t lightLight = 0;
    uint64_t lightView = 0;
    DeviceVector lightPosition;
    DeviceVector lightDirection;

    // The register files last uploaded into the constant blocks.
    uint64_t vertexConstantsVersion = 0;
    uint32_t vertexConstantsRegisters = 0;
    uint64_t pixelConstantsVersion = 0;
    uint32_t pixelConstantsRegisters = 0;

    // Drops knowledge, not objects: vertex arrays and samplers keep their names and stay usable,
    // since what they hold is their own. Only the bindings, the element buffers and the derived
    // values are marked as unknown.
    void Forget()
    {
        program = Unknown;
        vertexArray = Unknown;
        arrayBuffer = Unknown;
        activeUnit = Unknown;
        // Zero would claim that the units hold no texture, and a stage without one would then not
        // be unbound.
        unitTextures.fill(Unknown);
        targetsReady = false;
        layout = nullptr;
        attributeDefaults = 0;
        for (auto& entry : vertexArrays)
        {
            entry.second.elementBuffer = Unknown;
        }
        for (Stage& stage : stages)
        {
            stage.known = false;
            stage.samplerVersion = 0;
            stage.samplerBound = false;
        }
        rasterReady = false;
        // Zero works as "not computed" because the store's versions for world, light and constants
        // start at 1 and grow. The next draw sees a difference and works the values out again.
        worldViewWorld = 0;
        lightLight = 0;
        vertexConstantsVersion = 0;
        pixelConstantsVersion = 0;
    }
};

namespace
{

// The constant block of the program bound to its buffer binding: 0 for the
// vertex registers, 1 for the pixel registers.
constexpr GLuint VertexConstantBinding = 0;
constexpr GLuint PixelConstantBinding = 1;
// Every location a shader's vertex input can have (ShaderInputLocation).
constexpr GLuint ShaderAttributeCount = 16;

void BindConstantBlock(GLuint program, const char* block, GLuint binding)
{
    // The index is GL_INVALID_INDEX when the program has no such block, or when the driver removed
    // it because no constant is read. That is normal for a shader without constants, so it is
    // passed over.
    const GLuint index = glGetUniformBlockIndex(program, block);
    if (index != GL_INVALID_INDEX)
    {
        glUniformBlockBinding(program, index, binding);
    }
}

// The first registers of a register file as a block's contents; registers
// the file does not have read as zero.
template <size_t N>
void UploadConstants(GLuint buffer, GLuint binding, uint32_t registers,
                     const std::array<float, 4>& (*read)(const void*, uint32_t), const void* store)
{
    if (registers == 0)
    {
        return;
    }
    // Four floats for each register the program declares, so 20 registers make 320 bytes. Sizing
    // by the program and not by the register file keeps the buffer as large as the block in the
    // shader expects, with zeros beyond N.
    std::vector<float> data(static_cast<size_t>(registers) * 4, 0.0f);
    for (uint32_t i = 0; i < registers && i < N; ++i)
    {
        std::memcpy(&data[static_cast<size_t>(i) * 4], read(store, i).data(), sizeof(float) * 4);
    }
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    // A full glBufferData replaces the storage instead of writing into it. Draws already queued
    // keep the old contents, so the constants of the next draw cannot leak into them and the
    // driver need not wait.
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    // The binding number is what BindConstantBlock gave the block. The program finds the buffer
    // through it, not through the GL_UNIFORM_BUFFER target released above.
    glBindBufferBase(GL_UNIFORM_BUFFER, binding, buffer);
}

} // namespace

GLDevice::GLDevice()
    : programs(std::make_unique<ProgramCache>()), bound(std::make_unique<ContextCache>()),
      shaderPrograms(std::make_unique<ShaderProgramCache>())
{
}

GLDevice::~GLDevice()
{
    // The release has to start in this destructor. Once the base destructor runs, virtual calls
    // reach the base class hooks, and the OpenGL objects and the context would stay behind.
    ReleaseDevice();
}

DeviceFormat GLDevice::PlatformDisplayFormat()
{
    SDL_DisplayMode mode;
    // The desktop mode can be asked for only once SDL's video part is running. Without it, or when
    // the query fails, the 32-bit format is reported; a desktop of 16 bits per pixel gives R5G6B5.
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDesktopDisplayMode(0, &mode) == 0 &&
        SDL_BITSPERPIXEL(mode.format) == 16)
    {
        return DeviceFormat::R5G6B5;
    }
    return DeviceFormat::X8R8G8B8;
}

bool GLDevice::PlatformWindowClientSize(void* nativeWindow, uint32_t& width, uint32_t& height)
{
    if (nativeWindow == nullptr)
    {
        return false;
    }
    int w = 0;
    int h = 0;
    // The drawable size is in pixels and can exceed the window's size on a high-density display.
    // Taking it here matches PlatformPresent, which compares the back buffer with the same measure
    // to choose its filter. A size of zero, as a minimised window may have, is a failure and
    // leaves the outputs alone.
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(nativeWindow), &w, &h);
    if (w <= 0 || h <= 0)
    {
        return false;
    }
    width = static_cast<uint32_t>(w);
    height = static_cast<uint32_t>(h);
    return true;
}

// Builds in an order that keeps every failure cheap to undo: up to the version check just the
// context exists and is deleted on the spot; after that the members are set and
// PlatformReleaseDevice can clear up whatever was made.
DeviceResult GLDevice::PlatformCreateDevice(void* nativeWindow, const PresentParameters& parameters)
{
    if (nativeWindow == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(nativeWindow);
    SDL_GLContext created = SDL_GL_CreateContext(sdlWindow);
    if (created == nullptr)
    {
        return DeviceResult::NotAvailable;
    }
    if (SDL_GL_MakeCurrent(sdlWindow, created) != 0)
    {
        SDL_GL_DeleteContext(created);
        return DeviceResult::NotAvailable;
    }
    // Starting from 0 matters: a context older than these queries raises an error and writes
    // nothing, so it is rejected as version 0. The programs are written in GLSL 3.30, which needs
    // OpenGL 3.3.
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    if (major < 3 || (major == 3 && minor < 3))
    {
        SDL_GL_DeleteContext(created);
        return DeviceResult::NotAvailable;
    }
    window = nativeWindow;
    context = created;
    // Major times ten plus minor, so 4.6 is kept as 46 and versions compare as plain numbers.
    glVersion = major * 10 + minor;
    KeepLoadedLibraries();

    hasS3TC = false;
    GLint extensionCount = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &extensionCount);
    for (GLint i = 0; i < extensionCount; ++i)
    {
        // Core contexts list extensions by index instead of in one long string. The flag cleared
        // above decides in PlatformSupportsTexture whether the DXT formats are offered.
        const char* name = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
        if (name != nullptr && std::strcmp(name, "GL_EXT_texture_compression_s3tc") == 0)
        {
            hasS3TC = true;
        }
    }
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize);
    glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &maxTextureUnits);

    // Only the interval One waits for the display; other values present at once. PlatformReset
    // repeats this, because the parameters of a reset may ask for another interval.
    SDL_GL_SetSwapInterval(parameters.presentationInterval == PresentInterval::One ? 1 : 0);
    // OpenGL assumes by default that rows start at multiples of 4 bytes. A row of three one-byte
    // texels would then be read as 4 bytes and the image would slant; with 1, rows are taken as
    // packed, in uploads and read-backs alike.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    ClearErrors();

    glGenFramebuffers(1, &drawFramebuffer);
    glGenFramebuffers(1, &presentFramebuffer);
    // This array belongs to no draw: element buffers are bound through it when they are uploaded,
    // so that an upload does not replace the element buffer of an array that a draw uses.
    // presentArray stays empty, since core OpenGL demands a bound array even for a triangle
    // without attributes.
    glGenVertexArrays(1, &vertexArray);
    glGenVertexArrays(1, &presentArray);
    glGenBuffers(1, &streamVertexBuffer);
    glGenBuffers(1, &streamIndexBuffer);
    glGenBuffers(1, &vertexConstantBuffer);
    glGenBuffers(1, &pixelConstantBuffer);
    for (ContextCache::Stage& stage : bound->stages)
    {
        // One sampler object per stage, kept until the device is released. Filter and wrap modes
        // belong to the stage in the store, so they follow the stage here too and not the texture.
        glGenSamplers(1, &stage.sampler);
    }
    // Has to precede the first binding in the new context: what is remembered may stem from an
    // earlier device whose names now mean something else.
    ForgetContextState();
    if (!CreateDrawProgram() || !CreateBackBuffer(parameters.backBufferWidth, parameters.backBufferHeight))
    {
        // Works on a half-built device, because context is already set and OpenGL ignores deletes
        // of name 0.
        PlatformReleaseDevice();
        return DeviceResult::NotAvailable;
    }
    return DeviceResult::Ok;
}

void GLDevice::PlatformReleaseDevice()
{
    // A null context means nothing was created or it is already released, so a second call, as
    // from the destructor after an explicit release, does nothing.
    if (context == nullptr)
    {
        return;
    }
    // Deletes act on the current context, so this one is made current first in case another took
    // its place. The window is still needed for that, which is why it is forgotten last.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context));
    for (const auto& entry : glTextures)
    {
        glDeleteTextures(1, &entry.second);
    }
    for (const auto& entry : glDepthSurfaces)
    {
        glDeleteRenderbuffers(1, &entry.second);
    }
    for (const auto& entry : glVertexBuffers)
    {
        glDeleteBuffers(1, &entry.second);
    }
    for (const auto& entry : glIndexBuffers)
    {
        glDeleteBuffers(1, &entry.second);
    }
    glTextures.clear();
    glDepthSurfaces.clear();
    glVertexBuffers.clear();
    glIndexBuffers.clear();
    DestroyBackBuffer();
    ReleasePrograms();
    glDeleteProgram(presentProgram);
    presentProgram = 0;
    glDeleteBuffers(1, &streamVertexBuffer);
    glDeleteBuffers(1, &streamIndexBuffer);
    streamVertexBuffer = 0;
    streamIndexBuffer = 0;
    // Programs go before the shaders they were linked from. The shaders are detached already, so
    // the order is not forced by OpenGL, but the cache must not outlast the handles in its keys.
    shaderPrograms->Clear();
    for (const auto& entry : glVertexShaders)
    {
        glDeleteShader(entry.second);
    }
    for (const auto& entry : glPixelShaders)
    {
        glDeleteShader(entry.second);
    }
    glVertexShaders.clear();
    glPixelShaders.clear();
    glDeleteBuffers(1, &vertexConstantBuffer);
    glDeleteBuffers(1, &pixelConstantBuffer);
    vertexConstantBuffer = 0;
    pixelConstantBuffer = 0;
    for (ContextCache::Stage& stage : bound->stages)
    {
        glDeleteSamplers(1, &stage.sampler);
        stage.sampler = 0;
    }
    for (const auto& entry : bound->vertexArrays)
    {
        glDeleteVertexArrays(1, &entry.second.name);
    }
    bound->vertexArrays.clear();
    // Must come before the context is replaced: the names just deleted may be handed out again for
    // the next device's objects, and a remembered match would then suppress a binding that is
    // needed.
    ForgetContextState();
    glDeleteVertexArrays(1, &vertexArray);
    glDeleteVertexArrays(1, &presentArray);
    presentArray = 0;
    glDeleteFramebuffers(1, &drawFramebuffer);
    glDeleteFramebuffers(1, &presentFramebuffer);
    vertexArray = 0;
    drawFramebuffer = 0;
    presentFramebuffer = 0;
    // The context is released from the thread before it is deleted; with context null the hooks
    // that test it refuse further work.
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
    context = nullptr;
    window = nullptr;
    glVersion = 0;
}

DeviceResult GLDevice::PlatformReset(const PresentParameters& parameters)
{
    if (context == nullptr)
    {
        return DeviceResult::InvalidCall;
    }
    SDL_GL_SetSwapInterval(parameters.presentationInterval == PresentInterval::One ? 1 : 0);
    // The old back buffer goes before the new one is made, so two full-size images need not fit in
    // memory together. If making the new one fails, the device has no usable back buffer until a
    // later reset succeeds.
    DestroyBackBuffer();
    const bool created = CreateBackBuffer(parameters.backBufferWidth, parameters.backBufferHeight);
    // A reset unbinds everything and the back buffer is new.
    ForgetContextState();
    return created ? DeviceResult::Ok : DeviceResult::NotAvailable;
}

// Makes the texture that stands for the back buffer and hangs it on the present framebuffer, which
// is used to read it back for a lock. Draws reach the same texture through drawFramebuffer in
// BindTargets. On failure the texture, if one was made, stays in the member and DestroyBackBuffer
// frees it.
bool GLDevice::CreateBackBuffer(uint32_t width, uint32_t height)
{
    // The zero test comes first because a zero-sized image is legal in OpenGL but can't be
    // attached. The upper limit is the driver's own, not the 8192 reported in the caps.
    if (width == 0 || height == 0 || width > static_cast<uint32_t>(maxTextureSize) ||
        height > static_cast<uint32_t>(maxTextureSize))
    {
        return false;
    }
    ClearErrors();
    glGenTextures(1, &backBufferTexture);
    glBindTexture(GL_TEXTURE_2D, backBufferTexture);
    // With no level above 0 the texture is complete with its single image; the default maximum
    // would make it wait for mipmaps that do not exist.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // Stored without alpha, so blending that reads destination alpha gets 1. The null pointer
    // allocates the image without filling it; its contents are undefined until a clear, a draw or
    // an upload.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, static_cast<GLsizei>(width), static_cast<GLsizei>(height), 0, GL_BGRA,
                 GL_UNSIGNED_BYTE, nullptr);
    ForgetActiveUnitTexture();
    glBindFramebuffer(GL_FRAMEBUFFER, presentFramebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBufferTexture, 0);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // The framebuffer binding was moved by hand and the texture behind the back buffer is new, so
    // the next BindTargets must attach again even though the surface handle may look the same.
    bound->targetsReady = false;
    return complete && NoErrors();
}

void GLDevice::DestroyBackBuffer()
{
    // Zeroing the name makes a second call harmless. The caches are not told here; the callers
    // that go on using the context do that afterwards.
    if (backBufferTexture != 0)
    {
        glDeleteTextures(1, &backBufferTexture);
        backBufferTexture = 0;
    }
}

bool GLDevice::CreateDrawProgram()
{
    // The draw programs are made per state key as the draws need them.
    presentProgram = LinkProgram(PresentVertexShader, PresentFragmentShader);
    if (presentProgram == 0)
    {
        return false;
    }
    uniformPresentImage = glGetUniformLocation(presentProgram, "image");
    return true;
}

bool GLDevice::PlatformSupportsTexture(DeviceFormat format, uint32_t usage)
{
    const GLFormat* entry = FindGLFormat(format);
    // Block formats carry a pixel format of 0 and depend on the S3TC extension, so without it DXT1
    // is refused although it has a row. Render target usage additionally needs the row's
    // renderable mark.
    if (entry == nullptr || (entry->pixelFormat == 0 && !hasS3TC))
    {
        return false;
    }
    return (usage & DeviceUsage::RenderTarget) == 0 || entry->renderable;
}

bool GLDevice::PlatformSupportsDepth(DeviceFormat format)
{
    return FindGLDepthFormat(format) != nullptr;
}

void GLDevice::PlatformFillCaps(DeviceCaps& deviceCaps)
{
    GLint maxIndex = 0;
    glGetIntegerv(GL_MAX_ELEMENT_INDEX, &maxIndex);
    // A context that does not know this query leaves maxIndex at 0, and the fixed limit is
    // reported instead. The primitive count gets the same figure as the highest index.
    const uint32_t indexLimit = maxIndex > 0 ? static_cast<uint32_t>(maxIndex) : 0xFFFFFF;
    deviceCaps.maxSimultaneousTextures = static_cast<uint32_t>(maxTextureUnits);
    deviceCaps.maxTextureBlendStages = DeviceTextureStageCount;
    deviceCaps.maxPrimitiveCount = indexLimit;
    deviceCaps.maxVertexIndex = indexLimit;
    // Kept to what a texture's memory copy can reasonably hold.
    const uint32_t size = maxTextureSize > 8192 ? 8192u : static_cast<uint32_t>(maxTextureSize);
    deviceCaps.maxTextureWidth = size;
    deviceCaps.maxTextureHeight = size;
}

// Creates the OpenGL twin with every level allocated and filled from the store's memory. Later
// unlocks can then use sub-image uploads, which need existing storage. The name enters glTextures
// only after success, so a texture found there has its full set of levels.
bool GLDevice::PlatformTextureCreated(DeviceTexture texture)
{
    StoredTexture* stored = FindTexture(texture);
    const GLFormat* entry = stored != nullptr ? FindGLFormat(stored->format) : nullptr;
    if (entry == nullptr)
    {
        return false;
    }
    ClearErrors();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    ForgetActiveUnitTexture();
    // A one-level texture must say so, or sampling treats it as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(stored->levels.size()) - 1);
    // The format table's channel order is applied to the texture itself, so shaders sample
    // luminance, alpha-only and alpha-less formats without knowing about them.
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, entry->swizzle.data());
    for (size_t level = 0; level < stored->levels.size(); ++level)
    {
        const GLsizei w = static_cast<GLsizei>(LevelDimension(stored->width, static_cast<uint32_t>(level)));
        const GLsizei h = static_cast<GLsizei>(LevelDimension(stored->height, static_cast<uint32_t>(level)));
        const GLint glLevel = static_cast<GLint>(level);
        // A block format has no pixel layout to describe; the driver takes the blocks as they are
        // and needs their exact size in bytes instead.
        if (entry->pixelFormat == 0)
        {
            glCompressedTexImage2D(GL_TEXTURE_2D, glLevel, entry->internalFormat, w, h, 0,
                                   static_cast<GLsizei>(stored->levels[level].size()), stored->levels[level].data());
        }
        else
        {
            glTexImage2D(GL_TEXTURE_2D, glLevel, static_cast<GLint>(entry->internalFormat), w, h, 0,
                         entry->pixelFormat, entry->pixelType, stored->levels[level].data());
        }
    }
    // Covers the levels together: running out of memory on the last one deletes the whole texture,
    // and false makes the store undo the creation.
    if (!NoErrors())
    {
        glDeleteTextures(1, &name);
        return false;
    }
    glTextures[static_cast<uint32_t>(texture)] = name;
    return true;
}

void GLDevice::PlatformTextureReleased(DeviceTexture texture)
{
    auto found = glTextures.find(static_cast<uint32_t>(texture));
    if (found != glTextures.end())
    {
        // Deleting unbinds it everywhere, and its name may come back for
        // another texture: nothing may still be remembered as holding it.
        for (GLuint& unit : bound->unitTextures)
        {
            // Units that held the deleted texture now hold none, which is known for certain, so
            // they are set to 0 rather than to unknown. The stages are simply looked up again, as
            // their entries keep the name separately.
            unit = unit == found->second ? 0 : unit;
        }
        for (ContextCache::Stage& stage : bound->stages)
        {
            stage.known = false;
        }
        // The texture may have been attached as the render target. The next BindTargets attaches
        // anew instead of trusting a framebuffer that lost its image.
        bound->targetsReady = false;
        glDeleteTextures(1, &found->second);
        glTextures.erase(found);
    }
}

void GLDevice::PlatformTextureLevelLocked(DeviceTexture texture, uint32_t level, uint32_t flags)
{
    (void)flags;
    StoredTexture* stored = FindTexture(texture);
    auto found = glTextures.find(static_cast<uint32_t>(texture));
    // Textures that cannot be drawn into are left out, because their memory copy is the source of
    // the OpenGL image and is still right. This spares an ordinary lock a read from the GPU, which
    // has to wait for queued work.
    if (stored == nullptr || found == glTextures.end() || (stored->usage & DeviceUsage::RenderTarget) == 0)
    {
        return;
    }
    // Drawn into by the GPU: its memory copy is stale until read back.
    const GLFormat* entry = FindGLFormat(stored->format);
    if (entry == nullptr || entry->pixelFormat == 0)
    {
        return;
    }
    glBindTexture(GL_TEXTURE_2D, found->second);
    ForgetActiveUnitTexture();
    // Reads the whole level, in the same layout as the upload uses, straight into the vector that
    // the caller is about to see. It has to match the size the store gave the level.
    glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), entry->pixelFormat, entry->pixelType,
                  stored->levels[level].data());
}

// Sends the complete level, whatever part the caller locked or changed, so a small lock on a large
// level costs a full upload. The storage must exist, which PlatformTextureCreated ensured.
void GLDevice::PlatformTextureLevelUnlocked(DeviceTexture texture, uint32_t level, uint32_t flags)
{
    (void)flags;
    StoredTexture* stored = FindTexture(texture);
    auto found = glTextures.find(static_cast<uint32_t>(texture));
    const GLFormat* entry = stored != nullptr ? FindGLFormat(stored->format) : nullptr;
    if (entry == nullptr || found == glTextures.end())
    {
        return;
    }
    const GLsizei w = static_cast<GLsizei>(LevelDimension(stored->width, level));
    const GLsizei h = static_cast<GLsizei>(LevelDimension(stored->height, level));
    glBindTexture(GL_TEXTURE_2D, found->second);
    ForgetActiveUnitTexture();
    if (entry->pixelFormat == 0)
    {
        // The format argument must equal the one the texture was created with. Both come from the
        // same table row, so DXT2 data goes up under the DXT3 name in both places.
        glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, entry->internalFormat,
                                  static_cast<GLsizei>(stored->levels[level].size()), stored->levels[level].data());
    }
    else
    {
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, entry->pixelFormat, entry->pixelType,
                        stored->levels[level].data());
    }
}

// Depth surfaces become renderbuffers: they can be attached and tested against but not sampled. A
// failure, for example for lack of memory, removes the name and returns false, and the store then
// drops the surface.
bool GLDevice::PlatformDepthSurfaceCreated(DeviceSurface surface)
{
    StoredSurface* stored = FindSurface(surface);
    const GLDepthFormat* entry = stored != nullptr ? FindGLDepthFormat(stored->format) : nullptr;
    if (entry == nullptr)
    {
        return false;
    }
    ClearErrors();
    GLuint name = 0;
    glGenRenderbuffers(1, &name);
    glBindRenderbuffer(GL_RENDERBUFFER, name);
    glRenderbufferStorage(GL_RENDERBUFFER, entry->internalFormat, static_cast<GLsizei>(stored->width),
                          static_cast<GLsizei>(stored->height));
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    if (!NoErrors())
    {
        glDeleteRenderbuffers(1, &name);
        return false;
    }
    glDepthSurfaces[static_cast<uint32_t>(surface)] = name;
    return true;
}

void GLDevice::PlatformDepthSurfaceReleased(DeviceSurface surface)
{
    auto found = glDepthSurfaces.find(static_cast<uint32_t>(surface));
    if (found != glDepthSurfaces.end())
    {
        // Set before the delete, so the remembered framebuffer does not count as ready while it
        // lacks its depth attachment or a new renderbuffer reuses the name.
        bound->targetsReady = false;
        glDeleteRenderbuffers(1, &found->second);
        glDepthSurfaces.erase(found);
    }
}

void GLDevice::PlatformBackBufferLocked(uint32_t flags)
{
    (void)flags;
    StoredSurface* stored = FindSurface(GetBackBufferSurface());
    const GLFormat* entry = stored != nullptr ? FindGLFormat(stored->format) : nullptr;
    if (entry == nullptr)
    {
        return;
    }
    // Only the read side is bound and then released. The draw side keeps whatever BindTargets
    // bound, so targetsReady stays true and the next draw need not attach again.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, presentFramebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    // Row 0 of the image is the top of the picture, because draws store it that way round. The
    // rows therefore arrive in the order the caller expects and need no flipping.
    glReadPixels(0, 0, static_cast<GLsizei>(stored->width), static_cast<GLsizei>(stored->height),
                 entry->pixelFormat, entry->pixelType, stored->data.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
}

void GLDevice::PlatformBackBufferUnlocked(uint32_t flags)
{
    (void)flags;
    StoredSurface* stored = FindSurface(GetBackBufferSurface());
    const GLFormat* entry = stored != nullptr ? FindGLFormat(stored->format) : nullptr;
    if (entry == nullptr)
    {
        return;
    }
    // Writes the texture directly instead of drawing into a framebuffer, so masks, scissor and
    // blending have no influence. What was drawn survives, because the lock brought it into this
    // memory first.
    glBindTexture(GL_TEXTURE_2D, backBufferTexture);
    ForgetActiveUnitTexture();
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, static_cast<GLsizei>(stored->width),
                    static_cast<GLsizei>(stored->height), entry->pixelFormat, entry->pixelType, stored->data.data());
}

// Makes the OpenGL buffer at its full length, filled from the store's copy. Later unlocks replace
// parts of it. The usage hint follows the dynamic flag and influences placement, not what is
// allowed.
bool GLDevice::PlatformBufferCreated(bool vertex, uint32_t id)
{
    StoredBuffer* stored = vertex ? FindVertexBuffer(static_cast<DeviceVertexBuffer>(id))
                                  : FindIndexBuffer(static_cast<DeviceIndexBuffer>(id));
    if (stored == nullptr)
    {
        return false;
    }
    ClearErrors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    const GLenum target = vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    // An element buffer binds through the upload vertex array.
    if (vertex)
    {
        BindArrayBuffer(name);
    }
    else
    {
        // The element buffer binding is written into whichever array is bound. Without this switch
        // the new buffer would silently replace the index buffer of the last draw's array.
        BindVertexArray(vertexArray);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
    }
    glBufferData(target, static_cast<GLsizeiptr>(stored->length), stored->data.data(),
                 (stored->usage & DeviceUsage::Dynamic) != 0 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    if (!NoErrors())
    {
        glDeleteBuffers(1, &name);
        return false;
    }
    (vertex ? glVertexBuffers : glIndexBuffers)[id] = name;
    return true;
}

void GLDevice::PlatformBufferUnlocked(bool vertex, uint32_t id, uint32_t offset, uint32_t size)
{
    StoredBuffer* stored = vertex ? FindVertexBuffer(static_cast<DeviceVertexBuffer>(id))
                                  : FindIndexBuffer(static_cast<DeviceIndexBuffer>(id));
    auto& names = vertex ? glVertexBuffers : glIndexBuffers;
    auto found = names.find(id);
    // A lock of size 0 changes nothing, and a buffer that is not in the map has no OpenGL copy to
    // update.
    if (stored == nullptr || found == names.end() || size == 0)
    {
        return;
    }
    const GLenum target = vertex ? GL_ARRAY_BUFFER : GL_ELEMENT_ARRAY_BUFFER;
    if (vertex)
    {
        BindArrayBuffer(found->second);
    }
    else
    {
        BindVertexArray(vertexArray);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, found->second);
    }
    // Only the locked range is sent: offset 256 and size 64 replace bytes 256 to 319, taken from
    // the same place in the store's copy. The range must lie inside the buffer on both sides.
    glBufferSubData(target, static_cast<GLintptr>(offset), static_cast<GLsizeiptr>(size),
                    stored->data.data() + offset);
}

void GLDevice::PlatformBufferReleased(bool vertex, uint32_t id)
{
    auto& names = vertex ? glVertexBuffers : glIndexBuffers;
    auto found = names.find(id);
    if (found != names.end())
    {
        // Its name may come back for another buffer, which the remembered
        // attributes and bindings must not be taken to point at.
        bound->arrayBuffer = ContextCache::Unknown;
        bound->layout = nullptr;
        for (auto it = bound->vertexArrays.begin(); it != bound->vertexArrays.end();)
        {
            // The first part of the key is the vertex buffer's OpenGL name. Arrays that read from
            // this buffer are deleted with it, because a later buffer with the same name would
            // match their keys while their pointers refer to the old one.
            if (std::get<0>(it->first) == found->second)
            {
                if (bound->vertexArray == it->second.name)
                {
                    // Deleting the bound array would put OpenGL back to array 0 behind the cache's
                    // back. Moving to the upload array first keeps the remembered binding true.
                    BindVertexArray(vertexArray);
                }
                glDeleteVertexArrays(1, &it->second.name);
                it = bound->vertexArrays.erase(it);
                continue;
            }
            if (it->second.elementBuffer == found->second)
            {
                // An array that used this index buffer remains good; it just has to be told its
                // element buffer again at the next indexed draw, even if the new buffer has the
                // same name.
                it->second.elementBuffer = ContextCache::Unknown;
            }
            ++it;
        }
        glDeleteBuffers(1, &found->second);
        names.erase(found);
    }
}

bool GLDevice::PlatformShaderCreated(bool vertex, uint32_t id)
{
    // The store keeps the code before calling this hook, so it can be looked up by handle.
    // Compiling now reports a faulty shader at its creation; whether it fits its partner shows
    // only at the first draw with the pair.
    const DeviceShaderCode* code = FindShaderCode(vertex, id);
    if (code == nullptr || context == nullptr)
    {
        return false;
    }
    std::string info;
    const GLuint shader = CompileShader(vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER, code->source.c_str(), &info);
    if (shader == 0)
    {
        LogLine("Error: GLDevice, a %s shader does not compile\r\n", vertex ? "vertex" : "pixel");
        LogLine("%s\r\n", info.c_str());
        return false;
    }
    (vertex ? glVertexShaders : glPixelShaders)[id] = shader;
    return true;
}

void GLDevice::PlatformShaderReleased(bool vertex, uint32_t id)
{
    std::map<uint32_t, uint32_t>& shaders = vertex ? glVertexShaders : glPixelShaders;
    auto found = shaders.find(id);
    if (found == shaders.end())
    {
        return;
    }
    // The programs made with this shader go first, while its handle still finds them in the cache.
    // A program's name may then be reused, so the remembered one is dropped and the next draw
    // sends its program again.
    shaderPrograms->Forget(vertex, id);
    bound->program = ContextCache::Unknown;
    glDeleteShader(found->second);
    shaders.erase(found);
}

// The binding helpers that follow share one rule: compare with the memory, send only a difference,
// and record it. It holds as long as code that calls OpenGL directly reports what it disturbed.
void GLDevice::UseProgram(uint32_t name)
{
    if (bound->program != name)
    {
        glUseProgram(name);
        bound->program = name;
    }
}

void GLDevice::BindVertexArray(uint32_t name)
{
    if (bound->vertexArray != name)
    {
        glBindVertexArray(name);
        bound->vertexArray = name;
    }
}

// This target is context state, and an attribute pointer captures the buffer bound at the moment
// it is set. It therefore matters for uploads and while an array is being built, but not for a
// draw from a finished array.
void GLDevice::BindArrayBuffer(uint32_t name)
{
    if (bound->arrayBuffer != name)
    {
        glBindBuffer(GL_ARRAY_BUFFER, name);
        bound->arrayBuffer = name;
    }
}

void GLDevice::BindElementBuffer(uint32_t name)
{
    // A draw binds into its own array; an upload into the upload array.
    ContextCache::VertexArray* target = bound->layout;
    // The draw's array has to exist and be the bound one before its memory may be used. Otherwise
    // the upload array receives the buffer and nothing is recorded, because that array's element
    // buffer is not tracked.
    if (target == nullptr || bound->vertexArray != target->name)
    {
        BindVertexArray(vertexArray);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        return;
    }
    if (target->elementBuffer != name)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, name);
        target->elementBuffer = name;
    }
}

// Texture binds and parameters act on the active unit, so this must come before glBindTexture
// whenever the unit matters. Uploads leave the unit as it is and call ForgetActiveUnitTexture
// instead.
void GLDevice::ActiveUnit(uint32_t unit)
{
    if (bound->activeUnit != unit)
    {
        glActiveTexture(GL_TEXTURE0 + unit);
        bound->activeUnit = unit;
    }
}

void GLDevice::ForgetActiveUnitTexture()
{
    // An unknown unit is ~0u and fails this test. The bind may then have hit any unit, so all of
    // them are marked unknown; otherwise one is enough, and the other stages keep their textures.
    if (bound->activeUnit < bound->unitTextures.size())
    {
        bound->unitTextures[bound->activeUnit] = ContextCache::Unknown;
    }
    else
    {
        bound->unitTextures.fill(ContextCache::Unknown);
    }
}

void GLDevice::ForgetContextState()
{
    bound->Forget();
    if (programs != nullptr)
    {
        // The current program belongs to the key, so forgetting the context also makes the next
        // fixed-function draw build its key again. A null test is needed only where the cache has
        // not been made.
        programs->keyKnown = false;
    }
}

// Returns whether draws can go ahead. Both the handles and the version are compared: the version
// also covers changes that leave the handles alike. Clears and draws start here, and the target
// size they need later is recorded on the way.
bool GLDevice::BindTargets()
{
    const DeviceSurface target = GetCurrentRenderTarget();
    const DeviceSurface depthSurface = GetCurrentDepthStencil();
    if (bound->targetsReady && bound->target == target && bound->depth == depthSurface &&
        bound->targetsVersion == GetVersions().targets)
    {
        return bound->targetsComplete;
    }
    // Cleared before the work begins, so an early return leaves the framebuffer marked as
    // unfinished and the next call tries again.
    bound->targetsReady = false;
    StoredSurface* colour = FindSurface(target);
    if (colour == nullptr)
    {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, drawFramebuffer);
    if (target == GetBackBufferSurface())
    {
        // The back buffer has no texture handle in the store; its image is a member of this class,
        // so it can't be found through glTextures.
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, backBufferTexture, 0);
    }
    else
    {
        auto found = glTextures.find(static_cast<uint32_t>(colour->texture));
        if (found == glTextures.end())
        {
            return false;
        }
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, found->second,
                               static_cast<GLint>(colour->level));
    }
    // Removes depth and stencil together before attaching. After a D24S8 surface, attaching a D16
    // one would replace just the depth half, and the old stencil would remain, often with another
    // size.
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    StoredSurface* depth = FindSurface(depthSurface);
    // A missing depth surface is allowed: the framebuffer is then complete with colour alone, and
    // OpenGL treats depth and stencil tests as passed.
    if (depth != nullptr)
    {
        auto found = glDepthSurfaces.find(static_cast<uint32_t>(depthSurface));
        const GLDepthFormat* entry = FindGLDepthFormat(depth->format);
        if (found != glDepthSurfaces.end() && entry != nullptr)
        {
            glFramebufferRenderbuffer(GL_FRAMEBUFFER,
                                      entry->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT,
                                      GL_RENDERBUFFER, found->second);
        }
    }
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    // The viewport covers the whole target, so it changes with the target and is restored here
    // after a present has set it to the window.
    glViewport(0, 0, static_cast<GLsizei>(colour->width), static_cast<GLsizei>(colour->height));
    bound->targetsReady = true;
    bound->targetsComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    bound->target = target;
    bound->depth = depthSurface;
    bound->targetsVersion = GetVersions().targets;
    bound->targetWidth = colour->width;
    bound->targetHeight = colour->height;
    return bound->targetsComplete;
}

void GLDevice::PlatformClear(uint32_t flags, uint32_t colour, float z, uint32_t stencil)
{
    // Binds the targets itself, so a clear works before the first draw of a frame. If they are
    // incomplete nothing is cleared.
    if (!BindTargets())
    {
        return;
    }
    // As Direct3D's clear: every mask on, no scissor. The draw path sends
    // its own raster state again afterwards.
    bound->rasterReady = false;
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // OpenGL applies its write masks to clears. If the last draw had depth writes off, a depth
    // clear without this line would do nothing.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFFFFFFFF);
    // Gathers the requested parts so that they go out in one glClear, which lets the driver clear
    // combined depth and stencil storage at once. With none of the flags set the call clears
    // nothing.
    GLbitfield bits = 0;
    if ((flags & DeviceClear::Target) != 0)
    {
        glClearColor(static_cast<float>((colour >> 16) & 0xFF) / 255.0f,
                     static_cast<float>((colour >> 8) & 0xFF) / 255.0f, static_cast<float>(colour & 0xFF) / 255.0f,
                     static_cast<float>((colour >> 24) & 0xFF) / 255.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((flags & DeviceClear::ZBuffer) != 0)
    {
        glClearDepth(z);
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((flags & DeviceClear::Stencil) != 0)
    {
        glClearStencil(static_cast<GLint>(stencil));
        bits |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(bits);
}

// Shows the back buffer without touching the store's state: what it changes in OpenGL is either
// recorded or marked unknown, so the next draw restores its own settings. Its result does not
// depend on what was drawn last.
DeviceResult GLDevice::PlatformPresent()
{
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    int drawableWidth = 0;
    int drawableHeight = 0;
    SDL_GL_GetDrawableSize(sdlWindow, &drawableWidth, &drawableHeight);
    const bool sameSize = drawableWidth == static_cast<int>(GetBackBufferWidth()) &&
                          drawableHeight == static_cast<int>(GetBackBufferHeight());
    // The back buffer is drawn over the window by one triangle rather than
    // blitted: the same picture, and Mesa's blit into a window keeps memory
    // it never frees.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    bound->targetsReady = false;
    bound->rasterReady = false;
    glViewport(0, 0, drawableWidth, drawableHeight);
    // These settings may linger from the last draw, and each could spoil the picture: a scissor
    // would crop it, culling or depth could drop the triangle, blending would mix it with the old
    // window. rasterReady is off, so they come back with the next draw.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    UseProgram(presentProgram);
    glUniform1i(uniformPresentImage, 0);
    // The uniform above names unit 0, so the image has to be bound there and not on whichever unit
    // was last active.
    ActiveUnit(0);
    // The image's own filter, not stage 0's sampler.
    glBindSampler(0, 0);
    bound->stages[0].samplerBound = false;
    glBindTexture(GL_TEXTURE_2D, backBufferTexture);
    bound->unitTextures[0] = backBufferTexture;
    // At equal size each texel lands on one pixel and nearest sampling copies it exactly. A window
    // of another size gets the image stretched with linear filtering. The parameters are set on
    // each present, as the size may have changed since the last.
    const GLint filter = sameSize ? GL_NEAREST : GL_LINEAR;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    BindVertexArray(presentArray);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(sdlWindow);
    return DeviceResult::Ok;
}

void GLDevice::ReleasePrograms()
{
    if (programs != nullptr)
    {
        // Frees the fixed-function programs and shaders. The remembered program is dropped
        // afterwards, since its name could be given to a new program and would then look as if it
        // were already in use.
        programs->Clear();
    }
    if (bound != nullptr)
    {
        bound->program = ContextCache::Unknown;
    }
}

const std::vector<VertexElement>& GLDevice::CurrentElements()
{
    // A declaration has priority over the FVF code. The reference points into the store or into
    // the cache below, so it holds until the declaration is released or the code changes.
    if (const std::vector<VertexElement>* declared = FindDeclaration(GetCurrentDeclaration()))
    {
        return *declared;
    }
    // The empty test covers the start, when the remembered code 0 equals a current code of 0
    // although nothing was built. A code that yields no elements is simply converted each time.
    if (bound->fvf != GetFVF() || bound->fvfElements.empty())
    {
        bound->fvf = GetFVF();
        bound->fvfElements = ElementsFromFVF(GetFVF());
    }
    return bound->fvfElements;
}

bool GLDevice::SetVertexLayout(uint32_t arrayBuffer, uint32_t offset, uint32_t stride, bool shaderLocations)
{
    // Finds or builds the vertex array for this buffer, offset, stride and layout, and leaves it
    // bound. The result says whether the vertices have a position: fixed-function draws are given
    // up without one, shader draws ignore it.
    ContextCache& c = *bound;
    const int defaults = shaderLocations ? 2 : 1;
    if (c.attributeDefaults != defaults)
    {
        // What a vertex lacks reads as Direct3D's defaults: white diffuse,
        // no specular, no normal.
        if (shaderLocations)
        {
            for (GLuint attribute = 0; attribute < ShaderAttributeCount; ++attribute)
            {
                // Every location gets (0, 0, 0, 1) first and the two colours are then overwritten,
                // so the order counts. The two location schemes number their inputs differently,
                // hence the defaults are sent again when draws switch between them.
                glVertexAttrib4f(attribute, 0.0f, 0.0f, 0.0f, 1.0f);
            }
            glVertexAttrib4f(ShaderInputLocation(DeclUsage::Colour, 0), 1.0f, 1.0f, 1.0f, 1.0f);
            glVertexAttrib4f(ShaderInputLocation(DeclUsage::Colour, 1), 0.0f, 0.0f, 0.0f, 0.0f);
        }
        else
        {
            glVertexAttrib4f(FixedFunctionAttribute::Normal, 0.0f, 0.0f, 0.0f, 1.0f);
            glVertexAttrib4f(FixedFunctionAttribute::Diffuse, 1.0f, 1.0f, 1.0f, 1.0f);
            glVertexAttrib4f(FixedFunctionAttribute::Specular, 0.0f, 0.0f, 0.0f, 0.0f);
        }
        c.attributeDefaults = defaults;
    }
    const ContextCache::VertexArrayKey key{arrayBuffer,
                                           offset,
                                           stride,
                                           static_cast<uint32_t>(GetCurrentDeclaration()),
                                           GetFVF(),
                                           shaderLocations};
    // The quick way for repeated draws from one buffer. The version is checked beside the key, so
    // a change that leaves the key alike still goes through the map.
    if (c.layout != nullptr && c.layoutKey == key && c.layoutVersion == GetVersions().layout)
    {
        BindVertexArray(c.layout->name);
        return c.layout->hasPosition;
    }
    auto found = c.vertexArrays.find(key);
    if (found != c.vertexArrays.end())
    {
        c.layout = &found->second;
        c.layoutKey = key;
        c.layoutVersion = GetVersions().layout;
        BindVertexArray(found->second.name);
        return found->second.hasPosition;
    }
    if (c.vertexArrays.size() >= ContextCache::VertexArrayLimit)
    {
        // The bound array is about to be deleted, so the binding moves to the upload array first.
        // The pointer in layout also loses its target here, and is set to the new array further
        // down.
        BindVertexArray(vertexArray);
        for (const auto& entry : c.vertexArrays)
        {
            glDeleteVertexArrays(1, &entry.second.name);
        }
        c.vertexArrays.clear();
    }
    ContextCache::VertexArray created;
    glGenVertexArrays(1, &created.name);
    BindVertexArray(created.name);
    // Must precede the attribute pointers below, which take their buffer from this binding.
    BindArrayBuffer(arrayBuffer);
    for (const VertexElement& element : CurrentElements())
    {
        if (element.stream == DeclEndStream)
        {
            break;
        }
        const AttributeFormat format = FindAttribute(element);
        // Shader draws number their inputs by usage, so an element can have a place there that the
        // fixed-function programs lack. The size test rejects types that FindAttribute could not
        // describe.
        const int location =
            shaderLocations ? (format.size == 0 ? -1 : ShaderInputLocation(element.usage, element.usageIndex))
                            : format.location;
        // Only stream 0 is read. A skipped element leaves its attribute disabled in this array,
        // and the shader then gets the default value set above.
        if (location < 0 || element.stream != 0)
        {
            continue;
        }
        created.hasPosition =
            created.hasPosition || format.location == static_cast<GLint>(FixedFunctionAttribute::Position);
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        // The pointer argument is a byte position in the buffer: a stream offset of 64 and an
        // element offset of 12 give 76. Because the offset is baked in, it is part of the key.
        glVertexAttribPointer(static_cast<GLuint>(location), format.size, format.type, format.normalised,
                              static_cast<GLsizei>(stride),
                              reinterpret_cast<const void*>(static_cast<uintptr_t>(offset + element.offset)));
    }
    c.layout = &c.vertexArrays.emplace(key, created).first->second;
    c.layoutKey = key;
    c.layoutVersion = GetVersions().layout;
    return created.hasPosition;
}

// Brings the context up to the store's state for one draw, sending just what moved. The targets
// come first, since the program needs their size, and the raster state last. False means the draw
// has to be skipped; what was already sent is remembered correctly.
bool GLDevice::PrepareDraw(uint32_t arrayBuffer, uint32_t offset, uint32_t stride)
{
    if (!BindTargets() || programs == nullptr)
    {
        return false;
    }
    // Both shaders have to be set for this path. With just one of them the draw is made by the
    // fixed-function programs.
    if (GetCurrentVertexShader() != DeviceVertexShader::None && GetCurrentPixelShader() != DevicePixelShader::None)
    {
        return PrepareShaderDraw(arrayBuffer, offset, stride);
    }
    const StateVersions& versions = GetVersions();
    ProgramCache& cache = *programs;

    // The key is built again only when something it is made from moved.
    uint32_t textureMask = 0;
    for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
    {
        // Textures on stages 0 and 2 give 1 + 4 = 5. The key needs to know whether a stage has a
        // texture, not which one.
        textureMask |= GetBoundTexture(stage) != DeviceTexture::None ? 1u << stage : 0u;
    }
    bool keyMoved = !cache.keyKnown || cache.keyStageStates != versions.stageStates ||
                    cache.keyLayout != versions.layout || cache.keyLight != versions.light ||
                    cache.keyTextures != textureMask;
    // Many render states change without touching the key. When their version moves, just the
    // states the key is built from are compared, and if they are equal the new version is noted so
    // that the next draw skips even this.
    if (!keyMoved && cache.keyRenderStates != versions.renderStates)
    {
        for (size_t i = 0; i < FixedFunctionKeyStates.size() && !keyMoved; ++i)
        {
            keyMoved = GetState(FixedFunctionKeyStates[i]) != cache.keyStates[i];
        }
        cache.keyRenderStates = versions.renderStates;
    }
    if (keyMoved)
    {
        FixedFunctionInputs inputs;
        inputs.elements = CurrentElements();
        // Filled from the store's list of known states, so entries that the list lacks keep the
        // value FixedFunctionInputs starts with.
        for (const RenderStateDefault& entry : RenderStateDefaults)
        {
            inputs.renderStates[static_cast<uint32_t>(entry.state)] = GetState(entry.state);
        }
        for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
        {
            for (TextureStageState state : TextureStageStateList)
            {
                inputs.stageStates[stage][static_cast<uint32_t>(state)] = GetStage(stage, state);
            }
            inputs.textureBound[stage] = (textureMask & (1u << stage)) != 0;
        }
        inputs.lightEnabled = IsLightEnabled(0);
        inputs.lightType = GetLight(0).type;
        const FixedFunctionKey key = BuildFixedFunctionKey(inputs);
        // A moved input often leads to the same key, and the program then stays. A null program is
        // looked up again; the cache answers from its remembered failure.
        if (!cache.keyKnown || !(key == cache.key) || cache.current == nullptr)
        {
            cache.key = key;
            cache.current = cache.Find(key);
            // Making a program uses it, and may have dropped the others.
            bound->program = ContextCache::Unknown;
        }
        cache.keyKnown = true;
        for (size_t i = 0; i < FixedFunctionKeyStates.size(); ++i)
        {
            cache.keyStates[i] = GetState(FixedFunctionKeyStates[i]);
        }
        cache.keyRenderStates = versions.renderStates;
        cache.keyStageStates = versions.stageStates;
        cache.keyLayout = versions.layout;
        cache.keyLight = versions.light;
        cache.keyTextures = textureMask;
    }
    // Null when the program for this state did not build. The key is marked as known even so, and
    // draws in the same state end here without work.
    ProgramCache::Program* program = cache.current;
    if (program == nullptr)
    {
        return false;
    }
    // Has to come before the draw but not before the uniforms. It is placed here so that vertices
    // without a position cost no uploads.
    if (!SetVertexLayout(arrayBuffer, offset, stride, false))
    {
        return false;
    }
    UseProgram(program->name);
    ContextCache& c = *bound;

    if (program->targetsSeen != versions.targets)
    {
        glUniform2f(program->targetSize, static_cast<float>(c.targetWidth), static_cast<float>(c.targetHeight));
        program->targetsSeen = versions.targets;
    }
    // World times view is worked out once per change and shared by the programs; the test after
    // this one decides for each program whether its uniforms still hold an older product.
    if (c.worldViewWorld != versions.world || c.worldViewView != versions.view)
    {
        c.worldView = GetWorld() * GetView();
        // The inverse transpose of the 3 x 3 part, as GLSL's column-major
        // mat3 of the row-vector matrix: the inverse of that part itself,
        // stored column by column (zero when there is none).
        Matrix4 inverse;
        const bool invertible = c.worldView.InvertAffine(inverse);
        for (int row = 0; row < 3; ++row)
        {
            for (int column = 0; column < 3; ++column)
            {
                // If world x view scales x by 2, the inverse has 0.5 there and a normal's x is
                // halved, which keeps it perpendicular to the stretched surface. A matrix without
                // an inverse gives zeros, so lighting gets no direction instead of infinities.
                c.normalMatrix[3 * column + row] = invertible ? inverse.m[4 * row + column] : 0.0f;
            }
        }
        c.worldViewWorld = versions.world;
        c.worldViewView = versions.view;
    }
    if (program->worldSeen != versions.world || program->viewSeen != versions.view)
    {
        // The matrices are stored row by row for row vectors. Passed untransposed, OpenGL reads
        // the rows as columns, so matrix * vector in GLSL gives the same result as vector * matrix
        // in the store.
        glUniformMatrix4fv(program->worldView, 1, GL_FALSE, c.worldView.m);
        glUniformMatrix3fv(program->normalMatrix, 1, GL_FALSE, c.normalMatrix.data());
        program->worldSeen = versions.world;
        program->viewSeen = versions.view;
    }
    if (program->projectionSeen != versions.projection)
    {
        glUniformMatrix4fv(program->projection, 1, GL_FALSE, GetProjection().m);
        program->projectionSeen = versions.projection;
    }
    if (program->textureMatricesSeen != versions.textureMatrices)
    {
        // The stage matrices go up as one array of 16 floats each, so a change to one stage sends
        // them all.
        std::array<float, 16 * FixedFunctionStages> matrixUniforms{};
        for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
        {
            std::memcpy(&matrixUniforms[stage * 16], GetTextureMatrix(stage).m, sizeof(float) * 16);
        }
        glUniformMatrix4fv(program->textureMatrix, static_cast<GLsizei>(FixedFunctionStages), GL_FALSE,
                           matrixUniforms.data());
        program->textureMatricesSeen = versions.textureMatrices;
    }
    if (program->materialSeen != versions.material)
    {
        const DeviceMaterial& deviceMaterial = GetMaterial();
        SetColour(program->materialDiffuse, deviceMaterial.diffuse);
        SetColour(program->materialAmbient, deviceMaterial.ambient);
        SetColour(program->materialSpecular, deviceMaterial.specular);
        SetColour(program->materialEmissive, deviceMaterial.emissive);
        glUniform1f(program->materialPower, deviceMaterial.power);
        program->materialSeen = versions.material;
    }
    // The light is given in world space; the programs light in view space.
    const DeviceLight& light = GetLight(0);
    if (c.lightLight != versions.light || c.lightView != versions.view)
    {
        c.lightPosition = TransformPoint(light.position, GetView());
        const DeviceVector direction = TransformDirection(light.direction, GetView());
        const float length =
            std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
        // Turns the direction round to point from the surface to the light and gives it length 1.
        // A view-space direction of (0, 0, 2) has toLight -0.5 and becomes (0, 0, -1); a zero
        // direction stays zero and is not divided by its length.
        const float toLight = length > 0.0f ? -1.0f / length : 0.0f;
        c.lightDirection = DeviceVector{direction.x * toLight, direction.y * toLight, direction.z * toLight};
        c.lightLight = versions.light;
        c.lightView = versions.view;
    }
    // Depends on two versions, because turning the camera changes the light in view space although
    // the light itself did not move.
    if (program->lightSeen != versions.light || program->lightViewSeen != versions.view)
    {
        SetColour(program->lightDiffuse, light.diffuse);
        SetColour(program->lightSpecular, light.specular);
        SetColour(program->lightAmbient, light.ambient);
        glUniform3f(program->lightPosition, c.lightPosition.x, c.lightPosition.y, c.lightPosition.z);
        glUniform3f(program->lightDirection, c.lightDirection.x, c.lightDirection.y, c.lightDirection.z);
        glUniform3f(program->lightAttenuation, light.attenuation0, light.attenuation1, light.attenuation2);
        glUniform1f(program->lightRange, light.range);
        program->lightSeen = versions.light;
        program->lightViewSeen = versions.view;
    }
    if (program->renderStatesSeen != versions.renderStates || program->stageStatesSeen != versions.stageStates)
    {
        // Each value is compared with what its uniform holds: a material
        // change moves the texture factor and little else.
        const std::array<uint32_t, 10> values = {GetState(RenderState::Ambient),
                                                 GetState(RenderState::FogColour),
                                                 GetState(RenderState::FogStart),
                                                 GetState(RenderState::FogEnd),
                                                 GetState(RenderState::FogDensity),
                                                 GetState(RenderState::TextureFactor),
                                                 GetState(RenderState::AlphaRef),
                                                 GetState(RenderState::DepthBias),
                                                 GetState(RenderState::SlopeScaleDepthBias),
                                                 0};
        const bool known = program->valuesKnown;
        std::array<uint32_t, 10>& held = program->stateValues;
        // True if one of the named values differs from what the program holds, or if the program
        // has not been given values yet. A uniform made from several states, such as the fog
        // parameters, names them all and is sent when one moves.
        const auto moved = [&](std::initializer_list<size_t> positions) {
            bool any = !known;
            for (size_t index : positions)
            {
                any = any || held[index] != values[index];
            }
            return any;
        };
        if (moved({0}))
        {
            SetColour(program->globalAmbient, values[0]);
        }
        if (moved({1}))
        {
            const std::array<float, 4> fog = ARGBToRGBA(values[1]);
            glUniform3f(program->fogColour, fog[0], fog[1], fog[2]);
        }
        if (moved({2, 3, 4}))
        {
            glUniform3f(program->fogParams, FloatState(values[2]), FloatState(values[3]), FloatState(values[4]));
        }
        if (moved({5}))
        {
            SetColour(program->textureFactor, values[5]);
        }
        if (moved({6}))
        {
            // Only the low 8 bits count, as a reference is a byte: 0x1FF is taken as 255. The
            // value goes up unscaled, in 0..255.
            glUniform1f(program->alphaRef, static_cast<float>(values[6] & 0xFF));
        }
        if (moved({7, 8}))
        {
            glUniform2f(program->depthBias, FloatState(values[7]), FloatState(values[8]));
        }
        std::array<uint32_t, FixedFunctionStages> stageConstants{};
        for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
        {
            stageConstants[stage] = GetStage(stage, TextureStageState::Constant);
        }
        // Compared as packed words, before the conversion to floats, so an unchanged set costs no
        // arithmetic. The first time they are sent even if they are all zero, to match the stored
        // copy.
        if (!known || stageConstants != program->stageConstants)
        {
            std::array<float, 4 * FixedFunctionStages> constants{};
            for (uint32_t stage = 0; stage < FixedFunctionStages; ++stage)
            {
                const std::array<float, 4> rgba = ARGBToRGBA(stageConstants[stage]);
                std::memcpy(&constants[stage * 4], rgba.data(), sizeof(rgba));
            }
            glUniform4fv(program->stageConstant, static_cast<GLsizei>(FixedFunctionStages), constants.data());
            program->stageConstants = stageConstants;
        }
        // Recorded after the tests, because held refers to the program's own array and the lambda
        // compares against it. Moving this line up would make each test find no difference.
        held = values;
        program->valuesKnown = true;
        program->renderStatesSeen = versions.renderStates;
        program->stageStatesSeen = versions.stageStates;
    }

    // Stages past the last one in use, or without a texture in the key, are left alone: the
    // program does not sample them, so what their units hold does not matter.
    for (uint32_t stage = 0; stage < cache.key.stageCount; ++stage)
    {
        if (cache.key.stages[stage].hasTexture != 0)
        {
            BindStageTexture(stage);
        }
    }
    ApplyRasterState();
    return true;
}

// Makes one stage ready for sampling: finds the texture's OpenGL name, binds it to the unit of the
// same number, then brings the stage's sampler object up to date. False tells that there is no
// texture; unit 0 to N then holds name 0 where that was the case.
bool GLDevice::BindStageTexture(uint32_t stage)
{
    if (stage >= bound->stages.size())
    {
        return false;
    }
    ContextCache::Stage& entry = bound->stages[stage];
    const DeviceTexture texture = GetBoundTexture(stage);
    // The lookup in two maps is done only when the stage shows another handle.
    // PlatformTextureReleased clears known, so an entry does not outlive its texture.
    if (!entry.known || entry.texture != texture)
    {
        auto found = glTextures.find(static_cast<uint32_t>(texture));
        const StoredTexture* stored = FindTexture(texture);
        entry.known = true;
        entry.texture = texture;
        entry.name = found != glTextures.end() ? found->second : 0;
        entry.hasMips = stored != nullptr && stored->levels.size() > 1;
    }
    if (bound->unitTextures[stage] != entry.name)
    {
        ActiveUnit(stage);
        glBindTexture(GL_TEXTURE_2D, entry.name);
        bound->unitTextures[stage] = entry.name;
    }
    if (entry.name == 0)
    {
        return false;
    }
    const uint64_t samplerVersion = GetVersions().samplers[stage];
    // The wrap and filter modes are written to the sampler object, which overrides the texture's
    // own. One texture can thus be used on two stages with different filters.
    if (entry.samplerVersion != samplerVersion || entry.samplerHasMips != entry.hasMips)
    {
        const GLuint sampler = entry.sampler;
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GLAddress(GetSampler(stage, SamplerState::AddressU)));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GLAddress(GetSampler(stage, SamplerState::AddressV)));
        const uint32_t magFilter = GetSampler(stage, SamplerState::MagFilter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER,
                            magFilter == TextureFilterValue::Point || magFilter == TextureFilterValue::None
                                ? GL_NEAREST
                                : GL_LINEAR);
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER,
                            GLMinFilter(GetSampler(stage, SamplerState::MinFilter),
                                        GetSampler(stage, SamplerState::MipFilter), entry.hasMips));
        const std::array<float, 4> border = ARGBToRGBA(GetSampler(stage, SamplerState::BorderColour));
        glSamplerParameterfv(sampler, GL_TEXTURE_BORDER_COLOR, border.data());
        entry.samplerVersion = samplerVersion;
        entry.samplerHasMips = entry.hasMips;
    }
    if (!entry.samplerBound)
    {
        // Sampler objects stay bound to their unit when textures change, so this happens once. A
        // present takes the sampler off unit 0 and clears the flag for that stage.
        glBindSampler(stage, entry.sampler);
        entry.samplerBound = true;
    }
    return true;
}

bool GLDevice::PrepareShaderDraw(uint32_t arrayBuffer, uint32_t offset, uint32_t stride)
{
    const uint32_t vertexId = static_cast<uint32_t>(GetCurrentVertexShader());
    const uint32_t pixelId = static_cast<uint32_t>(GetCurrentPixelShader());
    const DeviceShaderCode* vertexCode = FindShaderCode(true, vertexId);
    const DeviceShaderCode* pixelCode = FindShaderCode(false, pixelId);
    auto vertexShader = glVertexShaders.find(vertexId);
    auto pixelShader = glPixelShaders.find(pixelId);
    // The code record and the compiled shader are kept in different maps, one by the store and one
    // here. Both halves of the pair need both, or the draw is skipped.
    if (vertexCode == nullptr || pixelCode == nullptr || vertexShader == glVertexShaders.end() ||
        pixelShader == glPixelShaders.end())
    {
        return false;
    }
    const std::pair<uint32_t, uint32_t> pair{vertexId, pixelId};
    auto cached = shaderPrograms->programs.find(pair);
    // Linking is put off until a pair is first drawn with, since any vertex shader may meet any
    // pixel shader. A driver may take noticeable time for it, which falls on that first draw.
    if (cached == shaderPrograms->programs.end())
    {
        ShaderProgramCache::Program program;
        std::string info;
        const GLuint linked = LinkShaders(vertexShader->second, pixelShader->second, &info);
        if (linked == 0)
        {
            LogLine("Error: GLDevice, a vertex and a pixel shader do not link\r\n");
            LogLine("%s\r\n", info.c_str());
        }
        else
        {
            program.name = linked;
            BindConstantBlock(linked, DeviceShaderNames::VertexConstantBlock, VertexConstantBinding);
            BindConstantBlock(linked, DeviceShaderNames::PixelConstantBlock, PixelConstantBinding);
            program.targetSize = glGetUniformLocation(linked, DeviceShaderNames::TargetSizeUniform);
            program.alphaTest = glGetUniformLocation(linked, DeviceShaderNames::AlphaTestUniform);
            // Each sampler reads its stage's texture unit, for good.
            UseProgram(linked);
            // Only the pixel shader's samplers are assigned. Their stages are kept with the
            // program, so later draws know which textures to bind without reading the shader's
            // description.
            for (const DeviceShaderSampler& sampler : pixelCode->samplers)
            {
                glUniform1i(glGetUniformLocation(linked, sampler.name.c_str()), static_cast<GLint>(sampler.stage));
                program.samplers.push_back(sampler.stage);
            }
        }
        // Stored whether or not the link worked. A failed pair has name 0, and later draws with it
        // end at the test below without another log line.
        cached = shaderPrograms->programs.emplace(pair, std::move(program)).first;
    }
    ShaderProgramCache::Program& program = cached->second;
    if (program.name == 0)
    {
        return false;
    }

    // The result is not used: a caller's shader may well do without a position element.
    // BindTargets has already run in PrepareDraw, so the target size below is current.
    SetVertexLayout(arrayBuffer, offset, stride, true);
    UseProgram(program.name);
    const StateVersions& versions = GetVersions();
    if (program.targetsSeen != versions.targets)
    {
        glUniform2f(program.targetSize, static_cast<float>(bound->targetWidth),
                    static_cast<float>(bound->targetHeight));
        program.targetsSeen = versions.targets;
    }
    if (program.renderStatesSeen != versions.renderStates)
    {
        // Sent when any render state moved, not just the alpha test's. The compare function goes
        // up as its plain number; with the test off the first component is 0.
        glUniform4f(program.alphaTest, GetState(RenderState::AlphaTestEnable) != 0 ? 1.0f : 0.0f,
                    static_cast<float>(GetState(RenderState::AlphaFunc)),
                    static_cast<float>(GetState(RenderState::AlphaRef) & 0xFF), 0.0f);
        program.renderStatesSeen = versions.renderStates;
    }
    // The blocks hold the register files for every program: they are sent
    // again when the files change or a program reads more of them.
    if (bound->vertexConstantsVersion != versions.vertexConstants ||
        bound->vertexConstantsRegisters < vertexCode->constantRegisters)
    {
        UploadConstants<VertexShaderConstantRegisters>(
            vertexConstantBuffer, VertexConstantBinding, vertexCode->constantRegisters,
            [](const void* store, uint32_t i) -> const std::array<float, 4>& {
                return static_cast<const DeviceStore*>(store)->GetVertexShaderConstant(i);
            },
            this);
        bound->vertexConstantsVersion = versions.vertexConstants;
        bound->vertexConstantsRegisters = vertexCode->constantRegisters;
    }
    // The same rule for the pixel registers, which have their own buffer, binding and version.
    // Changing one file therefore does not send the other.
    if (bound->pixelConstantsVersion != versions.pixelConstants ||
        bound->pixelConstantsRegisters < pixelCode->constantRegisters)
    {
        UploadConstants<PixelShaderConstantRegisters>(
            pixelConstantBuffer, PixelConstantBinding, pixelCode->constantRegisters,
            [](const void* store, uint32_t i) -> const std::array<float, 4>& {
                return static_cast<const DeviceStore*>(store)->GetPixelShaderConstant(i);
            },
            this);
        bound->pixelConstantsVersion = versions.pixelConstants;
        bound->pixelConstantsRegisters = pixelCode->constantRegisters;
    }
    for (uint32_t stage : program.samplers)
    {
        BindStageTexture(stage);
    }
    ApplyRasterState();
    return true;
}

void GLDevice::ApplyRasterState()
{
    // raster-states: every render state that becomes OpenGL state here.
    static constexpr std::array<RenderState, 27> Read = {
        RenderState::ZEnable,          RenderState::ZFunc,
        RenderState::ZWriteEnable,     RenderState::StencilEnable,
        RenderState::StencilFunc,      RenderState::StencilRef,
        RenderState::StencilMask,      RenderState::StencilFail,
        RenderState::StencilZFail,     RenderState::StencilPass,
        RenderState::StencilWriteMask, RenderState::AlphaBlendEnable,
        RenderState::SrcBlend,         RenderState::DestBlend,
        RenderState::BlendOp,          RenderState::SeparateAlphaBlendEnable,
        RenderState::SrcBlendAlpha,    RenderState::DestBlendAlpha,
        RenderState::BlendOpAlpha,     RenderState::BlendFactor,
        RenderState::CullMode,         RenderState::FillMode,
        RenderState::PointSize,        RenderState::PointSizeMin,
        RenderState::PointSizeMax,     RenderState::ScissorTestEnable,
        RenderState::ColourWriteEnable};
    // Stops the build when a state is added to the list without enlarging the remembered array, as
    // comparing the two would no longer make sense.
    static_assert(Read.size() == std::tuple_size_v<decltype(ContextCache::rasterStates)>);
    ContextCache& c = *bound;
    const uint64_t version = GetVersions().renderStates;
    // Three steps of increasing cost: an equal version ends here, equal values end below, and
    // otherwise the whole group is sent. After a clear or a present rasterReady is off, so both
    // shortcuts are closed.
    if (c.rasterReady && c.rasterVersion == version)
    {
        return;
    }
    std::array<uint32_t, Read.size()> values{};
    for (size_t i = 0; i < Read.size(); ++i)
    {
        values[i] = GetState(Read[i]);
    }
    const DeviceRect& rect = GetScissorRect();
    const bool sameScissor = c.rasterScissor.left == rect.left && c.rasterScissor.top == rect.top &&
                             c.rasterScissor.right == rect.right && c.rasterScissor.bottom == rect.bottom;
    // Noted before the comparison, so that when the values turn out equal the next draw can leave
    // by the cheaper first test.
    c.rasterVersion = version;
    if (c.rasterReady && values == c.rasterStates && sameScissor)
    {
        return;
    }
    c.rasterReady = true;
    c.rasterStates = values;
    c.rasterScissor = rect;

    // Other values than False all switch the test on. OpenGL does not write depth while the test
    // is off, so the write mask sent below has no effect in that case.
    if (GetState(RenderState::ZEnable) != ZBufferType::False)
    {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GLCompare(GetState(RenderState::ZFunc)));
    }
    else
    {
        glDisable(GL_DEPTH_TEST);
    }
    glDepthMask(GetState(RenderState::ZWriteEnable) != 0 ? GL_TRUE : GL_FALSE);

    if (GetState(RenderState::StencilEnable) != 0)
    {
        glEnable(GL_STENCIL_TEST);
        glStencilFunc(GLCompare(GetState(RenderState::StencilFunc)),
                      static_cast<GLint>(GetState(RenderState::StencilRef)), GetState(RenderState::StencilMask));
        glStencilOp(GLStencilOp(GetState(RenderState::StencilFail)), GLStencilOp(GetState(RenderState::StencilZFail)),
                    GLStencilOp(GetState(RenderState::StencilPass)));
        // The reference, masks and operations are sent only while stencilling is on. They are
        // still among the compared values, so switching it on sends them in their current form.
        glStencilMask(GetState(RenderState::StencilWriteMask));
    }
    else
    {
        glDisable(GL_STENCIL_TEST);
    }

    if (GetState(RenderState::AlphaBlendEnable) != 0)
    {
        glEnable(GL_BLEND);
        // Preset to the pair that copies the source unchanged; GLBlendPair then overwrites both.
        GLenum source = GL_ONE;
        GLenum destination = GL_ZERO;
        GLBlendPair(GetState(RenderState::SrcBlend), GetState(RenderState::DestBlend), source, destination);
        const GLenum op = GLBlendOp(GetState(RenderState::BlendOp));
        if (GetState(RenderState::SeparateAlphaBlendEnable) != 0)
        {
            GLenum alphaSource = GL_ONE;
            GLenum alphaDestination = GL_ZERO;
            GLBlendPair(GetState(RenderState::SrcBlendAlpha), GetState(RenderState::DestBlendAlpha), alphaSource,
                        alphaDestination);
            // Without the separate form, colour and alpha share one pair and one operation. With
            // it, the alpha states are resolved by the same helper, "both" values included.
            glBlendFuncSeparate(source, destination, alphaSource, alphaDestination);
            glBlendEquationSeparate(op, GLBlendOp(GetState(RenderState::BlendOpAlpha)));
        }
        else
        {
            glBlendFunc(source, destination);
            glBlendEquation(op);
        }
        // Only the two constant-colour factors use it. It is sent with the rest so that switching
        // to such a factor finds the right colour.
        const std::array<float, 4> factor = ARGBToRGBA(GetState(RenderState::BlendFactor));
        glBlendColor(factor[0], factor[1], factor[2], factor[3]);
    }
    else
    {
        glDisable(GL_BLEND);
    }

    // Rows are stored top first, so what Direct3D sees as clockwise on the
    // screen has a positive area in OpenGL's window coordinates, which is
    // counter-clockwise there.
    glFrontFace(GL_CCW);
    switch (GetState(RenderState::CullMode))
    {
    case CullValue::Clockwise:
        glEnable(GL_CULL_FACE);
        // Clockwise on the screen is front-facing here, so culling clockwise triangles drops the
        // front faces and culling counter-clockwise ones drops the back faces.
        glCullFace(GL_FRONT);
        break;
    case CullValue::CounterClockwise:
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        break;
    default:
        glDisable(GL_CULL_FACE);
        break;
    }

    switch (GetState(RenderState::FillMode))
    {
    case FillModeValue::Point:
        glPolygonMode(GL_FRONT_AND_BACK, GL_POINT);
        break;
    case FillModeValue::Wireframe:
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
        break;
    default:
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        break;
    }
    // The size and its two limits are floats kept as bits. The lower limit is applied first and
    // the upper one second, so the upper one wins if they contradict each other.
    float pointSize = FloatState(GetState(RenderState::PointSize));
    pointSize = std::max(pointSize, FloatState(GetState(RenderState::PointSizeMin)));
    pointSize = std::min(pointSize, FloatState(GetState(RenderState::PointSizeMax)));
    // OpenGL rejects sizes of 0 or less. Sizes under 1, and those that are not finite, become 1; a
    // size of 4 within its limits stays 4.
    glPointSize(std::isfinite(pointSize) && pointSize >= 1.0f ? pointSize : 1.0f);
    // Direct3D takes a flat-shaded triangle's colours from its first vertex while OpenGL defaults
    // to the last. Without this line flat shading would show the neighbour's colour.
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);

    if (GetState(RenderState::ScissorTestEnable) != 0)
    {
        glEnable(GL_SCISSOR_TEST);
        // The top edge is used as OpenGL's lower edge without flipping, because row 0 of the
        // target is the top of the picture. A rectangle from (10, 20) to (110, 70) gives 100 by 50
        // at (10, 20). Negative sizes are an OpenGL error, so an inverted rectangle becomes empty.
        glScissor(rect.left, rect.top, std::max(rect.right - rect.left, 0), std::max(rect.bottom - rect.top, 0));
    }
    else
    {
        glDisable(GL_SCISSOR_TEST);
    }
    const uint32_t writes = GetState(RenderState::ColourWriteEnable);
    // The state packs the channels as bits, and OpenGL wants one flag each. A value of 0 writes no
    // colour at all, which depth-only passes rely on.
    glColorMask((writes & ColourWriteValue::Red) != 0 ? GL_TRUE : GL_FALSE,
                (writes & ColourWriteValue::Green) != 0 ? GL_TRUE : GL_FALSE,
                (writes & ColourWriteValue::Blue) != 0 ? GL_TRUE : GL_FALSE,
                (writes & ColourWriteValue::Alpha) != 0 ? GL_TRUE : GL_FALSE);
}

void GLDevice::PlatformDrawPrimitive(DevicePrimitive type, uint32_t startVertex, uint32_t primitiveCount)
{
    // A draw with no stream buffer bound, or with one that has no OpenGL copy, ends here. The
    // stream's offset and stride go into the vertex array, so startVertex alone selects the first
    // vertex.
    const StreamBinding& binding = GetStream();
    auto buffer = glVertexBuffers.find(static_cast<uint32_t>(binding.buffer));
    if (buffer == glVertexBuffers.end() || !PrepareDraw(buffer->second, binding.offset, binding.stride))
    {
        return;
    }
    glDrawArrays(GLPrimitive(type), static_cast<GLint>(startVertex), VertexCount(type, primitiveCount));
}

void GLDevice::PlatformDrawIndexedPrimitive(DevicePrimitive type, int32_t baseVertexIndex, uint32_t startIndex,
                                            uint32_t primitiveCount, uint32_t lowest, uint32_t highest)
{
    auto found = glIndexBuffers.find(static_cast<uint32_t>(GetCurrentIndices()));
    StoredBuffer* stored = FindIndexBuffer(GetCurrentIndices());
    const StreamBinding& binding = GetStream();
    auto buffer = glVertexBuffers.find(static_cast<uint32_t>(binding.buffer));
    if (found == glIndexBuffers.end() || stored == nullptr || buffer == glVertexBuffers.end() ||
        !PrepareDraw(buffer->second, binding.offset, binding.stride))
    {
        return;
    }
    // The store keeps the index format in the buffer's layout field; anything other than Index32
    // is read as 16 bits. The choice sets both the index type and the byte offset.
    const bool wide = stored->layout == static_cast<uint32_t>(DeviceFormat::Index32);
    // Has to follow PrepareDraw, which binds the draw's vertex array: the element buffer is
    // recorded in that array, and before it the binding would end in another one.
    BindElementBuffer(found->second);
    // The range is the indices' own, checked by the store, so the driver
    // shades only the vertices the draw reads.
    glDrawRangeElementsBaseVertex(GLPrimitive(type), lowest, highest, VertexCount(type, primitiveCount),
                                  wide ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                                  reinterpret_cast<const void*>(static_cast<uintptr_t>(startIndex) * (wide ? 4u : 2u)),
                                  baseVertexIndex);
}

void GLDevice::PlatformDrawPrimitiveUP(DevicePrimitive type, uint32_t primitiveCount, const void* vertexData,
                                       uint32_t vertexBytes, uint32_t stride, const void* indexData,
                                       uint32_t indexSize)
{
    // The stream buffer is orphaned on every draw, so a draw never waits on
    // the one before it.
    BindArrayBuffer(streamVertexBuffer);
    // The buffer keeps its name when its storage is replaced, and a vertex array refers to the
    // name. The arrays already built for this buffer and stride can therefore be used again.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertexBytes), vertexData, GL_STREAM_DRAW);
    if (!PrepareDraw(streamVertexBuffer, 0, stride))
    {
        return;
    }
    const GLsizei count = VertexCount(type, primitiveCount);
    if (indexData == nullptr)
    {
        glDrawArrays(GLPrimitive(type), 0, count);
        return;
    }
    // The layout is bound by now, so the stream index buffer is attached to the draw's own array.
    // The upload that follows goes through this binding.
    BindElementBuffer(streamIndexBuffer);
    // Sized by the indices the primitives read: two triangles as a list take 6 indices, or 12
    // bytes at 2 bytes each.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(count) * indexSize, indexData, GL_STREAM_DRAW);
    // The null pointer is byte offset 0 in the bound element buffer, not client memory. No range
    // is given here, so the driver works from the indices themselves.
    glDrawElements(GLPrimitive(type), count, indexSize == 4 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT, nullptr);
}

} // namespace velmar
