// Which saved game wins between the device and the services.
#include "cloud/reconcile.h"

#include <gtest/gtest.h>

namespace hd::cloud {
namespace {

TEST(ChooseCopy, FollowsTheDatesAndKeepsTheDeviceCopyOnATie) {
    const CopyFacts missing{CopyState::Missing, ""};
    const CopyFacts unreadable{CopyState::Unreadable, ""};
    auto dated = [](const char* date) { return CopyFacts{CopyState::Readable, date}; };
    struct Case {
        const char* what;
        CopyFacts device, cloud;
        Winner winner;
        std::string log;
    };
    const Case cases[] = {
        {"device newer", dated("12/24/2026 10:00:00"), dated("12/24/2026 09:59:59"), Winner::Device, "Load local file."},
        {"cloud newer", dated("12/24/2026 10:00:00"), dated("12/24/2026 10:00:01"), Winner::Cloud, "Load cloud file."},
        {"equal dates", dated("12/24/2026 10:00:00"), dated("12/24/2026 10:00:00"), Winner::Device, "Load local file."},
        {"cloud empty", dated("12/24/2026 10:00:00"), missing, Winner::Device, "Load local file. Cloud empty"},
        {"device empty", missing, dated("12/24/2026 10:00:00"), Winner::Cloud, "Load cloud file. Local empty"},
        {"both empty", missing, missing, Winner::Device, "Load local file. Cloud empty"},
        {"cloud unreadable", dated("01/01/2020 00:00:00"), unreadable, Winner::Device, "Load local file."},
        {"device unreadable", unreadable, dated("01/01/2020 00:00:00"), Winner::Cloud, "Load cloud file."},
        {"device empty, cloud unreadable", missing, unreadable, Winner::Device, "Load local file. Cloud unreadable"},
        {"across a year", dated("12/31/2026 23:59:59"), dated("01/01/2027 00:00:00"), Winner::Cloud, "Load cloud file."},
        // Dates are network time in UTC: a device whose own clock runs three hours ahead or
        // behind dates its saves the same, so the order of saving decides.
        {"saved later on a device 3 h behind", dated("12/24/2026 10:00:00"), dated("12/24/2026 10:05:00"), Winner::Cloud,
         "Load cloud file."},
        {"saved earlier on a device 3 h ahead", dated("12/24/2026 10:05:00"), dated("12/24/2026 10:00:00"), Winner::Device,
         "Load local file."},
        {"a date that does not read is the oldest", dated("garbage"), dated("01/01/0001 00:00:01"), Winner::Cloud,
         "Load cloud file."},
    };
    for (const Case& c : cases) {
        const Choice choice = ChooseCopy(c.device, c.cloud);
        EXPECT_EQ(choice.winner, c.winner) << c.what;
        EXPECT_EQ(choice.log, c.log) << c.what;
    }
}

TEST(Reconcile, ASideThatDidNotMoveFollowsTheOtherAndOnlyRealDivergenceUsesTheDates) {
    const CopyFacts older{CopyState::Readable, "12/24/2026 09:00:00"};
    const CopyFacts newer{CopyState::Readable, "12/24/2026 10:00:00"};
    const CopyFacts unreadable{CopyState::Unreadable, ""};
    struct Case {
        const char* what;
        CopyFacts device, cloud;
        SyncFacts sync;
        Winner winner;
        bool diverged;
    };
    const Case cases[] = {
        // A commit on the current revision: the device saved since, whatever the dates say.
        {"only the device moved", older, newer, {false, true}, Winner::Device, false},
        {"only the cloud moved", newer, older, {true, false}, Winner::Cloud, false},
        {"both moved, cloud later", older, newer, {true, true}, Winner::Cloud, true},
        {"both moved, device later", newer, older, {true, true}, Winner::Device, true},
        {"cloud moved to something unreadable", newer, unreadable, {true, false}, Winner::Device, true},
        {"never synced", older, newer, {}, Winner::Cloud, true},
        {"cloud empty", older, {}, {true, true}, Winner::Device, false},
    };
    for (const Case& c : cases) {
        const Reconciled result = Reconcile(c.device, c.cloud, c.sync);
        EXPECT_EQ(result.choice.winner, c.winner) << c.what;
        EXPECT_EQ(result.diverged, c.diverged) << c.what;
    }
}

}  // namespace
}  // namespace hd::cloud
