// How Maltesor's builders make their short codes unique (tables/codes.h). Registries ignore
// letter case unless said otherwise.
#pragma once
#include "tables/codes.h"

namespace qv::sigad {

// Subjects, over CodigosCortos (Registry::Compare::Exact): the first 10 characters of the
// abbreviation are looked up; when free, the whole abbreviation is the code.
inline constexpr tables::CodeVariant kSubjectsVariant{
    .stem = tables::CodeVariant::Stem::First9, .probeWidth = tables::kCodeWidth};
// Teachers: the builder passes the abbreviation already cut to 10 characters, so that the
// registry holds what is written; a numbered code is not cut to 8 + 2.
inline constexpr tables::CodeVariant kTeachersVariant{
    .stem = tables::CodeVariant::Stem::First9, .cut8plus2 = false};
// Rooms: a stem of 8 characters.
inline constexpr tables::CodeVariant kRoomsVariant{.stem = tables::CodeVariant::Stem::First8};
// Groups.
inline constexpr tables::CodeVariant kGroupsVariant{.stem = tables::CodeVariant::Stem::First9};

}  // namespace qv::sigad
