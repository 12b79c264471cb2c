// Every function over handles it cannot use and pointers it does not take.

#include "exportgate/tavit.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

namespace {

// Nine zeros, so one array serves every parameter that takes 3, 6 or 9 doubles.
const double zeros[9] = {};
// The 3x3 identity rotation, passed wherever a rotation is needed.
const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

// Indexes into every handle array; KindCount is the array size. The order is also the build order:
// the instance needs the model, the constraint needs the path, and the converter needs the model.
enum Kind { Model, Ref, CS, Comp, Constraint, Converter, KindCount };

/// One live handle of every kind.
class ArgumentChecks : public ::testing::Test {
protected:
    void SetUp() override { makeOneOfEachKind(handles); }
    // Every fixture handle must still be live when the test ends, so a test must never release one
    // of them.
    void TearDown() override
    {
        for (TavitHandle handle : handles)
            EXPECT_EQ(0, tavit_release_object(handle));
    }

    // Static so that the released-handle test can build further sets. A failing ASSERT_EQ returns
    // only from this function, and the rest of the set stays null.
    static void makeOneOfEachKind(std::array<TavitHandle, KindCount> &made)
    {
        ASSERT_EQ(0, tavit_create_cadmodel(&made[Model], "part", 1, zeros, zeros, 1, 1, "part.step", nullptr));
        ASSERT_EQ(0, tavit_create_cadmodelref(&made[Ref], "part", "1", made[Model], identity, zeros, 1, 0, 0,
                                              nullptr));
        ASSERT_EQ(0, tavit_create_cadcs(&made[CS], "cs", "2", identity, zeros));
        ASSERT_EQ(0, tavit_create_assemcomp(&made[Comp]));
        // The path gets an instance before the constraint is made over it.
        ASSERT_EQ(0, tavit_add_refincomp(made[Comp], made[Ref]));
        // The second component is null, which makes a one-sided constraint and shows that null is
        // accepted there.
        ASSERT_EQ(0, tavit_create_constrain(&made[Constraint], "mate", TavitConstrainType(0), made[Comp], nullptr,
                                            TavitGeomType(0), TavitGeomType(0), zeros, zeros, zeros, zeros));
        ASSERT_EQ(0, tavit_create_cad2varn(&made[Converter], made[Model], "a", "b", "c", "d", "e"));
    }

    // Value-initialised, so a kind whose creation failed holds null, and its release in TearDown
    // gives 0.
    std::array<TavitHandle, KindCount> handles{};
};

/// A handle out parameter that a failing call must set to null (or leave, when `untouched`).
struct OutHandle {
    // `untouched` is for the one function that must leave *out as it was on failure.
    explicit OutHandle(bool untouched = false) : untouched(untouched) {}
    ~OutHandle()
    {
        // If a call expected to fail succeeds, the value is a real handle. The expectation then
        // fails, and the handle is released below so that it does not leak.
        EXPECT_EQ(untouched ? sentinel() : nullptr, value);
        if (value != sentinel())
            tavit_release_object(value);
    }
    static TavitHandle sentinel()
    {
        // A static object's address can never be a live handle and is never null. It therefore
        // shows both a reset to null and a value left alone.
        static int marker;
        return reinterpret_cast<TavitHandle>(&marker);
    }
    bool untouched;
    TavitHandle value = sentinel();
};

using Handles = std::array<TavitHandle, KindCount>;

struct HandleParameter {
    const char *function;
    Kind kind;          // the kind the parameter takes
    // When true, null means "none" for this parameter and counts as valid, so it is left out of
    // the bad handles.
    bool nullAccepted;  // null means "none" for this parameter
    // Gets the fixture handles, to fill the other parameters with valid ones, and the handle under
    // test.
    std::function<int(const Handles &, TavitHandle)> call;
};

/// Every parameter that takes a handle, one call each with the handle under test in that place.
std::vector<HandleParameter> handleParameters()
{
    static const TavitConstrainType rigid = TavitConstrainType(7);
    static const TavitGeomType plane = TavitGeomType(0);
    return {
        {"tavit_create_cadmodelref", Model, false, [](const Handles &, TavitHandle bad) {
             OutHandle out;
             return tavit_create_cadmodelref(&out.value, "r", "", bad, identity, zeros, 1, 0, 0, nullptr);
         }},
        {"tavit_create_assemcomp_fromstr", Model, false, [](const Handles &, TavitHandle bad) {
             OutHandle out;
             return tavit_create_assemcomp_fromstr(&out.value, "part", bad);
         }},
        {"tavit_create_constrain comp1", Comp, true, [=](const Handles &h, TavitHandle bad) {
             OutHandle out;
             return tavit_create_constrain(&out.value, "c", rigid, bad, h[Comp], plane, plane, zeros, zeros, zeros,
                                           zeros);
         }},
        {"tavit_create_constrain comp2", Comp, true, [=](const Handles &h, TavitHandle bad) {
             OutHandle out;
             return tavit_create_constrain(&out.value, "c", rigid, h[Comp], bad, plane, plane, zeros, zeros, zeros,
                                           zeros);
         }},
        {"tavit_add_refincadmodel model", Model, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_refincadmodel(bad, h[Ref]); }},
        {"tavit_add_refincadmodel ref", Ref, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_refincadmodel(h[Model], bad); }},
        {"tavit_add_cadcs model", Model, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_cadcs(bad, h[CS]); }},
        {"tavit_add_cadcs cs", CS, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_cadcs(h[Model], bad); }},
        {"tavit_add_constrain model", Model, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_constrain(bad, h[Constraint]); }},
        {"tavit_add_constrain constraint", Constraint, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_constrain(h[Model], bad); }},
        {"tavit_add_refincomp comp", Comp, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_refincomp(bad, h[Ref]); }},
        {"tavit_add_refincomp ref", Ref, false,
         [](const Handles &h, TavitHandle bad) { return tavit_add_refincomp(h[Comp], bad); }},
        {"tavit_cadmodel_setfilename", Model, false,
         [](const Handles &, TavitHandle bad) { return tavit_cadmodel_setfilename(bad, "x.step"); }},
        {"tavit_cadmodelref_getcadmodel", Ref, false, [](const Handles &, TavitHandle bad) {
             // tavit_cadmodelref_getcadmodel checks *out before the handle and writes it only on
             // success, so *out must keep the sentinel.
             OutHandle out(true);
             return tavit_cadmodelref_getcadmodel(&out.value, bad);
         }},
        {"tavit_get_reffixedflag", Ref, false, [](const Handles &, TavitHandle bad) {
             // Five is neither 0 nor 1, so any write by a failing call shows.
             int flag = 5;
             const int result = tavit_get_reffixedflag(&flag, bad);
             EXPECT_EQ(5, flag);
             return result;
         }},
        {"tavit_get_refflexibleflag", Ref, false, [](const Handles &, TavitHandle bad) {
             int flag = 5;
             const int result = tavit_get_refflexibleflag(&flag, bad);
             EXPECT_EQ(5, flag);
             return result;
         }},
        {"tavit_set_reffixedflag", Ref, false,
         [](const Handles &, TavitHandle bad) { return tavit_set_reffixedflag(bad, 1); }},
        {"tavit_set_refflexibleflag", Ref, false,
         [](const Handles &, TavitHandle bad) { return tavit_set_refflexibleflag(bad, 1); }},
        {"tavit_create_cad2varn", Model, true, [](const Handles &, TavitHandle bad) {
             OutHandle out;
             return tavit_create_cad2varn(&out.value, bad, "a", "b", "c", "d", "e");
         }},
        {"tavit_set_tolerances", Converter, false,
         [](const Handles &, TavitHandle bad) { return tavit_set_tolerances(bad, 1e-3, 1e-3, 0); }},
        {"tavit_write_xml", Converter, false, [](const Handles &, TavitHandle bad) {
             // A non-null value that is never dereferenced. The failing write must reset it to
             // null.
             char *log = reinterpret_cast<char *>(1);
             const int result = tavit_write_xml(&log, bad, "never-written.xml");
             EXPECT_EQ(nullptr, log);
             return result;
         }},
    };
}

// Each row is called with null, unless null is accepted, and with the live handle of every other
// kind. Example: a row taking a model gets six bad handles and must give 1 for each.
TEST_F(ArgumentChecks, HandleOfAnotherKindOrNullGivesOne)
{
    for (const HandleParameter &row : handleParameters()) {
        SCOPED_TRACE(row.function);
        std::vector<TavitHandle> bad;
        if (!row.nullAccepted)
            bad.push_back(nullptr);
        for (int kind = 0; kind < KindCount; ++kind) {
            if (kind != row.kind)
                bad.push_back(handles[kind]);
        }
        for (TavitHandle handle : bad)
            EXPECT_EQ(1, row.call(handles, handle));
    }
}

// The released handles' memory may be taken over by the successors. A check that went only by
// address would then accept a released handle.
TEST_F(ArgumentChecks, ReleasedOrForeignHandleGivesOneEvenWhereNullIsAccepted)
{
    // Handles released while new ones of the same kinds are made, which may take over their memory.
    Handles released{};
    makeOneOfEachKind(released);
    for (TavitHandle handle : released)
        ASSERT_EQ(0, tavit_release_object(handle));
    Handles successors{};
    makeOneOfEachKind(successors);
    // Local memory that no create call returned.
    const long foreignObject[4] = {};
    const TavitHandle foreign = reinterpret_cast<TavitHandle>(const_cast<long *>(foreignObject));

    for (const HandleParameter &row : handleParameters()) {
        SCOPED_TRACE(row.function);
        // A handle of the right kind that has been released.
        EXPECT_EQ(1, row.call(handles, released[row.kind]));
        EXPECT_EQ(1, row.call(handles, foreign));
    }
    for (int kind = 0; kind < KindCount; ++kind) {
        // Releasing twice gives 1, while the successor that may share the address still releases
        // with 0.
        EXPECT_EQ(1, tavit_release_object(released[kind])) << "double release of kind " << kind;
        EXPECT_EQ(0, tavit_release_object(successors[kind])) << "successor of kind " << kind;
    }
    EXPECT_EQ(1, tavit_release_object(foreign));
}

TEST_F(ArgumentChecks, HandleHoldingNothingIsRefusedWhereAnObjectIsNeeded)
{
    // Starts untouched because this call is expected to succeed. The value is reset to the
    // sentinel at the end so that the destructor's check holds.
    OutHandle none(true);
    // A path naming no instance still creates a handle, but one that holds nothing.
    ASSERT_EQ(0, tavit_create_assemcomp_fromstr(&none.value, "no/such/path", handles[Model]));
    EXPECT_EQ(1, tavit_add_refincomp(none.value, handles[Ref]));
    tavit_release_object(none.value);
    // Reset after the release so that the destructor neither releases it again nor sees an
    // unexpected value.
    none.value = OutHandle::sentinel();
}

struct PointerCase {
    const char *what;
    int result;
    std::function<int(const Handles &)> call;
};

TEST_F(ArgumentChecks, NullPointersGiveOneWhereRequiredAndAreIgnoredWhereOptional)
{
    const TavitGeomType point = TavitGeomType(0);
    // The rows run in order and some change process state. The out-of-range mass unit row, which
    // expects 6, is followed by a row restoring kg and m. The Calvora rows expect 7, unreachable,
    // because no server answers in this test.
    const PointerCase rows[] = {
        {"create without out", 1,
         [](const Handles &) { return tavit_create_cadmodel(nullptr, "p", 1, zeros, zeros, 1, 1, "", nullptr); }},
        {"model without name", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadmodel(&out.value, nullptr, 1, zeros, zeros, 1, 1, "", nullptr);
         }},
        {"model without inertia", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadmodel(&out.value, "p", 1, nullptr, zeros, 1, 1, "", nullptr);
         }},
        {"model without centre of gravity", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadmodel(&out.value, "p", 1, zeros, nullptr, 1, 1, "", nullptr);
         }},
        {"model without file name", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadmodel(&out.value, "p", 1, zeros, zeros, 1, 1, nullptr, nullptr);
         }},
        {"instance without name", 1, [](const Handles &h) {
             OutHandle out;
             return tavit_create_cadmodelref(&out.value, nullptr, "", h[Model], identity, zeros, 1, 0, 0, nullptr);
         }},
        {"instance without id", 1, [](const Handles &h) {
             OutHandle out;
             return tavit_create_cadmodelref(&out.value, "r", nullptr, h[Model], identity, zeros, 1, 0, 0, nullptr);
         }},
        {"instance without rotation", 1, [](const Handles &h) {
             OutHandle out;
             return tavit_create_cadmodelref(&out.value, "r", "", h[Model], nullptr, zeros, 1, 0, 0, nullptr);
         }},
        {"instance without translation", 1, [](const Handles &h) {
             OutHandle out;
             return tavit_create_cadmodelref(&out.value, "r", "", h[Model], identity, nullptr, 1, 0, 0, nullptr);
         }},
        {"coordinate system without name", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadcs(&out.value, nullptr, "", identity, zeros);
         }},
        {"coordinate system without id", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadcs(&out.value, "cs", nullptr, identity, zeros);
         }},
        {"coordinate system without rotation", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadcs(&out.value, "cs", "", nullptr, zeros);
         }},
        {"coordinate system without translation", 1, [](const Handles &) {
             OutHandle out;
             return tavit_create_cadcs(&out.value, "cs", "", identity, nullptr);
         }},
        {"empty path without out", 1, [](const Handles &) { return tavit_create_assemcomp(nullptr); }},
        {"path without text", 1, [](const Handles &h) {
             OutHandle out;
             return tavit_create_assemcomp_fromstr(&out.value, nullptr, h[Model]);
         }},
        {"constraint without name", 1, [=](const Handles &h) {
             OutHandle out;
             return tavit_create_constrain(&out.value, nullptr, TavitConstrainType(0), h[Comp], nullptr, point, point,
                                           zeros, zeros, zeros, zeros);
         }},
        {"constraint without location 1", 1, [=](const Handles &h) {
             OutHandle out;
             return tavit_create_constrain(&out.value, "c", TavitConstrainType(0), h[Comp], nullptr, point, point,
                                           nullptr, zeros, zeros, zeros);
         }},
        {"constraint without axis 1", 1, [=](const Handles &h) {
             OutHandle out;
             return tavit_create_constrain(&out.value, "c", TavitConstrainType(0), h[Comp], nullptr, point, point,
                                           zeros, nullptr, zeros, zeros);
         }},
        {"constraint without location 2", 1, [=](const Handles &h) {
             OutHandle out;
             return tavit_create_constrain(&out.value, "c", TavitConstrainType(0), h[Comp], nullptr, point, point,
                                           zeros, zeros, nullptr, zeros);
         }},
        {"constraint without axis 2", 1, [=](const Handles &h) {
             OutHandle out;
             return tavit_create_constrain(&out.value, "c", TavitConstrainType(0), h[Comp], nullptr, point, point,
                                           zeros, zeros, zeros, nullptr);
         }},
        {"file name null", 1, [](const Handles &h) { return tavit_cadmodel_setfilename(h[Model], nullptr); }},
        {"model of instance without out", 1,
         [](const Handles &h) { return tavit_cadmodelref_getcadmodel(nullptr, h[Ref]); }},
        {"fixed flag without out", 1, [](const Handles &h) { return tavit_get_reffixedflag(nullptr, h[Ref]); }},
        {"flexible flag without out", 1, [](const Handles &h) { return tavit_get_refflexibleflag(nullptr, h[Ref]); }},
        {"converter without a text", 1, [](const Handles &h) {
             const char *texts[5] = {"a", "b", "c", "d", "e"};
             int failures = 0;
             // Each of the five texts is made null in turn while the others stay valid.
             for (int missing = 0; missing < 5; ++missing) {
                 OutHandle out;
                 const char *saved = texts[missing];
                 texts[missing] = nullptr;
                 failures += tavit_create_cad2varn(&out.value, h[Model], texts[0], texts[1], texts[2], texts[3],
                                                   texts[4]) == 1;
                 texts[missing] = saved;
             }
             // The row counts as refused only if all five calls gave 1. Each pass's OutHandle also
             // checks that *out was set to null.
             return failures == 5 ? 1 : 0;
         }},
        {"write without log pointer", 1, [](const Handles &h) { return tavit_write_xml(nullptr, h[Converter], "x"); }},
        {"write without file", 1, [](const Handles &h) {
             char *log = nullptr;
             return tavit_write_xml(&log, h[Converter], nullptr);
         }},
        {"release without buffer pointer", 1, [](const Handles &) { return tavit_release_buffer(nullptr); }},
        {"release of no buffer", 0, [](const Handles &) {
             char *log = nullptr;
             return tavit_release_buffer(&log);
         }},
        {"release of no handle", 0, [](const Handles &) { return tavit_release_object(nullptr); }},
        {"model without material", 0, [](const Handles &) {
             // A plain handle rather than OutHandle, because these calls are expected to succeed
             // and hand out a real handle that is released here.
             TavitHandle out = nullptr;
             const int result = tavit_create_cadmodel(&out, "p", 1, zeros, zeros, 1, 1, "", nullptr);
             tavit_release_object(out);
             return result;
         }},
        {"converter without model", 0, [](const Handles &) {
             TavitHandle out = nullptr;
             const int result = tavit_create_cad2varn(&out, nullptr, "a", "b", "c", "d", "e");
             tavit_release_object(out);
             return result;
         }},
        {"mass unit without inertia unit", 6,
         [](const Handles &) { return tavit_set_units(TavitMassUnit(99), TAVIT_LENGTH_M); }},
        {"units restored", 0, [](const Handles &) { return tavit_set_units(TAVIT_MASS_KG, TAVIT_LENGTH_M); }},
        {"disconnect while not connected", 0, [](const Handles &) { return tavit_disconnectfrom_calvora(); }},
        {"help without server, default topic", 7, [](const Handles &) { return tavit_open_help(nullptr); }},
        {"demo without server", 7, [](const Handles &) { return tavit_open_demo(); }},
        {"connect without server", 7, [](const Handles &) { return tavit_connectto_calvora(); }},
    };
    for (const PointerCase &row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.result, row.call(handles));
    }
    // Ends with no link, whatever the connect attempts left behind.
    EXPECT_EQ(0, tavit_disconnectfrom_calvora());
}

} // namespace
