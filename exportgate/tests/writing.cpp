// Units, converting and writing the Plenra XML file, with Calvora reachable or not.

#include "exportgate/tavit.h"

#include <modelcore/cad_unit.hpp>

#include <calvora_testing/auto_server.hpp>
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Journal = std::vector<std::string>;

const double zeros[9] = {};
const double identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
const double unitInertia[6] = {1, 1, 1, 0, 0, 0};

std::string fileText(const std::string &path)
{
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// True only when the file can be opened for reading.
bool exists(const std::string &path) { return std::ifstream(path).good(); }

/// A frame with a plate on it; optionally a constraint between the two that no joint can express.
class Writing : public ::testing::Test {
protected:
    // The one plate part is placed twice, as a fixed "frame" and a free "plate", and its own
    // handle is then dropped because both instances hold it.
    void SetUp() override
    {
        directory = ::testing::TempDir();
        ASSERT_EQ(0, tavit_create_cadmodel(&top, "bench", 0, zeros, zeros, 0, 0, "", nullptr));
        TavitHandle part = nullptr;
        ASSERT_EQ(0, tavit_create_cadmodel(&part, "plate", 2, unitInertia, zeros, 1, 1, "plate.stl", nullptr));
        place("frame", part, 1);
        place("plate", part, 0);
        tavit_release_object(part);
    }
    void TearDown() override
    {
        tavit_release_object(converter);
        tavit_release_object(top);
        // Disconnecting must answer 0 even in a test that never reached Calvora.
        EXPECT_EQ(0, tavit_disconnectfrom_calvora());
        for (const std::string &file : written)
            std::remove(file.c_str());
    }

    void place(const char *name, TavitHandle part, int fixed)
    {
        TavitHandle ref = nullptr;
        ASSERT_EQ(0, tavit_create_cadmodelref(&ref, name, name, part, identity, zeros, 1, 0, fixed, nullptr));
        ASSERT_EQ(0, tavit_add_refincadmodel(top, ref));
        tavit_release_object(ref);
    }

    // Adds a constraint of type 99 between frame and plate to top. Writes of top after this return
    // 4 with a non-empty log that names it.
    void addUntranslatableConstraint()
    {
        TavitHandle frame = nullptr, plate = nullptr, constraint = nullptr;
        ASSERT_EQ(0, tavit_create_assemcomp_fromstr(&frame, "frame", top));
        ASSERT_EQ(0, tavit_create_assemcomp_fromstr(&plate, "plate", top));
        const double up[3] = {0, 0, 1};
        ASSERT_EQ(0, tavit_create_constrain(&constraint, "odd", TavitConstrainType(99), frame, plate,
                                            TavitGeomType(0), TavitGeomType(0), zeros, up, zeros, up));
        ASSERT_EQ(0, tavit_add_constrain(top, constraint));
        for (TavitHandle handle : {frame, plate, constraint})
            tavit_release_object(handle);
    }

    // EXPECT, not ASSERT, because the helper returns a value. A null model is accepted here and
    // fails only when writing.
    TavitHandle newConverter(TavitHandle model)
    {
        TavitHandle made = nullptr;
        EXPECT_EQ(0, tavit_create_cad2varn(&made, model, "gate test", "bench.asm", "today", "tester", "Bench"));
        return made;
    }

    // Records the file so that TearDown removes it.
    std::string path(const std::string &name)
    {
        written.push_back(directory + name);
        return written.back();
    }

    std::string directory;
    std::vector<std::string> written;
    TavitHandle top = nullptr;
    TavitHandle converter = nullptr;
};

TEST_F(Writing, WithoutCalvoraNothingIsConvertedOrWritten)
{
    converter = newConverter(top);
    const std::string file = path("unreachable.xml");
    // The log starts as a non-null value, so the check below shows that the failed write reset it
    // to nullptr.
    char *log = reinterpret_cast<char *>(1);
    EXPECT_EQ(7, tavit_write_xml(&log, converter, file.c_str()));
    EXPECT_EQ(nullptr, log);
    EXPECT_FALSE(exists(file));
    // Releasing a null buffer still answers 0.
    EXPECT_EQ(0, tavit_release_buffer(&log));
}

TEST_F(Writing, EachOutcomeHandsBackItsLog)
{
    calvora_testing::AutoServerStandIn calvora;
    struct Outcome {
        const char *what;
        bool withModel;
        bool untranslatable;
        const char *file;  // relative to the test folder; null: a folder that does not exist
        int result;
        bool logged;
        bool fileWritten;
    } const outcomes[] = {
        {"clean model", true, false, "clean.xml", 0, false, true},
        {"no CAD model", false, false, "nomodel.xml", 2, false, false},
        {"unwritable file", true, false, nullptr, 3, false, false},
        {"constraint became a weld", true, true, "welded.xml", 4, true, true},
    };
    for (const Outcome &outcome : outcomes) {
        SCOPED_TRACE(outcome.what);
        // Only the last row adds the constraint, and it stays in top from then on, so the earlier
        // rows convert a model without it.
        if (outcome.untranslatable)
            addUntranslatableConstraint();
        converter = newConverter(outcome.withModel ? top : nullptr);
        // A null file means a folder that does not exist. That path is not recorded, because no
        // file is expected.
        const std::string file = outcome.file ? path(outcome.file) : directory + "no/such/folder/x.xml";
        char *log = nullptr;
        EXPECT_EQ(outcome.result, tavit_write_xml(&log, converter, file.c_str()));
        ASSERT_NE(nullptr, log);
        EXPECT_EQ(outcome.logged, log[0] != '\0') << log;
        EXPECT_EQ(outcome.fileWritten, exists(file));
        EXPECT_EQ(0, tavit_release_buffer(&log));
        EXPECT_EQ(nullptr, log);
        tavit_release_object(converter);
        // Resetting keeps TearDown from releasing this converter a second time.
        converter = nullptr;
    }
    // Over the four writes, the server records exactly this sequence of four entries.
    EXPECT_EQ((Journal{"create", "a=2", "a=2", "a=2"}), calvora.journal());
}

TEST_F(Writing, SecondWriteOfAConverterWritesTheSameModelAgain)
{
    calvora_testing::AutoServerStandIn calvora;
    addUntranslatableConstraint();
    converter = newConverter(top);
    const std::string first = path("first.xml"), second = path("second.xml");
    char *firstLog = nullptr, *secondLog = nullptr;
    ASSERT_EQ(4, tavit_write_xml(&firstLog, converter, first.c_str()));
    ASSERT_EQ(0, tavit_set_tolerances(converter, 1, 1, 1));  // no effect: converted already
    ASSERT_EQ(4, tavit_write_xml(&secondLog, converter, second.c_str()));
    EXPECT_STREQ(firstLog, secondLog);
    EXPECT_NE(std::string::npos, std::string(firstLog).find("odd"));
    // The second write repeats the first conversion: the same log and the same file contents.
    EXPECT_EQ(fileText(first), fileText(second));
    EXPECT_NE(std::string::npos, fileText(first).find("PlenraXMLFile"));
    tavit_release_buffer(&firstLog);
    tavit_release_buffer(&secondLog);
}

TEST_F(Writing, UnitsAreSetEvenWhenTheMassUnitHasNoInertiaUnit)
{
    const modelcore::CadUnit &unit = modelcore::s_getDefaultCadUnit();
    // An unknown mass unit answers 6, yet the mass unit is stored anyway and the inertia unit
    // becomes none.
    EXPECT_EQ(6, tavit_set_units(TavitMassUnit(99), TAVIT_LENGTH_M));
    EXPECT_EQ(TAVIT_INERTIA_NONE, unit.getInertiaUnit());
    EXPECT_EQ(TavitMassUnit(99), unit.getMassUnit());
    EXPECT_EQ(0, tavit_set_units(TAVIT_MASS_LBM, TAVIT_LENGTH_IN));
    EXPECT_EQ(TAVIT_INERTIA_LBM_IN2, unit.getInertiaUnit());
    // An unknown length unit answers 0 and leaves the volume unit at none.
    EXPECT_EQ(0, tavit_set_units(TAVIT_MASS_KG, TavitLengthUnit(8)));
    EXPECT_EQ(TAVIT_VOL_NONE, unit.getVolUnit());
    // The default unit is read through one reference across calls, and this last call leaves kg
    // and m set.
    EXPECT_EQ(0, tavit_set_units(TAVIT_MASS_KG, TAVIT_LENGTH_M));
    EXPECT_EQ(TAVIT_INERTIA_KG_M2, unit.getInertiaUnit());
}

} // namespace
