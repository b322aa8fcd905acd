// What one listing of the present COM names costs (the port watcher lists them on each notice,
// and on Windows every 2 s besides): the same program for Linux and Windows (under Wine).
// Prints the median and the longest of COUNT listings in milliseconds, and how many names
// were present.
//
//   bench_port_listing COUNT

#include "link/port_watch.h"
#include "protocol/text_number.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

int main(int argc, char** argv) {
    const std::optional<int> count = argc == 2 ? ParseWholeNumber(argv[1], 1, 1000000) : std::nullopt;
    if (!count) {
        std::fprintf(stderr, "usage: bench_port_listing COUNT\n");
        return 2;
    }
    std::vector<double> ms;
    std::size_t present = 0;
    for (int i = 0; i < *count; ++i) {
        const auto start = std::chrono::steady_clock::now();
        present = ListPresentPorts().size();
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::ranges::sort(ms);
    std::printf("listing: median %.3f ms, longest %.3f ms, %zu present, %d listings\n",
                ms[ms.size() / 2], ms.back(), present, *count);
    return 0;
}
