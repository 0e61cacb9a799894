/*
 * Decides which saved copy to load from facts alone, without touching a file or the network.
 * Reconcile first tries the cases where one side did not move, and leaves the rest to ChooseCopy.
 * That goes by the state of the copies first and by their dates last.
 */
#include "cloud/reconcile.h"

#include "persistence/date_text.h"

namespace hd::cloud {

Choice ChooseCopy(const CopyFacts& device, const CopyFacts& cloud) {
    if (cloud.state == CopyState::Missing) return {Winner::Device, "Load local file. Cloud empty"};
    if (device.state == CopyState::Missing)
        return cloud.state == CopyState::Readable ? Choice{Winner::Cloud, "Load cloud file. Local empty"}
                                                  : Choice{Winner::Device, "Load local file. Cloud unreadable"};
    // Also catches two unreadable copies, so it must stay ahead of the device check, which would
    // pick the cloud.
    if (cloud.state == CopyState::Unreadable) return {Winner::Device, "Load local file."};
    if (device.state == CopyState::Unreadable) return {Winner::Cloud, "Load cloud file."};
    // A date that does not parse counts as the earliest, so it loses to a later one; two such
    // dates tie and the device copy stays.
    const auto deviceDate = ParseDateTime(device.date).value_or(MinDateTime());
    const auto cloudDate = ParseDateTime(cloud.date).value_or(MinDateTime());
    return cloudDate > deviceDate ? Choice{Winner::Cloud, "Load cloud file."} : Choice{Winner::Device, "Load local file."};
}

Reconciled Reconcile(const CopyFacts& device, const CopyFacts& cloud, SyncFacts sync) {
    const bool bothThere = device.state != CopyState::Missing && cloud.state != CopyState::Missing;
    if (bothThere && !sync.cloudMoved) return {{Winner::Device, "Load local file."}, false};
    if (bothThere && !sync.deviceChanged && cloud.state == CopyState::Readable)
        return {{Winner::Cloud, "Load cloud file."}, false};
    // With both copies there, this is reached when both moved, or when the cloud moved but its
    // copy is not readable.
    return {ChooseCopy(device, cloud), bothThere};
}

}  // namespace hd::cloud
