// The table of live handles behind every tavit_ function.

#include "handle.hpp"

#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <unordered_map>

namespace exportgate {

namespace {

struct Entry {
    HandleKind kind;
    boost::shared_ptr<void> object;
};

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, Entry> entries;
    /// The number the next handle takes; 0 is never a handle, so null is never live.
    std::uintptr_t next = 1;
};

/// Made on first use and never destroyed, so that callers may still release handles while the process ends.
HandleTable &table()
{
    static HandleTable *const handles = new HandleTable();
    return *handles;
}

std::uintptr_t numberOf(TavitHandle handle) { return reinterpret_cast<std::uintptr_t>(handle); }

} // namespace

TavitHandle registerHandle(HandleKind kind, boost::shared_ptr<void> object)
{
    HandleTable &handles = table();
    std::lock_guard<std::mutex> lock(handles.mutex);
    // A number handed out once is never handed out again: running out of numbers is a failure, not a wrap.
    if (handles.next == std::numeric_limits<std::uintptr_t>::max())
        throw std::bad_alloc();
    const std::uintptr_t number = handles.next;
    handles.entries.emplace(number, Entry{kind, std::move(object)});
    ++handles.next;
    return reinterpret_cast<TavitHandle>(number);
}

bool lookUpHandle(TavitHandle handle, HandleKind kind, boost::shared_ptr<void> *object)
{
    HandleTable &handles = table();
    std::lock_guard<std::mutex> lock(handles.mutex);
    const auto found = handles.entries.find(numberOf(handle));
    if (found == handles.entries.end() || found->second.kind != kind)
        return false;
    *object = found->second.object;
    return true;
}

bool unregisterHandle(TavitHandle handle)
{
    boost::shared_ptr<void> released;
    {
        HandleTable &handles = table();
        std::lock_guard<std::mutex> lock(handles.mutex);
        const auto found = handles.entries.find(numberOf(handle));
        if (found == handles.entries.end())
            return false;
        released.swap(found->second.object);
        handles.entries.erase(found);
    }
    // Destroying a whole model may take long: it happens here, outside the lock.
    return true;
}

} // namespace exportgate
