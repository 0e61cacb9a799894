#pragma once
// The text keys a widget tree shows: labels, button labels, the options of toggle groups and
// dropdowns, and placeholders. The content check looks each up in the localisation table.
#include <set>
#include <string>

namespace hd::ui {

class Widget;

/// Every text key under `root`, shown or hidden (texts given as literals are not keys).
std::set<std::string> TextKeys(const Widget& root);

}  // namespace hd::ui
