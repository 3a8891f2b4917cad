// quillon-particle-bench: times the particle system against a plain loop
// of the same arithmetic over the same particle records, the floor it is
// measured by.
//
//   quillon-particle-bench [--repeat N]
//
// 4000 particles, each with gravity, damping, an angular speed and two
// timelines that interpolate all the while (a Scale and a Colour of 30 s),
// are advanced for 1000 frames of 1/60 s and queued on the 3D quad batcher
// every frame (on the recording device, so nothing is drawn; the batch is
// dropped after each frame). The plain loop, written for this benchmark,
// takes copies of the same records after their spawn and does what a frame
// does to them in one pass: motion, the two interpolations, and a quad
// record of material, texture rectangle, position, angle, size and colour
// per particle, batched by material. The two results are compared. Each of
// N rounds (default 5) times 1000 frames on each side in turn, in process
// CPU time; the line printed gives the medians in microseconds per frame and
// their ratio, engine / plain loop, whose goal is at most 1.5. Exits with 1
// when the two disagree.
#include "Foundation/PCFileManager.h"
#include "Foundation/ResourceManager.h"
#include "Graphics/D3DGraphicsDevice.h"
#include "Graphics/Device/RecordingDevice.h"
#include "Graphics/Render3DManager.h"
#include "World/Billboard.h"
#include "World/BillboardContainer.h"
#include "World/ParticleAnimation.h"
#include "World/ParticleAnimationContainer.h"
#include "World/ParticleSystem.h"

#include "BenchTiming.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace
{

using namespace velmar;

constexpr size_t ParticleCount = 4000;
constexpr int Frames = 1000;
constexpr float FrameTime = 1.0f / 60.0f;
constexpr double Goal = 1.5;

const char* const AnimationText = "ParticleAnimation \"Bench\"\n{\n"
                                  "    Timeline \"Grow\"\n    {\n        Scale 1 3 30\n    }\n"
                                  "    Timeline \"Tint\"\n    {\n        Colour 1 0.5 0.2 0 30\n    }\n}\n";

// The timeline's interpolation as anyone would first write it.
float Advance(ParticleTimelineState& state, float dt)
{
    state.time += dt;
    float t;
    if (state.time >= state.duration)
    {
        t = 1.0f;
        state.time = state.duration;
    }
    else
    {
        t = state.time / state.duration;
    }
    return t;
}

// The floor: one pass of a frame's arithmetic over the records, writing
// one quad per particle.
// Kept out of line so that profiles show the floor apart from the engine.
[[gnu::noinline]] void PlainFrame(std::vector<Particle>& particles, std::vector<Render3DManager::Quad>& quads,
                                  int& batches, float dt)
{
    Material* batchMaterial = nullptr;
    batches = 0;
    for (size_t i = 0; i < particles.size(); ++i)
    {
        Particle& p = particles[i];
        p.velocity.y -= p.gravity * dt;
        p.velocity *= p.damping;
        p.angularSpeed *= p.damping;
        p.position += p.velocity * dt;
        p.rotation += p.angularSpeed * dt;

        ParticleTimelineState& grow = p.timelineStates[0];
        const float tg = Advance(grow, dt);
        p.scale = grow.start[0] + tg * (grow.target[0] - grow.start[0]);
        ParticleTimelineState& tint = p.timelineStates[1];
        const float tt = Advance(tint, dt);
        p.red = tint.start[0] + tt * (tint.target[0] - tint.start[0]);
        p.green = tint.start[1] + tt * (tint.target[1] - tint.start[1]);
        p.blue = tint.start[2] + tt * (tint.target[2] - tint.start[2]);
        p.alpha = tint.start[3] + tt * (tint.target[3] - tint.start[3]);

        Render3DManager::Quad& quad = quads[i];
        quad.material = p.billboard->GetBillboardMaterial();
        p.billboard->GetTextureRectangle(quad.u, quad.v, quad.textureWidth, quad.textureHeight);
        quad.position = p.position;
        quad.angle = p.rotation;
        quad.halfSize = p.scale;
        quad.colour = p.billboard->IsBlended() ? Colour(p.red, p.green, p.blue, p.alpha * p.fade)
                                               : Colour(p.red * p.fade, p.green * p.fade, p.blue * p.fade, p.alpha);
        if (i == 0 || quad.material != batchMaterial)
        {
            batchMaterial = quad.material;
            ++batches;
        }
    }
}

bool Same(const Particle& a, const Particle& b)
{
    auto near = [](float x, float y) { return std::fabs(x - y) <= 1e-4f * (1.0f + std::fabs(x)); };
    return near(a.position.x, b.position.x) && near(a.position.y, b.position.y) &&
           near(a.position.z, b.position.z) && near(a.rotation, b.rotation) && near(a.scale, b.scale) &&
           near(a.red, b.red) && near(a.alpha, b.alpha);
}

int Usage()
{
    std::fprintf(stderr, "usage: quillon-particle-bench [--repeat N]\n");
    return 1;
}

// A temporary folder made current for the particle file, removed at exit.
struct WorkFolder
{
    WorkFolder()
    {
        previous = std::filesystem::current_path();
        std::string pattern = (std::filesystem::temp_directory_path() / "quillon-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
        {
            std::perror("mkdtemp");
            std::exit(1);
        }
        path = pattern;
        std::filesystem::current_path(path);
    }
    ~WorkFolder()
    {
        std::error_code ignored;
        std::filesystem::current_path(previous, ignored);
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path previous;
    std::filesystem::path path;
};

} // namespace

int main(int argc, char** argv)
{
    int repeat = 5;
    if (!bench::ParseRepeat(argc, argv, repeat))
    {
        return Usage();
    }

    WorkFolder folder;
    PCFileManager files;
    ResourceManager resources;
    auto device = std::make_unique<D3DGraphicsDevice>(nullptr, false, 640, 480, false,
                                                      std::make_unique<RecordingDevice>());
    if (!device->Initialise())
    {
        std::printf("particles    the graphics device could not be made\n");
        return 1;
    }
    Render3DManager* batcher = Render3DManager::GetInstance();
    std::vector<double> engineTimes;
    std::vector<double> plainTimes;
    {
        BillboardContainer billboards;
        ParticleAnimationContainer animations;
        std::filesystem::create_directories("Particles");
        std::ofstream("Particles/bench.txt") << AnimationText;
        if (!animations.Load("bench"))
        {
            std::printf("particles    the benchmark's particle file did not load\n");
            return 1;
        }
        Billboard* billboard = billboards.Create("Puff", "");
        ParticleAnimation* animation = animations.Get("Bench");
        ParticleSystem particles(ParticleCount);
        std::mt19937 random(27);
        std::uniform_real_distribution<float> spread(-50.0f, 50.0f);
        std::vector<Render3DManager::Quad> quads(ParticleCount);
        int batches = 0;

        for (int round = 0; round < repeat; ++round)
        {
            particles.RemoveAll();
            for (size_t i = 0; i < ParticleCount; ++i)
            {
                particles.Spawn(billboard, animation, 0.0f, Vector3(spread(random), 0, spread(random)),
                                Vector3(spread(random), 200.0f, spread(random)), 1.0f, 100.0f, 0.999f, 1.0f, 1.0f,
                                1.0f, 1.0f, 1.0f);
            }
            std::vector<Particle> plain = particles.GetPending();
            if (plain.size() != ParticleCount)
            {
                std::printf("particles    %zu particles spawned of %zu\n", plain.size(), ParticleCount);
                return 1;
            }

            double start = bench::CpuSeconds();
            for (int frame = 0; frame < Frames; ++frame)
            {
                particles.Update(FrameTime);
                particles.Render();
                batcher->Reset();
            }
            engineTimes.push_back((bench::CpuSeconds() - start) / Frames);

            start = bench::CpuSeconds();
            for (int frame = 0; frame < Frames; ++frame)
            {
                PlainFrame(plain, quads, batches, FrameTime);
                asm volatile("" : : "r"(quads.data()) : "memory");
            }
            plainTimes.push_back((bench::CpuSeconds() - start) / Frames);

            const std::vector<Particle>& live = particles.GetLive();
            if (live.size() != plain.size() || batches != 1 ||
                !std::equal(live.begin(), live.end(), plain.begin(), Same))
            {
                std::printf("particles    the particle system and the plain loop disagree\n");
                return 1;
            }
        }
        particles.Clear();
    }
    const double engine = bench::Median(engineTimes) * 1e6;
    const double floor = bench::Median(plainTimes) * 1e6;
    const double ratio = floor > 0.0 ? engine / floor : 0.0;
    std::printf("particles    engine %8.1f us   plain loop %8.1f us   ratio %.2f (goal %.1f%s)   "
                "(%zu particles, %d frames, us per frame, medians of %d rounds)\n",
                engine, floor, ratio, Goal, ratio <= Goal ? ", met" : ", missed", ParticleCount, Frames, repeat);
    return 0;
}
