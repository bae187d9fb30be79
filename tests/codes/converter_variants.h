// Every variant of code allocation that the converters' builders use, with the comparison of
// the registry it runs over: the cases that tests of allocation as a whole run through.
#pragma once
#include "gestion_aula/code_variants.h"
#include "sigad/code_variants.h"
#include "tables/codes.h"

namespace qv::tables::test {

struct NamedVariant {
    const char* name;
    CodeVariant variant;
    Registry::Compare compare;
};

inline constexpr NamedVariant kConverterVariants[] = {
    {"Ferrondo", qv::ga::kVariante, Registry::Compare::IgnoreCase},
    {"Ferrondo groups", qv::ga::kVarianteGrupos, Registry::Compare::IgnoreCase},
    {"Maltesor subjects", qv::sigad::kSubjectsVariant, Registry::Compare::Exact},
    {"Maltesor teachers", qv::sigad::kTeachersVariant, Registry::Compare::IgnoreCase},
    {"Maltesor rooms", qv::sigad::kRoomsVariant, Registry::Compare::IgnoreCase},
    {"Maltesor groups", qv::sigad::kGroupsVariant, Registry::Compare::IgnoreCase},
};

}  // namespace qv::tables::test
