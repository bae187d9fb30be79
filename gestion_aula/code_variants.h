// How Ferrondo's builders make their short codes unique (tables/codes.h). Registries ignore
// letter case.
#pragma once
#include "tables/codes.h"

namespace qv::ga {

// Subjects and tasks (over the shared CodigosCortos; each builder makes its own allocator, the
// registry keeps them apart), teachers and rooms (ordinary and generic rooms through one
// allocator): a 10-character candidate loses its last character before the counter, and a
// numbered code longer than 10 keeps its first 8 and last 2 characters.
inline constexpr tables::CodeVariant kVariante{};
// Groups: the registry holds the codes as numbered, before the cut.
inline constexpr tables::CodeVariant kVarianteGrupos{.registerBeforeCut = true};

}  // namespace qv::ga
