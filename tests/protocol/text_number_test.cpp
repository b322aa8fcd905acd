#include "protocol/config_block.h"
#include "protocol/text_number.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace {

const std::string kThirtyDigits(30, '9');

struct DeviceIdCase {
    std::string text;
    std::optional<uint8_t> id;
};

class DeviceIdTest : public ::testing::TestWithParam<DeviceIdCase> {};

// Only a text that names a byte is a device ID: "300" would otherwise be stored as 44, "256"
// as the broadcast address 0 and "-1" as 255.
TEST_P(DeviceIdTest, IsAWholeNumberFrom0To255) {
    EXPECT_EQ(ParseDeviceId(GetParam().text), GetParam().id) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DeviceIdTest,
    ::testing::Values(DeviceIdCase{"0", 0}, DeviceIdCase{"1", 1}, DeviceIdCase{"110", 110},
                      DeviceIdCase{"255", 255}, DeviceIdCase{" 5", 5}, DeviceIdCase{"\t7 \t", 7},
                      DeviceIdCase{"007", 7}, DeviceIdCase{"300", std::nullopt},
                      DeviceIdCase{"256", std::nullopt}, DeviceIdCase{"-1", std::nullopt},
                      DeviceIdCase{"+5", std::nullopt}, DeviceIdCase{"abc", std::nullopt},
                      DeviceIdCase{"", std::nullopt}, DeviceIdCase{"   ", std::nullopt},
                      DeviceIdCase{"5 6", std::nullopt}, DeviceIdCase{"5x", std::nullopt},
                      DeviceIdCase{"0x10", std::nullopt},
                      DeviceIdCase{"\xEF\xBC\x95", std::nullopt},
                      DeviceIdCase{kThirtyDigits, std::nullopt},
                      DeviceIdCase{"-" + kThirtyDigits, std::nullopt}));

// The bounds hold at both ends; the digits' form is that of the device ID above.
TEST(WholeNumber, KeepsWithinItsBounds) {
    EXPECT_EQ(ParseWholeNumber("0", 1, 128), std::nullopt);
    EXPECT_EQ(ParseWholeNumber("1", 1, 128), 1);
    EXPECT_EQ(ParseWholeNumber("128", 1, 128), 128);
    EXPECT_EQ(ParseWholeNumber("129", 1, 128), std::nullopt);
    EXPECT_EQ(ParseWholeNumber("2147483647", 0, INT_MAX), INT_MAX);
    EXPECT_EQ(ParseWholeNumber("2147483648", 0, INT_MAX), std::nullopt);
}

} // namespace
