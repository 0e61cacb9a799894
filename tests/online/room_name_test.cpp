// The room name record: its JSON text is what the server and the lobby read.
#include "online/room_name.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

TEST(RoomName, JsonTextHoldsNameThenPasswordAndReadsBack) {
    const RoomName room("Bunker \"7\"", "s3cret");
    EXPECT_EQ(room.GetRoonJson(), R"({"name":"Bunker \"7\"","password":"s3cret"})");
    RoomName back;
    ASSERT_TRUE(back.SetRoonJson(room.GetRoonJson()));
    EXPECT_EQ(back.name, room.name);
    EXPECT_EQ(back.password, room.password);
}

TEST(RoomName, TextThatIsNotARoomNameIsRefusedWithoutChangingTheRecord) {
    for (const char* text : {"", "Bunker", "[1,2]", R"({"name":5})", R"({"name":"a","password":null})", "{\"name\":"}) {
        RoomName room("Kept", "pw");
        EXPECT_FALSE(room.SetRoonJson(text)) << text;
        EXPECT_EQ(room.name, "Kept") << text;
        EXPECT_EQ(room.password, "pw") << text;
    }
    RoomName partial;
    ASSERT_TRUE(partial.SetRoonJson(R"({"name":"Open"})"));  // no password member: none
    EXPECT_EQ(partial.password, "");
}

}  // namespace
}  // namespace hd
