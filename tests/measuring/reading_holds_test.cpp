// The measuring run and point learning read each measurement from its reply in one hold
// of the driver. A second caller (another window's weather read) comes in at every end of
// a hold (SecondCaller); where a measurement and its reading were not held together, its
// reply would replace the measurement's before it is read. With the holds in place the run
// leaves the clean run's files byte for byte and point learning fills the clean rows.

#include <gtest/gtest.h>

#include <string>

#include "instrument/leica_geocom.h"
#include "measuring/point_learning.h"
#include "tests/instrument/second_caller.h"
#include "tests/instrument/sim_bench.h"
#include "tests/measuring/run_fixture.h"
#include "tests/support/temp_dir.h"

using namespace rondavo;
using namespace runtest;

namespace reading_holds_test {

// What the main window's "取" sends; its reply has four values where a measurement has
// three, none of them a reading.
bool ReadWeather(TTheodoliteServer& d)
{
    coor_2 tp{0.0, 0.0};
    return d.GetAtmosphere(tp);
}

struct RunCase {
    const char* name;
    sim::Family family;
    const char* model;
    int mode;
    const char* files;  // prefix of the clean run's files
};

}  // namespace reading_holds_test

TEST(ReadingHolds, ARunReadsEveryMeasurementFromItsOwnReply)
{
    const reading_holds_test::RunCase cases[] = {
        {"TPS1200 automatic", sim::Family::Tps1200, "TS30", 2, "tps1200"},
        {"SET aimed by hand", sim::Family::Set, "SET2C", 1, "set"},
    };
    const TTaskSet set = {"3,3,3", "P1,111,1.5,1", "P2,111,1.6,2", "P3,111,1.5,1"};
    for (const reading_holds_test::RunCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The clean runs of the end-to-end test, step for step.
        RunBench b;
        const sim::Scene scene = ThreeTargets(c.family, c.model);
        b.Connect(scene, c.mode);
        b.Prisms();
        b.Plan({set, set});
        if (c.mode == 2) {
            b.Learn(scene);
            b.ui.limits.Edit5 = "2";
        } else {
            b.AimOnPrompt(scene);
            for (int s = 0; s < 2; ++s) {
                for (const char* p : {"P1", "P2", "P3"})
                    b.dialogs.acknowledge(std::string("正镜 测量 方向值 天顶距 距离\r照准 ") + p + " 点后按 OK !");
                for (const char* p : {"P3", "P2", "P1"})
                    b.dialogs.acknowledge(std::string("倒镜 测量 方向值 天顶距 距离\r照准 ") + p + " 点后按 OK !");
            }
        }
        b.dialogs.acknowledge("完成任务!");
        TTheodoliteServer& d = *b.instrument.CurrentDriver;
        SecondCaller second(d, [&] { return reading_holds_test::ReadWeather(d); });

        b.run->btnSVYClick();
        ASSERT_TRUE(b.Finished());
        second.Stop();

        // Kept out inside every hold, let in between them.
        EXPECT_GT(second.Refused(), 0);
        EXPECT_GT(second.GotThrough(), 0);
        const std::string prefix = c.files;
        ExpectFile(b.Path("SURVEY/STN_A"), prefix + "_station.txt");
        ExpectFile(b.RunFolder() + "/STN_A.B1", prefix + "_B1.txt");
        ExpectFile(b.RunFolder() + "/STN_A.B2", prefix + "_B2.txt");
    }
}

namespace reading_holds_test {

sim::Scene AimScene()
{
    sim::Scene s;
    s.family = sim::Family::Tps1200;
    s.atrOn = true;
    s.targets = {sim::TargetDms("P1", 35.1524, 88.2512, 123.4567)};
    return s;
}

}  // namespace reading_holds_test

TEST(ReadingHolds, PointLearningReadsItsAnglesAndDistanceFromTheirOwnReplies)
{
    TempDir project;
    const TLearnSite site{project.path(), "STN_A", 1.45};
    for (bool faceLeft : {true, false}) {
        SCOPED_TRACE(faceLeft ? "face left" : "face right");
        SimBench<TLeicaTPS1200> b(reading_holds_test::AimScene());
        b.station.AimAt(0, faceLeft);
        TLearnRows rows;
        TLearnRow row;
        row[LearnColName] = "P1";
        row[LearnColTargetHeight] = "1.600";
        row[LearnColPrism] = "1";
        rows.push_back(row);
        SecondCaller second(*b.driver, [&] { return reading_holds_test::ReadWeather(*b.driver); });

        EXPECT_TRUE(AimAndMeasure(rows, 1, b.driver.get(), site, {false, false}, b.dialogs).measured);
        second.Stop();

        EXPECT_GT(second.Refused(), 0);
        EXPECT_GT(second.GotThrough(), 0);
        // The face-left angles, and the distances from the measured slope distance.
        EXPECT_EQ(rows[0][LearnColDirection], "35.1524");
        EXPECT_EQ(rows[0][LearnColZenith], "88.2512");
        EXPECT_EQ(rows[0][LearnColHorizDistance], "123.410");
        EXPECT_EQ(rows[0][LearnColHeightDiff], "3.254");
        EXPECT_EQ(b.dialogs.askedCount(), 0u);
    }
}
