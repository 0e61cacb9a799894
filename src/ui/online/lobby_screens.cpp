/*
 * Puts the lobby logic on screen as a component on an object of its own. `Awake` wires the
 * actions, builds the widgets and then chooses between the player list, a no-server notice and
 * connecting. From then on `Update` copies the logic's state into the widgets every frame, so most
 * handlers only change that state. Clicks start routines on the manager, and the outcome arrives
 * through the listener calls: connected, then in the lobby, then room lists, then joined or
 * refused. `OnDestroy` undoes what `Awake` set up: the listener, the widget layer and the pause.
 */
#include "ui/online/lobby_screens.h"

#include "core/core.h"
#include "core/sound_manager.h"
#include "online/online_game_controller.h"
#include "online/online_manager.h"
#include "platform/core/log.h"
#include "platform/ui/lists.h"
#include "platform/ui/theme.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/widgets.h"
#include "ui/hud/game_ui.h"

namespace hd {
namespace {

// Returns the label so that the caller can chain its placement.
ui::Label& AddText(ui::Widget& parent, const char* name, std::string key, float size = ui::theme::kTextSize) {
    ui::Label& l = parent.Add<ui::Label>(name, std::move(key));
    l.style.size = size;
    l.style.shrink = true;
    return l;
}

ui::Button& AddButton(ui::Widget& parent, const char* name, const char* key, std::function<void()> click) {
    ui::Button& b = parent.Add<ui::Button>(name, key);
    b.onClick = std::move(click);
    return b;
}

// A centred panel, hidden until `ShowWidgets` finds its state shown. The title ends 80 from the
// right edge, which clears a close button reaching 12 + 48 = 60 inwards.
ui::Panel& AddPanel(ui::Widget& layer, const char* name, const char* title, Vec2 size) {
    ui::Panel& p = layer.Add<ui::Panel>(name);
    p.Place(Vec2(0.5f), size, Vec2(0.5f));
    p.focusScope = true;
    p.visible = false;
    AddText(p, "title", title, ui::theme::kTitleSize).Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 10), Vec2(-80, 50));
    return p;
}

// Full width with a margin of 20 and 44 high; a caller may stretch it again, as the search field
// does.
ui::TextInput& AddField(ui::Widget& parent, const char* name, const char* placeholder, float y) {
    ui::TextInput& t = parent.Add<ui::TextInput>(name);
    t.placeholder = placeholder;
    t.maxChars = 24;
    t.Stretch(Vec2(0), Vec2(1, 0), Vec2(20, y), Vec2(-20, y + 44));
    return t;
}

}  // namespace

OnlineLobby* OnlineLobby::Find(Engine& engine) { return engine.FindComponent<OnlineLobby>(); }

// At most one lobby is opened this way, so a second call returns the same component with its state
// intact.
OnlineLobby* OnlineLobby::Open(Engine& engine) {
    if (OnlineLobby* open = Find(engine)) return open;
    return &engine.CreateObject("OnlineLobby").AddComponent<OnlineLobby>();
}

void OnlineLobby::Awake() {
    // The cast gives null when there is no manager of this type. `service_` is then null too, and
    // the methods that can run in that state test for it.
    manager_ = dynamic_cast<OnlineManager*>(Core::online.get());
    service_ = manager_ ? &manager_->service() : nullptr;
    actions.tap = [] {
        if (SoundManager* s = Core::sound.get()) s->AudioTap();
    };
    actions.alarm = [] {
        if (SoundManager* s = Core::sound.get()) s->AudioAlarm();
    };
    // The logic knows nothing of coroutines; these two callbacks turn its requests into routines
    // of this component.
    actions.join = [this](const net::RoomInfo& room, const std::string& password) { StartRoutine(Join(room, password)); };
    actions.create = [this](const std::string& name, int players, const std::string& password) {
        StartRoutine(Create(name, players, password));
    };
    // The widgets must exist before the listener is added and before the branches below, which
    // write to `notice_`.
    Build();
    GameUI::pause = true;
    if (SoundManager* s = Core::sound.get()) s->AudioOpen();
    if (service_) service_->AddListener(*this);
    // Decides which of the two views this lobby is: the player list inside a room, the room list
    // outside.
    inRoomView_ = service_ && service_->inRoom();
    if (inRoomView_) {
        RefreshPlayers();
    } else if (!manager_ || !manager_->hasServer) {
        notice_->key = "Online.NoServer";  // nothing to connect to: say how to give one
    } else {
        connecting.Show();
        StartRoutine(GoOnline());
    }
    // Applies the chosen view at once instead of waiting for the first `Update`.
    ShowWidgets();
}

void OnlineLobby::OnDestroy() {
    // The service holds a reference to this listener, so it must be taken back before the
    // component goes.
    if (service_) service_->RemoveListener(*this);
    // All the lobby's widgets hang below this one layer, so removing it removes them together.
    if (layer_ && layer_->parent()) layer_->parent()->Remove(*layer_);
    layer_ = nullptr;
    // Play resumes unless a screen opened meanwhile (the leave-room question over the settings).
    if (auto* hud = dynamic_cast<GameUI*>(Core::hud.get())) hud->SetStatusHUD();
    else GameUI::pause = false;
}

void OnlineLobby::Close() {
    // Only the room list drops the connection. Closing the player list, or closing after a join
    // has succeeded, leaves the room connected.
    if (manager_ && !inRoomView_ && !manager_->inRoom()) manager_->Disconnect();
    // Offline mode follows the room: off while in one, on otherwise.
    if (manager_) manager_->SetOfflineMode(!manager_->inRoom());
    if (SoundManager* s = Core::sound.get()) s->AudioClose();
    engine().Destroy(gameObject());
}

void OnlineLobby::LeaveRoom() {
    // The settings' own question and leave flow, so both ways out of a room are one.
    Close();
    if (auto* hud = dynamic_cast<GameUI*>(Core::hud.get())) hud->ShowExitOnline();
}

Routine OnlineLobby::GoOnline() {
    // `manager_` and `service_` are used unchecked: `Awake` starts this routine only when the
    // manager exists, and the service is taken from it.
    co_await manager_->Connect();
    // A refusal told while connecting (another game version) keeps its own text.
    if (!service_->isConnectedAndReady() && notice_->key.empty()) notice_->key = "Online.NoConnection";
}

// The parameters are values on purpose: the coroutine keeps its own copies, while the prompt's
// room and text may change before it resumes. Success or refusal is handled in `OnJoinedRoom` and
// `OnJoinRoomFailed`.
Routine OnlineLobby::Join(net::RoomInfo room, std::string password) {
    co_await manager_->JoinRoom(room.id, password);
}

Routine OnlineLobby::Create(std::string name, int players, std::string password) {
    // The panel's options give 2 to 4 players, so the narrowing to `uint8_t` loses nothing.
    co_await manager_->CreateRoom(name, uint8_t(players), password);
}

void OnlineLobby::Update() {
    if (connecting.shown && service_) {
        // Unscaled time keeps the dots and the cancel timer running whatever the time scale.
        const double sinceLoad = engine().time().unscaledTime;
        connecting.Update(engine().time().unscaledDeltaTime, sinceLoad, service_->stateName());
    }
    // Set again each frame, so play stays paused even if something else clears the flag while the
    // lobby is open.
    GameUI::pause = true;
    ShowWidgets();
}

// Copies one way, from the logic to the widgets. Visibility set directly on one of these panels
// lasts only until the next frame; change the logic's `shown` flag instead.
void OnlineLobby::ShowWidgets() {
    menu_->visible = !inRoomView_;
    players_->visible = inRoomView_;
    connecting_->visible = connecting.shown;
    connectText_->Literal(connecting.connect);
    statusText_->Literal(connecting.status);
    cancel_->visible = connecting.cancelShown;
    password_->visible = onlineMenu.inputPassword.shown;
    create_->visible = onlineMenu.createRoomMenu.shown;
    // The notice holds either a localisation key or a finished text, and either one makes it
    // visible.
    notice_->visible = !notice_->key.empty() || !notice_->literal.empty();
    rooms_->count = int(onlineMenu.roomItems.size());
    playerRows_->count = int(onlineSettingMenu.shownRows);
    count_->Literal(onlineSettingMenu.count);
}

// --- notifications ----------------------------------------------------------------------------

void OnlineLobby::OnConnectedToServer() {
    // The lobby is entered only once; the answer, `OnJoinedLobby`, is what hides the connecting
    // panel.
    if (service_ && !service_->inLobby()) service_->JoinLobby();
}

void OnlineLobby::OnJoinedLobby() { connecting.shown = false; }

void OnlineLobby::OnRoomListUpdate(const std::vector<net::RoomInfo>& rooms) {
    // Takes the text as it stands in the field, so a search typed but not yet submitted already
    // filters the new list.
    onlineMenu.search = search_->text;
    onlineMenu.OnRoomListUpdate(rooms);
}

void OnlineLobby::OnJoinRoomFailed(net::JoinError error) {
    // A wrong password goes back to the open prompt for another try. Any other refusal, or a wrong
    // password after the prompt was cancelled, is told in the notice.
    if (error == net::JoinError::WrongPassword && onlineMenu.inputPassword.shown) {
        onlineMenu.inputPassword.Refused(actions);
        return;
    }
    notice_->Literal(net::JoinRefusalText(error, service_ ? service_->joinRetryAfterSeconds() : 0));
    if (actions.alarm) actions.alarm();
}

void OnlineLobby::OnJoinedRoom() {
    // The room takes the game on from here; the connection stays.
    inRoomView_ = true;
    engine().Destroy(gameObject());
}

void OnlineLobby::OnDisconnected(net::DisconnectCause cause) {
    connecting.shown = false;
    // The notice lies on the room list's panel, which is hidden in the room view.
    if (inRoomView_) return;
    // A server of another game version is reached but refuses: say so rather than "unreachable".
    notice_->key = cause == net::DisconnectCause::VersionMismatch ? "Online.VersionMismatch" : "Online.NoConnection";
}

// --- players ----------------------------------------------------------------------------------

void OnlineLobby::RefreshPlayers() {
    if (!service_) return;
    // With a game controller the rows carry its own player ids; without one the service's players
    // are listed, each with id 0.
    std::vector<std::pair<int, net::NetPlayer>> entries;
    if (auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get()))
        for (const PlayerInfo& info : controller->playersInfo) entries.emplace_back(info.id, info.pp);
    else
        for (const net::NetPlayer& p : service_->players()) entries.emplace_back(0, p);
    const net::RoomInfo* room = service_->room();
    // The count comes from the service, not from the rows; without a room the maximum shows as 0.
    onlineSettingMenu.Show(entries, int(service_->players().size()), room ? room->maxPlayers : 0,
                           service_->isMasterClient());
}

void OnlineLobby::DisconnectPlayer(int index) {
    auto* controller = dynamic_cast<OnlineGameController*>(Core::onlineGame.get());
    // Checked against `shownRows` rather than the vector's size, because rows beyond it still hold
    // earlier players.
    if (!controller || index < 0 || size_t(index) >= onlineSettingMenu.shownRows) return;
    const PlayerList& row = onlineSettingMenu.playerLists[size_t(index)];
    // The flag is false for the local player and for everyone when this peer is not the master, so
    // such taps do nothing.
    if (!row.Disconnect) return;
    for (const PlayerInfo& info : controller->playersInfo)
        if (info.pp.actorNumber == row.player.actorNumber) controller->DisconnectPlayer(info);
    RefreshPlayers();
}

// --- widgets ----------------------------------------------------------------------------------

void OnlineLobby::Build() {
    // The callbacks set below capture `this`, so the layer must not outlive the component;
    // `OnDestroy` sees to that.
    ui::Ui& ui = ui::UiSystem::Of(engine()).ui();
    layer_ = &ui.root().Add<ui::Widget>("OnlineLobby");
    BuildRoomList(*layer_);
    BuildPanels(*layer_);
    BuildPlayers(*layer_);
}

void OnlineLobby::BuildRoomList(ui::Widget& layer) {
    menu_ = &layer.Add<ui::Panel>("OnlineMenu");
    menu_->Stretch(Vec2(0), Vec2(1), Vec2(40, 30), Vec2(-40, -30));
    menu_->focusScope = true;
    menu_->onCancel = [this] { Close(); };
    AddText(*menu_, "title", "Online.Title", ui::theme::kTitleSize).Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 10), Vec2(-80, 50));
    AddButton(*menu_, "close", "X", [this] { Close(); }).Place(Vec2(1, 0), Vec2(48, 40), Vec2(1, 0), Vec2(-12, 10));
    search_ = &AddField(*menu_, "search", "Online.Search", 60);
    // Replaces the full width from `AddField`: the field ends at −360, Find spans −350 to −190 and
    // Create −180 to −20, leaving gaps of 10.
    search_->Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 60), Vec2(-360, 104));
    search_->onSubmit = [this](const std::string& text) {
        // Copied first, because the search filters by `onlineMenu.search` and not by the widget's
        // text.
        onlineMenu.search = text;
        onlineMenu.SearchRoom(actions);
    };
    AddButton(*menu_, "find", "Online.Find", [this] {
        onlineMenu.search = search_->text;
        onlineMenu.SearchRoom(actions);
    }).Stretch(Vec2(1, 0), Vec2(1, 0), Vec2(-350, 60), Vec2(-190, 104));
    AddButton(*menu_, "create", "Online.Create", [this] { onlineMenu.CreateRoom(actions); })
        .Stretch(Vec2(1, 0), Vec2(1, 0), Vec2(-180, 60), Vec2(-20, 104));
    notice_ = &AddText(*menu_, "notice", "");
    notice_->style.wrap = true;
    notice_->Stretch(Vec2(0, 1), Vec2(1, 1), Vec2(20, -60), Vec2(-20, -12));

    rooms_ = &menu_->Add<ui::ScrollList>("rooms");
    // Starts 12 below the search row, which ends at 104, and stops 10 above the notice, which
    // begins at −60.
    rooms_->Stretch(Vec2(0), Vec2(1), Vec2(20, 116), Vec2(-20, -70));
    rooms_->cellHeight = 48;
    // Cells are made blank and filled in `bindCell`, which finds the parts by these names; rename
    // them in both places.
    rooms_->makeCell = [] {
        auto cell = std::make_unique<ui::Panel>("room");
        AddText(*cell, "title", "").Stretch(Vec2(0), Vec2(0.6f, 1), Vec2(12, 4), Vec2(0, -4));
        AddText(*cell, "players", "").Stretch(Vec2(0.6f, 0), Vec2(0.85f, 1), Vec2(0, 4), Vec2(0, -4));
        AddText(*cell, "lock", "Online.Locked", ui::theme::kSmallSize).Stretch(Vec2(0.85f, 0), Vec2(1), Vec2(0, 4), Vec2(-8, -4));
        return cell;
    };
    rooms_->bindCell = [this](ui::Widget& cell, int index, bool selected) {
        const NetRoom& row = onlineMenu.roomItems.at(size_t(index));
        static_cast<ui::Label*>(cell.Find("title"))->Literal(row.title);
        static_cast<ui::Label*>(cell.Find("players"))->Literal(row.nnplayers);
        // Set both ways, so a cell bound to another room cannot keep an old lock mark.
        cell.Find("lock")->visible = row.havePassword;
        static_cast<ui::Panel&>(cell).color = selected ? ui::theme::kButtonPressed : ui::theme::kButton;
    };
    rooms_->onClick = [this](int index) { onlineMenu.onItemClick(index, actions); };
    // Copies the function, so it must come after `onClick` is assigned.
    rooms_->onActivate = rooms_->onClick;
}

void OnlineLobby::BuildPanels(ui::Widget& layer) {
    password_ = &AddPanel(layer, "InputPassword", "Online.Password", Vec2(460, 200));
    password_->modal = true;
    password_->onCancel = [this] { onlineMenu.inputPassword.Cancel(); };
    passwordText_ = &AddField(*password_, "pas", "Online.Password", 64);
    // Keeps the logic's text in step with the field, since `Aplay` joins with `pas` and never
    // looks at the widget.
    passwordText_->onChange = [this](const std::string& text) { onlineMenu.inputPassword.pas = text; };
    // Anchored at the middle by its right edge, with Cancel by its left; the offsets of −10 and 10
    // leave 20 between them.
    AddButton(*password_, "ok", "Ok", [this] { onlineMenu.inputPassword.Aplay(actions); })
        .Place(Vec2(0.5f, 1), Vec2(180, 44), Vec2(1, 1), Vec2(-10, -16));
    AddButton(*password_, "cancel", "Online.Cancel", [this] { onlineMenu.inputPassword.Cancel(); })
        .Place(Vec2(0.5f, 1), Vec2(180, 44), Vec2(0, 1), Vec2(10, -16));

    create_ = &AddPanel(layer, "CreateRoomMenu", "Online.Create", Vec2(480, 320));
    create_->modal = true;
    create_->onCancel = [this] { onlineMenu.createRoomMenu.Close(actions); };
    createName_ = &AddField(*create_, "nameRoom", "Online.RoomName", 64);
    createName_->onChange = [this](const std::string& t) { onlineMenu.createRoomMenu.nameRoom = t; };
    createPlayers_ = &create_->Add<ui::Dropdown>("nnplayers");
    createPlayers_->options = {"Online.Players2", "Online.Players3", "Online.Players4"};
    createPlayers_->selected = 2;
    // The dropdown and the logic must start on the same option, here 2, meaning 4 players;
    // otherwise an untouched dropdown could show one count and create another.
    onlineMenu.createRoomMenu.nnplayers = 2;
    createPlayers_->onChange = [this](int i) { onlineMenu.createRoomMenu.nnplayers = i; };
    createPlayers_->Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 116), Vec2(-20, 160));
    createPassword_ = &AddField(*create_, "passwordField", "Online.Password", 168);
    createPassword_->onChange = [this](const std::string& t) { onlineMenu.createRoomMenu.passwordField = t; };
    AddButton(*create_, "apply", "Online.Create", [this] { onlineMenu.createRoomMenu.Apply(actions); })
        .Place(Vec2(0.5f, 1), Vec2(180, 44), Vec2(1, 1), Vec2(-10, -16));
    AddButton(*create_, "close", "Online.Cancel", [this] {
        onlineMenu.createRoomMenu.Close(actions);
        createName_->text.clear();
        createPassword_->text.clear();
    }).Place(Vec2(0.5f, 1), Vec2(180, 44), Vec2(0, 1), Vec2(10, -16));

    connecting_ = &AddPanel(layer, "ConnectingDialogue", "Online.Title", Vec2(420, 220));
    connecting_->modal = true;
    connecting_->onCancel = [] {};  // only the cancel button leads out, once it shows
    connectText_ = &AddText(*connecting_, "connect", "");
    connectText_->Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 64), Vec2(-20, 100));
    statusText_ = &AddText(*connecting_, "status", "", ui::theme::kSmallSize);
    statusText_->Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 104), Vec2(-20, 130));
    // Closing from here also disconnects, which gives up the attempt.
    cancel_ = &AddButton(*connecting_, "cancel", "Online.Cancel", [this] { Close(); });
    cancel_->Place(Vec2(0.5f, 1), Vec2(180, 44), Vec2(0.5f, 1), Vec2(0, -16));
}

void OnlineLobby::BuildPlayers(ui::Widget& layer) {
    players_ = &AddPanel(layer, "OnlineSettingMenu", "Online.Players", Vec2(520, 420));
    // Only leaves the player list: in a room, `Close` keeps the connection.
    players_->onCancel = [this] { Close(); };
    AddButton(*players_, "close", "X", [this] { Close(); }).Place(Vec2(1, 0), Vec2(48, 40), Vec2(1, 0), Vec2(-12, 10));
    count_ = &AddText(*players_, "count", "");
    count_->Stretch(Vec2(0), Vec2(1, 0), Vec2(20, 56), Vec2(-20, 88));
    playerRows_ = &players_->Add<ui::ScrollList>("players");
    // Ends at −76, which leaves 16 above the Leave button: it is 44 high and sits 16 from the
    // bottom, so its top is at −60.
    playerRows_->Stretch(Vec2(0), Vec2(1), Vec2(20, 96), Vec2(-20, -76));
    AddButton(*players_, "leave", "Setting.LeaveRoom", [this] { LeaveRoom(); })
        .Place(Vec2(0.5f, 1), Vec2(240, 44), Vec2(0.5f, 1), Vec2(0, -16));
    playerRows_->cellHeight = 48;
    playerRows_->makeCell = [] {
        auto cell = std::make_unique<ui::Panel>("player");
        AddText(*cell, "Nmae", "").Stretch(Vec2(0), Vec2(0.7f, 1), Vec2(12, 4), Vec2(0, -4));
        AddText(*cell, "Disconnect", "Online.Kick", ui::theme::kSmallSize).Stretch(Vec2(0.7f, 0), Vec2(1), Vec2(0, 4), Vec2(-8, -4));
        return cell;
    };
    playerRows_->bindCell = [this](ui::Widget& cell, int index, bool selected) {
        const PlayerList& row = onlineSettingMenu.playerLists.at(size_t(index));
        static_cast<ui::Label*>(cell.Find("Nmae"))->Literal(row.Nmae);
        // This label is only a mark; the tap is taken by the whole row, and `DisconnectPlayer`
        // tests the flag again.
        cell.Find("Disconnect")->visible = row.Disconnect;
        static_cast<ui::Panel&>(cell).color = selected ? ui::theme::kButtonPressed : ui::theme::kButton;
    };
    // Tapping a row with the kick mark removes that player.
    playerRows_->onClick = [this](int index) { DisconnectPlayer(index); };
    playerRows_->onActivate = playerRows_->onClick;
}

}  // namespace hd
