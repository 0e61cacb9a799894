/*
 * Builds the panels a HUD start can raise and the mail page of the game menu. Begin picks at most
 * one panel, and showing it sets GameUI::pause, which Close lifts again once nothing else needs
 * it. A due gift goes through MailBox() into the same container that MailPage lists, so its items
 * are collected there later. The mail page keeps no copy of the entries: cells read the box when
 * bound, and Open has to run again after the box changes so that the row count matches.
 */
#include "ui/hud/start_panels.h"

#include "core/core.h"
#include "ui/hud/screen_sounds.h"
#include "core/player_information_static.h"
#include "core/seved_object_inventory.h"
#include "core/sound_manager.h"
#include "core/time_manager.h"
#include "items/catalogue.h"
#include "items/container.h"
#include "items/player_record_access.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/lists.h"
#include "ui/hud/dialog.h"
#include "ui/hud/game_ui.h"
#include "ui/menus/daily_gift.h"
#include "ui/menus/nickname.h"

#include <fmt/format.h>

namespace hd {
namespace {

// Looked up afresh on each call, so callers hold no pointer between taps. Null when there is no
// player information, no mail object or no ObjectInventory on it; the page then shows no rows.
ObjectInventory* MailBox() {
    PlayerInformationStatic* pis = Core::pis.get();
    return pis && pis->mail ? pis->mail->gameObject().GetComponent<ObjectInventory>() : nullptr;
}

}  // namespace

StartPanels::StartPanels(Engine& engine, GameUI& owner, ui::Widget& layer) : engine_(engine), owner_(owner) {
    name_ = &AddDialog(layer, "NameInput", "Name.Title", Vec2(480, 220));
    nameInput_ = &name_->Add<ui::TextInput>("name");
    nameInput_->maxChars = kNickNameLength;
    nameInput_->placeholder = "Name.Placeholder";
    nameInput_->Stretch(Vec2(0), Vec2(1, 0), Vec2(24, 70), Vec2(-24, 114));
    // Shared by the text field's submit and the Ok button. A name that is empty after cleaning
    // leaves the panel up and the game paused, so the player has to enter another.
    const auto saveName = [this] {
        const std::string name = CleanNickName(nameInput_->text);
        if (name.empty()) return;  // a blank name is not taken
        if (PlayerInformationStatic* pis = Core::pis.get()) pis->nickName = name;
        Close(*name_);
    };
    nameInput_->onSubmit = [saveName](const std::string&) { saveName(); };
    ui::Button& ok = name_->Add<ui::Button>("ok", "Ok");
    ok.Place(Vec2(0.5f, 1), Vec2(200, 48), Vec2(0.5f, 1), Vec2(0, -16));
    ok.onClick = saveName;

    gift_ = &AddDialog(layer, "dailyGiftMenu", "Gift.Title", Vec2(520, 300));
    giftText_ = &gift_->Add<ui::Label>("pack", "Gift.Day");
    giftText_->style.wrap = giftText_->style.shrink = true;
    giftText_->style.align = Vec2(0.5f);
    giftText_->Stretch(Vec2(0), Vec2(1), Vec2(24, 64), Vec2(-24, -76));
    ui::Button& accept = gift_->Add<ui::Button>("accept", "Gift.Accept");
    accept.Place(Vec2(0.5f, 1), Vec2(200, 48), Vec2(0.5f, 1), Vec2(0, -16));
    // ShowGift hands the pack over before the panel appears, so accepting and cancelling both
    // merely close it and neither can lose the gift.
    accept.onClick = [this] { Close(*gift_); };
    gift_->onCancel = accept.onClick;

    rate_ = &AddDialog(layer, "rateUsMenu", "Rate.Title", Vec2(560, 260));
    ui::Label& question = rate_->Add<ui::Label>("text", "Rate.Text");
    question.style.wrap = question.style.shrink = true;
    question.style.align = Vec2(0.5f);
    question.Stretch(Vec2(0), Vec2(1), Vec2(24, 64), Vec2(-24, -76));
    // Adds one of three buttons side by side; x is the left edge as a fraction of the panel width
    // and each is 0.31 wide, so they span 0.02-0.33, 0.345-0.655 and 0.67-0.98. The click handler
    // copies the function pointer because it outlives this constructor's locals.
    const auto answer = [&](const char* name, const char* key, float x, void (*click)()) {
        ui::Button& b = rate_->Add<ui::Button>(name, key);
        b.Stretch(Vec2(x, 1), Vec2(x + 0.31f, 1), Vec2(0, -64), Vec2(0, -16));
        b.onClick = [this, click] {
            click();
            Close(*rate_);
        };
    };
    // "Sure" opens the store page when one is set, and stops the asking.
    answer("sure", "Rate.Sure", 0.02f, RateUs::ClickSure);
    answer("later", "Rate.NotRightNow", 0.345f, RateUs::ClickNotRightNow);
    answer("never", "Rate.DontAskAgain", 0.67f, RateUs::ClickDontAskAgain);
    // Dismissing the prompt counts as "not right now", so the question returns after a few more
    // starts.
    rate_->onCancel = [this] {
        RateUs::ClickNotRightNow();
        Close(*rate_);
    };
}

StartPanels::~StartPanels() = default;

bool StartPanels::anyShown() const { return name_->visible || gift_->visible || rate_->visible; }

// The checks run in order of priority and stop at the first that applies.
void StartPanels::Begin(bool tutorial) {
    if (GameHud::endTutorial) {
        // Cleared as it is read, so the name prompt comes up once for each time the flag is set.
        GameHud::endTutorial = false;
        ShowName();
        return;
    }
    if (tutorial) return;
    // A start that shows a gift returns before CheckRateUs, which counts its calls, so that start
    // does not bring the rating prompt nearer.
    if (ShowGift()) return;
    if (RateUs::CheckRateUs()) ShowRating();
}

void StartPanels::ShowRating() {
    rate_->visible = true;
    GameUI::pause = true;
}

void StartPanels::ShowName() {
    const PlayerInformationStatic* pis = Core::pis.get();
    // Prefilled with the current name in its cleaned form, so confirming without typing keeps it.
    nameInput_->text = pis ? CleanNickName(pis->nickName) : "";
    name_->visible = true;
    GameUI::pause = true;
}

bool StartPanels::ShowGift() {
    auto packs = DailyGift::LoadPacks(Catalogue());
    if (!packs) {
        log::Error("Daily gift: {}", packs.error());
        return false;
    }
    // CheckDate stores the next due date as it answers, so asking again the same day yields
    // nothing. Its result lies between 0 and the pack count less one, which makes it a valid index
    // below.
    const auto pack = DailyGift::CheckDate(TimeManager::DataNet, int(packs->size()));
    PlayerInformationStatic* pis = Core::pis.get();
    if (!pack || !pis) return false;
    RecordAccess record(*pis);
    (*packs)[size_t(*pack)].AddPack(MailBox(), record);
    // One line per item, each led by a newline; an item the catalogue does not know is left out of
    // the text.
    std::string contents;
    for (const FastItem& item : (*packs)[size_t(*pack)].fastItems)
        if (const Item* kind = Catalogue().GetItem(item)) contents += fmt::format("\n{} x{}", kind->Name(), item.count);
    // The day is shown counting from 1: pack 0 reads as "1".
    giftText_->values = {std::to_string(*pack + 1), contents};
    gift_->visible = true;
    GameUI::pause = true;
    return true;
}

// The panel is hidden first so that anyShown sees just the others. The pause stays while another
// start panel is up or the HUD is in a state other than hud, since that state may still need it.
void StartPanels::Close(ui::Panel& panel) {
    panel.visible = false;
    if (!anyShown() && GameUI::statusHUD == GameUI::StatusHUD::hud) GameUI::pause = false;
}

// --- MailPage -------------------------------------------------------------------------------

MailPage::MailPage(Engine& engine, ui::Widget& page) : engine_(engine) {
    list_ = &page.Add<ui::ScrollList>("MailMenu");
    list_->cellHeight = 48;
    // Builds an empty row. The child names and their widget types must agree with the Find calls
    // and unchecked casts in bindCell.
    list_->makeCell = [] {
        auto row = std::make_unique<ui::Panel>("MailItem");
        row->blocksPointer = false;
        row->Add<ui::Image>("image").Stretch(Vec2(0), Vec2(0, 1), Vec2(6, 4), Vec2(46, -4));
        ui::Label& name = row->Add<ui::Label>("name");
        name.style.shrink = true;
        name.Stretch(Vec2(0), Vec2(0.75f, 1), Vec2(56, 0), Vec2(0));
        ui::Label& count = row->Add<ui::Label>("count");
        count.style.align = Vec2(1, 0.5f);
        count.Stretch(Vec2(0.75f, 0), Vec2(1), Vec2(0), Vec2(-12, 0));
        return row;
    };
    // Fills a row from the box as it is at this moment. An index past the end, or an item missing
    // from the catalogue, gives a blank row instead of a read out of bounds.
    list_->bindCell = [](ui::Widget& w, int index, bool selected) {
        auto& row = static_cast<ui::Panel&>(w);
        row.color = selected ? ui::theme::kButtonPressed : ui::theme::kButton;
        ObjectInventory* mail = MailBox();
        const FastItem item = mail && size_t(index) < mail->items.size() ? mail->items[size_t(index)] : FastItem::none;
        const Item* kind = Catalogue().GetItem(item);
        static_cast<ui::Image*>(row.Find("image"))->sprite = kind ? kind->Sprite : "";
        static_cast<ui::Label*>(row.Find("name"))->key = kind ? kind->name : "";
        static_cast<ui::Label*>(row.Find("count"))->Literal(kind ? fmt::format("x{}", item.count) : "");
    };
    list_->Stretch(Vec2(0), Vec2(1), Vec2(0), Vec2(0, -40));
    message_ = &page.Add<ui::Label>("dialogeMessage");
    message_->style.shrink = true;
    message_->style.color = Color{0.95f, 0.25f, 0.2f, 1};
    message_->Stretch(Vec2(0, 1), Vec2(1), Vec2(0, -36), Vec2(0));
    message_->visible = false;
    // The pick-up runs first because the message depends on its outcome: "Mail.Full" is raised
    // only if nothing was taken though the tapped entry exists. A negative index turns into a huge
    // size_t and fails that test.
    list_->onClick = [this](int i) {
        const bool taken = PickUp(i);
        TapSound(taken);
        dialogeMessage.SetMessage(!taken && MailBox() && size_t(i) < MailBox()->items.size(), "Mail.Full");
        message_->key = dialogeMessage.text;
        message_->visible = dialogeMessage.shown;
    };
    list_->onActivate = list_->onClick;
}

// Drops the message of an earlier tap and takes the row count anew. PickUp calls it too, since
// removing an entry shortens the list.
void MailPage::Open() {
    dialogeMessage.SetMessage(false, "");
    message_->visible = false;
    ObjectInventory* mail = MailBox();
    list_->count = mail ? int(mail->items.size()) : 0;
}

bool MailPage::PickUp(int index) {
    ObjectInventory* mail = MailBox();
    PlayerInformationStatic* pis = Core::pis.get();
    auto* inventory = pis ? pis->gameObject().GetComponent<PlayerInventory>() : nullptr;
    if (!mail || !inventory || index < 0 || size_t(index) >= mail->items.size()) return false;
    // The unit is a clone with another id, because the rest of its stack may stay behind in the
    // box under the old one.
    FastItem unit = mail->items[size_t(index)].CloneWithOtherId();
    unit.count = 1;
    // The inventory must accept the unit before the box gives it up; a refusal returns here with
    // the mail untouched.
    if (!inventory->AddItem(unit, true)) return false;
    FastItem& entry = mail->items[size_t(index)];
    // A stack of 3 becomes 2 and keeps its row, while a last unit takes its entry with it, so no
    // entry is left at zero.
    if (entry.count < 2) mail->items.erase(mail->items.begin() + index);
    else --entry.count;
    Open();
    return true;
}

}  // namespace hd
