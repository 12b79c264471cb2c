// Plays arbitrary sequences of tavit_ calls. Every handle argument is drawn
// from one pool of slots, so calls meet live handles of the right and of the
// wrong kind, released handles, a foreign pointer and null. A call given a
// released or foreign handle must return 1, releasing a live handle 0 and a
// released one 1; anything else, or any crash, leak or undefined behaviour,
// is a finding.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string>

#include <unistd.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <calvora_testing/auto_server.hpp>

#include "exportgate/tavit.h"
#include "scratch_folder.hpp"

namespace {

const std::string &scratchFolder() { return fuzzing::scratchFolder("fuzz_tavit_"); }

/// Calvora stands in for the whole run, so that writing converts and writes.
calvora_testing::AutoServerStandIn &calvora()
{
    static calvora_testing::AutoServerStandIn *const server = new calvora_testing::AutoServerStandIn();
    return *server;
}

// Names that paths can find: instances are named from the same list, so "a/b" may name a real path.
const char *const names[] = {"a", "b", "a/b", "b/a", "a-1", "", "a/", "/a"};
const double numbers[] = {0, 1, -1, 0.5, 1e-9, 1e9, 1e300, -0.0,
                          std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};

/// What the sequence knows of one slot of the pool.
struct Slot {
    TavitHandle handle = nullptr;
    bool live = false;
};

class Player {
public:
    explicit Player(FuzzedDataProvider &input) : input(input) {}
    ~Player()
    {
        for (Slot &slot : slots) {
            if (slot.live && tavit_release_object(slot.handle) != 0)
                std::abort();
        }
        tavit_set_units(TAVIT_MASS_KG, TAVIT_LENGTH_M);
        tavit_disconnectfrom_calvora();
    }

    void playOneCall();

private:
    static constexpr std::size_t slotCount = 12;
    /// Placements per sequence: models placing models grow the instance count exponentially.
    static constexpr int placementLimit = 12;
    /// Writes per sequence: each one starts and ends the XML library, which costs far more than the rest.
    static constexpr int writeLimit = 2;

    /// A handle argument: any slot, or null, or a pointer that was never a handle.
    TavitHandle anyHandle(bool *dead)
    {
        const std::size_t choice = input.ConsumeIntegralInRange<std::size_t>(0, slotCount + 1);
        *dead = false;
        if (choice == slotCount)
            return nullptr;
        if (choice == slotCount + 1) {
            *dead = true;
            return reinterpret_cast<TavitHandle>(foreignObject.data());
        }
        *dead = slots[choice].handle && !slots[choice].live;
        return slots[choice].handle;
    }
    /// A slot for a new handle; a live handle there is released first and the slot then keeps the new one.
    Slot &targetSlot()
    {
        Slot &slot = slots[input.ConsumeIntegralInRange<std::size_t>(0, slotCount - 1)];
        if (slot.live) {
            if (tavit_release_object(slot.handle) != 0)
                std::abort();
            slot.live = false;
        }
        return slot;
    }
    const char *name() { return names[input.ConsumeIntegralInRange<std::size_t>(0, std::size(names) - 1)]; }
    double number() { return numbers[input.ConsumeIntegralInRange<std::size_t>(0, std::size(numbers) - 1)]; }
    const double *array()
    {
        for (double &value : values)
            value = input.ConsumeBool() ? number() : 0;
        // A rotation that is the identity now and then, as real callers give.
        if (input.ConsumeBool())
            values = {1, 0, 0, 0, 1, 0, 0, 0, 1};
        return values.data();
    }
    /// Stores a handed-out handle in the slot; a result of 1 must leave it null.
    void keep(Slot &slot, TavitHandle made, int result)
    {
        if (result == 1 && made)
            std::abort();
        slot.handle = made;
        slot.live = made != nullptr;
    }

    FuzzedDataProvider &input;
    std::array<Slot, slotCount> slots{};
    std::array<long, 4> foreignObject{};
    std::array<double, 9> values{};
    int placements = 0;
    int writes = 0;
};

/// A call with a dead handle among its arguments must be refused.
void expectRefusedWhenDead(bool dead, int result)
{
    if (dead && result != 1)
        std::abort();
}

void Player::playOneCall()
{
    bool dead = false, deadToo = false;
    switch (input.ConsumeIntegralInRange<int>(0, 22)) {
    case 0: {
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        const int result = tavit_create_cadmodel(&made, name(), number(), array(), array(), number(), number(),
                                                 "part.step", nullptr);
        keep(slot, made, result);
        break;
    }
    case 1: {
        const TavitHandle model = anyHandle(&dead);
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        const int result = tavit_create_cadmodelref(&made, name(), name(), model, array(), array(), number(),
                                                    input.ConsumeBool(), input.ConsumeBool(), nullptr);
        keep(slot, made, result);
        expectRefusedWhenDead(dead, result);
        break;
    }
    case 2: {
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        keep(slot, made, tavit_create_cadcs(&made, name(), name(), array(), array()));
        break;
    }
    case 3: {
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        keep(slot, made, tavit_create_assemcomp(&made));
        break;
    }
    case 4: {
        const TavitHandle model = anyHandle(&dead);
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        const int result = tavit_create_assemcomp_fromstr(&made, name(), model);
        keep(slot, made, result);
        expectRefusedWhenDead(dead, result);
        break;
    }
    case 5: {
        const TavitHandle first = anyHandle(&dead);
        const TavitHandle second = anyHandle(&deadToo);
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        const auto type = TavitConstrainType(input.ConsumeIntegralInRange<int>(-1, 8));
        const auto geom1 = TavitGeomType(input.ConsumeIntegralInRange<int>(-1, 6));
        const auto geom2 = TavitGeomType(input.ConsumeIntegralInRange<int>(-1, 6));
        const double *location1 = array();
        double axis1[3] = {number(), number(), number()};
        double location2[3] = {number(), number(), number()};
        const int result =
            tavit_create_constrain(&made, name(), type, first, second, geom1, geom2, location1, axis1, location2,
                                   input.ConsumeBool() ? axis1 : location2);
        // Two absent sides give 5 and leave the out parameter as it was.
        keep(slot, result == 5 ? nullptr : made, result);
        expectRefusedWhenDead(dead || deadToo, result);
        break;
    }
    case 6: {
        const TavitHandle model = anyHandle(&dead);
        const TavitHandle ref = anyHandle(&deadToo);
        if (++placements > placementLimit)
            break;
        expectRefusedWhenDead(dead || deadToo, tavit_add_refincadmodel(model, ref));
        break;
    }
    case 7: {
        const TavitHandle model = anyHandle(&dead);
        const TavitHandle cs = anyHandle(&deadToo);
        expectRefusedWhenDead(dead || deadToo, tavit_add_cadcs(model, cs));
        break;
    }
    case 8: {
        const TavitHandle model = anyHandle(&dead);
        const TavitHandle constraint = anyHandle(&deadToo);
        expectRefusedWhenDead(dead || deadToo, tavit_add_constrain(model, constraint));
        break;
    }
    case 9: {
        const TavitHandle path = anyHandle(&dead);
        const TavitHandle ref = anyHandle(&deadToo);
        expectRefusedWhenDead(dead || deadToo, tavit_add_refincomp(path, ref));
        break;
    }
    case 10: {
        const TavitHandle model = anyHandle(&dead);
        expectRefusedWhenDead(dead, tavit_cadmodel_setfilename(model, name()));
        break;
    }
    case 11: {
        const TavitHandle ref = anyHandle(&dead);
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        const int result = tavit_cadmodelref_getcadmodel(&made, ref);
        keep(slot, result == 0 ? made : nullptr, result);
        expectRefusedWhenDead(dead, result);
        break;
    }
    case 12:
    case 13: {
        const TavitHandle ref = anyHandle(&dead);
        int flag = 7;
        const int result = input.ConsumeBool() ? tavit_get_reffixedflag(&flag, ref)
                                               : tavit_get_refflexibleflag(&flag, ref);
        expectRefusedWhenDead(dead, result);
        if ((result == 0 && flag != 0 && flag != 1) || (result != 0 && flag != 7))
            std::abort();
        break;
    }
    case 14: {
        const TavitHandle ref = anyHandle(&dead);
        const int value = input.ConsumeIntegral<int>();
        const int result = input.ConsumeBool() ? tavit_set_reffixedflag(ref, value)
                                               : tavit_set_refflexibleflag(ref, value);
        expectRefusedWhenDead(dead, result);
        break;
    }
    case 15:
    case 16: {
        const std::size_t index = input.ConsumeIntegralInRange<std::size_t>(0, slotCount - 1);
        Slot &slot = slots[index];
        const int result = tavit_release_object(slot.handle);
        if (result != (slot.handle && !slot.live ? 1 : 0))
            std::abort();
        slot.live = false;
        break;
    }
    case 17: {
        const int result = tavit_set_units(TavitMassUnit(input.ConsumeIntegralInRange<int>(-2, 6)),
                                           TavitLengthUnit(input.ConsumeIntegralInRange<int>(-2, 8)));
        if (result != 0 && result != 6)
            std::abort();
        break;
    }
    case 18: {
        const TavitHandle model = anyHandle(&dead);
        Slot &slot = targetSlot();
        TavitHandle made = nullptr;
        const int result = tavit_create_cad2varn(&made, model, name(), name(), name(), name(), name());
        keep(slot, made, result);
        expectRefusedWhenDead(dead, result);
        break;
    }
    case 19: {
        const TavitHandle converter = anyHandle(&dead);
        expectRefusedWhenDead(dead, tavit_set_tolerances(converter, number(), number(), number()));
        break;
    }
    case 20: {
        const TavitHandle converter = anyHandle(&dead);
        if (++writes > writeLimit)
            break;
        char *log = nullptr;
        const int result = tavit_write_xml(&log, converter, (scratchFolder() + "/model.xml").c_str());
        expectRefusedWhenDead(dead, result);
        if ((result == 1 || result == 7) != (log == nullptr))
            std::abort();
        if (tavit_release_buffer(&log) != 0 || log)
            std::abort();
        break;
    }
    case 21:
        calvora().setAbsent(input.ConsumeBool());
        break;
    default:
        switch (input.ConsumeIntegralInRange<int>(0, 3)) {
        case 0: tavit_connectto_calvora(); break;
        case 1: tavit_disconnectfrom_calvora(); break;
        case 2: tavit_open_demo(); break;
        default: tavit_open_help(input.ConsumeBool() ? nullptr : name()); break;
        }
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzedDataProvider input(data, size);
    calvora().setAbsent(false);
    calvora().clearJournal();
    Player player(input);
    while (input.remaining_bytes() > 0)
        player.playOneCall();
    return 0;
}
