// Names of locales with a full stop and with a comma as decimal separator, as the system
// names them.
#pragma once

namespace qv::test {

#ifdef _WIN32
inline constexpr const char* kPointLocale = "en-US";
inline constexpr const char* kCommaLocale = "es-ES";
#else
inline constexpr const char* kPointLocale = "C.UTF-8";
inline constexpr const char* kCommaLocale = "es_ES.UTF-8";
#endif

}  // namespace qv::test
