// The loading tips change every five seconds and wrap; no tips shows nothing.
#include "ui/menus/menu_pieces.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

TEST(Tips, EachShowsForFiveSecondsThenTheNextWrappingToTheFirst) {
    Tips tips;
    tips.tips = {"Tip.1", "Tip.2", "Tip.3"};
    Random random(7);
    for (int i = 0; i < 50; ++i) {
        tips.Start(random);
        EXPECT_GE(tips.index, 0);
        EXPECT_LT(tips.index, 3);
    }
    tips.index = 2;
    tips.time = 0;
    tips.Update(5);
    EXPECT_EQ(tips.current(), "Tip.3") << "exactly five seconds still shows the tip";
    tips.Update(0.1f);
    EXPECT_EQ(tips.current(), "Tip.1") << "after the last, the first";
    EXPECT_EQ(tips.time, 0);

    Tips none;
    none.Start(random);
    none.Update(100);
    EXPECT_EQ(none.current(), "");
}

TEST(DialogeMessage, ShownExactlyWhileSet) {
    DialogeMessage m;
    m.SetMessage(true, "Mail.Full");
    EXPECT_TRUE(m.shown);
    EXPECT_EQ(m.text, "Mail.Full");
    m.SetMessage(false, "");
    EXPECT_FALSE(m.shown);
}

}  // namespace
}  // namespace hd
