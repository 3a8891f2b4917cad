// ModelContainer: the models by name, shared between users by path.
//
// GetModel is the way in: the key is the path without its extension. A
// model held under the key that was loaded with the same load flags and is
// not skinned is shared (one more reference); otherwise a new model is made
// and loaded, under the key, or, when the key is taken (other flags, or a
// skinned model, which every user gets a copy of), under the key with the
// container's unique suffix ("_%d"). A model that cannot be loaded is
// released again and the answer is null. Callers give every reference back
// with Release. Models are plain Model objects whatever the type name.
#pragma once

#include "Foundation/MapContainer_DefaultCreate.h"
#include "Foundation/Singleton.h"
#include "Foundation/String.h"
#include "Graphics/Model.h"

#include <cstdint>

namespace velmar
{

class ModelContainer : public MapContainer_DefaultCreate<Model>, public Singleton<ModelContainer>
{
public:
    ModelContainer() = default;
    ~ModelContainer() override;

    // flags: 0 for every user but a model's own levels of detail, which pass
    // Model::LevelOfDetailFlag.
    Model* GetModel(const String& path, uint32_t flags);

    // Gives back one reference on one of this container's resources: the
    // release function of the script system's world-scope list of its kind.
    // Nothing while there is no container.
    static void ReleaseResource(Resource* resource);
};

} // namespace velmar
