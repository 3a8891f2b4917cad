// FrameBenchBareGL: the plain OpenGL floor (see FrameBenchBareGL.h).
#include "FrameBenchBareGL.h"

#include "FrameBenchScene.h"

// Has to stand before the GL headers, since glext.h declares the functions beyond OpenGL 1.1 as
// callable prototypes when this is defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <SDL.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace framebench
{
namespace
{

// The position goes through uWorld first and uViewProjection second, as in LightVertex. The light
// passes test for equal depth, so a different grouping here, such as one premultiplied matrix,
// could round differently and make lit pixels vanish.
const char* const AmbientVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
out vec2 vUV;
void main()
{
    gl_Position = uViewProjection * (uWorld * vec4(aPosition, 1.0));
    vUV = aUV;
}
)";

// uFactor is the colour product Start works out per material, and the alpha comes from the texture
// alone.
const char* const AmbientFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTexture;
uniform vec3 uFactor;
out vec4 colour;
void main()
{
    colour = texture(uTexture, vUV) * vec4(uFactor, 1.0);
}
)";

// Lighting is worked out per vertex. With attenuation (1, 0, 0.25) a vertex at distance 2 gets 1 /
// (1 + 0 + 1) = 0.5 of the light, and one beyond uRange gets none. The 1e-6 keeps a vertex lying
// exactly at the light from dividing by zero. The normal goes through the world matrix itself, not
// its inverse transpose, which suits rotation and uniform scale.
const char* const LightVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uWorld;
uniform mat4 uViewProjection;
uniform vec3 uDiffuse;
uniform vec3 uLightPosition;
uniform vec3 uLightColour;
uniform vec3 uAttenuation;
uniform float uRange;
out vec2 vUV;
out vec3 vColour;
void main()
{
    vec4 world = uWorld * vec4(aPosition, 1.0);
    gl_Position = uViewProjection * world;
    vUV = aUV;
    vec3 normal = normalize(mat3(uWorld) * aNormal);
    vec3 toLight = uLightPosition - world.xyz;
    float distance = length(toLight);
    float attenuation = distance > uRange ? 0.0
        : 1.0 / (uAttenuation.x + uAttenuation.y * distance + uAttenuation.z * distance * distance);
    vColour = uDiffuse * uLightColour * max(dot(normal, toLight / max(distance, 1e-6)), 0.0) * attenuation;
}
)";

const char* const LightFragment = R"(#version 330 core
in vec2 vUV;
in vec3 vColour;
uniform sampler2D uTexture;
out vec4 colour;
void main()
{
    colour = texture(uTexture, vUV) * vec4(vColour, 1.0);
}
)";

// Has no world matrix: DrawFrame writes the billboard corners in world space already.
const char* const SpriteVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
uniform mat4 uViewProjection;
out vec2 vUV;
void main()
{
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
    vUV = aUV;
}
)";

const char* const SpriteFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uTexture;
out vec4 colour;
void main()
{
    colour = texture(uTexture, vUV);
}
)";

// Returns the shader even when it does not compile. Failure is told through error alone, which
// holds the driver's log cut to fit 1024 bytes.
GLuint Compile(GLenum kind, const char* source, std::string& error)
{
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok != GL_TRUE)
    {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        error = std::string("a bare shader does not compile: ") + log;
    }
    return shader;
}

// Builds a program from two sources. After a failed compile the link fails as well, so the link
// message is written only when error is still empty and the more useful compile log survives.
GLuint Link(const char* vertex, const char* fragment, std::string& error)
{
    const GLuint v = Compile(GL_VERTEX_SHADER, vertex, error);
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fragment, error);
    const GLuint program = glCreateProgram();
    glAttachShader(program, v);
    glAttachShader(program, f);
    glLinkProgram(program);
    // The shaders are still attached, so this just marks them, and they go when the program is
    // deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE && error.empty())
        error = "a bare program does not link";
    return program;
}

// A program with its uniform locations. One struct serves all three programs: a uniform a program
// lacks has location -1, and OpenGL silently ignores a value set at -1.
struct Program
{
    GLuint name = 0;
    GLint world = -1;
    GLint viewProjection = -1;
    GLint factor = -1;
    GLint diffuse = -1;
    GLint lightPosition = -1;
    GLint lightColour = -1;
    GLint attenuation = -1;
    GLint range = -1;

    void Find()
    {
        world = glGetUniformLocation(name, "uWorld");
        viewProjection = glGetUniformLocation(name, "uViewProjection");
        factor = glGetUniformLocation(name, "uFactor");
        diffuse = glGetUniformLocation(name, "uDiffuse");
        lightPosition = glGetUniformLocation(name, "uLightPosition");
        lightColour = glGetUniformLocation(name, "uLightColour");
        attenuation = glGetUniformLocation(name, "uAttenuation");
        range = glGetUniformLocation(name, "uRange");
        // glUniform1i writes to the program in use, so this one must be bound first. The sampler
        // then stays on texture unit 0, the unit DrawFrame makes active.
        glUseProgram(name);
        glUniform1i(glGetUniformLocation(name, "uTexture"), 0);
    }
};

struct GpuMesh
{
    GLuint vertexArray = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
};

// Index 0 to MaterialCount - 1 gives a material's texture and MaterialCount itself the billboards'
// texture.
GLuint MakeTextureObject(int index)
{
    const std::vector<uint8_t> texels = MakeTexture(index);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, TextureSize, TextureSize, 0, GL_BGRA, GL_UNSIGNED_BYTE, texels.data());
    // Builds the smaller levels from level 0, so it must follow the upload. The mipmapped
    // minifying filter needs those levels for the texture to be complete.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // The billboard texture is clamped, so that filtering at a quad's edge does not blend in
    // texels from the opposite edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, index == MaterialCount ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, index == MaterialCount ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    return texture;
}

// Describes one float attribute of Vertex, offset being in bytes. It is recorded in the bound
// vertex array together with the buffer then bound to GL_ARRAY_BUFFER, so both must be bound
// before the call.
void Attribute(GLuint location, GLint size, size_t offset)
{
    glEnableVertexAttribArray(location);
    glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
}

} // namespace

// Averages over width x height pixels, on the 0 to 255 scale of the bytes, and leaves alpha out.
// pitch is the bytes from one row to the next: with pitch 8, the red of pixel x = 1, y = 1 is byte
// 8 + 4 + 2 = 14. The picture must hold at least one pixel, as the sums are divided by the pixel
// count.
void MeanColour(const uint8_t* bytes, int width, int height, int pitch, FrameRun& run)
{
    std::array<double, 3> sums{};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int k = 0; k < 3; ++k)
                sums[static_cast<size_t>(k)] += bytes[static_cast<size_t>(y) * static_cast<size_t>(pitch) +
                                                      static_cast<size_t>(x) * 4 + static_cast<size_t>(k)];
    const double count = static_cast<double>(width) * height;
    run.meanBlue = sums[0] / count;
    run.meanGreen = sums[1] / count;
    run.meanRed = sums[2] / count;
}

// Everything the bare program made, between Start and Stop.
struct BareGL::Objects
{
    // placements and worlds share the entity's index, which is also what visible holds. meshes and
    // gpu share the model's index.
    Program ambient;
    Program lit;
    Program sprite;
    std::vector<Mesh> meshes;
    std::vector<GpuMesh> gpu;
    std::array<GLuint, MaterialCount + 1> textures{};
    std::vector<Sprite> sprites;
    GLuint spriteArray = 0;
    GLuint spriteVertices = 0;
    GLuint spriteIndices = 0;
    std::vector<Vertex> spriteData;
    std::vector<Placement> placements;
    std::array<PointLight, LightCount> lights{};
    Matrix projection;
    std::vector<Matrix> worlds;
    std::array<std::array<float, 3>, MaterialCount> factors{};
    std::vector<int> visible;
};

BareGL::BareGL() = default;

BareGL::~BareGL()
{
    Stop();
}

// Each early return leaves what was made so far in the members, where Stop finds and releases it.
bool BareGL::Start()
{
    window = SDL_CreateWindow("frame bench (bare OpenGL)", 0, 0, WindowWidth, WindowHeight,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr)
    {
        run.error = SDL_GetError();
        return false;
    }
    context = SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
    if (context == nullptr)
    {
        run.error = SDL_GetError();
        return false;
    }
    // Swapping must not wait for the display's refresh, or frame times would measure the monitor.
    // The setting applies to the current context, which SDL has just made this one.
    SDL_GL_SetSwapInterval(0);
    objects = std::make_unique<Objects>();
    Objects& o = *objects;

    o.ambient.name = Link(AmbientVertex, AmbientFragment, run.error);
    o.lit.name = Link(LightVertex, LightFragment, run.error);
    o.sprite.name = Link(SpriteVertex, SpriteFragment, run.error);
    o.ambient.Find();
    o.lit.Find();
    o.sprite.Find();

    o.gpu.resize(ModelCount);
    for (int model = 0; model < ModelCount; ++model)
    {
        o.meshes.push_back(MakeMesh(model));
        GpuMesh& g = o.gpu[static_cast<size_t>(model)];
        glGenVertexArrays(1, &g.vertexArray);
        glBindVertexArray(g.vertexArray);
        glGenBuffers(1, &g.vertices);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertices);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(o.meshes.back().vertices.size() * sizeof(Vertex)),
                     o.meshes.back().vertices.data(), GL_STATIC_DRAW);
        glGenBuffers(1, &g.indices);
        // The index buffer binding is kept in the vertex array, so binding the vertex array in
        // DrawFrame brings the indices back with it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indices);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(o.meshes.back().indices.size() * 2),
                     o.meshes.back().indices.data(), GL_STATIC_DRAW);
        Attribute(0, 3, offsetof(Vertex, position));
        Attribute(1, 3, offsetof(Vertex, normal));
        Attribute(2, 2, offsetof(Vertex, uv));
    }
    for (int i = 0; i <= MaterialCount; ++i)
        o.textures[static_cast<size_t>(i)] = MakeTextureObject(i);

    // The billboards: one streamed vertex buffer, fixed indices.
    o.sprites = MakeBillboards();
    glGenVertexArrays(1, &o.spriteArray);
    glBindVertexArray(o.spriteArray);
    glGenBuffers(1, &o.spriteVertices);
    glBindBuffer(GL_ARRAY_BUFFER, o.spriteVertices);
    // The attributes can be set before the buffer has any storage: the vertex array remembers the
    // buffer's name, and DrawFrame refills that same buffer.
    Attribute(0, 3, offsetof(Vertex, position));
    Attribute(2, 2, offsetof(Vertex, uv));
    std::vector<uint16_t> quadIndices;
    // Two triangles per quad sharing the diagonal from corner 0 to corner 2: quad 2 gives 8, 9, 10
    // and 8, 10, 11. The indices are 16 bits wide, so BillboardCount may not exceed 16384.
    for (int i = 0; i < BillboardCount; ++i)
        for (int k : {0, 1, 2, 0, 2, 3})
            quadIndices.push_back(static_cast<uint16_t>(i * 4 + k));
    glGenBuffers(1, &o.spriteIndices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, o.spriteIndices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 2), quadIndices.data(),
                 GL_STATIC_DRAW);
    // Unbound so that a later index buffer binding cannot change the billboards' vertex array.
    glBindVertexArray(0);
    o.spriteData.resize(static_cast<size_t>(BillboardCount) * 4);

    o.placements = MakePlacements();
    o.lights = MakeLights();
    o.projection = Perspective(FieldOfView, static_cast<float>(WindowWidth) / WindowHeight, NearDistance, FarDistance);
    // The entities stand still, so their world matrices are made once, outside the timed frames.
    for (const Placement& p : o.placements)
        o.worlds.push_back(EntityMatrix(p.quarterTurns, p.position));
    // Everything constant in the ambient term is folded into one colour: ambient 0.5, diffuse 0.8
    // and scene ambient 0.5 give 0.2.
    for (size_t k = 0; k < MaterialCount; ++k)
        for (size_t c = 0; c < 3; ++c)
            o.factors[k][c] = Materials[k].ambient[c] * Materials[k].diffuse[c] * SceneAmbient;

    // Depth from 0 to 1 as Direct3D's projection gives it; Direct3D's
    // clockwise front faces.
    glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
    // This state and the viewport belong to the context and are not set again by DrawFrame.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glViewport(0, 0, WindowWidth, WindowHeight);
    return run.error.empty();
}

// OpenGL calls go to the thread's current context. DrawFrame does not switch by itself, so the
// caller must do it whenever another context may have been current.
void BareGL::MakeCurrent()
{
    SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context);
}

// Culls on the processor, then draws the ambient pass, the light passes and the billboards. Each
// stage relies on state the one before left behind, so their order cannot be changed freely. Start
// must have succeeded.
void BareGL::DrawFrame(int frame)
{
    Objects& o = *objects;
    const auto start = std::chrono::steady_clock::now();
    float eye[3];
    float target[3];
    CameraAt(frame, eye, target);
    const Matrix view = LookAt(eye, target);
    const Matrix viewProjection = Multiply(view, o.projection);
    const Frustum frustum = FrustumOf(viewProjection);
    // Clearing keeps the vector's capacity, which spares later frames the allocation.
    o.visible.clear();
    for (int i = 0; i < EntityCount; ++i)
    {
        const Placement& p = o.placements[static_cast<size_t>(i)];
        if (Visible(frustum, o.meshes[static_cast<size_t>(p.model)], p))
            o.visible.push_back(i);
    }
    // Counted once per frame, however many passes draw the entity; the last frame counts too.
    run.visibleEntities += o.visible.size();

    // The colour is packed with red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7:
    // 0x336699 becomes 0.2, 0.4, 0.6.
    glClearColor(static_cast<float>((ClearColour >> 16) & 0xFF) / 255.0f,
                 static_cast<float>((ClearColour >> 8) & 0xFF) / 255.0f, static_cast<float>(ClearColour & 0xFF) / 255.0f,
                 1.0f);
    // The light passes of the previous frame left depth writes off, and glClear obeys that mask:
    // without this the old depths would remain.
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glActiveTexture(GL_TEXTURE0);
    // The billboards of the previous frame turned culling off.
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);

    // Draws the visible entities with the program already in use, whose view-projection the caller
    // has set. lighting chooses which colour uniform the material fills: its diffuse for a light,
    // or the precomputed factor for ambient.
    const auto drawEntities = [&](const Program& program, bool lighting) {
        for (int i : o.visible)
        {
            const Placement& p = o.placements[static_cast<size_t>(i)];
            const Mesh& mesh = o.meshes[static_cast<size_t>(p.model)];
            glBindVertexArray(o.gpu[static_cast<size_t>(p.model)].vertexArray);
            glUniformMatrix4fv(program.world, 1, GL_FALSE, o.worlds[static_cast<size_t>(i)].m);
            for (size_t k = 0; k < MaterialCount; ++k)
            {
                glBindTexture(GL_TEXTURE_2D, o.textures[k]);
                if (lighting)
                    glUniform3fv(program.diffuse, 1, Materials[k].diffuse);
                else
                    glUniform3fv(program.factor, 1, o.factors[k].data());
                // The range's end is inclusive: first vertex 100 with 50 vertices gives 100 to
                // 149. The last argument is a byte offset into the index buffer, at 3 indices of 2
                // bytes per triangle, so triangle 10 starts at byte 60.
                glDrawRangeElements(GL_TRIANGLES, mesh.firstVertex[k], mesh.firstVertex[k] + mesh.vertexCount[k] - 1,
                                    static_cast<GLsizei>(mesh.triangleCount[k] * 3), GL_UNSIGNED_SHORT,
                                    reinterpret_cast<const void*>(static_cast<uintptr_t>(mesh.firstTriangle[k]) * 6));
            }
        }
    };

    // The ambient pass.
    glDisable(GL_BLEND);
    // This pass lays down the nearest depth at each pixel, which the light passes then compare
    // against.
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glUseProgram(o.ambient.name);
    glUniformMatrix4fv(o.ambient.viewProjection, 1, GL_FALSE, viewProjection.m);
    drawEntities(o.ambient, false);

    // One added pass per light.
    glEnable(GL_BLEND);
    // Source and destination are both taken whole, so each light adds to what the ambient pass and
    // earlier lights left.
    glBlendFunc(GL_ONE, GL_ONE);
    // Only the surface that won the ambient pass passes this test, so hidden surfaces add no
    // light. It works because both passes draw the same visible list with the same matrices.
    glDepthFunc(GL_EQUAL);
    glDepthMask(GL_FALSE);
    glUseProgram(o.lit.name);
    glUniformMatrix4fv(o.lit.viewProjection, 1, GL_FALSE, viewProjection.m);
    for (const PointLight& light : o.lights)
    {
        // Uniforms stay in the program, so the light's values are set once and hold for all draws
        // of its pass.
        glUniform3fv(o.lit.lightPosition, 1, light.position);
        glUniform3fv(o.lit.lightColour, 1, light.colour);
        glUniform3fv(o.lit.attenuation, 1, light.attenuation);
        glUniform1f(o.lit.range, light.range);
        drawEntities(o.lit, true);
    }

    // The billboards, facing the camera.
    const float right[3] = {view.m[0], view.m[4], view.m[8]};
    // The view matrix holds the camera's axes in its columns, read here with a step of 4. It is
    // the matrix's rotation part, so the quads turn with the camera.
    const float up[3] = {view.m[1], view.m[5], view.m[9]};
    for (size_t i = 0; i < o.sprites.size(); ++i)
    {
        const Sprite& s = o.sprites[i];
        // Top left, bottom left, bottom right, top right, matching the fixed indices. With
        // halfSize 2 the first corner lies at the centre - 2 x right + 2 x up, and its texture
        // coordinate is (0, 0).
        static constexpr float Corners[4][2] = {{-1, 1}, {-1, -1}, {1, -1}, {1, 1}};
        static constexpr float Uvs[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (size_t c = 0; c < 4; ++c)
        {
            Vertex& v = o.spriteData[i * 4 + c];
            for (size_t k = 0; k < 3; ++k)
                v.position[k] = s.position[k] + s.halfSize * (Corners[c][0] * right[k] + Corners[c][1] * up[k]);
            v.uv[0] = Uvs[c][0];
            v.uv[1] = Uvs[c][1];
        }
    }
    // The equal test of the light passes would reject nearly all billboard pixels. Adding blend
    // and disabled depth writes are kept from those passes, so billboards are hidden by nearer
    // entities but not by one another.
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glUseProgram(o.sprite.name);
    glUniformMatrix4fv(o.sprite.viewProjection, 1, GL_FALSE, viewProjection.m);
    glBindTexture(GL_TEXTURE_2D, o.textures[MaterialCount]);
    glBindVertexArray(o.spriteArray);
    // The vertex array does not restore the GL_ARRAY_BUFFER binding, which the upload below writes
    // through.
    glBindBuffer(GL_ARRAY_BUFFER, o.spriteVertices);
    // Giving the buffer new storage lets the driver avoid waiting for a draw that still reads the
    // old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(o.spriteData.size() * sizeof(Vertex)), o.spriteData.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, BillboardCount * 6, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);

    // The last frame is read back, which is not part of a frame's time.
    if (frame == FrameCount - 1)
    {
        std::vector<uint8_t> picture(static_cast<size_t>(WindowWidth) * WindowHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Must come before the swap, after which the back buffer's contents are undefined. Rows
        // arrive bottom first, which makes no difference to a mean.
        glReadPixels(0, 0, WindowWidth, WindowHeight, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
        MeanColour(picture.data(), WindowWidth, WindowHeight, WindowWidth * 4, run);
    }
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
    // The last frame's interval would include the readback, so FrameCount frames leave FrameCount
    // - 1 times: 100 frames give 99.
    if (frame != FrameCount - 1)
        run.frameSeconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    // OpenGL keeps an error flag until it is asked for, so this can also report a call made before
    // this frame. Asking after the time is taken keeps it out of the measurement, and the first
    // error stays in run.
    if (glGetError() != GL_NO_ERROR && run.error.empty())
        run.error = "the bare program made an OpenGL error";
}

// Can be called after a Start that failed midway, and again after itself, as the destructor may
// do: whatever is gone is null and skipped. run is left alone, so the results can still be read.
void BareGL::Stop()
{
    if (objects != nullptr && context != nullptr)
    {
        // Deleting acts on the current context, which may be another one by now. The OpenGL
        // objects go first, then the context, then its window.
        MakeCurrent();
        Objects& o = *objects;
        for (GpuMesh& g : o.gpu)
        {
            glDeleteVertexArrays(1, &g.vertexArray);
            glDeleteBuffers(1, &g.vertices);
            glDeleteBuffers(1, &g.indices);
        }
        glDeleteVertexArrays(1, &o.spriteArray);
        glDeleteBuffers(1, &o.spriteVertices);
        glDeleteBuffers(1, &o.spriteIndices);
        glDeleteTextures(static_cast<GLsizei>(o.textures.size()), o.textures.data());
        glDeleteProgram(o.ambient.name);
        glDeleteProgram(o.lit.name);
        glDeleteProgram(o.sprite.name);
    }
    objects.reset();
    if (context != nullptr)
    {
        SDL_GL_DeleteContext(context);
        context = nullptr;
    }
    if (window != nullptr)
    {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
        window = nullptr;
    }
}

} // namespace framebench
