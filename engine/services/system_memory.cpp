/*
 * Finds the machine's memory in MiB, trying the kernel's text first and page counts from sysconf
 * when that yields nothing above 0.
 */
#include "engine/services/system_memory.h"

#include "engine/data/bounded_file.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <unistd.h>

namespace engine {

int memTotalMb(std::string_view meminfo) {
    constexpr std::string_view key = "MemTotal:";
    size_t at = meminfo.find(key);
    // Accepts the key only at the start of the text or of a line, skipping matches inside a longer
    // key.
    while (at != std::string_view::npos && at != 0 && meminfo[at - 1] != '\n') {
        at = meminfo.find(key, at + 1);
    }
    if (at == std::string_view::npos) {
        return 0;
    }
    std::string_view rest = meminfo.substr(at + key.size());
    // With only blanks left the search gives npos; the clamp then empties the view and parsing
    // fails, returning 0.
    rest.remove_prefix(std::min(rest.find_first_not_of(" \t"), rest.size()));
    long long kib = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kib);
    if (ec != std::errc() || kib <= 0) {
        return 0;
    }
    // The figure is in KiB: 16384000 gives 16000.
    return static_cast<int>(kib / 1024);
}

int readSystemMemoryMb() {
    std::string error;
    if (const auto text = readBoundedFile("/proc/meminfo", kDataFileLimit, error)) {
        if (const int mb = memTotalMb(*text); mb > 0) {
            return mb;
        }
    }
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) {
        return 0;
    }
    return static_cast<int>(static_cast<long long>(pages) * pageSize / (1024 * 1024));
}

} // namespace engine
