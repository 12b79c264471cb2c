/*
 * Checks that ToleranceScope writes its three arguments into the global linear, angular and
 * relative tolerances while it lives. On leaving, whether normally or by an exception, it sets
 * them back to the fixed values 1e-5, 1e-5 and 1e-12, not to whatever they held on entry.
 */
#include "modelcore/conversion_tolerances.hpp"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

void expectOutsideValues()
{
    EXPECT_EQ(modelcore::s_linearTolerance, 1e-5);
    EXPECT_EQ(modelcore::s_angularTolerance, 1e-5);
    EXPECT_EQ(modelcore::s_relativeTolerance, 1e-12);
}

TEST(ConversionTolerances, ScopePublishesValuesAndResetsToOutsideValuesNotEntryValues)
{
    expectOutsideValues();
    modelcore::s_linearTolerance = 7.0; // whatever stood there before is not restored
    {
        modelcore::ToleranceScope scope(1e-3, 1e-2, 0.0);
        EXPECT_EQ(modelcore::s_linearTolerance, 1e-3);
        EXPECT_EQ(modelcore::s_angularTolerance, 1e-2);
        EXPECT_EQ(modelcore::s_relativeTolerance, 0.0);
    }
    expectOutsideValues();
}

TEST(ConversionTolerances, ScopeLeftByExceptionResetsTolerances)
{
    // The scope is destroyed while the exception unwinds, so the tolerances are already reset when
    // EXPECT_THROW catches it and the check after it runs.
    EXPECT_THROW(
        {
            modelcore::ToleranceScope scope(0.5, 0.25, 0.125);
            throw std::runtime_error("step failed");
        },
        std::runtime_error);
    expectOutsideValues();
}

} // namespace
