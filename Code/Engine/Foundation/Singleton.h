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
    // The cast waits until the object is asked for: while the constructor of
    // Singleton runs, the derived object does not exist yet, and casting down
    // to it then is undefined (UBSan reports it for every polymorphic T).
    static T* GetInstance() { return static_cast<T*>(instance); }

protected:
    Singleton() { instance = this; }
    ~Singleton() { instance = nullptr; }

    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

private:
    static inline Singleton* instance = nullptr;
};

} // namespace velmar
