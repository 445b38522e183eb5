// The hand input of the manual mode: a direction or zenith box confirmed empty is asked
// again, as text that is no angle is; only a cancelled box is taken as 0.

#include <gtest/gtest.h>

#include "foundation/angles.h"
#include "foundation/number_text.h"
#include "platform/clock.h"
#include "tests/instrument/test_driver.h"
#include "tests/support/scripted_dialogs.h"

namespace {

struct Typed {
    std::vector<std::string> texts;  // each confirmed with OK, the last one accepted
    std::size_t asked;
};

TEST(HandInput, AnEmptyConfirmedAngleIsAskedAgain)
{
    const Typed cases[] = {
        {{"", "10.3000"}, 2},
        {{"  ", "abc", "", "0"}, 4},
        {{"10.3000"}, 1},
    };
    for (const bool zenith : {false, true}) {
        for (const Typed& c : cases) {
            SCOPED_TRACE(c.texts.front() + (zenith ? " V" : " Hz"));
            SystemClock clock;
            ScriptedDialogs dialogs;
            TTestDriver d{clock, dialogs, 3, "", false};
            for (const std::string& t : c.texts) dialogs.input(t);
            EXPECT_TRUE(zenith ? d.AskV(0) : d.AskHz());
            EXPECT_EQ(dialogs.askedCount(), c.asked);
            const std::string value = zenith ? d.ReplyValues.at(1) : d.ReplyValues.at(0);
            EXPECT_EQ(value, FloatToStrFmt(DmsTextToRad(c.texts.back()), 12, 10));
        }
    }
}

TEST(HandInput, ACancelledBoxAfterAnEmptyOneStillGivesZero)
{
    SystemClock clock;
    ScriptedDialogs dialogs;
    TTestDriver d{clock, dialogs, 3, "", false};
    dialogs.input("").cancelInput();
    EXPECT_FALSE(d.AskHz());
    EXPECT_EQ(d.ReplyValues, std::vector<std::string>{"0.0000000000"});
    dialogs.input("").cancelInput();
    EXPECT_FALSE(d.AskV(2));
    EXPECT_EQ(d.ReplyValues.at(1), "0.0000000000");
    EXPECT_EQ(dialogs.askedCount(), 4u);
}

}  // namespace
