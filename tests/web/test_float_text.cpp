// The trace's own float formatter against std::to_chars: builds whose library
// lacks to_chars for float must write the very same trace.
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <random>

static std::string ToChars(float v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

static float FromBits(uint32_t b) {
    float f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

TEST(FloatText, EdgeValuesMatchToChars) {
    const float values[] = {
        0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, 0.2f, 0.3f, 1.5f, 2.5f, 99.5f, 100.0f,
        1e5f, 1e6f, 123456.0f, 1234567.0f, 12345678.0f, 16777216.0f, 16777217.0f, 3e10f,
        1e-4f, 1e-5f, 0.001f, 0.00123f, 1.17549435e-38f, FLT_MIN, FLT_MAX, -FLT_MAX,
        FLT_TRUE_MIN, 2 * FLT_TRUE_MIN, FLT_EPSILON, 33554432.0f, 1099511627776.0f,
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        std::nanf(""), -std::nanf(""), 320.25f, 479.999f, 6.2831855f, 0.70710677f};
    for (float v : values) EXPECT_EQ(ShortestFloatText(v), ToChars(v)) << "bits of " << ToChars(v);
}

// Powers of two are where a float's neighbours lie unevenly about it, the
// one case where the nearest digits of a length can miss.
TEST(FloatText, PowersOfTwoAndTheirNeighbours) {
    for (int e = -149; e <= 127; ++e) {
        const float p = std::ldexp(1.0f, e);
        for (float v : {p, std::nextafter(p, 0.0f), std::nextafter(p, INFINITY)})
            ASSERT_EQ(ShortestFloatText(v), ToChars(v)) << "2^" << e;
    }
}

TEST(FloatText, SpreadOfBitPatterns) {
    std::mt19937 rng(20261220);
    for (int i = 0; i < 300000; ++i) {
        const float v = FromBits(rng());
        ASSERT_EQ(ShortestFloatText(v), ToChars(v)) << "bits " << std::hex << rng();
    }
    // Small whole numbers and quarters, as the game's rectangles hold.
    for (int i = -5000; i <= 5000; ++i) {
        const float v = i * 0.25f;
        ASSERT_EQ(ShortestFloatText(v), ToChars(v));
    }
}
