/*
 * Checks the tint for a time of day and how one tint is laid over another, comparing channels
 * within 1e-9 because they come from floating-point sums.
 */
#include "core/World/Tint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace dioravel {
namespace {

constexpr SunTimes equinoxDay { 6.5, 18.5 };

void expectTint(const Tint& actual, const Tint& expected)
{
    EXPECT_NEAR(actual.r, expected.r, 1e-9);
    EXPECT_NEAR(actual.g, expected.g, 1e-9);
    EXPECT_NEAR(actual.b, expected.b, 1e-9);
    EXPECT_NEAR(actual.f, expected.f, 1e-9);
}

TEST(Tint, TimeOfDay)
{
    // The first argument is in minutes while the sun times are in hours, hence the factor 60.
    expectTint(Tint::at(12.5 * 60, 0.55, equinoxDay), Tint::neutral());
    expectTint(Tint::at(0, 0.55, equinoxDay), { 0.10, 0.14, 0.40, 0.55 });
    // At sunset: half night, full warmth.
    expectTint(Tint::at(18.5 * 60, 0.35, equinoxDay), { 0.55, 0.345, 0.325, 0.3 });
}

TEST(Tint, LayingOneOverAnother)
{
    expectTint(Tint::gloom(0).over(Tint::neutral()), Tint::neutral());
    expectTint(Tint::neutral().over(Tint::at(0, 0.35, equinoxDay)), { 0.10, 0.14, 0.40, 0.35 });
    Tint top { 1, 0, 0, 0.5 };
    Tint bottom { 0, 0, 1, 0.5 };
    // The combined factor is 1 - 0.5 * 0.5 = 0.75; red weighs 0.5 / 0.75 and blue 0.25 / 0.75.
    expectTint(top.over(bottom), { 2.0 / 3, 0, 1.0 / 3, 0.75 });
    // A combined factor of 0.0001 or less is neutral, with no division by it.
    expectTint(Tint { 0, 0, 0, 0.00004 }.over({ 0, 0, 0, 0.00004 }), Tint::neutral());
}

}
}
