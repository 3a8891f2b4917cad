// RenderGeometry: the counted references of a draw description. See
// RenderGeometry.h.
#include "Graphics/RenderGeometry.h"

#include "Graphics/IndexBuffer.h"
#include "Graphics/IndexBufferContainer.h"
#include "Graphics/Material.h"
#include "Graphics/MaterialContainer.h"
#include "Graphics/VertexBuffer.h"
#include "Graphics/VertexBufferContainer.h"
#include "Graphics/VertexDeclaration.h"
#include "Graphics/VertexDeclarationContainer.h"

namespace velmar
{

namespace
{

// Keeps the reference counts of a draw description's four resources in step with the pointers it
// stores. Copying and the setters count a resource up through the AddReference overloads, and
// GiveBack hands a dropped one to the container of its type. Declarations and buffers are counted
// on the resource itself, materials through their container. Each path that overwrites a pointer
// must first have released or saved the old one, or its reference is lost.
void AddReference(Resource* resource)
{
    if (resource != nullptr)
    {
        resource->SetReferenceCount(resource->GetReferenceCount() + 1);
    }
}

void AddReference(Material* material)
{
    if (MaterialContainer* materials = MaterialContainer::GetInstance())
    {
        materials->AddReference(material);
    }
}

// A resource goes back to its own container; with the container gone (the
// graphics device released), so is the resource.
template <class Container, class T>
void GiveBack(T* resource)
{
    Container* container = Container::GetInstance();
    if (resource != nullptr && container != nullptr)
    {
        container->Release(resource);
    }
}

} // namespace

RenderGeometry::RenderGeometry(const RenderGeometry& other)
{
    CopyFrom(other);
}

RenderGeometry& RenderGeometry::operator=(const RenderGeometry& other)
{
    // Without this test, self-assignment would null the pointers in Release and then copy those
    // nulls.
    if (&other != this)
    {
        // A counted resource that both geometries name survives this, because other keeps its own
        // reference: a count of 2 drops to 1, and CopyFrom raises it to 2 again.
        Release();
        CopyFrom(other);
    }
    return *this;
}

RenderGeometry::~RenderGeometry()
{
    Release();
}

// Overwrites the four pointers without giving anything back, so it may run only on a geometry that
// holds none: a new one, or one just released.
void RenderGeometry::CopyFrom(const RenderGeometry& other)
{
    material = other.material;
    declaration = other.declaration;
    vertexBuffer = other.vertexBuffer;
    indexBuffer = other.indexBuffer;
    AddReference(material);
    AddReference(declaration);
    AddReference(vertexBuffer);
    AddReference(indexBuffer);
    primitiveType = other.primitiveType;
    firstVertex = other.firstVertex;
    vertexCount = other.vertexCount;
    startIndex = other.startIndex;
    primitiveCount = other.primitiveCount;
}

void RenderGeometry::Release()
{
    // The members are nulled before the first resource is given back, so a second Release, such as
    // the destructor's after an explicit call, finds nothing to return twice.
    Material* oldMaterial = material;
    VertexDeclaration* oldDeclaration = declaration;
    VertexBuffer* oldVertexBuffer = vertexBuffer;
    IndexBuffer* oldIndexBuffer = indexBuffer;
    material = nullptr;
    declaration = nullptr;
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    GiveBack<MaterialContainer>(oldMaterial);
    GiveBack<VertexDeclarationContainer>(oldDeclaration);
    GiveBack<VertexBufferContainer>(oldVertexBuffer);
    GiveBack<IndexBufferContainer>(oldIndexBuffer);
}

void RenderGeometry::SetMaterial(Material* value)
{
    if (value == material)
    {
        return;
    }
    // Counted before the old material is given back, so the new one is already held whatever that
    // release sets off.
    AddReference(value);
    Material* old = material;
    material = value;
    GiveBack<MaterialContainer>(old);
}

void RenderGeometry::SetVertexDeclaration(VertexDeclaration* value)
{
    if (value == declaration)
    {
        return;
    }
    // Unlike a material, this is counted even when its container is gone; null is accepted and
    // simply empties the slot.
    AddReference(value);
    VertexDeclaration* old = declaration;
    declaration = value;
    GiveBack<VertexDeclarationContainer>(old);
}

void RenderGeometry::SetVertexBuffer(VertexBuffer* value)
{
    if (value == vertexBuffer)
    {
        return;
    }
    AddReference(value);
    VertexBuffer* old = vertexBuffer;
    vertexBuffer = value;
    GiveBack<VertexBufferContainer>(old);
}

void RenderGeometry::SetIndexBuffer(IndexBuffer* value)
{
    if (value == indexBuffer)
    {
        return;
    }
    AddReference(value);
    IndexBuffer* old = indexBuffer;
    indexBuffer = value;
    GiveBack<IndexBufferContainer>(old);
}

} // namespace velmar
