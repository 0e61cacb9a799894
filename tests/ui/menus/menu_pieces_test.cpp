// The loading tips change every five seconds and wrap; no tips shows nothing. The link button
// and the scrolling picture.
#include "ui/menus/menu_pieces.h"

#include "platform/ui/widgets.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// Update is given the elapsed time directly, so the five-second limit can be tested exactly,
// without an engine.
TEST(Tips, EachShowsForFiveSecondsThenTheNextWrappingToTheFirst) {
    Tips tips;
    tips.tips = {"Tip.1", "Tip.2", "Tip.3"};
    Random random(7);
    // Start picks a random tip; fifty draws check that the index stays within the three.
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
    // The timer restarts from zero and does not carry over the 0.1 s past the limit.
    EXPECT_EQ(tips.time, 0);

    Tips none;
    none.Start(random);
    // With no tips there is no index to wrap, so both calls must cope with an empty list.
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

TEST(URLButton, OpensItsAddressOnlyWhenSetAndSaysWhetherItDid) {
    std::vector<std::string> opened;
    // The opener is a static hook. It is replaced so that no browser starts, and restored before
    // the test ends.
    const auto real = URLButton::open;
    URLButton::open = [&](const std::string& url) -> Result<void> {
        opened.push_back(url);
        // Plays an opener that refuses; ClickURL must turn the error into false.
        if (url.rfind("https://", 0) != 0) return Error{"not a web address"};
        return Ok();
    };
    URLButton button;
    EXPECT_FALSE(button.ClickURL()) << "unset";
    button.urlIOS = "https://other.example";
    EXPECT_FALSE(button.ClickURL()) << "the other platform's address is not used";
    EXPECT_TRUE(opened.empty());
    button.urlAndroid = "https://example.org/page";
    EXPECT_TRUE(button.ClickURL());
    button.urlAndroid = "file:///etc/passwd";
    EXPECT_FALSE(button.ClickURL()) << "a refused address";
    URLButton::open = real;
    // The refused address is listed too: the button hands over what is set and leaves the decision
    // to the opener.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/page", "file:///etc/passwd"}));
}

TEST(UIImageOffset, ScrollsThePictureByDirectionSpeedAndTimeKeepingItsSize) {
    ui::Picture picture;
    picture.uv = ui::Rect{Vec2(0), Vec2(2, 1)};  // the texture twice across
    UIImageOffset scroll;
    scroll.image = &picture;
    scroll.vector = Vec2(1, -0.5f);
    scroll.speed = 0.25f;
    scroll.Update(1);
    EXPECT_NEAR(picture.uv.min.x, 0.25f, 1e-6f);
    // The vertical offset is -0.5 * 0.25 = -0.125, which wraps to 0.875.
    EXPECT_NEAR(picture.uv.min.y, 0.875f, 1e-6f) << "the offset stays within one turn";
    EXPECT_NEAR(picture.uv.size().x, 2, 1e-6f);
    EXPECT_NEAR(picture.uv.size().y, 1, 1e-6f);
    // About 1667 s at a quarter turn per second is some 416 turns across. Without wrapping the
    // offset would grow with them, and a float loses precision as it grows.
    for (int frame = 0; frame < 100000; ++frame) scroll.Update(1.0f / 60);
    EXPECT_GE(scroll.offset.x, 0);
    EXPECT_LT(scroll.offset.x, 1) << "hours of scrolling keep the offset small";
    UIImageOffset without;
    without.Update(1);  // no picture: only the offset moves
    // The default direction and speed move 0.05 across per second.
    EXPECT_NEAR(without.offset.x, 0.05f, 1e-6f);
}

}  // namespace
}  // namespace hd
