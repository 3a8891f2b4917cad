// Singleton: gives a manager or container its one process-wide instance.
//
// The derived object registers itself from its constructor and unregisters in
// its destructor, so the pointer is valid exactly while the object lives. The
// engine decides the lifetime; nothing is created lazily.
//
//     class LogFile : public Singleton<LogFile> { ... };
//     LogFile::GetInstance()->Print(...);
#pragma once

namespace velmar
{

template <typename T>
class Singleton
{
public:
    static T* GetInstance() { return instance; }

protected:
    Singleton() { instance = static_cast<T*>(this); }
    ~Singleton() { instance = nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline T* instance = nullptr;
};

} // namespace velmar
