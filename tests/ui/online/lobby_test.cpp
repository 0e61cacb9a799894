// The lobby's rows, prompts and panels, without drawing or a network.
#include "online/room_name.h"
#include "ui/online/lobby.h"

#include <gtest/gtest.h>

namespace hd {
namespace {

// Builds a room as the server lists it. The name is packed into the RoomName record, because the
// lobby unpacks that record to get the title it shows.
net::RoomInfo Room(uint32_t id, const std::string& name, int players, int limit, bool password = false,
                   bool visible = true) {
    net::RoomInfo r;
    r.id = id;
    r.name = RoomName(name, "").GetRoonJson();
    r.playerCount = players;
    r.maxPlayers = limit;
    r.hasPassword = password;
    r.isVisible = visible;
    return r;
}

// Collects what the lobby asks for instead of doing it. The callbacks capture this, so the
// recorder must outlive the actions and stay where it is.
struct Recorder {
    std::vector<std::string> sounds;
    std::vector<std::pair<uint32_t, std::string>> joins;
    std::vector<std::tuple<std::string, int, std::string>> creates;
    LobbyActions Actions() {
        LobbyActions a;
        a.tap = [this] { sounds.push_back("tap"); };
        a.alarm = [this] { sounds.push_back("alarm"); };
        a.join = [this](const net::RoomInfo& r, const std::string& p) { joins.emplace_back(r.id, p); };
        a.create = [this](const std::string& n, int players, const std::string& p) { creates.emplace_back(n, players, p); };
        return a;
    }
};

// Flattens each row into one string, such as "Vault 2/3 locked", so a whole list is compared at
// once and a mismatch prints readably.
std::vector<std::string> Titles(const OnlineMenu& menu) {
    std::vector<std::string> out;
    for (const NetRoom& r : menu.roomItems) out.push_back(r.title + " " + r.nnplayers + (r.havePassword ? " locked" : ""));
    return out;
}

TEST(Lobby, RowsFollowTheListFullRoomsDropOutAndSearchLooksAtTheShownNameOnly) {
    net::RoomInfo odd;
    odd.id = 9;
    // A plain name instead of the packed record, as a room made by something else would have; it
    // must be left out without upsetting the others.
    odd.name = "not a room name";
    odd.maxPlayers = 4;
    // The steps run in order on one menu, so each begins with the rows the step before left. That
    // is how rows that change or vanish are tested.
    const struct {
        const char* what;
        std::string search;
        std::vector<net::RoomInfo> rooms;
        std::vector<std::string> rows;
    } steps[] = {
        {"filling and locked rooms are listed; full, hidden and foreign ones are not",
         "",
         {Room(1, "Bunker", 1, 4), Room(2, "Vault", 2, 3, true), Room(3, "Full", 3, 3), Room(4, "Hidden", 1, 4, false, false),
          odd},
         {"Bunker 1/4", "Vault 2/3 locked"}},
        {"a listed room that fills up goes at the next update",
         "",
         {Room(1, "Bunker", 2, 4), Room(2, "Vault", 3, 3, true)},
         {"Bunker 2/4"}},
        {"a room gone from the list goes", "", {Room(2, "Vault", 1, 3, true)}, {"Vault 1/3 locked"}},
        {"search in the shown name", "unk", {Room(1, "Bunker", 1, 4), Room(5, "Den", 1, 2)}, {"Bunker 1/4"}},
        {"the room-name record's member names are not searched", "name", {Room(1, "Bunker", 1, 4)}, {}},
    };
    OnlineMenu menu;
    for (const auto& s : steps) {
        // The search is applied while the list is updated, so it has to be set first.
        menu.search = s.search;
        menu.OnRoomListUpdate(s.rooms);
        EXPECT_EQ(Titles(menu), s.rows) << s.what;
    }
}

TEST(Lobby, AClickJoinsAtOnceAsksForAPasswordOrDoesNothingForAFullRoom) {
    Recorder rec;
    const LobbyActions actions = rec.Actions();
    OnlineMenu menu;
    menu.OnRoomListUpdate({Room(1, "Open", 1, 4), Room(2, "Locked", 1, 4, true)});
    menu.onItemClick(0, actions);
    ASSERT_EQ(rec.joins.size(), 1u);
    // An open room is joined with an empty password.
    EXPECT_EQ(rec.joins[0], std::make_pair(1u, std::string()));
    menu.onItemClick(1, actions);
    // The locked room has not been joined yet: the click only opens the prompt, which remembers
    // the room for Aplay.
    EXPECT_EQ(rec.joins.size(), 1u);
    ASSERT_TRUE(menu.inputPassword.shown);
    EXPECT_EQ(menu.inputPassword.room.id, 2u);

    menu.inputPassword.pas = "secret";
    menu.inputPassword.Aplay(actions);
    ASSERT_EQ(rec.joins.size(), 2u);
    EXPECT_EQ(rec.joins[1], std::make_pair(2u, std::string("secret")));
    // The clicks before have already recorded sounds; clearing them leaves only what the refusal
    // adds.
    rec.sounds.clear();
    menu.inputPassword.Refused(actions);
    EXPECT_TRUE(menu.inputPassword.shown) << "a wrong password closed the prompt";
    EXPECT_EQ(rec.sounds, std::vector<std::string>{"alarm"});
    menu.inputPassword.Cancel();
    EXPECT_FALSE(menu.inputPassword.shown);

    // Changes the row's own copy of the room and not the list, because an update would drop the
    // full room and leave nothing to click.
    menu.roomItems[0].roomInfo.playerCount = 4;  // filled up since the last list
    menu.onItemClick(0, actions);
    // There are only two rows, so index 7 is past the end and must be ignored.
    menu.onItemClick(7, actions);
    EXPECT_EQ(rec.joins.size(), 2u);
}

TEST(Lobby, CreatingNeedsANameAndOptionIMeansIPlusTwoPlayers) {
    Recorder rec;
    const LobbyActions actions = rec.Actions();
    CreateRoomMenu create;
    create.shown = true;
    // The name is still empty, so this sounds the alarm and creates nothing.
    create.Apply(actions);
    EXPECT_TRUE(rec.creates.empty());
    EXPECT_EQ(rec.sounds, std::vector<std::string>{"alarm"});
    for (const auto& [option, players] : std::vector<std::pair<int, int>>{{0, 2}, {1, 3}, {2, 4}}) {
        // All fields are set again in each round, so no case depends on what Apply leaves behind.
        create.nameRoom = "Den";
        create.passwordField = "pw";
        create.nnplayers = option;
        create.Apply(actions);
        ASSERT_FALSE(rec.creates.empty());
        EXPECT_EQ(rec.creates.back(), std::make_tuple(std::string("Den"), players, std::string("pw"))) << option;
    }
    // Closing also empties the name and the password, so the next opening does not show the old
    // ones.
    create.Close(actions);
    EXPECT_FALSE(create.shown);
    EXPECT_TRUE(create.nameRoom.empty());
    EXPECT_TRUE(create.passwordField.empty());
}

TEST(Lobby, ConnectingDotsCycleThreeTimesASecondAndCancelComesAfterFiveSeconds) {
    // The number of dots is the whole part of seconds * 3, modulo 4. At 0.7 s that is 2, at 1.34 s
    // it is 4 and wraps to none, and at 2.1 s it is 6 and gives two again.
    const struct {
        double seconds;
        const char* text;
    } dots[] = {{0, "Connecting"}, {0.34, "Connecting ."}, {0.7, "Connecting . ."}, {1.0, "Connecting . . ."},
                {1.34, "Connecting"}, {2.1, "Connecting . ."}};
    for (const auto& d : dots) EXPECT_EQ(ConnectingDialogue::ConnectText(d.seconds), d.text) << d.seconds;

    ConnectingDialogue dialogue;
    dialogue.Show();
    // Fifty steps of 0.1 s make up the five seconds, and the limit has to be passed, not just
    // reached; the step after the loop does that.
    for (int i = 0; i < 50; ++i) dialogue.Update(0.1f, i * 0.1, "Connecting");
    EXPECT_FALSE(dialogue.cancelShown) << "after exactly 5 s";
    dialogue.Update(0.1f, 5.1, "ConnectedToServer");
    EXPECT_TRUE(dialogue.cancelShown);
    EXPECT_EQ(dialogue.status, "Status: ConnectedToServer");
    dialogue.Show();
    EXPECT_FALSE(dialogue.cancelShown) << "shown again, the wait starts again";
}

// A row's Disconnect flag depends on two things together: whether the local player is the master,
// and whether the row is someone else's.
TEST(Lobby, OnlyTheMasterMayKickAndNeverItself) {
    const auto player = [](int actor, const char* name, bool local) {
        net::NetPlayer p;
        p.actorNumber = actor;
        p.nickname = name;
        p.isLocal = local;
        return p;
    };
    // The rows keep the order of the entries and are not sorted by actor number: Clara, with
    // number 3, comes first, and the local player Anna comes last.
    const std::vector<std::pair<int, net::NetPlayer>> entries = {{11, player(3, "Clara", false)},
                                                                 {12, player(2, "Boris", false)},
                                                                 {10, player(1, "Anna", true)}};
    OnlineSettingMenu menu;
    // The count is taken from the two numbers passed in, here 3 of 4, and the final true says that
    // the local player is the master.
    menu.Show(entries, 3, 4, true);
    EXPECT_EQ(menu.count, "3 / 4");
    ASSERT_EQ(menu.shownRows, 3u);
    EXPECT_EQ(menu.playerLists[0].Nmae, "Clara");
    EXPECT_TRUE(menu.playerLists[0].Disconnect);
    EXPECT_TRUE(menu.playerLists[1].Disconnect);
    EXPECT_FALSE(menu.playerLists[2].Disconnect) << "the master's own row";
    // The same menu goes from three rows to one, so the rows left from the first call must no
    // longer count as shown.
    menu.Show({entries[2]}, 1, 4, false);
    EXPECT_EQ(menu.shownRows, 1u) << "rows beyond the entries are hidden";
    EXPECT_FALSE(menu.playerLists[0].Disconnect) << "not the master";
    EXPECT_EQ(menu.count, "1 / 4");
}

}  // namespace
}  // namespace hd
