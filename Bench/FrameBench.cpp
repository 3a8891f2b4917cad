// quillon-frame-bench: times the frames of a generated 3D world drawn by the
// engine against the same world drawn by a bare OpenGL program.
//
//   quillon-frame-bench
//
// The world (FrameBenchScene.h): 2,000 renderable entities over 20 models of
// 1,000 triangles with 2 materials each, 4 point lights and 200 billboards,
// seen by a camera that circles it, 300 frames in a 1280 x 720 window (make
// bench runs it under Xvfb when there is no display). The engine's side is
// built the way the player builds a world: ".model" and ".mtrl" files and
// textures on disk, read through the model and material containers by a
// scene-graph file that World::LoadSceneGraph reads under a "SceneGraph" root
// from the entity container; each frame is the scene graph's update and the
// render that World::Render runs (the cached state sent again, the back
// buffer begun, the scene, the end of the frame with its batches and its
// present). The bare side is FrameBenchBareGL.cpp, with the same triangles,
// passes and visibility, in a window of its own; the two take turns frame by
// frame, so that the machine's load weighs on both alike.
//
// Printed: the world's load time, each side's median frame time, their ratio
// (engine / bare OpenGL, whose goal is at most 1.3), the entities each side
// found visible and the last picture's mean colour on each side, which must
// agree closely (a side that drew less would look faster). Exits with 1 when
// the engine's side cannot run or the two sides disagree.
#include "BenchTiming.h"
#include "FrameBenchBareGL.h"
#include "FrameBenchScene.h"

#include "Foundation/LogFile.h"
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Foundation/VariableContainer.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/GLDevice.h"
#include "Graphics/RenderList.h"
#include "Graphics/RenderQueue.h"
#include "Graphics/RenderStateManager.h"
#include "Graphics/RenderTarget.h"
#include "Graphics/RenderTargetContainer.h"
#include "Graphics/RenderTargetManager.h"
#include "ImageFileWriters.h"
#include "Script/ZelScriptSystem.h"
#include "TestModelFile.h"
#include "World/BillboardContainer.h"
#include "World/Camera.h"
#include "World/CollisionGeometryContainer.h"
#include "World/EntityContainer.h"
#include "World/EntityDefinitionContainer.h"
#include "World/Light.h"
#include "World/RenderTargetViewport.h"
#include "World/SceneGraph.h"
#include "World/World.h"

#include <SDL.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using namespace velmar;
using bench::Median;
using framebench::FrameRun;

constexpr double Goal = 1.3;
// The two pictures' mean channels may differ by this much (of 255): the
// engine lights in view space and the bare program in world space, and
// their texture filters round differently.
constexpr double ColourTolerance = 1.5;
// The two sides' visibility tests round differently: an entity on the edge
// of the view may fall either way.
constexpr double VisibleTolerance = 0.001;

void WriteText(const std::string& path, const std::string& text)
{
    const std::filesystem::path file(path);
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

test::TestImage Image(int index)
{
    test::TestImage image;
    image.width = framebench::TextureSize;
    image.height = framebench::TextureSize;
    image.bgra = framebench::MakeTexture(index);
    return image;
}

// The content a world would ship: models with their materials and
// textures, the billboard's texture, and the scene-graph file.
void WriteContent()
{
    for (int model = 0; model < framebench::ModelCount; ++model)
    {
        const framebench::Mesh mesh = framebench::MakeMesh(model);
        test::TestModel file;
        file.normals = true;
        file.textureSets = 1;
        for (const framebench::Vertex& v : mesh.vertices)
        {
            MeshVertex vertex{};
            vertex.position = Vector3(v.position[0], v.position[1], v.position[2]);
            vertex.normal = Vector3(v.normal[0], v.normal[1], v.normal[2]);
            vertex.texCoord0 = Vector2(v.uv[0], v.uv[1]);
            file.vertices.push_back(vertex);
        }
        file.indices.assign(mesh.indices.begin(), mesh.indices.end());
        for (int k = 0; k < framebench::MaterialCount; ++k)
        {
            const auto s = static_cast<size_t>(k);
            file.subsets.push_back({k == 0 ? "Stone" : "Moss", 0, mesh.firstVertex[s], mesh.vertexCount[s],
                                    mesh.firstTriangle[s] * 3, mesh.triangleCount[s]});
        }
        const std::string name = "Models/rock" + std::to_string(model);
        test::WriteBinary(name + ".model", test::WriteModelImage(file));
        std::ostringstream materials;
        for (int k = 0; k < framebench::MaterialCount; ++k)
        {
            const framebench::MaterialLook& look = framebench::Materials[static_cast<size_t>(k)];
            materials << "Material \"" << (k == 0 ? "Stone" : "Moss") << "\"\n{\n    Lit 1\n    TextureMap \""
                      << (k == 0 ? "stone.tga" : "moss.tga") << "\"\n    Diffuse " << look.diffuse[0] << ' '
                      << look.diffuse[1] << ' ' << look.diffuse[2] << " 1\n    Ambient " << look.ambient[0] << ' '
                      << look.ambient[1] << ' ' << look.ambient[2] << " 1\n}\n";
        }
        WriteText(name + ".mtrl", materials.str());
    }
    test::WriteBytes("Models/stone.tga", test::WriteTGA(Image(0), true, false, false));
    test::WriteBytes("Models/moss.tga", test::WriteTGA(Image(1), true, false, false));
    test::WriteBytes("Textures/flare.tga", test::WriteTGA(Image(framebench::MaterialCount), true, false, false));

    std::ostringstream scene;
    scene << "Billboard \"flare\"\n{\n    Texture \"flare\"\n}\n";
    // No AmbientColour line: it sets the ambient of the world's own root,
    // which a scene read on its own does not have.
    scene << "SceneGraph \"bench\"\n{\n";
    int index = 0;
    for (const framebench::Placement& p : framebench::MakePlacements())
    {
        scene << "    RenderableEntity \"e" << index++ << "\"\n    {\n        Model \"rock" << p.model
              << "\"\n        Translation " << p.position[0] << ' ' << p.position[1] << ' ' << p.position[2]
              << "\n        EulerRotation 0 " << p.quarterTurns * 90 << " 0\n    }\n";
    }
    index = 0;
    for (const framebench::PointLight& light : framebench::MakeLights())
    {
        scene << "    Light \"lamp" << index++ << "\"\n    {\n        Type Point\n        DiffuseColour "
              << light.colour[0] << ' ' << light.colour[1] << ' ' << light.colour[2] << "\n        Translation "
              << light.position[0] << ' ' << light.position[1] << ' ' << light.position[2] << "\n    }\n";
    }
    index = 0;
    for (const framebench::Sprite& sprite : framebench::MakeBillboards())
    {
        scene << "    BillboardEntity \"flare" << index++ << "\"\n    {\n        BillboardDefinition \"flare\"\n"
              << "        Scale " << sprite.halfSize << ' ' << sprite.halfSize << ' ' << sprite.halfSize
              << "\n        Translation " << sprite.position[0] << ' ' << sprite.position[1] << ' '
              << sprite.position[2] << "\n    }\n";
    }
    scene << "}\n";
    WriteText("SceneGraphs/bench.txt", scene.str());
}

struct EngineRun
{
    FrameRun frames;
    double loadSeconds = 0.0;
};

// The engine's side, in the current folder (which WriteContent filled),
// each of its frames followed by the bare program's frame of the same
// number, so that a change in the machine's load falls on both sides alike.
EngineRun RunEngine(framebench::BareGL& bare)
{
    EngineRun run;
    PCFileManager files;
    LogFile log("Run.log");
    ResourceManager resources;
    SDL_Window* window = SDL_CreateWindow("frame bench (engine)", 0, 0, framebench::WindowWidth,
                                          framebench::WindowHeight, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN);
    if (window == nullptr)
    {
        run.frames.error = SDL_GetError();
        return run;
    }
    {
        D3DGraphicsDevice graphics(window, false, framebench::WindowWidth, framebench::WindowHeight, false,
                                   std::make_unique<GLDevice>());
        SDL_GLContext engineContext = nullptr;
        if (!graphics.Initialise())
        {
            run.frames.error = "the graphics device does not start (see Run.log)";
        }
        else if (engineContext = SDL_GL_GetCurrentContext(); !bare.Start())
        {
            run.frames.error = "the bare program does not start: " + bare.run.error;
        }
        else
        {
            SDL_GL_MakeCurrent(window, engineContext);
            RenderTargetViewport viewport;
            Camera::SetViewport(&viewport);
            auto globals = std::make_unique<VariableContainer>();
            auto entities = std::make_unique<EntityContainer>();
            auto definitions = std::make_unique<EntityDefinitionContainer>();
            auto geometries = std::make_unique<CollisionGeometryContainer>();
            auto scripts = std::make_unique<ZelScriptSystem>();
            auto billboards = std::make_unique<BillboardContainer>();
            auto world = std::make_unique<World>("bench");

            const auto loadStart = std::chrono::steady_clock::now();
            auto* root = static_cast<SceneGraph*>(entities->Create("root", "SceneGraph"));
            bool loaded = root != nullptr && world->LoadSceneGraph(root, "bench", "", true);
            if (loaded)
            {
                // The lights' reach is what a world's script gives them.
                const std::array<framebench::PointLight, framebench::LightCount> lights = framebench::MakeLights();
                for (int i = 0; i < framebench::LightCount; ++i)
                {
                    auto* lamp = static_cast<Light*>(entities->Get(("lamp" + std::to_string(i)).c_str()));
                    const framebench::PointLight& light = lights[static_cast<size_t>(i)];
                    loaded = loaded && lamp != nullptr;
                    if (lamp != nullptr)
                    {
                        lamp->range = light.range;
                        lamp->attenuation =
                            Vector3(light.attenuation[0], light.attenuation[1], light.attenuation[2]);
                    }
                }
                root->Initialise();
            }
            run.loadSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - loadStart).count();

            auto* camera = static_cast<Camera*>(entities->Create("camera", "Camera"));
            RenderTargetManager* frame = RenderTargetManager::GetInstance();
            RenderStateManager* states = RenderStateManager::GetInstance();
            RenderTarget* backBuffer = RenderTargetContainer::GetInstance()->GetBackBuffer();
            RenderQueue* queue = RenderQueue::GetInstance();
            if (!loaded || camera == nullptr)
            {
                run.frames.error = "the world does not load (see Run.log)";
            }
            else
            {
                frame->SetCamera(camera);
                backBuffer->SetClearColour(framebench::ClearColour);
                for (int f = 0; f < framebench::FrameCount && run.frames.error.empty(); ++f)
                {
                    SDL_GL_MakeCurrent(window, engineContext);
                    const auto start = std::chrono::steady_clock::now();
                    float eye[3];
                    float target[3];
                    framebench::CameraAt(f, eye, target);
                    const framebench::Matrix view = framebench::LookAt(eye, target);
                    Matrix4 viewMatrix;
                    std::copy(std::begin(view.m), std::end(view.m), viewMatrix.m);
                    camera->SetViewMatrix(viewMatrix);
                    root->Update(1.0f / 60.0f);
                    states->ApplyAllStates();
                    if (!frame->BeginRender(nullptr))
                    {
                        run.frames.error = "a frame does not begin";
                        break;
                    }
                    root->Render();
                    if (queue->GetMainList() != nullptr)
                        run.frames.visibleEntities += queue->GetMainList()->GetEntities().size();
                    frame->EndRender();
                    if (f == framebench::FrameCount - 1)
                    {
                        GraphicsDeviceInterface* device = graphics.GetDevice();
                        DeviceSurface surface = DeviceSurface::None;
                        LockedRect locked;
                        if (device->GetBackBuffer(0, 0, surface) == DeviceResult::Ok &&
                            device->LockSurface(surface, locked, DeviceLock::ReadOnly) == DeviceResult::Ok)
                        {
                            framebench::MeanColour(static_cast<const uint8_t*>(locked.bits), framebench::WindowWidth,
                                                   framebench::WindowHeight, locked.pitch, run.frames);
                            device->UnlockSurface(surface);
                        }
                        device->ReleaseSurface(surface);
                    }
                    else
                    {
                        run.frames.frameSeconds.push_back(
                            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
                    }
                    bare.MakeCurrent();
                    bare.DrawFrame(f);
                }
                SDL_GL_MakeCurrent(window, engineContext);
                frame->SetCamera(nullptr);
                queue->Clear();
                queue->SetLight(nullptr);
            }
            // The entities first: they hold billboards, models and scripts.
            world.reset();
            entities.reset();
            billboards.reset();
            scripts.reset();
            geometries.reset();
            definitions.reset();
            globals.reset();
            if (RenderStateManager* cache = RenderStateManager::GetInstance())
                cache->ClearTextures();
            Camera::SetViewport(nullptr);
        }
    }
    SDL_DestroyWindow(window);
    return run;
}

} // namespace

int main()
{
    // Without a session bus, libdbus (which SDL asks about the screen saver)
    // tries to start one.
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS") == nullptr)
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
    {
        std::fprintf(stderr, "quillon-frame-bench: no display: %s\n", SDL_GetError());
        return 1;
    }
    const std::filesystem::path previous = std::filesystem::current_path();
    std::string folder = (std::filesystem::temp_directory_path() / "quillon-frame-bench-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr)
    {
        std::fprintf(stderr, "quillon-frame-bench: no temporary folder\n");
        return 1;
    }
    std::filesystem::current_path(folder);
    WriteContent();

    framebench::BareGL bareProgram;
    const EngineRun engine = RunEngine(bareProgram);
    bareProgram.Stop();
    const FrameRun& bare = bareProgram.run;
    std::string log;
    {
        std::ifstream in("Run.log", std::ios::binary);
        log.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
    std::filesystem::remove_all(folder, ignored);
    SDL_Quit();

    if (!engine.frames.error.empty() || !bare.error.empty())
    {
        std::fprintf(stderr, "quillon-frame-bench: %s %s\n%s", engine.frames.error.c_str(), bare.error.c_str(),
                     log.c_str());
        return 1;
    }
    const double engineMedian = Median(engine.frames.frameSeconds);
    const double bareMedian = Median(bare.frameSeconds);
    const double ratio = bareMedian > 0.0 ? engineMedian / bareMedian : 0.0;
    std::printf("frame bench: %d entities, %d models, %d point lights, %d billboards, %d frames at %d x %d\n",
                framebench::EntityCount, framebench::ModelCount, framebench::LightCount, framebench::BillboardCount,
                framebench::FrameCount, framebench::WindowWidth, framebench::WindowHeight);
    std::printf("  world load %8.1f ms\n", engine.loadSeconds * 1000.0);
    std::printf("  engine     %8.2f ms a frame (median), %llu entities visible in all\n", engineMedian * 1000.0,
                static_cast<unsigned long long>(engine.frames.visibleEntities));
    std::printf("  bare GL    %8.2f ms a frame (median), %llu entities visible in all\n", bareMedian * 1000.0,
                static_cast<unsigned long long>(bare.visibleEntities));
    std::printf("  last picture's mean R, G, B: engine %.1f %.1f %.1f, bare GL %.1f %.1f %.1f\n",
                engine.frames.meanRed, engine.frames.meanGreen, engine.frames.meanBlue, bare.meanRed, bare.meanGreen,
                bare.meanBlue);
    std::printf("  ratio %.2f (goal %.1f)\n", ratio, Goal);
    const bool samePicture = std::fabs(engine.frames.meanRed - bare.meanRed) <= ColourTolerance &&
                             std::fabs(engine.frames.meanGreen - bare.meanGreen) <= ColourTolerance &&
                             std::fabs(engine.frames.meanBlue - bare.meanBlue) <= ColourTolerance;
    const double visibleDifference =
        std::fabs(static_cast<double>(engine.frames.visibleEntities) - static_cast<double>(bare.visibleEntities));
    if (visibleDifference > VisibleTolerance * static_cast<double>(bare.visibleEntities) || !samePicture)
    {
        std::fprintf(stderr, "quillon-frame-bench: the engine and the bare program did not draw the same world\n");
        return 1;
    }
    return 0;
}
