// The table of live handles behind every tavit_ function.

#include "handle.hpp"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

namespace exportgate {

namespace {

/// One slot of the table; number 0 marks a free slot, as 0 is never a handle.
struct Slot {
    std::uintptr_t number = 0;
    HandleKind kind = HandleKind::CadModel;
    boost::shared_ptr<void> object;
};

// Live handles in one open-addressed array (linear probing, deletion by
// shifting the following entries back, so no tombstones). The array is sized
// to the live handles, not to the numbers handed out: a caller that keeps a
// few handles for good while making millions costs a few slots, and no entry
// needs an allocation of its own.
class HandleTable {
public:
    std::mutex mutex;

    /// Adds a new live handle; the table must hold the mutex.
    std::uintptr_t insert(HandleKind kind, boost::shared_ptr<void> object)
    {
        // A number handed out once is never handed out again: running out of numbers is a failure, not a wrap.
        if (m_next == std::numeric_limits<std::uintptr_t>::max())
            throw std::bad_alloc();
        if ((m_live + 1) * 2 > m_slots.size())
            resize(m_slots.empty() ? kSmallest : m_slots.size() * 2);
        const std::uintptr_t number = m_next++;
        Slot &slot = m_slots[freeSlotFor(number)];
        slot.number = number;
        slot.kind = kind;
        slot.object = std::move(object);
        ++m_live;
        return number;
    }

    /// The slot of a live handle, or null; the table must hold the mutex.
    Slot *find(std::uintptr_t number)
    {
        if (number == 0 || m_slots.empty())
            return nullptr;
        for (std::size_t index = home(number);; index = (index + 1) & mask()) {
            Slot &slot = m_slots[index];
            if (slot.number == number)
                return &slot;
            if (slot.number == 0)
                return nullptr;
        }
    }

    /// Frees the slot of a live handle, whose object was already taken; the table must hold the mutex.
    void erase(Slot *found)
    {
        std::size_t hole = static_cast<std::size_t>(found - m_slots.data());
        // Entries after the hole whose probe passed through it move back into it.
        for (std::size_t index = (hole + 1) & mask();; index = (index + 1) & mask()) {
            Slot &slot = m_slots[index];
            if (slot.number == 0)
                break;
            if (((index - home(slot.number)) & mask()) >= ((index - hole) & mask())) {
                m_slots[hole] = std::move(slot);
                slot.number = 0;
                hole = index;
            }
        }
        m_slots[hole].number = 0;
        --m_live;
        if (m_slots.size() > kSmallest && m_live * 8 < m_slots.size())
            shrink();
    }

private:
    static constexpr std::size_t kSmallest = 16;

    std::size_t mask() const { return m_slots.size() - 1; }

    /// Where the probe for a number starts. Numbers come in sequence; the
    /// multiplication spreads them, also where a caller keeps every k-th one.
    std::size_t home(std::uintptr_t number) const
    {
        return static_cast<std::size_t>((std::uint64_t(number) * 0x9E3779B97F4A7C15ull) >> m_shift);
    }

    std::size_t freeSlotFor(std::uintptr_t number) const
    {
        std::size_t index = home(number);
        while (m_slots[index].number != 0)
            index = (index + 1) & mask();
        return index;
    }

    /// Halves the array; when memory for the smaller one cannot be had, the larger one simply stays.
    void shrink() noexcept
    {
        try {
            resize(m_slots.size() / 2);
        } catch (const std::bad_alloc &) {
        }
    }

    /// Moves every live entry into a new array of `size` slots, a power of two.
    void resize(std::size_t size)
    {
        std::vector<Slot> old(size);
        old.swap(m_slots);
        m_shift = 64;
        for (std::size_t bits = size; bits > 1; bits >>= 1)
            --m_shift;
        for (Slot &slot : old) {
            if (slot.number != 0)
                m_slots[freeSlotFor(slot.number)] = std::move(slot);
        }
    }

    std::vector<Slot> m_slots;
    std::size_t m_live = 0;
    unsigned m_shift = 64;
    /// The number the next handle takes; 0 is never a handle, so null is never live.
    std::uintptr_t m_next = 1;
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
    return reinterpret_cast<TavitHandle>(handles.insert(kind, std::move(object)));
}

bool lookUpHandle(TavitHandle handle, HandleKind kind, boost::shared_ptr<void> *object)
{
    HandleTable &handles = table();
    std::lock_guard<std::mutex> lock(handles.mutex);
    const Slot *found = handles.find(numberOf(handle));
    if (!found || found->kind != kind)
        return false;
    *object = found->object;
    return true;
}

bool unregisterHandle(TavitHandle handle)
{
    boost::shared_ptr<void> released;
    {
        HandleTable &handles = table();
        std::lock_guard<std::mutex> lock(handles.mutex);
        Slot *found = handles.find(numberOf(handle));
        if (!found)
            return false;
        released.swap(found->object);
        handles.erase(found);
    }
    // Destroying a whole model may take long: it happens here, outside the lock.
    return true;
}

} // namespace exportgate
