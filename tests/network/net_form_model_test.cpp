/*
 * Checks TnetFormModel without a window. The tests cover loading network text, the there-and-back
 * tables of height and distance differences with their k·√km limit, refusal of a k or known
 * coordinate that is no number, browsing a station's block for distances and an angle, closure by
 * grade, and saving into a TRAVNET folder. The model keeps a store built by LoadNetworkText, or by
 * text handed to ThereAndBackRows or MakeLoopNet. A call given empty text reads that store, and
 * Closure needs MakeLoopNet to have run first.
 */
#include "network/net_form_model.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foundation/field_split.h"
#include "foundation/paths.h"
#include "tests/support/temp_dir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

std::vector<std::string> Fixture(const std::string& name) {
    // An empty list records a failure naming the fixture but is still returned, so the test goes
    // on with no lines.
    const std::vector<std::string> lines = LoadListIfExists(JoinPath(RONDAVO_TEST_DATA, "network", name));
    EXPECT_FALSE(lines.empty()) << name;
    return lines;
}

// Two stations 1000 m apart with a there-and-back height difference.
std::vector<std::string> HeightPair(const std::string& forward, const std::string& back) {
    // Both distances are 1000 m, so the limit k·√1 km is k mm itself.
    return {"P1", "P2,S,1000.0000", "P2,H," + forward, "P2", "P1,S,1000.0000", "P1,H," + back};
}

TEST(NetFormModelThereAndBack, HeightLimitIsKTimesRootOfKilometres) {
    struct Case {
        const char* what;
        std::vector<std::string> text;
        std::string k;
        std::string verdict;
        std::string difference;
    };
    // Worked case: 0.5000 + (−0.5400) = −0.0400 m gives −40.0 mm against a limit of 40·√1 = 40,
    // and it passes, so a difference equal to the limit counts as within. With no distance row the
    // kilometres are 0 and the limit is 0, so only an exact closure passes.
    const std::vector<Case> cases = {
        {"40.0 mm on 1 km is at the limit", HeightPair("0.5000", "-0.5400"), "40", "√", "-40.0"},
        {"40.1 mm on 1 km is over it", HeightPair("0.5000", "-0.5401"), "40", "×", "-40.1"},
        {"the same pair under the second grade", HeightPair("0.5000", "-0.5100"), "10", "√", "-10.0"},
        {"a pair without a distance row has the limit 0",
         {"P1", "P2,H,0.5000", "P2", "P1,H,-0.5010"}, "40", "×", "-1.0"},
        {"... unless it closes exactly", {"P1", "P2,H,0.5000", "P2", "P1,H,-0.5000"}, "40", "√", "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TnetFormModel model;
        model.LoadNetworkText(c.text);
        // Columns are verdict, start, end, forward, back, difference in mm, and the other
        // quantity. false asks for the height table, and empty text reads the loaded store.
        const Rows rows = model.ThereAndBackRows(false, c.k, {});
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0], c.verdict);
        EXPECT_EQ(rows[0][1], "P1");
        EXPECT_EQ(rows[0][2], "P2");
        EXPECT_EQ(rows[0][5], c.difference);
    }
}

TEST(NetFormModelThereAndBack, LoopOfFourStationsInBothModes) {
    TnetFormModel model;
    model.LoadNetworkText(Fixture("netwin_loop4.txt"));

    const Rows heights = model.ThereAndBackRows(false, "40", {});
    // In the height table column 5 is forward plus back: −1.3340 + 1.3460 = 12.0 mm for L2–L3,
    // inside 40·√0.158 = 15.9 mm.
    const Rows expected = {
        {"√", "L1", "L4", "0.5000", "-0.5000", "0.0", "181.108"},
        {"√", "L1", "L2", "1.2340", "-1.2380", "-4.0", "200.001"},
        {"√", "L2", "L3", "-1.3340", "1.3460", "12.0", "158.114"},
        {"√", "L3", "L4", "0.6000", "-0.6000", "0.0", "231.947"},
    };
    EXPECT_EQ(heights, expected);
    // The second grade's k = 10: 12 mm over 158 m (limit 4.0 mm) fails.
    EXPECT_EQ(model.ThereAndBackRows(false, "10", {})[2][0], "×");
    EXPECT_EQ(model.ThereAndBackRows(false, "10", {})[1][0], "√");

    // In the distance table column 5 is back minus forward: 200.0000 − 200.0030 = −3.0 mm. The
    // verdict cell is left empty, and the last column is the mean size of the two heights, (1.2340
    // + 1.2380) / 2 = 1.236.
    const Rows distances = model.ThereAndBackRows(true, "40", {});
    ASSERT_EQ(distances.size(), 4u);
    EXPECT_EQ(distances[1], (std::vector<std::string>{"", "L1", "L2", "200.0030", "200.0000", "-3.0", "1.236"}));
    EXPECT_EQ(distances[3], (std::vector<std::string>{"", "L3", "L4", "231.9463", "231.9483", "2.0", "0.600"}));
    // The title names the last column, which shows the other quantity, so the distance table's
    // title is the height header.
    EXPECT_EQ(TnetFormModel::ThereAndBackTitle(true), "高差");
    EXPECT_EQ(TnetFormModel::ThereAndBackTitle(false), "距离");
}

TEST(NetFormModelThereAndBack, OneWayPairsAreLeftOutAndAnEmptyStoreIsLoadedFirst) {
    // This model has loaded nothing. The text handed to the call is loaded first and stays as the
    // store for the next call.
    TnetFormModel model;
    // The connecting traverse: A-B and C-D height differences were taken from one end only.
    const Rows rows = model.ThereAndBackRows(false, "40", Fixture("netwin_connecting.txt"));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0][1] + "-" + rows[0][2], "T1-B");
    EXPECT_EQ(rows[0][5], "-3.0");
    EXPECT_EQ(rows[1][1] + "-" + rows[1][2], "T1-T2");
    EXPECT_EQ(rows[2][1] + "-" + rows[2][2], "T2-C");
    // Distances: B-T1 and T2-C from both ends, T1-T2 with its planted 10 mm.
    const Rows distances = model.ThereAndBackRows(true, "40", {});
    ASSERT_EQ(distances.size(), 3u);
    EXPECT_EQ(distances[1][5], "-10.0");
}

// A k the box does not hold as a number gives no table and the box's notice, rather than
// a limit of 0 that fails every pair; the distance table does not read k.
TEST(NetFormModelThereAndBack, AKThatIsNoNumberIsRefused) {
    struct Case {
        const char* k;
        bool refused;
    };
    // Only plain numbers pass. The blanks around " 25 " are dropped and "0" passes, while "4,0",
    // "40mm" and blank text are refused.
    for (const Case& c : {Case{"abc", true}, Case{"40mm", true}, Case{"", true}, Case{"  ", true},
                          Case{"4,0", true}, Case{"40", false}, Case{" 25 ", false}, Case{"0", false}}) {
        SCOPED_TRACE(std::string("k \"") + c.k + "\"");
        TnetFormModel model;
        model.LoadNetworkText(HeightPair("0.5000", "-0.5010"));
        // Preset so the test sees the call write an empty refusal on success.
        std::string refusal = "stale";
        const Rows heights = model.ThereAndBackRows(false, c.k, {}, &refusal);
        EXPECT_EQ(refusal, c.refused ? LevellingKNotNumber : "");
        EXPECT_EQ(heights.size(), c.refused ? 0u : 1u);
        // The distance table ignores k, so it fills and clears the refusal even when k was
        // refused.
        EXPECT_EQ(model.ThereAndBackRows(true, c.k, {}, &refusal).size(), 1u);
        EXPECT_EQ(refusal, "");
    }
    EXPECT_EQ(std::string(LevellingKNotNumber), "往返高差较差的限差必须是数字!");
}

// A coordinate with a letter in it: nothing is parsed from the text, so neither the table
// nor the closure shows values computed with a coordinate of 0.
TEST(NetFormModelText, AKnownCoordinateThatIsNoNumberParsesNothing) {
    std::vector<std::string> text = Fixture("netwin_connecting.txt");
    ASSERT_EQ(text[3], "C,2100.000,1800.000,99.800");
    text[3] = "C,2100.000,18OO.000,99.800";
    const std::string notice = "第4行已知点坐标必须是数字!\r\"C,2100.000,18OO.000,99.800\"";

    TnetFormModel model;
    EXPECT_EQ(model.LoadNetworkText(text), notice);
    // The adjustment object exists but holds no points.
    ASSERT_TRUE(model.NetAdjust);
    EXPECT_EQ(model.NetAdjust->PointCount, 0);
    std::string refusal;
    // Passing the text again parses it again and gives the same notice.
    EXPECT_TRUE(model.ThereAndBackRows(false, "40", text, &refusal).empty());
    EXPECT_EQ(refusal, notice);
    EXPECT_TRUE(model.MakeLoopNet(text, &refusal).empty());
    EXPECT_EQ(refusal, notice);
    // MakeLoopNet refused the text, so Closure has no store and returns nothing.
    EXPECT_FALSE(model.Closure({"A", "B", "T1", "T2", "C", "D"}, 2));

    // Mended, the same text gives what the clean fixture gives.
    text[3] = "C,2100.000,1800.000,99.800";
    EXPECT_EQ(model.LoadNetworkText(text), "");
    EXPECT_EQ(model.ThereAndBackRows(false, "40", {}, &refusal).size(), 3u);
    EXPECT_EQ(model.MakeLoopNet(text, &refusal).size(), 6u);
    EXPECT_EQ(refusal, "");
    EXPECT_EQ(model.Closure({"A", "B", "T1", "T2", "C", "D"}, 0)->fa, "5.00");
}

TEST(NetFormModelBrowse, StationPointsAndTheAngleBetweenThem) {
    const std::vector<std::string> text = {"S", "A,L,0.0000", "A,S,100.0000", "b,L,90.0000",
                                           "B,S,100.0000", "A,H,1.0", "C,L,45.0000", "S2", "X,L,0"};
    // The block runs from the line equal to S up to the next station line S2: that is S plus its
    // six observation lines.
    const std::vector<std::string> block = TnetFormModel::StationBlock(text, "S");
    EXPECT_EQ(block.size(), 7u);
    // Points are the station, then the targets of direction rows in first-seen order. B has only a
    // distance row and is left out; b keeps its letter case.
    EXPECT_EQ(TnetFormModel::ListStationPoints(block), (std::vector<std::string>{"S", "A", "b", "C"}));
    EXPECT_TRUE(TnetFormModel::StationBlock(text, "s").empty()) << "letter case counts";

    // A station and a target named with a blank keep their names, and their distance.
    const std::vector<std::string> named = {"S 1", "A 2,L,0.0000", "A 2,S,100.0000", "B,L,90.0000", "B,S,50.0000"};
    EXPECT_EQ(TnetFormModel::ListStationPoints(named), (std::vector<std::string>{"S 1", "A 2", "B"}));
    EXPECT_EQ(TnetFormModel::DistancesAndAngle(named, "A 2", "S 1", "B").backDistance.value_or("?"), "100.0000");

    TangleDistanceTexts t = TnetFormModel::DistancesAndAngle(block, "A", "S", "B");
    EXPECT_EQ(t.backDistance.value_or("?"), "100.0000");
    EXPECT_EQ(t.foreDistance.value_or("?"), "100.0000");
    // The side follows from the law of cosines with 100 m, 100 m and 90°: √20000 = 141.4214.
    EXPECT_EQ(t.sideDistance.value_or("?"), "141.4214");
    EXPECT_EQ(t.angle.value_or("?"), "90.00000");

    // C has no distance and is no point of the block's coordinates; Z is nowhere.
    t = TnetFormModel::DistancesAndAngle(block, "B", "S", "Z");
    EXPECT_EQ(t.backDistance.value_or("?"), "100.0000");
    EXPECT_FALSE(t.foreDistance || t.sideDistance || t.angle);
    // With the station Z unknown, no distance to it and no angle is found, but the side between B
    // and A still is.
    t = TnetFormModel::DistancesAndAngle(block, "B", "Z", "A");
    EXPECT_FALSE(t.backDistance || t.foreDistance || t.angle);
    EXPECT_EQ(t.sideDistance.value_or("?"), "141.4214");
}

TEST(NetFormModelClosure, RefusesWhatItCannotClose) {
    TnetFormModel model;
    const std::vector<std::string> connecting = {"A", "B", "T1", "T2", "C", "D"};
    EXPECT_FALSE(model.Closure(connecting, 2)) << "no loop store before \"？\"";

    model.MakeLoopNet(Fixture("netwin_connecting.txt"));
    ASSERT_TRUE(model.Closure(connecting, 2));
    EXPECT_TRUE(model.Closure({" a", "b ", "t1", "", "T2", "c", "d"}, 2)) << "trimmed, upper-cased, empty cells skipped";
    // Two names are too few to close.
    EXPECT_FALSE(model.Closure({"A", "B"}, 2));
    EXPECT_FALSE(model.Closure({"A", "", "B", " "}, 2));
    // Positions 0, 1, 4 and 5 are the two names at each end of the traverse. An unknown name in
    // any of them refuses the closure.
    for (std::size_t i : {0u, 1u, 4u, 5u}) {
        std::vector<std::string> names = connecting;
        names[i] = "Q9";
        SCOPED_TRACE(i);
        EXPECT_FALSE(model.Closure(names, 2));
    }
}

TEST(NetFormModelClosure, LimitByGradeShownWithOneDecimalComparedUnrounded) {
    TnetFormModel model;
    model.MakeLoopNet(Fixture("netwin_connecting.txt"));
    // Seven names: five stations.
    const std::vector<std::string> seven = {"A", "B", "T1", "T2", "T1", "C", "D"};
    struct Case {
        int item;
        std::string limit;
    };
    // The limits fit 2, 2.6, 3.6, 5 and 8 times √5 for five stations. For example, 2·√5 = 4.47
    // shows as 4.5, and 5·√5 = 11.18 shows as 11.2.
    for (const Case& c : {Case{0, "4.5"}, Case{1, "5.8"}, Case{2, "8.0"}, Case{3, "11.2"}, Case{4, "17.9"}}) {
        SCOPED_TRACE(c.item);
        const auto closure = model.Closure(seven, c.item);
        ASSERT_TRUE(closure);
        EXPECT_EQ(closure->limit, c.limit);
    }

    // Six names, so four stations. Item 0 gives 2·√4 = 4.0, which fa 5.00 exceeds; item 2 gives
    // 3.6·√4 = 7.2 and passes.
    const auto connecting = model.Closure({"A", "B", "T1", "T2", "C", "D"}, 0);
    ASSERT_TRUE(connecting);
    EXPECT_EQ(connecting->fa, "5.00");
    EXPECT_EQ(connecting->limit, "4.0");
    EXPECT_FALSE(connecting->within);
    EXPECT_TRUE(model.Closure({"A", "B", "T1", "T2", "C", "D"}, 2)->within);

    // Grade indexes 0 and 3 give the same k values the window's first radio group writes into its
    // box.
    EXPECT_EQ(TnetFormModel::LevellingGradeK(0), "10");
    EXPECT_EQ(TnetFormModel::LevellingGradeK(3), "60");
    EXPECT_EQ(TnetFormModel::PlaneGradeCode(1), 25);
    EXPECT_EQ(TnetFormModel::PlaneGradeCode(4), 5);
}

TEST(NetFormModelSave, TravnetOnlyBelowAnExistingProjectFolder) {
    std::error_code ec;
    // Recorded first so the check only asks that no /TRAVNET was made, whether or not the machine
    // already had one.
    const bool rootHadTravnet = std::filesystem::exists("/TRAVNET", ec);

    TnetFormModel model;
    // With no project folder set, PrepareSave gives empty text and creates nothing.
    EXPECT_EQ(model.PrepareSave(true), "");
    EXPECT_EQ(std::filesystem::exists("/TRAVNET", ec), rootHadTravnet) << "no TRAVNET at the root";

    TempDir project;
    ASSERT_TRUE(project.ok());
    // A project path that does not exist is not created.
    model.SetProjectDir(JoinPath(project.path(), "missing", ""));
    model.PrepareSave(true);
    EXPECT_FALSE(std::filesystem::exists(project.file("missing"), ec));

    model.SetProjectDir(project.path());
    EXPECT_EQ(model.PrepareSave(false), project.path());
    EXPECT_FALSE(std::filesystem::exists(project.file("TRAVNET"), ec)) << "only the whole text creates it";
    EXPECT_EQ(model.PrepareSave(true), project.path());
    EXPECT_TRUE(std::filesystem::is_directory(project.file("TRAVNET"), ec));

    const std::string file = JoinPath(project.file("TRAVNET"), "net.txt", "");
    // SaveLines ends every line with CR LF, the empty last line too. It then points ProjectDir at
    // the file's folder and ProjectFolder at the project.
    ASSERT_TRUE(model.SaveLines(file, {"A", "B,L,0", ""}));
    EXPECT_EQ(model.ProjectDir, project.file("TRAVNET"));
    EXPECT_EQ(model.ProjectFolder, project.path());
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "A\r\nB,L,0\r\n\r\n");

    EXPECT_FALSE(model.SaveLines(JoinPath(project.path(), "nowhere", "net.txt"), {"A"}));
    EXPECT_EQ(model.ProjectDir, project.file("TRAVNET")) << "a failed save keeps the folder";
}

}  // namespace
