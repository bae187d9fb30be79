#include "shell/timetable_view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

#include "base/cp1252.h"
#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/system_error.h"
#include "base/text.h"
#include "shell/write_back.h"

namespace qv::shell {

namespace {

// The three kinds of grid, in the order the page shows them.
enum Kind : std::size_t { kGroup = 0, kTeacher = 1, kRoom = 2, kKinds = 3 };

constexpr std::array<const char*, kKinds> kKindTitle = {"Grupos", "Profesores", "Aulas"};
constexpr std::array<const char*, kKinds> kKindOne = {"Grupo", "Profesor", "Aula"};

// Everything below is Windows-1252, as the document service gives it, until the page is written.
struct Entity {
    std::string key;   // what placements name it by
    std::string name;  // what the school calls it
};

struct Period {
    std::string key;    // as the placements write it
    std::string label;  // what the row shows
    double order = 0;   // numeric value where there is one
    bool numeric = false;
};

struct Placement {
    int day = 0;              // 0 is Monday
    std::size_t period = 0;   // index into Timetable::periods
    std::string subject;
    std::string subjectKey;                // the session or subject it places
    std::array<std::string, kKinds> key;   // empty: none (an anonymous room, an unknown group)
    std::array<std::string, kKinds> name;  // what the cell shows for each kind
};

struct Missing {
    std::string what;  // subject, group and teacher
    double wanted = 0;
    std::size_t placed = 0;
};

struct Timetable {
    std::string format;
    std::set<int> days;
    std::vector<Period> periods;
    std::vector<Placement> placements;
    std::array<std::vector<Entity>, kKinds> entities;
    // Where each key stands in `entities`: a school has thousands of them, and every placement
    // looks its own up.
    std::array<std::unordered_map<std::string, std::size_t>, kKinds> entityIndex;
    std::vector<Missing> missing;
    std::vector<std::string> unplaceable;  // placements that name no day or period
};

std::string trimmed(const std::string& text) { return trimControls(text); }

bool parseInt(const std::string& text, long long& value) {
    const std::string t = trimmed(text);
    if (t.empty()) return false;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

// A number as the school's files write it: a decimal point or a decimal comma.
bool parseNumber(const std::string& text, double& value) {
    std::string t = trimmed(text);
    std::replace(t.begin(), t.end(), ',', '.');
    if (t.empty()) return false;
    char* end = nullptr;
    value = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size();
}

std::string dayName(int day) {
    static const std::array<const char*, 7> names = {"Lunes",   "Martes", "Miércoles", "Jueves",
                                                    "Viernes", "Sábado", "Domingo"};
    if (day >= 0 && day < 7) return utf8ToCp1252(names[static_cast<std::size_t>(day)]);
    return utf8ToCp1252("Día ") + std::to_string(day + 1);
}

std::size_t periodIndex(Timetable& t, const std::string& key, const std::string& label) {
    for (std::size_t i = 0; i < t.periods.size(); ++i)
        if (t.periods[i].key == key) return i;
    Period p;
    p.key = key;
    p.label = label;
    p.numeric = parseNumber(key, p.order);
    t.periods.push_back(p);
    return t.periods.size() - 1;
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
    std::vector<std::size_t> newIndex(order.size());
    std::vector<Period> sorted;
    for (std::size_t i = 0; i < order.size(); ++i) {
        newIndex[order[i]] = i;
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
    for (const auto& p : t.placements)
        for (std::size_t k = 0; k < kKinds; ++k)
            if (!p.key[k].empty() && !findEntity(t, static_cast<Kind>(k), p.key[k]))
                addEntity(t, static_cast<Kind>(k), p.key[k],
                          p.key[k] + utf8ToCp1252(" (no está en el archivo de origen)"));
}

// The first element at the end of `path` below `node` in document order, following every child
// of each name on the way, not only the first: an empty element of a name does not hide a later
// one that holds the value.
xml::Node firstOnPath(const xml::Node& node, const std::vector<const char*>& path, std::size_t step = 0) {
    if (step == path.size()) return node;
    for (const auto& child : node.children(path[step]))
        if (const xml::Node found = firstOnPath(child, path, step + 1)) return found;
    return {};
}

std::string nameOr(const std::map<std::string, std::string>& names, const std::string& key) {
    const auto it = names.find(key);
    return it != names.end() ? it->second : key;
}

// --- Gestión Aula: `horario/tramo` of the result, sessions, teachers and frames of the input.

void readGestionAula(const xml::Document& result, const xml::Document& input, Timetable& t) {
    t.format = "Gestión Aula";
    if (!result.selectSingleNode("/datosGHC/horario"))
        throw Error("El archivo de resultado no contiene ningún horario (elemento «horario»).");

    // The periods and their times, from the input's time frames.
    for (const auto& tramo : input.selectNodes("/datosGHC/marcosDeHorario/marcoHorario/tramo")) {
        long long day = 0, index = 0;
        if (!parseInt(tramo.childText("dia"), day) || !parseInt(tramo.childText("indice"), index))
            continue;
        t.days.insert(static_cast<int>(day));
        const std::string start = trimmed(tramo.childText("horaEntrada")).substr(0, 5);
        const std::string end = trimmed(tramo.childText("horaSalida")).substr(0, 5);
        std::string label = std::to_string(index) + utf8ToCp1252("ª");
        if (!start.empty() || !end.empty()) label += " " + start + "-" + end;
        periodIndex(t, std::to_string(index), label);
    }

    struct Session {
        std::string subject, teacher, group;
        double wanted = 1;
        std::size_t placed = 0;
    };
    std::map<std::string, Session> sessions;
    std::vector<std::string> sessionOrder;
    for (const auto& s : input.selectNodes("/datosGHC/sesionesLectivas/sesion")) {
        // The session's identifier is its first attribute, whatever its name.
        const std::string id = s.attributeCount() > 0 ? trimmed(s.attributeValue(0).value_or("")) : "";
        if (id.empty() || sessions.count(id)) continue;
        Session session;
        session.subject = trimmed(s.childText("materia"));
        if (session.subject.empty()) session.subject = trimmed(s.childText("tarea"));
        session.teacher = trimmed(s.childText("profesor"));
        session.group = trimmed(s.childText("grupo"));
        const xml::Node hours = firstOnPath(s, {"distribucionSemanal", "distribucionVariable", "numSesiones"});
        double wanted = 0;
        if (hours && parseNumber(hours.text(), wanted)) session.wanted = wanted;
        sessions[id] = session;
        sessionOrder.push_back(id);
    }

    std::map<std::string, std::string> teacherNames;
    for (const auto& p : input.selectNodes("/datosGHC/profesores/profesor")) {
        const std::string key = trimmed(p.childText("nombre"));
        std::string name = trimmed(p.childText("nombreCompleto"));
        if (name.empty()) name = key;
        if (!key.empty() && !teacherNames.count(key)) teacherNames[key] = name;
        addEntity(t, kTeacher, key, name);
    }
    for (const auto& g : input.selectNodes("/datosGHC/grupos/grupo")) {
        const std::string name = trimmed(g.childText("nombre"));
        addEntity(t, kGroup, name, name);
    }
    for (const auto& a : input.selectNodes("/datosGHC/aulas/aula")) {
        const std::string name = trimmed(a.childText("nombre"));
        addEntity(t, kRoom, name, name);
    }

    for (const auto& horario : result.selectNodes("/datosGHC/horario"))
        for (const auto& tramo : horario.children("tramo")) {
            const auto aula = tramo.firstChild("aula");
            const std::string sessionId = trimmed(aula.childText("sesion"));
            const std::string teacher = trimmed(aula.childText("profesor"));
            long long day = 0, index = 0;
            const std::string dayText = tramo.attribute("dia").value_or("");
            const std::string indexText = tramo.attribute("indice").value_or("");
            const auto session = sessions.find(sessionId);
            Placement p;
            p.subjectKey = sessionId;
            if (session != sessions.end()) {
                p.subject = session->second.subject;
                p.key[kGroup] = session->second.group;
                ++session->second.placed;
            } else {
                p.subject = utf8ToCp1252("Sesión ") + (sessionId.empty() ? "sin identificador" : sessionId) +
                            utf8ToCp1252(" (no está en el archivo de origen)");
            }
            p.name[kGroup] = p.key[kGroup];
            p.key[kTeacher] = teacher;
            p.name[kTeacher] = teacher.empty() ? std::string() : nameOr(teacherNames, teacher);
            if (auto room = aula.attribute("id")) {
                p.key[kRoom] = trimmed(*room);
                p.name[kRoom] = p.key[kRoom];
            } else if (auto anonymous = aula.attribute("anonima")) {
                // A generic room is one of several alike: it has no grid and clashes with nothing.
                p.name[kRoom] = trimmed(*anonymous).empty() ? utf8ToCp1252("aula genérica")
                                                             : trimmed(*anonymous) + utf8ToCp1252(" (genérica)");
            }
            if (!parseInt(dayText, day) || !parseInt(indexText, index) || day < -1000 || day > 1000) {
                t.unplaceable.push_back(p.subject + ": dia \"" + dayText + "\", indice \"" + indexText + "\"");
                continue;
            }
            p.day = static_cast<int>(day);
            t.days.insert(p.day);
            p.period = periodIndex(t, std::to_string(index), std::to_string(index) + utf8ToCp1252("ª"));
            t.placements.push_back(p);
        }

    for (const auto& id : sessionOrder) {
        const Session& s = sessions[id];
        if (static_cast<double>(s.placed) < s.wanted)
            t.missing.push_back({s.subject + " - " + (s.group.empty() ? "sin grupo" : s.group) + " - " +
                                     (s.teacher.empty() ? "sin profesor" : nameOr(teacherNames, s.teacher)),
                                 s.wanted, s.placed});
    }
}

// --- SIGAD: `solucion_horario/dsolucion` of the result, the identifiers' names in the input.

void readSigad(const xml::Document& result, const xml::Document& input, Timetable& t) {
    t.format = "SIGAD";
    if (!result.selectSingleNode("/centro/solucion_horario"))
        throw Error("El archivo de resultado no contiene ningún horario (elemento «solucion_horario»).");

    auto names = [&](const std::string& path, Kind kind, auto nameOf) {
        std::map<std::string, std::string> map;
        for (const auto& n : input.selectNodes(path)) {
            const std::string code = trimmed(n.attribute("codigo").value_or(""));
            const std::string name = nameOf(n);
            if (!code.empty() && !map.count(code)) map[code] = name.empty() ? code : name;
            if (kind != kKinds) addEntity(t, kind, code, name);
        }
        return map;
    };
    auto plainName = [](const xml::Node& n) { return trimmed(n.attribute("nombre").value_or("")); };
    const auto subjects = names("/centro/materias/dmaterias", kKinds, plainName);
    names("/centro/grupos/dgrupo", kGroup, plainName);
    names("/centro/profesores/profesor", kTeacher, [](const xml::Node& n) {
        std::string full;
        for (const char* part : {"nombre", "apellido1", "apellido2"}) {
            const std::string p = trimmed(n.attribute(part).value_or(""));
            if (!p.empty()) full += (full.empty() ? "" : " ") + p;
        }
        return full.empty() ? trimmed(n.attribute("abrev").value_or("")) : full;
    });
    names("/centro/aulas/daula", kRoom, plainName);
    auto entityName = [&](Kind kind, const std::string& key) {
        const Entity* e = findEntity(t, kind, key);
        return e ? e->name : key;
    };

    // Monday to Friday always: a school week with a free day still shows it.
    for (int d = 0; d < 5; ++d) t.days.insert(d);

    for (const auto& d : result.selectNodes("/centro/solucion_horario/dsolucion")) {
        Placement p;
        const std::string subject = trimmed(d.attribute("casig").value_or(""));
        p.subject = nameOr(subjects, subject);
        p.subjectKey = subject;
        const std::array<const char*, kKinds> attrs = {"cgrupo", "cprofe", "caula"};
        for (std::size_t k = 0; k < kKinds; ++k) {
            p.key[k] = trimmed(d.attribute(attrs[k]).value_or(""));
            p.name[k] = p.key[k].empty() ? std::string() : entityName(static_cast<Kind>(k), p.key[k]);
        }
        const std::string dayText = d.attribute("dia").value_or("");
        const std::string hour = trimmed(d.attribute("hora").value_or(""));
        long long day = 0;
        if (!parseInt(dayText, day) || day < -1000 || day > 1000 || hour.empty()) {
            t.unplaceable.push_back(p.subject + ": dia \"" + dayText + "\", hora \"" + hour + "\"");
            continue;
        }
        p.day = static_cast<int>(day) - 1;  // SIGAD counts Monday as 1
        t.days.insert(p.day);
        p.period = periodIndex(t, hour, hour);
        t.placements.push_back(p);
    }

    // The placements of each subject, group and teacher together, counted once.
    auto together = [](const std::string& subject, const std::string& group, const std::string& teacher) {
        std::string key = subject;
        key.push_back('\0');
        key += group;
        key.push_back('\0');
        return key += teacher;
    };
    std::unordered_map<std::string, std::size_t> placedTogether;
    for (const auto& p : t.placements) ++placedTogether[together(p.subjectKey, p.key[kGroup], p.key[kTeacher])];
    for (const auto& a : input.selectNodes("/centro/asignaturas/dasignatura")) {
        const std::string group = trimmed(a.attribute("cgrupo").value_or(""));
        const std::string subject = trimmed(a.attribute("casig").value_or(""));
        const std::string teacher = trimmed(a.attribute("cprofe").value_or(""));
        double wanted = 0;
        if (!parseNumber(a.attribute("nhoras").value_or(""), wanted)) continue;
        const auto counted = placedTogether.find(together(subject, group, teacher));
        const std::size_t placed = counted == placedTogether.end() ? 0 : counted->second;
        if (static_cast<double>(placed) < wanted)
            t.missing.push_back({nameOr(subjects, subject) + " - " +
                                     (group.empty() ? "sin grupo" : entityName(kGroup, group)) + " - " +
                                     (teacher.empty() ? "sin profesor" : entityName(kTeacher, teacher)),
                                 wanted, placed});
    }
}

// --- The page.

std::string escapeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

// Windows-1252 to escaped UTF-8.
std::string esc(const std::string& cp1252) { return escapeUtf8(cp1252ToUtf8(cp1252)); }

std::string numberText(double value) {
    if (value == static_cast<double>(static_cast<long long>(value)))
        return std::to_string(static_cast<long long>(value));
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    std::replace(text.begin(), text.end(), '.', ',');
    return text;
}

constexpr const char* kStyle = R"(
@page { size: A4 landscape; margin: 10mm; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 10pt; color: #111; margin: 1em; }
h1 { font-size: 16pt; margin: 0 0 .2em; }
h2 { font-size: 13pt; border-bottom: 2px solid #345; margin-top: 1.2em; }
h3 { font-size: 11pt; margin: .8em 0 .3em; }
.origen { color: #444; margin: 0 0 1em; }
.cifras { list-style: none; padding: 0; display: flex; gap: 2em; font-size: 11pt; }
.cifras b { font-size: 14pt; }
.aviso { color: #a00; }
.bien { color: #070; }
table { border-collapse: collapse; width: 100%; table-layout: fixed; }
th, td { border: 1px solid #889; padding: 2px 4px; vertical-align: top; }
thead th { background: #dde4ee; }
tbody th { background: #eef1f6; width: 7em; text-align: left; font-weight: normal; }
td.lleno { background: #f7faf2; }
td.choque { background: #fde2e2; outline: 2px solid #c00; }
.clase + .clase { border-top: 1px dashed #c00; margin-top: 2px; padding-top: 2px; }
.materia { font-weight: bold; display: block; }
.detalle { display: block; color: #333; font-size: 9pt; }
table.lista { width: auto; }
table.lista td, table.lista th { font-size: 9pt; }
.indice ul { columns: 4; padding-left: 1.2em; }
div.rejilla { break-before: page; page-break-before: always; break-inside: avoid; }
div.rejilla h3 { font-size: 13pt; }
@media screen { div.rejilla { margin-top: 2em; } }
)";

std::string cellId(std::size_t kind, std::size_t entity, int day, std::size_t period) {
    return "r" + std::to_string(kind) + "-" + std::to_string(entity) + "-" +
           (day < 0 ? "m" + std::to_string(-day) : std::to_string(day)) + "-" + std::to_string(period);
}

std::string render(const Timetable& t, const std::string& resultName, const std::string& inputName,
                   const std::vector<std::string>& leftOut, bool withLeftOut) {
    // cells[kind][entity][(day, period)] = placements there
    using Cells = std::map<std::pair<int, std::size_t>, std::vector<std::size_t>>;
    std::array<std::vector<Cells>, kKinds> cells;
    for (std::size_t k = 0; k < kKinds; ++k) {
        cells[k].resize(t.entities[k].size());
        std::map<std::string, std::size_t> index;
        for (std::size_t e = 0; e < t.entities[k].size(); ++e) index.emplace(t.entities[k][e].key, e);
        for (std::size_t i = 0; i < t.placements.size(); ++i) {
            const auto& p = t.placements[i];
            if (p.key[k].empty()) continue;
            const auto it = index.find(p.key[k]);
            if (it != index.end()) cells[k][it->second][{p.day, p.period}].push_back(i);
        }
    }
    auto when = [&](int day, std::size_t period) {
        return esc(dayName(day)) + ", " + esc(t.periods[period].label);
    };
    auto describe = [&](const Placement& p, std::size_t except) {
        std::string text = esc(p.subject);
        for (std::size_t k = 0; k < kKinds; ++k)
            if (k != except && !p.name[k].empty()) text += " · " + esc(p.name[k]);
        return text;
    };

    std::string clashes;
    std::size_t clashCount = 0;
    for (std::size_t k = 0; k < kKinds; ++k)
        for (std::size_t e = 0; e < cells[k].size(); ++e)
            for (const auto& [slot, list] : cells[k][e]) {
                if (list.size() < 2) continue;
                ++clashCount;
                clashes += "<li><a href=\"#" + cellId(k, e, slot.first, slot.second) + "\">" +
                           escapeUtf8(kKindOne[k]) + " " + esc(t.entities[k][e].name) + ", " +
                           when(slot.first, slot.second) + "</a>: " + std::to_string(list.size()) +
                           " clases a la vez (";
                for (std::size_t i = 0; i < list.size(); ++i)
                    clashes += (i ? "; " : "") + describe(t.placements[list[i]], k);
                clashes += ")</li>\n";
            }

    std::string html;
    html += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n";
    html += "<title>Horario - " + escapeUtf8(resultName) + "</title>\n<style>" + std::string(kStyle) +
            "</style>\n</head>\n<body>\n";
    html += "<h1>Horario de " + escapeUtf8(resultName) + "</h1>\n";
    html += "<p class=\"origen\">Formato " + escapeUtf8(t.format) + ". Nombres tomados de " +
            escapeUtf8(inputName) + ".</p>\n";

    html += "<div id=\"resumen\">\n<h2>Resumen</h2>\n<ul class=\"cifras\">\n";
    html += "<li>Colocaciones escritas: <b id=\"colocaciones\">" + std::to_string(t.placements.size() + t.unplaceable.size()) +
            "</b></li>\n";
    html += "<li>Choques: <b id=\"choques\">" + std::to_string(clashCount) + "</b></li>\n";
    html += "<li>Sesiones con horas sin colocar: <b id=\"sin-colocar\">" + std::to_string(t.missing.size()) +
            "</b></li>\n";
    if (withLeftOut)
        html += "<li>Colocaciones omitidas: <b id=\"omitidas\">" + std::to_string(leftOut.size()) + "</b></li>\n";
    html += "</ul>\n";

    html += "<h3>Choques (un grupo, profesor o aula en dos sitios a la vez)</h3>\n";
    if (clashCount == 0)
        html += "<p class=\"bien\">Ninguno.</p>\n";
    else
        html += "<ul class=\"aviso\" id=\"lista-choques\">\n" + clashes + "</ul>\n";

    html += "<h3>Sesiones con horas sin colocar</h3>\n";
    if (t.missing.empty()) {
        html += "<p class=\"bien\">Ninguna: todas las horas pedidas están colocadas.</p>\n";
    } else {
        html += "<table class=\"lista\" id=\"lista-sin-colocar\">\n<thead><tr><th>Sesión (materia - grupo - "
                "profesor)</th><th>Horas pedidas</th><th>Colocadas</th></tr></thead>\n<tbody>\n";
        for (const auto& m : t.missing)
            html += "<tr><td>" + esc(m.what) + "</td><td>" + numberText(m.wanted) + "</td><td>" +
                    std::to_string(m.placed) + "</td></tr>\n";
        html += "</tbody>\n</table>\n";
    }

    html += "<h3>Colocaciones omitidas al importar</h3>\n";
    if (!withLeftOut) {
        html += "<p>No se conocen: solo el informe de la importación las da.</p>\n";
    } else if (leftOut.empty()) {
        html += "<p class=\"bien\">Ninguna.</p>\n";
    } else {
        html += "<ul class=\"aviso\" id=\"lista-omitidas\">\n";
        for (const auto& line : leftOut) html += "<li>" + escapeUtf8(line) + "</li>\n";
        html += "</ul>\n";
    }

    if (!t.unplaceable.empty()) {
        html += "<h3>Colocaciones sin día u hora válidos</h3>\n<ul class=\"aviso\" id=\"lista-sin-hueco\">\n";
        for (const auto& line : t.unplaceable) html += "<li>" + esc(line) + "</li>\n";
        html += "</ul>\n";
    }

    html += "<div class=\"indice\">\n";
    for (std::size_t k = 0; k < kKinds; ++k) {
        html += "<h3>" + escapeUtf8(kKindTitle[k]) + "</h3>\n<ul>\n";
        for (std::size_t e = 0; e < t.entities[k].size(); ++e)
            html += "<li><a href=\"#r" + std::to_string(k) + "-" + std::to_string(e) + "\">" +
                    esc(t.entities[k][e].name) + "</a></li>\n";
        html += "</ul>\n";
    }
    html += "</div>\n</div>\n";

    const std::array<const char*, kKinds> kindClass = {"grupo", "profesor", "aula"};
    for (std::size_t k = 0; k < kKinds; ++k) {
        html += "<h2>" + escapeUtf8(kKindTitle[k]) + "</h2>\n";
        for (std::size_t e = 0; e < t.entities[k].size(); ++e) {
            html += "<div class=\"rejilla " + std::string(kindClass[k]) + "\" id=\"r" + std::to_string(k) +
                    "-" + std::to_string(e) + "\">\n";
            html += "<h3>" + escapeUtf8(kKindOne[k]) + ": " + esc(t.entities[k][e].name) + "</h3>\n";
            html += "<table>\n<thead><tr><th>Hora</th>";
            for (const int day : t.days) html += "<th>" + esc(dayName(day)) + "</th>";
            html += "</tr></thead>\n<tbody>\n";
            for (std::size_t p = 0; p < t.periods.size(); ++p) {
                html += "<tr><th>" + esc(t.periods[p].label) + "</th>";
                for (const int day : t.days) {
                    const auto it = cells[k][e].find({day, p});
                    if (it == cells[k][e].end()) {
                        html += "<td></td>";
                        continue;
                    }
                    html += "<td class=\"lleno" + std::string(it->second.size() > 1 ? " choque" : "") +
                            "\" id=\"" + cellId(k, e, day, p) + "\">";
                    for (const std::size_t i : it->second) {
                        const auto& pl = t.placements[i];
                        html += "<div class=\"clase\"><span class=\"materia\">" + esc(pl.subject) + "</span>";
                        for (std::size_t other = 0; other < kKinds; ++other)
                            if (other != k && !pl.name[other].empty())
                                html += "<span class=\"detalle\">" + esc(pl.name[other]) + "</span>";
                        html += "</div>";
                    }
                    html += "</td>";
                }
                html += "</tr>\n";
            }
            html += "</tbody>\n</table>\n</div>\n";
        }
    }
    html += "</body>\n</html>\n";
    return html;
}

}  // namespace

std::string renderTimetableView(const xml::Document& result, const xml::Document& input,
                                const std::string& resultName, const std::string& inputName,
                                const std::vector<std::string>& leftOut, bool withLeftOut) {
    const std::string resultRoot = result.documentElement().name();
    const std::string inputRoot = input.documentElement().name();
    if (resultRoot != "datosGHC" && resultRoot != "centro")
        throw Error("El archivo " + base::quoted(resultName) +
                    " no es un resultado de Gestión Aula (datosGHC) ni de SIGAD (centro).");
    if (inputRoot != resultRoot)
        throw Error("El archivo de origen " + base::quoted(inputName) + " no es del mismo tipo que el resultado " +
                    base::quoted(resultName) + ".");
    Timetable t;
    if (resultRoot == "datosGHC")
        readGestionAula(result, input, t);
    else
        readSigad(result, input, t);
    if (t.days.empty())
        for (int d = 0; d < 5; ++d) t.days.insert(d);
    addUnknownEntities(t);
    sortPeriods(t);
    return render(t, resultName, inputName, leftOut, withLeftOut);
}

std::string renderTimetableViewFiles(const std::string& resultPath, const std::string& inputPath,
                                     const std::vector<std::string>& leftOut, bool withLeftOut) {
    auto load = [](xml::Document& doc, const std::string& path) {
        if (!base::fileExists(path)) throw Error("No existe el archivo " + base::quoted(path) + ".");
        const auto loaded = doc.load(path);
        if (!loaded.ok) throw Error(invalidXmlMessage(loaded));
    };
    xml::Document result, input;
    load(result, resultPath);
    load(input, inputPath);
    return renderTimetableView(result, input, base::fileNameOf(resultPath), base::fileNameOf(inputPath), leftOut,
                               withLeftOut);
}

std::string timetableViewPath(const std::string& resultPath) {
    const std::string name = base::fileNameOf(resultPath);
    const std::string folder = resultPath.substr(0, resultPath.size() - name.size());
    const auto dot = name.rfind('.');
    std::string stem = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    // A result that is itself called .html keeps its whole name, so the page never replaces it.
    if (dot != std::string::npos && base::equalNoCase(name.substr(dot), ".html")) stem = name;
    return folder + stem + ".html";
}

std::string timetableInputOf(const std::string& resultPath) {
    static const std::string prefix = "ResultadoQuorvel";
    const std::string name = base::fileNameOf(resultPath);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return {};
    return resultPath.substr(0, resultPath.size() - name.size()) + name.substr(prefix.size());
}

void writeTimetableView(const std::string& path, const std::string& html) {
    base::AtomicFile file(path);
    std::error_code error = file.create();
    if (!error) {
        file.write(html);
        error = file.commit();
    }
    if (error)
        throw Error("No se ha podido escribir el horario " + base::quoted(path) + ": " +
                    base::systemMessage(error) + ".");
}

}  // namespace qv::shell
