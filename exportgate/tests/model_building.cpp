// Building a CAD model through handles: ownership, numbering, paths, flags.

#include "exportgate/tavit.h"
#include "handle.hpp"

#include <gtest/gtest.h>

#include <boost/weak_ptr.hpp>

#include <algorithm>
#include <set>
#include <thread>
#include <vector>

namespace {

using modelcore::AssemComp;
using modelcore::CadModel;
using modelcore::CadModelRef;
using modelcore::Constrain;

// Nine zeros, long enough for every array argument in this file, whether it takes three, six or
// nine values.
const double zeros[9] = {};
// The 3x3 identity matrix, written row by row.
const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const TavitConstrainType mate = TavitConstrainType(0);
const TavitGeomType plane = TavitGeomType(0);

// Makes a model with unit mass that the caller must release. It uses EXPECT rather than ASSERT
// because gtest's ASSERT macros compile only in functions returning void. If creation fails, the
// test goes on with whatever handle the call left.
TavitHandle newModel(const char *name)
{
    TavitHandle model = nullptr;
    EXPECT_EQ(0, tavit_create_cadmodel(&model, name, 1, zeros, zeros, 1, 1, "", nullptr));
    return model;
}

// Makes an instance of model at the identity matrix and zero offset, with both flags clear. The
// caller owns the handle and must release it.
TavitHandle newRef(const char *name, TavitHandle model)
{
    TavitHandle ref = nullptr;
    EXPECT_EQ(0, tavit_create_cadmodelref(&ref, name, "", model, identity, zeros, 1, 0, 0, nullptr));
    return ref;
}

/// Places a new instance of `model` named `name` in `parent` and releases the instance's handle.
void place(TavitHandle parent, const char *name, TavitHandle model)
{
    TavitHandle ref = newRef(name, model);
    EXPECT_EQ(0, tavit_add_refincadmodel(parent, ref));
    // Releasing right after adding is enough, because the parent keeps the instance alive, as the
    // first test shows.
    tavit_release_object(ref);
}

// Returns the object behind a handle. lookUp failing means the handle reaches nothing. A live
// handle can still yield an empty pointer, as the missing path further down does.
template <class T>
boost::shared_ptr<T> objectOf(TavitHandle handle)
{
    boost::shared_ptr<T> object;
    EXPECT_TRUE(exportgate::lookUp(handle, &object));
    return object;
}

TEST(ModelBuilding, AddedObjectsOutliveTheirHandlesAndDieWithTheModel)
{
    TavitHandle assembly = newModel("car");
    TavitHandle wheel = newModel("wheel");
    // A weak pointer watches the wheel without keeping it alive itself.
    boost::weak_ptr<CadModel> wheelAlive = objectOf<CadModel>(wheel);
    TavitHandle ref = newRef("wheel", wheel);
    tavit_release_object(wheel);
    ASSERT_EQ(0, tavit_add_refincadmodel(assembly, ref));
    tavit_release_object(ref);
    // Both the wheel's handle and the instance's handle are gone, so only the assembly's instance
    // holds the wheel now.
    EXPECT_FALSE(wheelAlive.expired());

    EXPECT_EQ(0, tavit_release_object(assembly));
    // Releasing the last handle on the assembly frees the whole tree beneath it.
    EXPECT_TRUE(wheelAlive.expired());
}

TEST(ModelBuilding, SameNamedInstancesAreNumberedInTheOrderAdded)
{
    TavitHandle assembly = newModel("car");
    TavitHandle wheel = newModel("wheel");
    place(assembly, "wheel", wheel);
    place(assembly, "axle", wheel);
    place(assembly, "wheel", wheel);
    const auto model = objectOf<CadModel>(assembly);
    EXPECT_EQ("wheel", model->getChildModelAt(0)->getDisplayName());
    EXPECT_EQ("axle", model->getChildModelAt(1)->getDisplayName());
    // The first "wheel" keeps its plain name and the second becomes "wheel-1". The "axle" added
    // between them does not disturb that count.
    EXPECT_EQ("wheel-1", model->getChildModelAt(2)->getDisplayName());
    tavit_release_object(wheel);
    tavit_release_object(assembly);
}

TEST(ModelBuilding, ModelIsNeverPlacedInsideItself)
{
    TavitHandle top = newModel("top");
    TavitHandle middle = newModel("middle");
    TavitHandle part = newModel("part");
    place(top, "middle", middle);
    place(middle, "part", part);
    place(top, "part", part);  // one definition placed twice is no cycle

    struct {
        const char *what;
        TavitHandle parent;
        TavitHandle placed;
    } const cycles[] = {{"directly", top, top}, {"through a child", middle, top}, {"two levels down", part, top}};
    for (const auto &cycle : cycles) {
        SCOPED_TRACE(cycle.what);
        const std::size_t before = objectOf<CadModel>(cycle.parent)->getChildModelCount();
        // Creating an instance of top always succeeds here; only adding it where it would close a
        // loop is refused.
        TavitHandle ref = newRef("loop", cycle.placed);
        EXPECT_EQ(1, tavit_add_refincadmodel(cycle.parent, ref));
        // A refused add leaves the parent's child count as it was.
        EXPECT_EQ(before, objectOf<CadModel>(cycle.parent)->getChildModelCount());
        tavit_release_object(ref);
    }
    for (TavitHandle handle : {top, middle, part})
        tavit_release_object(handle);
}

TEST(ModelBuilding, PathsFromTextAndStepByStepNameTheSameInstance)
{
    TavitHandle top = newModel("top");
    TavitHandle arm = newModel("arm");
    TavitHandle pin = newModel("pin");
    place(arm, "pin", pin);
    // armRef is kept rather than placed and released, because the step-by-step path and the
    // identity check below both need it.
    TavitHandle armRef = newRef("arm", arm);
    ASSERT_EQ(0, tavit_add_refincadmodel(top, armRef));

    TavitHandle fromText = nullptr;
    ASSERT_EQ(0, tavit_create_assemcomp_fromstr(&fromText, "arm/pin", top));
    TavitHandle stepwise = nullptr;
    ASSERT_EQ(0, tavit_create_assemcomp(&stepwise));
    ASSERT_EQ(0, tavit_add_refincomp(stepwise, armRef));
    const auto path = objectOf<AssemComp>(fromText);
    ASSERT_EQ(2u, path->getCadModelRefCount());
    EXPECT_EQ("arm/pin", path->getName());
    // The parsed path holds the very instance placed in top, not an equal copy.
    EXPECT_EQ(path->getCadModelRefAt(0), objectOf<CadModelRef>(armRef));
    EXPECT_EQ("arm", objectOf<AssemComp>(stepwise)->getName());

    TavitHandle missing = nullptr;
    EXPECT_EQ(0, tavit_create_assemcomp_fromstr(&missing, "arm/bolt", top));
    ASSERT_NE(nullptr, missing);
    // lookUp inside objectOf succeeds, so the handle is live. Still, the path naming a "bolt" that
    // arm lacks holds no AssemComp.
    EXPECT_FALSE(objectOf<AssemComp>(missing));
    for (TavitHandle handle : {top, arm, pin, armRef, fromText, stepwise, missing})
        tavit_release_object(handle);
}

TEST(ModelBuilding, ConstraintSidesWithoutPathBelongToTheAssembly)
{
    TavitHandle top = newModel("top");
    TavitHandle part = newModel("part");
    place(top, "part", part);
    TavitHandle path = nullptr;
    ASSERT_EQ(0, tavit_create_assemcomp_fromstr(&path, "part", top));
    TavitHandle missing = nullptr;
    ASSERT_EQ(0, tavit_create_assemcomp_fromstr(&missing, "nothing", top));

    int marker;
    // The address of a local gives a non-null value, so the check below can tell an output that
    // was never written from one set to nullptr.
    TavitHandle untouched = reinterpret_cast<TavitHandle>(&marker);
    TavitHandle out = untouched;
    EXPECT_EQ(5, tavit_create_constrain(&out, "c", mate, nullptr, nullptr, plane, plane, zeros, zeros, zeros, zeros));
    // A side whose path found nothing counts like a null side, so both sides are still missing and
    // creation fails.
    EXPECT_EQ(5, tavit_create_constrain(&out, "c", mate, missing, nullptr, plane, plane, zeros, zeros, zeros, zeros));
    // Neither failing call wrote to out.
    EXPECT_EQ(untouched, out);

    TavitHandle oneSided = nullptr;
    // One real side is enough. The empty path on the first side leaves Body1 null instead of
    // failing.
    ASSERT_EQ(0, tavit_create_constrain(&oneSided, "c", mate, missing, path, plane, plane, zeros, zeros, zeros,
                                        zeros));
    const auto constraint = objectOf<Constrain>(oneSided);
    EXPECT_EQ(nullptr, constraint->getBody1Comp());
    ASSERT_NE(nullptr, constraint->getBody2Comp());
    EXPECT_NE(objectOf<AssemComp>(path).get(), constraint->getBody2Comp());  // a copy of its own
    EXPECT_EQ("part", constraint->getBody2Comp()->getName());
    EXPECT_EQ(0, tavit_add_constrain(top, oneSided));
    // top now holds exactly this one constraint.
    EXPECT_EQ(1u, objectOf<CadModel>(top)->getConstrainCount());
    for (TavitHandle handle : {top, part, path, missing, oneSided})
        tavit_release_object(handle);
}

TEST(ModelBuilding, FlagsReadBackAsZeroOrOne)
{
    TavitHandle part = newModel("part");
    TavitHandle ref = nullptr;
    // The flexible flag is passed as 7 and the fixed flag as 0.
    ASSERT_EQ(0, tavit_create_cadmodelref(&ref, "p", "", part, identity, zeros, 1, 7, 0, nullptr));
    // The flag starts at -1, so a getter that never wrote to it would show.
    int flag = -1;
    EXPECT_EQ(0, tavit_get_refflexibleflag(&flag, ref));
    EXPECT_EQ(1, flag);
    EXPECT_EQ(0, tavit_get_reffixedflag(&flag, ref));
    EXPECT_EQ(0, flag);
    EXPECT_EQ(0, tavit_set_reffixedflag(ref, 2));
    EXPECT_EQ(0, tavit_get_reffixedflag(&flag, ref));
    // Setting 2 reads back as 1, just as 7 did on creation: any nonzero value is stored as 1.
    EXPECT_EQ(1, flag);
    EXPECT_EQ(0, tavit_set_refflexibleflag(ref, 0));
    EXPECT_EQ(0, tavit_get_refflexibleflag(&flag, ref));
    EXPECT_EQ(0, flag);
    tavit_release_object(ref);
    tavit_release_object(part);
}

TEST(ModelBuilding, ModelOfAnInstanceIsTheVeryDefinition)
{
    TavitHandle part = newModel("part");
    TavitHandle ref = newRef("p", part);
    TavitHandle again = nullptr;
    ASSERT_EQ(0, tavit_cadmodelref_getcadmodel(&again, ref));
    // The call hands out a new handle that is distinct from part.
    EXPECT_NE(part, again);
    EXPECT_EQ(objectOf<CadModel>(part), objectOf<CadModel>(again));
    ASSERT_EQ(0, tavit_cadmodel_setfilename(again, "renamed.step"));
    tavit_release_object(again);
    // Renaming through the second handle changed the one definition the instance points to, and
    // releasing that handle did not free it.
    EXPECT_EQ("renamed.step", objectOf<CadModelRef>(ref)->getCadModel()->getFileName());

    TavitHandle cs = nullptr;
    ASSERT_EQ(0, tavit_create_cadcs(&cs, "origin", "7", identity, zeros));
    EXPECT_EQ(0, tavit_add_cadcs(part, cs));
    EXPECT_EQ(1u, objectOf<CadModel>(part)->getCSCount());
    for (TavitHandle handle : {part, ref, cs})
        tavit_release_object(handle);
}

TEST(ModelBuilding, CreationCopiesTextsArraysAndMaterial)
{
    char name[] = "part";
    double inertia[6] = {1, 2, 3, 4, 5, 6};
    tavit_vis_mat_prop material = {{0.1, 0.2, 0.3}, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9};
    TavitHandle part = nullptr;
    // Mass 2.5, the six inertia values, the file name and the material are passed from buffers the
    // test owns.
    ASSERT_EQ(0, tavit_create_cadmodel(&part, name, 2.5, inertia, zeros, 3, 4, "part.stl", &material));
    name[0] = 'X';
    inertia[0] = 99;
    // The caller's buffers are changed after creation. The checks below see the old values, so
    // creation copied them.
    material.ambient = 99;
    const auto model = objectOf<CadModel>(part);
    EXPECT_EQ("part", model->getName());
    EXPECT_EQ(1, model->getInertia()[0]);
    EXPECT_EQ(6, model->getInertia()[5]);
    ASSERT_NE(nullptr, model->getMatProps());
    EXPECT_EQ(0.4, model->getMatProps()->ambient);
    EXPECT_EQ(2.5, model->getMass());
    tavit_release_object(part);
}

} // namespace

TEST(ModelBuilding, ReleasedHandleNoLongerReachesAnObjectThatLivesOn)
{
    TavitHandle part = newModel("part");
    TavitHandle ref = newRef("p", part);
    TavitHandle cs = nullptr;
    ASSERT_EQ(0, tavit_create_cadcs(&cs, "origin", "7", identity, zeros));
    // The test takes its own shared pointer first, so it can inspect the model after part's handle
    // is released.
    const auto model = objectOf<CadModel>(part);
    ASSERT_EQ(0, tavit_release_object(part));

    EXPECT_EQ(1, tavit_cadmodel_setfilename(part, "changed.step"));
    EXPECT_EQ(1, tavit_add_cadcs(part, cs));
    // A second release of the same handle fails like any other call on it.
    EXPECT_EQ(1, tavit_release_object(part));
    EXPECT_EQ("", model->getFileName());
    // The refused calls left the model unchanged.
    EXPECT_EQ(0u, model->getCSCount());
    // The instance still holds the same definition, so releasing the handle did not free the
    // object.
    EXPECT_EQ(model, objectOf<CadModelRef>(ref)->getCadModel());
    tavit_release_object(ref);
    tavit_release_object(cs);
}

TEST(ModelBuilding, KeptHandlesReachTheirOwnObjectsWhateverIsReleasedAroundThem)
{
    // Some handles kept among many released, in several orders, so that the
    // table grows, shrinks and closes gaps in every way while others live on.
    enum class Order { Forward, Backward, OddThenEven };
    struct Case {
        const char *name;
        int count;
        int keepEvery;
        Order order;
    };
    const Case cases[] = {
        {"every handle released in the order made", 300, 0, Order::Forward},
        {"every third kept, the rest released newest first", 300, 3, Order::Backward},
        {"every 64th kept, the rest released in two sweeps", 2000, 64, Order::OddThenEven},
        {"every other kept, the rest released in two sweeps", 1000, 2, Order::OddThenEven},
    };
    for (const Case &test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<TavitHandle> handles;
        std::vector<CadModel *> objects;
        for (int i = 0; i < test.count; ++i) {
            handles.push_back(newModel("part"));
            objects.push_back(objectOf<CadModel>(handles.back()).get());
        }
        // keepEvery of 0 keeps none. Otherwise indices 0, keepEvery, 2*keepEvery and so on are
        // kept.
        const auto kept = [&](int i) { return test.keepEvery != 0 && i % test.keepEvery == 0; };
        std::vector<int> releases;
        for (int i = 0; i < test.count; ++i)
            releases.push_back(i);
        if (test.order == Order::Backward)
            std::reverse(releases.begin(), releases.end());
        if (test.order == Order::OddThenEven)
            std::stable_partition(releases.begin(), releases.end(), [](int i) { return i % 2 == 1; });
        for (int i : releases) {
            if (!kept(i)) {
                ASSERT_EQ(0, tavit_release_object(handles[i])) << i;
            }
        }
        for (int i = 0; i < test.count; ++i) {
            boost::shared_ptr<CadModel> object;
            // Kept handles must still resolve, and released ones must not.
            EXPECT_EQ(kept(i), exportgate::lookUp(handles[i], &object)) << i;
            if (kept(i)) {
                // Raw pointers are compared only for kept handles, whose objects are still alive.
                EXPECT_EQ(objects[i], object.get()) << i;
            }
        }
        for (int i = test.count - 1; i >= 0; --i)
            EXPECT_EQ(kept(i) ? 0 : 1, tavit_release_object(handles[i])) << i;
    }
}

TEST(ModelBuilding, HandlesMadeAndReleasedOnManyThreadsStayDistinct)
{
    constexpr int threadCount = 4;
    constexpr int perThread = 500;
    std::vector<std::vector<TavitHandle>> made(threadCount);
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        // Each thread writes only its own made[t], and the main thread reads it only after join,
        // so no lock is needed.
        threads.emplace_back([&made, t] {
            // Each thread keeps every other handle and releases the rest at once, so the table grows and shrinks.
            for (int i = 0; i < perThread; ++i) {
                TavitHandle part = nullptr;
                // A thread that hits a failure returns early. Its list then comes up short, and
                // the size check below catches that.
                if (tavit_create_cadmodel(&part, "part", 1, zeros, zeros, 1, 1, "", nullptr) != 0)
                    return;
                if (i % 2 == 0)
                    made[t].push_back(part);
                else if (tavit_release_object(part) != 0 || tavit_release_object(part) != 1)
                    return;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();

    std::set<TavitHandle> distinct;
    for (const auto &handles : made) {
        ASSERT_EQ(std::size_t(perThread / 2), handles.size());
        distinct.insert(handles.begin(), handles.end());
    }
    // The set is as large as the number of kept handles only if no two threads were given the same
    // handle.
    EXPECT_EQ(std::size_t(threadCount * perThread / 2), distinct.size());
    for (TavitHandle handle : distinct)
        EXPECT_EQ(0, tavit_release_object(handle));
}
