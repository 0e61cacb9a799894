#pragma once
// A HUD that counts what the online side asks of it when a room ends.
#include "core/level_contracts.h"

#include <string>
#include <vector>

namespace hd::test {

class CountingHud final : public GameHud {
public:
    bool RevivalShown() const override { return false; }
    bool WaitingPlayerShown() const override { return false; }
    void StartWaiting() override {}
    void ShowLevelUp(int) override {}
    void LeaveRoom() override { ++leaves; }
    void ShowOops() override { ++oops; }
    void ShowMessage(const std::string& text, const std::string&) override { messages.push_back(text); }
    int leaves = 0, oops = 0;
    std::vector<std::string> messages;
};

}  // namespace hd::test
