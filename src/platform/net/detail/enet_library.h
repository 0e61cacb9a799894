#pragma once
// ENet's process-wide initialisation, done once on first use.
namespace hd::net {

struct EnetLibrary {
    /// Initialises ENet the first time; false if it cannot be.
    static bool Acquire();
};

}  // namespace hd::net
