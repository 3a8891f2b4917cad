// ShaderContainer<T>: what the pixel and vertex shader containers share, the
// lookup behind the graphics device's shader switch, compiling on a miss and
// the default shader handed out when a compile fails. See
// PixelShaderContainer.h for the rules.
#pragma once

#include "Foundation/LogFile.h"
#include "Foundation/MapContainer.h"
#include "Foundation/String.h"

namespace velmar
{

// Whether the graphics device exists with its shader switch on.
bool ShaderSwitchOn();

template <class T>
class ShaderContainer : public MapContainer<T>
{
public:
    // No reference is added; null when there is none.
    T* GetDefaultShader() const { return defaultShader; }

    bool GetLoading() const { return loading; }
    void SetLoading(bool on) { loading = on; }

protected:
    // With the shader switch on, makes the default shader from source; it
    // keeps its own name, since it is held under it. Call after the creators
    // are registered.
    void MakeDefaultShader(const char* name, const char* source)
    {
        if (!ShaderSwitchOn())
        {
            return;
        }
        defaultShader = MapContainer<T>::Create(String(name), String(""));
        if (defaultShader != nullptr)
        {
            defaultShader->Load(String(source));
            defaultShader->SetName(String(name));
        }
    }

    // kind names the shader in the log line ("Pixel", "Vertex").
    T* GetShader(const String& name, const char* kind)
    {
        if (!ShaderSwitchOn())
        {
            return nullptr;
        }
        if (T* held = this->Acquire(name))
        {
            return held;
        }
        T* shader = MapContainer<T>::Create(name, String(""));
        if (shader == nullptr)
        {
            return nullptr;
        }
        if (!loading)
        {
            return shader;
        }
        if (shader->Load(name))
        {
            return shader;
        }
        LogLine("Warning: %s shader %s defaulted\r\n", kind, name.GetText());
        this->Release(shader);
        if (defaultShader != nullptr)
        {
            defaultShader->SetReferenceCount(defaultShader->GetReferenceCount() + 1);
        }
        return defaultShader;
    }

private:
    T* defaultShader = nullptr;
    bool loading = true;
};

} // namespace velmar
