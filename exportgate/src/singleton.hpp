#pragma once

#include <cstdlib>

namespace modelcore {

/// One object of T for the process, made on first use and destroyed when the
/// library is unloaded or the process ends. DestroyPolicy only names the kind.
template <class T, class DestroyPolicy>
class Singleton {
public:
    virtual ~Singleton() = default;

    /// The process-wide object, created on first call.
    static T *instance()
    {
        static T *const object = [] {
            T *created = new T();
            std::atexit(&Singleton::destroyInstance);
            return created;
        }();
        return object;
    }

protected:
    Singleton() = default;

private:
    static void destroyInstance() { delete instance(); }
};

} // namespace modelcore
