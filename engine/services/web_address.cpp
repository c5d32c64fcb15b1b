/*
 * Checks an address in three steps, scheme, host, then characters, and returns the reason for the
 * first one that fails.
 */
#include "engine/services/web_address.h"

#include <algorithm>
#include <cctype>

namespace engine {

namespace {

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return a == std::tolower(static_cast<unsigned char>(b));
           });
}

} // namespace

std::string webAddressProblem(std::string_view address) {
    std::string_view rest;
    if (startsWithNoCase(address, "https://")) {
        rest = address.substr(8);
    } else if (startsWithNoCase(address, "http://")) {
        rest = address.substr(7);
    } else {
        return "it is not an http or https address";
    }
    // A rest of "/x" has a path but no host.
    if (rest.empty() || rest.front() == '/') {
        return "it names no host";
    }
    const bool unsafe = std::any_of(address.begin(), address.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and count as control
        // characters; unsigned, they pass.
        const auto u = static_cast<unsigned char>(c);
        return u <= 0x20 || u == 0x7f;
    });
    return unsafe ? "it holds a space or a control character" : "";
}

} // namespace engine
