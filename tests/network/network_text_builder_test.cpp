/*
 * Checks BuildNetworkText, which turns station files in a folder into network text lines. Each
 * test gets a new folder from mkdtemp, removed afterwards, and Write ends every line with CRLF. A
 * field that holds no number empties the whole build and names the file and line in the refusal.
 */
#include "network/network_text_parser.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class StationFolder : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "netw-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs pattern's writable buffer;
        // it returns null on failure.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    void Write(const std::string& name, const std::vector<std::string>& lines) const {
        std::ofstream out(std::filesystem::path(dir) / name, std::ios::binary);
        for (const std::string& line : lines) out << line << "\r\n";
    }
    std::string dir;
};

TEST_F(StationFolder, StationFilesBecomeStationBlocks) {
    Write("STN1", {"*STN1", "@Stn1", "P1,0.000000,4,90.0000,4,100.0000,4,99.9990,1.2340,4",
                   "P2,45.000000,4,90.1000,4,80.0000,4"});
    Write("EMPTY", {"*EMPTY", "@EMPTY"});
    Write("NORESULT", {"*NORESULT", "P1,1,2"});

    // Only STN1 yields lines here: MISSING has no file, EMPTY and NORESULT give nothing, and .. is
    // the parent folder.
    const std::vector<std::string> text =
        BuildNetworkText(dir, {"MISSING", "EMPTY", "NORESULT", "STN1", ".."});
    // P1's ten-field row gives L from field 1, S from field 7 and H from field 8, counting the
    // name as field 0. P2's seven-field row gives only its L line, and the station line keeps the
    // case of @Stn1.
    EXPECT_EQ(text, (std::vector<std::string>{"Stn1", "P1,L,0.000000", "P1,S,99.9990",
                                              "P1,H,1.2340", "P2,L,45.000000"}));
    EXPECT_TRUE(BuildNetworkText(dir, {}).empty());
}

// A result line edited by hand: its letters would be a direction or distance of 0 in the
// text (or in the merge of two files of one station). Nothing is built, and the file and
// the line are named.
TEST_F(StationFolder, AResultLineThatHoldsNoNumberBuildsNothing) {
    const std::string good = "P1,0.000000,4,90.0000,4,100.0000,4,99.9990,1.2340,4";
    for (const std::string broken : {"P2,45.0O0000,4,90.1000,4,80.0000,4", "P2,45.000000,4,90.1000,4,80.0000,4,8O.0,0.5,4",
                                     "P2,45.000000,x,90.1000,4,80.0000,4", "P2,,4,90.1000,4,80.0000,4"}) {
        SCOPED_TRACE(broken);
        Write("STN1", {"*STN1", "@Stn1", good});
        Write("STN2", {"*STN2", "x", "@STN2", good, "", broken});
        std::string refusal = "old";
        EXPECT_TRUE(BuildNetworkText(dir, {"STN1", "STN2"}, &refusal).empty());
        EXPECT_EQ(refusal.rfind((std::filesystem::path(dir) / "STN2").string() + ", line 6: ", 0), 0u) << refusal;
        EXPECT_FALSE(BuildNetworkText(dir, {"STN1"}, &refusal).empty());
        // A build that succeeds resets the refusal to empty, overwriting the earlier text.
        EXPECT_EQ(refusal, "");
    }
}

}  // namespace
