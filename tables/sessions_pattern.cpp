#include "tables/sessions_pattern.h"

#include <charconv>
#include <cstddef>

namespace qv::tables {

std::string sessionsPattern(double sessions) {
    std::string pattern;
    if (sessions > kMarkedSessions) {
        // Written without exponent or fraction, however large: up to 39 digits for a float's range,
        // 309 for a double's.
        char digits[400];
        const auto end = std::to_chars(digits, digits + sizeof digits, sessions - kMarkedSessions,
                                       std::chars_format::fixed, 0).ptr;
        pattern.assign(digits, end);
        sessions = kMarkedSessions;
    }
    if (sessions > 0) pattern.append(static_cast<std::size_t>(sessions), '1');
    return pattern;
}

}  // namespace qv::tables
