// Stand-alone layout dump: the same as `hollowdeep --dump-shelter-layout`.
#include "shelter/layout_dump.h"

#include <iostream>
#include <string_view>
#include <vector>

int main(int argc, char** argv) {
    std::vector<std::string_view> args(argv + 1, argv + argc);
    if (!hd::shelter::WantsShelterLayoutDump(args)) args.insert(args.begin(), "--dump-shelter-layout");
    return hd::shelter::RunShelterLayoutDump(args, std::cout, std::cerr);
}
