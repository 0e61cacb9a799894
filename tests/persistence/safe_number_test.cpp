/*
 * Checks that SafeInt and SafeFloat act like int and float in arithmetic, comparison, text and
 * JSON, while their bytes in memory never show the plain number. Value() gives the number back,
 * and the tests compare through it or through the holder's own operators.
 */
#include "persistence/safe_number.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

namespace hd {
namespace {

TEST(SafeNumber, ArithmeticActsOnThePlainNumber) {
    SafeInt a = 7;
    SafeInt b = -3;
    EXPECT_EQ((a + b).Value(), 4);
    EXPECT_EQ((a - b).Value(), 10);
    EXPECT_EQ((a + 5).Value(), 12);
    EXPECT_EQ((5 - a).Value(), -2);
    EXPECT_EQ((a - 5).Value(), 2);
    EXPECT_EQ((5 + a).Value(), 12);

    SafeFloat f = 1.5f;
    EXPECT_FLOAT_EQ((f + 0.25f).Value(), 1.75f);
    EXPECT_FLOAT_EQ((2.f - f).Value(), 0.5f);
    EXPECT_FLOAT_EQ((f - SafeFloat(3)).Value(), -1.5f);
}

TEST(SafeNumber, SteppingGivesANewValueAndLeavesCopiesAlone) {
    SafeInt counter = 1;
    // Stepping the counter through 2, 3, 2 and back to 1 must not reach this copy through shared
    // storage.
    SafeInt copy = counter;
    EXPECT_EQ((counter++).Value(), 1);
    EXPECT_EQ(counter.Value(), 2);
    EXPECT_EQ((++counter).Value(), 3);
    EXPECT_EQ((--counter).Value(), 2);
    EXPECT_EQ((counter--).Value(), 2);
    EXPECT_EQ(counter.Value(), 1);
    EXPECT_EQ(copy.Value(), 1);

    SafeFloat f = 0.5f;
    ++f;
    EXPECT_FLOAT_EQ(f.Value(), 1.5f);
}

TEST(SafeNumber, WholeNumbersWrapOnOverflow) {
    // Signed overflow is undefined for a plain int in C++, so the wrap from 2147483647 to
    // -2147483648 is a promise the holder has to make itself.
    SafeInt top = std::numeric_limits<int>::max();
    EXPECT_EQ((top + 1).Value(), std::numeric_limits<int>::min());
    SafeInt bottom = std::numeric_limits<int>::min();
    EXPECT_EQ((bottom - 1).Value(), std::numeric_limits<int>::max());
}

TEST(SafeNumber, ComparesWithHoldersAndPlainNumbers) {
    SafeInt two = 2, three = 3;
    EXPECT_TRUE(two < three && three > two && two <= 2 && two >= 2 && two == 2 && two != three);
    EXPECT_TRUE(1 < two && 3 > two && 2 == two);
    EXPECT_TRUE(two.Equals(SafeInt(2)));
    EXPECT_FALSE(two.Equals(three));
    SafeFloat half = 0.5f;
    EXPECT_TRUE(half < 1 && half > 0.25f && half == 0.5f && half != SafeFloat(0.75f));
}

TEST(SafeNumber, TextIsTheNumbersShortestForm) {
    EXPECT_EQ(SafeInt(-42).ToString(), "-42");
    EXPECT_EQ(SafeFloat(0.1f).ToString(), "0.1");
    EXPECT_EQ(SafeFloat(1.5f).ToString(), "1.5");
    // ToString drops the ".0" that the record JSON writes for a whole float.
    EXPECT_EQ(SafeFloat(100).ToString(), "100");
}

TEST(SafeNumber, MemoryDoesNotHoldThePlainNumber) {
    for (int value : {0, 1, 1234567, -1}) {
        SafeInt held = value;
        // The holder is viewed as 32-bit words, and none may equal the number. The values 0 and -1
        // matter because untouched or filled memory would match them. Copying with memcpy avoids
        // reading the object through a pointer of another type.
        uint32_t words[sizeof(SafeInt) / 4];
        std::memcpy(words, &held, sizeof(held));
        for (uint32_t w : words) EXPECT_NE(w, uint32_t(value));
        EXPECT_EQ(held.Value(), value);
    }
    // Equal numbers are not stored alike either.
    SafeFloat a = 3.f, b = 3.f;
    // Storage therefore depends on more than the number, so holders must be compared with ==,
    // never by their bytes.
    EXPECT_NE(std::memcmp(&a, &b, sizeof(a)), 0);
}

TEST(SafeNumber, JsonFormIsThePlainNumber) {
    EXPECT_EQ(nlohmann::ordered_json(SafeInt(12)).dump(), "12");
    EXPECT_EQ(nlohmann::ordered_json(SafeFloat(2.5f)).dump(), "2.5");
    EXPECT_EQ(nlohmann::ordered_json::parse("-9").get<SafeInt>(), -9);
    EXPECT_FLOAT_EQ(nlohmann::ordered_json::parse("0.75").get<SafeFloat>().Value(), 0.75f);
}

}  // namespace
}  // namespace hd
