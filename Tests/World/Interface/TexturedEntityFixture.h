// TexturedEntityFixture: the 2D entities that draw textures, on a graphics
// device over the recording device, with the sprite and dialog-box
// containers, a test mouse and window answers, and helpers to read back the
// quads the 2D batcher queued.
#pragma once

#include "Graphics/GraphicsTestFixture.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/Render2DManager.h"
#include "Graphics/StaticMaterial.h"
#include "Graphics/Texture.h"
#include "Graphics/TextureContainer.h"
#include "World/Interface/DialogBoxDefinitionContainer.h"
#include "World/Interface/Entity2DContainer.h"
#include "World/Interface/Entity2DMouse.h"
#include "World/Interface/IWindowInput.h"
#include "World/Interface/Sprite2DContainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace velmar::test
{

class AllowAllWindows : public IWindowInput
{
public:
    bool IsInputAllowed() const override { return true; }
    bool IsCurrentWindowInteractive() const override { return true; }
    Entity2D* GetDragCandidate() const override { return nullptr; }
    void SetDragCandidate(Entity2D*) override {}
    void AddClickedEntity(Entity2D*) override {}
};

class TexturedEntityTest : public GraphicsTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(StartDevice(true, 640, 480));
        entities = std::make_unique<Entity2DContainer>();
        sprites = std::make_unique<Sprite2DContainer>();
        definitions = std::make_unique<DialogBoxDefinitionContainer>();
        Entity2D::InitialiseMaterial();
        Entity2D::SetMouse(&mouse);
        Entity2D::SetWindowInput(&windows);
        batcher = Render2DManager::GetInstance();
        materials = MaterialContainer::GetInstance();
        textures = TextureContainer::GetInstance();
    }

    void TearDown() override
    {
        entities.reset();
        definitions.reset();
        sprites.reset();
        for (Material* material : ownMaterials)
        {
            materials->Release(material);
        }
        for (Texture* texture : ownTextures)
        {
            textures->Release(texture);
        }
        Entity2D::ReleaseMaterial();
        Entity2D::SetMouse(nullptr);
        Entity2D::SetWindowInput(nullptr);
    }

    // A texture of that size under the name; the fixture holds it.
    Texture* MakeTexture(const char* name, int width, int height)
    {
        Texture* texture = textures->CreateTexture(String(name), String());
        EXPECT_NE(texture, nullptr);
        EXPECT_TRUE(texture->CreateDynamic(width, height, 22));
        ownTextures.push_back(texture);
        return texture;
    }

    // A textured 2D material over the texture (none: without a stage); the
    // fixture holds it.
    Material* MakeMaterial(Texture* texture)
    {
        MaterialResource* copy = materials->CreateCopy(String("+2DTextureVertexColourAlpha"), "Test");
        EXPECT_NE(copy, nullptr);
        if (texture != nullptr)
        {
            static_cast<StaticMaterial*>(copy)->AddTexture(texture, 0);
        }
        ownMaterials.push_back(copy);
        return copy;
    }

    template <class T>
    T* Make(const char* name, const char* typeName)
    {
        Entity2D* entity = entities->Create(String(name), String(typeName));
        EXPECT_NE(entity, nullptr) << typeName;
        return static_cast<T*>(entity);
    }

    // The materials of the queued quads, one per quad.
    std::vector<Material*> QuadMaterials() const
    {
        std::vector<Material*> out;
        for (int b = 0; b <= batcher->GetBatchIndex(); ++b)
        {
            const Render2DManager::Batch& batch = batcher->GetBatch(b);
            if (batch.kind != Render2DManager::BatchKind::Quads)
            {
                continue;
            }
            for (int q = 0; q < batch.vertexCount / 4; ++q)
            {
                out.push_back(batch.material);
            }
        }
        return out;
    }

    int QuadCount() const { return batcher->GetVertexCount() / 4; }

    // Corner k of quad q in 2D units (the half-pixel shift taken off); 0 is
    // the top left, 2 the bottom right.
    Vector2 Corner(int quad, int k) const
    {
        const Render2DManager::Vertex& vertex = batcher->GetVertex(4 * quad + k);
        return Vector2(vertex.x + 0.5f, vertex.y + 0.5f);
    }
    const Render2DManager::Vertex& Vertex(int quad, int k) const { return batcher->GetVertex(4 * quad + k); }

    std::unique_ptr<Entity2DContainer> entities;
    std::unique_ptr<Sprite2DContainer> sprites;
    std::unique_ptr<DialogBoxDefinitionContainer> definitions;
    Entity2DMouse mouse;
    AllowAllWindows windows;
    Render2DManager* batcher = nullptr;
    MaterialContainer* materials = nullptr;
    TextureContainer* textures = nullptr;
    std::vector<Material*> ownMaterials;
    std::vector<Texture*> ownTextures;
};

} // namespace velmar::test
