#include "shell/timetable_model.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "base/cp1252.h"
#include "base/text.h"

namespace qv::shell::timetable {

bool parseInt(std::string_view text, long long& value) {
    const std::string_view t = trimControlsView(text);
    if (t.empty()) return false;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

// A number as the school's files write it: a decimal point or a decimal comma. Read without
// the C library's locale, which a window program takes from the user and whose decimal
// separator may be a comma: "2.5" would stop at its point there.
bool parseNumber(std::string_view text, double& value) {
    std::string t = trimControls(text);
    std::replace(t.begin(), t.end(), ',', '.');
    std::string_view number = t;
    if (!number.empty() && number.front() == '+') {
        number.remove_prefix(1);
        if (!number.empty() && number.front() == '-') return false;
    }
    if (number.empty()) return false;
    double read = 0;
    const auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), read);
    // Hours and periods are finite: "inf" and "nan" are no number of either.
    if (ec != std::errc() || end != number.data() + number.size() || !std::isfinite(read)) return false;
    value = read;
    return true;
}

std::string dayName(int day) {
    static const std::array<const char*, 7> names = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                                    "Viernes", "Sábado", "Domingo"};
    if (day >= 0 && day < 7) return utf8ToCp1252(names[static_cast<std::size_t>(day)]);
    return utf8ToCp1252("Día ") + std::to_string(day + 1);
}

std::uint32_t periodIndex(Timetable& t, std::string_view key, std::string_view label) {
    for (std::size_t i = 0; i < t.periods.size(); ++i)
        if (t.periods[i].key == key) return static_cast<std::uint32_t>(i);
    Period p;
    p.key = key;
    p.label = label;
    p.numeric = parseNumber(key, p.order);
    t.periods.push_back(p);
    return static_cast<std::uint32_t>(t.periods.size() - 1);
}

void sortPeriods(Timetable& t) {
    std::vector<std::size_t> order(t.periods.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Period& pa = t.periods[a];
        const Period& pb = t.periods[b];
        if (pa.numeric != pb.numeric) return pa.numeric;
        if (pa.numeric) return pa.order < pb.order;
        return pa.key < pb.key;
    });
    std::vector<std::uint32_t> newIndex(order.size());
    std::vector<Period> sorted;
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = static_cast<std::uint32_t>(i);
        sorted.push_back(t.periods[order[i]]);
    }
    t.periods = std::move(sorted);
    for (auto& p : t.placements) p.period = newIndex[p.period];
}

// The first entity of a key stands; later ones of the same key are left out.
void addEntity(Timetable& t, Kind kind, const std::string& key, const std::string& name) {
    if (key.empty()) return;
    if (!t.entityIndex[kind].try_emplace(key, t.entities[kind].size()).second) return;
    t.entities[kind].push_back({key, name.empty() ? key : name});
}

// The entity of a key, or none.
const Entity* findEntity(const Timetable& t, Kind kind, const std::string& key) {
    const auto it = t.entityIndex[kind].find(key);
    return it == t.entityIndex[kind].end() ? nullptr : &t.entities[kind][it->second];
}

// A placement whose group, teacher or room the input does not know still gets its grid, under
// the text the result gives, so that nothing placed goes unseen.
void addUnknownEntities(Timetable& t) {
    // Each key looked up once, by its number among the texts, rather than for every placement.
    std::array<std::vector<bool>, kKinds> looked;
    for (auto& kind : looked) kind.assign(t.texts.size(), false);
    for (const auto& p : t.placements)
        for (std::size_t k = 0; k < kKinds; ++k) {
            if (p.key[k] == Texts::kEmpty || looked[k][p.key[k]]) continue;
            looked[k][p.key[k]] = true;
            const std::string& key = t.texts[p.key[k]];
            if (!findEntity(t, static_cast<Kind>(k), key))
                addEntity(t, static_cast<Kind>(k), key, key + utf8ToCp1252(" (no está en el archivo de origen)"));
        }
}

std::string inputMatchWarning(const Timetable& t, const std::string& resultName, const std::string& inputName) {
    const InputMatch& m = t.match;
    const std::string total = std::to_string(m.placements);
    // In lines of a width that the report's box shows whole, continued as its lists are.
    if (m.foreign())
        return "Atención: ninguna de las " + m.what + " que nombra el horario está en " + base::quoted(inputName) +
               " (colocaciones: " + total + ").\n  No parece el archivo desde el que se exportó a Quorvel: no cargue " +
               base::quoted(resultName) + " en " + t.format + ";\n  importe de nuevo eligiendo ese archivo.";
    if (m.someAbsent > 0)
        return "Atención: colocaciones que nombran " + m.what + " que no están en " + base::quoted(inputName) + ": " +
               std::to_string(m.someAbsent) + " de " + total +
               ".\n  ¿Ha cambiado el archivo desde que se exportó a Quorvel? La página del horario las señala con\n"
               "  «no está en el archivo de origen».";
    return {};
}

}  // namespace qv::shell::timetable
