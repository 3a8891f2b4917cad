// ModelContainer: sharing and loading models. See ModelContainer.h.
#include "Graphics/ModelContainer.h"

namespace velmar
{

ModelContainer::~ModelContainer()
{
    // Every model gives back its levels of detail first, while this is still
    // the instance: deleted in name order instead, a model could hand back a
    // level that had gone before it.
    for (;;)
    {
        Model* holder = nullptr;
        for (const auto& entry : GetResources())
        {
            if (!entry.second->GetLevelsOfDetail().empty())
            {
                holder = entry.second;
                break;
            }
        }
        if (holder == nullptr)
        {
            break;
        }
        holder->ReleaseLevelsOfDetail();
    }
    DeleteAll();
}

Model* ModelContainer::GetModel(const String& path, uint32_t flags)
{
    String key = path.StripExtension();
    if (Model* held = Get(key))
    {
        if (held->GetLoadFlags() == flags && !held->IsSkinned())
        {
            return Acquire(key);
        }
        key.Append(GetUniqueSuffix().GetText());
    }
    Model* model = Create(key, String(""));
    if (model == nullptr)
    {
        return nullptr;
    }
    if (!model->Load(path, flags))
    {
        Release(model);
        return nullptr;
    }
    return model;
}

void ModelContainer::ReleaseResource(Resource* resource)
{
    if (ModelContainer* container = GetInstance(); container != nullptr && resource != nullptr)
    {
        container->Release(static_cast<Model*>(resource));
    }
}

} // namespace velmar
