// The SESIONES column of ASIGT: how the timetabler reads a subject's weekly sessions.
#pragma once
#include <string>

namespace qv::tables {

// The most sessions the pattern marks one by one.
constexpr int kMarkedSessions = 13;

// One "1" per weekly session up to 13; beyond that, the number of sessions over 13 followed by
// thirteen "1" ("2" and thirteen "1" for 15). Nothing for none. `sessions` is a whole number;
// a double, as a SIGAD hour count may exceed any integer type.
std::string sessionsPattern(double sessions);

}  // namespace qv::tables
