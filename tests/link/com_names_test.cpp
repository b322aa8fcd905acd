/*
 * Checks how COM numbers and Windows-style names turn into Linux device paths, and which ports
 * count as present. The tests of the built-in mapping clear ORVANTIS_PORT_DIR first, since a
 * directory set there replaces that mapping. The last test takes the other side through
 * PortFixture, whose directory supplies the ports, and goes on from the path to checking and
 * opening the port.
 */
#include "port_fixture.h"

#include "link/com_names.h"

#include <vector>

namespace {

struct FixedName {
    int port;
    const char* device;
};

class FixedTable : public ::testing::TestWithParam<FixedName> {
protected:
    void SetUp() override { unsetenv("ORVANTIS_PORT_DIR"); }
};

TEST_P(FixedTable, MapsComNumberToLinuxDevice) {
    EXPECT_EQ(ComDevicePath(GetParam().port), GetParam().device);
}

// Each block starts its device numbers at 0: COM10 is 10 - 1 = ttyUSB9, COM20 is 20 - 11 =
// ttyACM9, COM29 is 29 - 21 = ttyS8. A number outside 1 to 29 gives an empty path.
INSTANTIATE_TEST_SUITE_P(Ranges, FixedTable,
                         ::testing::Values(FixedName{1, "/dev/ttyUSB0"}, FixedName{10, "/dev/ttyUSB9"},
                                           FixedName{11, "/dev/ttyACM0"}, FixedName{20, "/dev/ttyACM9"},
                                           FixedName{21, "/dev/ttyS0"}, FixedName{29, "/dev/ttyS8"},
                                           FixedName{0, ""}, FixedName{30, ""}, FixedName{-3, ""}));

TEST(PortPath, OnlyTheDevicePrefixFormIsMapped) {
    unsetenv("ORVANTIS_PORT_DIR");
    EXPECT_EQ(ResolvePortPath("\\\\.\\COM3"), "/dev/ttyUSB2");
    EXPECT_EQ(ResolvePortPath("\\\\.\\COM29"), "/dev/ttyS8");
    EXPECT_EQ(ResolvePortPath("/dev/pts/4"), "/dev/pts/4");
    EXPECT_EQ(ResolvePortPath("COM3"), "COM3");
    // With the prefix, the rest must be an exact COM name: a leading zero, trailing text or a
    // number too big for an int gives an empty path, not the text unchanged.
    for (const char* unmapped : {"\\\\.\\", "\\\\.\\COM", "\\\\.\\COM0", "\\\\.\\COM30",
                                 "\\\\.\\COM03", "\\\\.\\COM3x", "\\\\.\\COM-1",
                                 "\\\\.\\COM99999999999999999999"})
        EXPECT_EQ(ResolvePortPath(unmapped), "") << unmapped;
}

TEST(PortPath, NameAndDevicePathAreEachOthersForm) {
    unsetenv("ORVANTIS_PORT_DIR");
    EXPECT_EQ(WindowsDevicePath("COM3"), "\\\\.\\COM3");
    EXPECT_EQ(ResolvePortPath(WindowsDevicePath("COM3")), "/dev/ttyUSB2");
    EXPECT_EQ(PortNameOf(WindowsDevicePath("COM17")), "COM17");
    EXPECT_EQ(PortNameOf("/dev/ttyUSB0"), "/dev/ttyUSB0");
}

// Linux keeps its names, COM1-COM29, whatever the system has besides.
TEST(ComNames, EndAtCom29OnLinux) {
    EXPECT_EQ(ComPortNumber("COM29"), 29);
    EXPECT_EQ(ComPortNumber("COM30"), 0);
    EXPECT_EQ(ComPortNumberInAnyCase("com29"), 29);
    EXPECT_EQ(ComPortNumberInAnyCase("com35"), 0);
    EXPECT_EQ(ComRangeText(), "COM1 to COM29");
    EXPECT_TRUE(SystemComPorts().empty());
    std::vector<int> all;
    for (int n = 1; n <= 29; ++n)
        all.push_back(n);
    EXPECT_EQ(ComPortsToTry(), all);
}

TEST_F(PortFixture, PortDirectoryHoldsTheOnlyPorts) {
    EXPECT_EQ(ComDevicePath(3), (m_dir / "COM3").string());
    EXPECT_EQ(PortExists(3), 1);
    EXPECT_EQ(PortExists(4), 0);
    EXPECT_EQ(CheckPortAccess(4), PortAccess::Missing);
    EXPECT_EQ(OpenPort("\\\\.\\COM3", 9600), 1);
    EXPECT_EQ(OpenPort("\\\\.\\COM4", 9600), 0);
}

} // namespace
