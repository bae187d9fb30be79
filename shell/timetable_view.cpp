#include "shell/timetable_view.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

#include "base/cp1252.h"
#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/system_error.h"
#include "base/text.h"
#include "shell/write_back.h"
#include "xml/element_stream.h"

namespace qv::shell {

namespace {

// The three kinds of grid, in the order the page shows them.
enum Kind : std::size_t { kGroup = 0, kTeacher = 1, kRoom = 2, kKinds = 3 };

constexpr std::array<const char*, kKinds> kKindTitle = {"Grupos", "Profesores", "Aulas"};
constexpr std::array<const char*, kKinds> kKindOne = {"Grupo", "Profesor", "Aula"};

// Everything below is Windows-1252, as the document service gives it, until the page is written.

// The texts that placements show, each kept once: a large school places hundreds of thousands
// of sessions under a few thousand names, and a placement holds only their numbers.
class Texts {
public:
    static constexpr std::uint32_t kEmpty = 0;

    Texts() { id({}); }
    ~Texts() = default;
    Texts(const Texts&) = delete;
    Texts& operator=(const Texts&) = delete;

    std::uint32_t id(std::string_view text) {
        if (const auto it = ids_.find(text); it != ids_.end()) return it->second;
        const auto n = static_cast<std::uint32_t>(all_.size());
        all_.emplace_back(text);  // a deque: the texts stay where the index's views see them
        ids_.emplace(all_.back(), n);
        return n;
    }
    const std::string& operator[](std::uint32_t id) const { return all_[id]; }
    std::size_t size() const { return all_.size(); }
    // The number of a text kept already, or none.
    std::optional<std::uint32_t> find(std::string_view text) const {
        const auto it = ids_.find(text);
        if (it == ids_.end()) return std::nullopt;
        return it->second;
    }

private:
    std::deque<std::string> all_;
    std::unordered_map<std::string_view, std::uint32_t> ids_;
};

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
    int day = 0;                 // 0 is Monday
    std::uint32_t period = 0;    // index into Timetable::periods
    std::uint32_t subject = 0;   // the texts, by their number in Timetable::texts
    std::uint32_t subjectKey = 0;              // the session or subject it places
    std::array<std::uint32_t, kKinds> key{};   // empty: none (an anonymous room, an unknown group)
    std::array<std::uint32_t, kKinds> name{};  // what the cell shows for each kind
};

struct Missing {
    std::string what;  // subject, group and teacher
    double wanted = 0;
    std::size_t placed = 0;
};

struct Timetable {
    std::string format;
    Texts texts;
    std::set<int> days;
    std::vector<Period> periods;
    std::deque<Placement> placements;  // no copy of them all as it grows: the largest part of the page
    std::array<std::vector<Entity>, kKinds> entities;
    // Where each key stands in `entities`: a school has thousands of them, and every placement
    // looks its own up.
    std::array<std::unordered_map<std::string, std::size_t>, kKinds> entityIndex;
    std::vector<Missing> missing;
    std::vector<std::string> unplaceable;  // placements that name no day or period
};

bool parseInt(const std::string& text, long long& value) {
    const std::string t = trimControls(text);
    if (t.empty()) return false;
    const char* begin = t.data();
    if (*begin == '+') ++begin;
    const auto [end, ec] = std::from_chars(begin, t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

// A number as the school's files write it: a decimal point or a decimal comma.
bool parseNumber(const std::string& text, double& value) {
    std::string t = trimControls(text);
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

std::uint32_t periodIndex(Timetable& t, const std::string& key, const std::string& label) {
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
    for (const auto& p : t.placements)
        for (std::size_t k = 0; k < kKinds; ++k) {
            if (p.key[k] == Texts::kEmpty) continue;
            const std::string& key = t.texts[p.key[k]];
            if (!findEntity(t, static_cast<Kind>(k), key))
                addEntity(t, static_cast<Kind>(k), key, key + utf8ToCp1252(" (no está en el archivo de origen)"));
        }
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

// An element of the result's timetable as the import wrote it, before the file holds it,
// answering what the page's readers ask of a placement as the file read back would: texts
// Windows-1252, an element's text that of all it holds.
class WrittenElement {
public:
    void clear() {
        name.clear();
        attributes.clear();
        text.clear();
        children.clear();
    }
    std::optional<std::string> attribute(std::string_view wanted) const {
        for (const auto& [attributeName, value] : attributes)
            if (attributeName == wanted) return value;
        return std::nullopt;
    }
    // The first child of that name, or an element without anything.
    const WrittenElement& firstChild(std::string_view wanted) const {
        static const WrittenElement none;
        for (const auto& child : children)
            if (child.name == wanted) return child;
        return none;
    }
    std::string childText(std::string_view wanted) const { return firstChild(wanted).text; }

    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<WrittenElement> children;
};

// What a format reads: the elements it takes from the input and from the result, each by its
// path and the reader's step for one of them. The input's elements of different paths may come
// in any order among themselves (as the file has them, or path by path); every one of the
// input's comes before the result's.
class FormatReader {
public:
    struct Source {
        std::string path;
        std::function<void(const xml::Node&)> take;
    };
    virtual ~FormatReader() = default;
    // Where the result holds its timetable, the element whose presence makes it a result.
    virtual const char* timetablePath() const = 0;
    virtual std::vector<Source> inputSources() = 0;
    // The result's placements: the timetable's children of one name.
    std::vector<Source> resultSources() {
        return {{std::string(timetablePath()) + "/" + placementName(), [this](const xml::Node& n) { read(n); }}};
    }
    virtual const char* placementName() const = 0;
    // One placement, from the result's file or as an import writes it.
    virtual void read(const xml::Node& placement) = 0;
    virtual void written(const WrittenElement& placement) = 0;
    // Once the result holds its timetable.
    void sawTimetable() { sawTimetable_ = true; }
    // After the last element: what is missing, or a result without a timetable refused.
    virtual void finish() = 0;

protected:
    explicit FormatReader(Timetable& t) : t_(t) {}
    // The name of a key, or the key itself.
    std::uint32_t nameOr(const std::unordered_map<std::string, std::uint32_t>& names, const std::string& key) {
        const auto it = names.find(key);
        return it != names.end() ? it->second : t_.texts.id(key);
    }

    Timetable& t_;
    bool sawTimetable_ = false;
};

// --- Gestión Aula: `horario/tramo` of the result, sessions, teachers and frames of the input.

class GestionAulaReader : public FormatReader {
public:
    explicit GestionAulaReader(Timetable& t) : FormatReader(t) { t.format = "Gestión Aula"; }

    const char* timetablePath() const override { return "/datosGHC/horario"; }
    std::vector<Source> inputSources() override {
        return {{"/datosGHC/marcosDeHorario/marcoHorario/tramo", [this](const xml::Node& n) { frame(n); }},
                {"/datosGHC/sesionesLectivas/sesion", [this](const xml::Node& n) { session(n); }},
                {"/datosGHC/profesores/profesor", [this](const xml::Node& n) { teacher(n); }},
                {"/datosGHC/grupos/grupo", [this](const xml::Node& n) { group(n); }},
                {"/datosGHC/aulas/aula", [this](const xml::Node& n) { room(n); }}};
    }
    const char* placementName() const override { return "tramo"; }
    void read(const xml::Node& placement) override { take(placement); }
    void written(const WrittenElement& placement) override { take(placement); }

    void finish() override {
        if (!sawTimetable_)
            throw Error("El archivo de resultado no contiene ningún horario (elemento «horario»).");
        for (const auto& s : sessions_) {
            if (static_cast<double>(s.placed) < s.wanted)
                t_.missing.push_back({t_.texts[s.subject] + " - " +
                                          (s.group == Texts::kEmpty ? "sin grupo" : t_.texts[s.group]) + " - " +
                                          (s.teacher == Texts::kEmpty ? "sin profesor"
                                                                      : t_.texts[nameOr(teacherNames_, t_.texts[s.teacher])]),
                                      s.wanted, s.placed});
        }
    }

private:
    // The periods and their times, from the input's time frames.
    void frame(const xml::Node& tramo) {
        long long day = 0, index = 0;
        if (!parseInt(tramo.childText("dia"), day) || !parseInt(tramo.childText("indice"), index)) return;
        t_.days.insert(static_cast<int>(day));
        const std::string start = trimControls(tramo.childText("horaEntrada")).substr(0, 5);
        const std::string end = trimControls(tramo.childText("horaSalida")).substr(0, 5);
        std::string label = std::to_string(index) + utf8ToCp1252("ª");
        if (!start.empty() || !end.empty()) label += " " + start + "-" + end;
        periodIndex(t_, std::to_string(index), label);
    }

    void session(const xml::Node& s) {
        // The session's identifier is its first attribute, whatever its name.
        const std::string id = s.attributeCount() > 0 ? trimControls(s.attributeValue(0).value_or("")) : "";
        if (id.empty() || sessionIndex_.count(id)) return;
        Session session;
        std::string subject = trimControls(s.childText("materia"));
        if (subject.empty()) subject = trimControls(s.childText("tarea"));
        session.subject = t_.texts.id(subject);
        session.teacher = t_.texts.id(trimControls(s.childText("profesor")));
        session.group = t_.texts.id(trimControls(s.childText("grupo")));
        const xml::Node hours = firstOnPath(s, {"distribucionSemanal", "distribucionVariable", "numSesiones"});
        double wanted = 0;
        if (hours && parseNumber(hours.text(), wanted)) session.wanted = wanted;
        sessionIndex_.emplace(id, sessions_.size());
        sessions_.push_back(session);
    }

    void teacher(const xml::Node& p) {
        const std::string key = trimControls(p.childText("nombre"));
        std::string name = trimControls(p.childText("nombreCompleto"));
        if (name.empty()) name = key;
        if (!key.empty()) teacherNames_.try_emplace(key, t_.texts.id(name));
        addEntity(t_, kTeacher, key, name);
    }

    void group(const xml::Node& g) {
        const std::string name = trimControls(g.childText("nombre"));
        addEntity(t_, kGroup, name, name);
    }

    void room(const xml::Node& a) {
        const std::string name = trimControls(a.childText("nombre"));
        addEntity(t_, kRoom, name, name);
    }

    // A placement read from the result or taken as the import writes it.
    template <typename Element>
    void take(const Element& tramo) {
        const auto& aula = tramo.firstChild("aula");
        const std::string sessionId = trimControls(aula.childText("sesion"));
        const std::string teacher = trimControls(aula.childText("profesor"));
        long long day = 0, index = 0;
        const std::string dayText = tramo.attribute("dia").value_or("");
        const std::string indexText = tramo.attribute("indice").value_or("");
        const auto found = sessionIndex_.find(sessionId);
        Placement p;
        p.subjectKey = t_.texts.id(sessionId);
        if (found != sessionIndex_.end()) {
            Session& session = sessions_[found->second];
            p.subject = session.subject;
            p.key[kGroup] = session.group;
            ++session.placed;
        } else {
            p.subject = t_.texts.id(utf8ToCp1252("Sesión ") + (sessionId.empty() ? "sin identificador" : sessionId) +
                                    utf8ToCp1252(" (no está en el archivo de origen)"));
        }
        p.name[kGroup] = p.key[kGroup];
        p.key[kTeacher] = t_.texts.id(teacher);
        p.name[kTeacher] = teacher.empty() ? Texts::kEmpty : nameOr(teacherNames_, teacher);
        if (auto room = aula.attribute("id")) {
            p.key[kRoom] = t_.texts.id(trimControls(*room));
            p.name[kRoom] = p.key[kRoom];
        } else if (auto anonymous = aula.attribute("anonima")) {
            // A generic room is one of several alike: it has no grid and clashes with nothing.
            p.name[kRoom] = t_.texts.id(trimControls(*anonymous).empty()
                                            ? utf8ToCp1252("aula genérica")
                                            : trimControls(*anonymous) + utf8ToCp1252(" (genérica)"));
        }
        if (!parseInt(dayText, day) || !parseInt(indexText, index) || day < -1000 || day > 1000) {
            t_.unplaceable.push_back(t_.texts[p.subject] + ": dia \"" + dayText + "\", indice \"" + indexText + "\"");
            return;
        }
        p.day = static_cast<int>(day);
        t_.days.insert(p.day);
        p.period = periodIndex(t_, std::to_string(index), std::to_string(index) + utf8ToCp1252("ª"));
        t_.placements.push_back(p);
    }

    struct Session {
        std::uint32_t subject = 0, teacher = 0, group = 0;
        double wanted = 1;
        std::size_t placed = 0;
    };
    std::vector<Session> sessions_;  // in the input's order, the first of each identifier
    std::unordered_map<std::string, std::size_t> sessionIndex_;
    std::unordered_map<std::string, std::uint32_t> teacherNames_;
};

// --- SIGAD: `solucion_horario/dsolucion` of the result, the identifiers' names in the input.

class SigadReader : public FormatReader {
public:
    explicit SigadReader(Timetable& t) : FormatReader(t) {
        t.format = "SIGAD";
        // Monday to Friday always: a school week with a free day still shows it.
        for (int d = 0; d < 5; ++d) t.days.insert(d);
    }

    const char* timetablePath() const override { return "/centro/solucion_horario"; }
    std::vector<Source> inputSources() override {
        return {{"/centro/materias/dmaterias", [this](const xml::Node& n) { subject(n); }},
                {"/centro/grupos/dgrupo", [this](const xml::Node& n) { group(n); }},
                {"/centro/profesores/profesor", [this](const xml::Node& n) { teacher(n); }},
                {"/centro/aulas/daula", [this](const xml::Node& n) { room(n); }},
                {"/centro/asignaturas/dasignatura", [this](const xml::Node& n) { assignment(n); }}};
    }
    const char* placementName() const override { return "dsolucion"; }
    void read(const xml::Node& placement) override { take(placement); }
    void written(const WrittenElement& placement) override { take(placement); }

    void finish() override {
        if (!sawTimetable_)
            throw Error("El archivo de resultado no contiene ningún horario (elemento «solucion_horario»).");
        for (const auto& a : assignments_) {
            const auto counted = placedTogether_.find(a.together);
            const std::size_t placed = counted == placedTogether_.end() ? 0 : counted->second;
            if (static_cast<double>(placed) < a.wanted)
                t_.missing.push_back({t_.texts[nameOr(subjects_, t_.texts[a.together[0]])] + " - " +
                                          (a.together[1] == Texts::kEmpty ? "sin grupo" : entityName(kGroup, a.together[1])) +
                                          " - " +
                                          (a.together[2] == Texts::kEmpty ? "sin profesor"
                                                                          : entityName(kTeacher, a.together[2])),
                                      a.wanted, placed});
        }
    }

private:
    // A subject, a group and a teacher, whose placements are counted together.
    using Together = std::array<std::uint32_t, 3>;
    struct TogetherHash {
        std::size_t operator()(const Together& t) const {
            return std::hash<std::uint64_t>()((std::uint64_t{t[0]} << 32 | t[1]) * 0x9E3779B97F4A7C15ull ^ t[2]);
        }
    };

    // The first name of a code stands.
    void name(const xml::Node& n, Kind kind, const std::string& name,
              std::unordered_map<std::string, std::uint32_t>* names = nullptr) {
        const std::string code = trimControls(n.attribute("codigo").value_or(""));
        if (names && !code.empty()) names->try_emplace(code, t_.texts.id(name.empty() ? code : name));
        if (kind != kKinds) addEntity(t_, kind, code, name);
    }
    static std::string plainName(const xml::Node& n) { return trimControls(n.attribute("nombre").value_or("")); }

    void subject(const xml::Node& n) { name(n, kKinds, plainName(n), &subjects_); }
    void group(const xml::Node& n) { name(n, kGroup, plainName(n)); }
    void room(const xml::Node& n) { name(n, kRoom, plainName(n)); }
    void teacher(const xml::Node& n) {
        std::string full;
        for (const char* part : {"nombre", "apellido1", "apellido2"}) {
            const std::string p = trimControls(n.attribute(part).value_or(""));
            if (!p.empty()) full += (full.empty() ? "" : " ") + p;
        }
        name(n, kTeacher, full.empty() ? trimControls(n.attribute("abrev").value_or("")) : full);
    }

    // What each subject, group and teacher asks for, compared with what was placed at the end.
    void assignment(const xml::Node& a) {
        const std::string group = trimControls(a.attribute("cgrupo").value_or(""));
        const std::string subject = trimControls(a.attribute("casig").value_or(""));
        const std::string teacher = trimControls(a.attribute("cprofe").value_or(""));
        double wanted = 0;
        if (!parseNumber(a.attribute("nhoras").value_or(""), wanted)) return;
        const Together together = {t_.texts.id(subject), t_.texts.id(group), t_.texts.id(teacher)};
        assignments_.push_back({together, wanted});
        placedTogether_.try_emplace(together, 0);
    }

    std::string entityName(Kind kind, std::uint32_t key) const {
        const Entity* e = findEntity(t_, kind, t_.texts[key]);
        return e ? e->name : t_.texts[key];
    }

    template <typename Element>
    void take(const Element& d) {
        Placement p;
        const std::string subject = trimControls(d.attribute("casig").value_or(""));
        p.subject = nameOr(subjects_, subject);
        p.subjectKey = t_.texts.id(subject);
        const std::array<const char*, kKinds> attrs = {"cgrupo", "cprofe", "caula"};
        for (std::size_t k = 0; k < kKinds; ++k) {
            const std::string key = trimControls(d.attribute(attrs[k]).value_or(""));
            p.key[k] = t_.texts.id(key);
            p.name[k] = key.empty() ? Texts::kEmpty : t_.texts.id(entityName(static_cast<Kind>(k), p.key[k]));
        }
        const std::string dayText = d.attribute("dia").value_or("");
        const std::string hour = trimControls(d.attribute("hora").value_or(""));
        long long day = 0;
        if (!parseInt(dayText, day) || day < -1000 || day > 1000 || hour.empty()) {
            t_.unplaceable.push_back(t_.texts[p.subject] + ": dia \"" + dayText + "\", hora \"" + hour + "\"");
            return;
        }
        // Counted only where the input asks for the three together, placed ones only.
        if (const auto counted = placedTogether_.find({p.subjectKey, p.key[kGroup], p.key[kTeacher]});
            counted != placedTogether_.end())
            ++counted->second;
        p.day = static_cast<int>(day) - 1;  // SIGAD counts Monday as 1
        t_.days.insert(p.day);
        p.period = periodIndex(t_, hour, hour);
        t_.placements.push_back(p);
    }

    std::unordered_map<std::string, std::uint32_t> subjects_;
    struct Assignment {
        Together together;
        double wanted = 0;
    };
    std::vector<Assignment> assignments_;  // in the input's order
    std::unordered_map<Together, std::size_t, TogetherHash> placedTogether_;
};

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

// A number as the page writes it, without a string of its own.
class Number {
public:
    explicit Number(long long value) { put(value); }
    explicit Number(std::size_t value) { put(value); }
    operator std::string_view() const { return {text_.data(), size_}; }

private:
    template <typename T>
    void put(T value) {
        size_ = static_cast<std::size_t>(std::to_chars(text_.data(), text_.data() + text_.size(), value).ptr -
                                         text_.data());
    }
    std::array<char, 24> text_{};
    std::size_t size_ = 0;
};

// Where the page goes as it is made: a text, or a file written as the page grows (a large
// school's page runs to hundreds of megabytes).
class PageOut {
public:
    explicit PageOut(std::string& text) : text_(&text) {}
    explicit PageOut(base::AtomicFile& file) : file_(&file) {}

    PageOut& operator+=(std::string_view piece) {
        if (file_) file_->write(piece);
        else text_->append(piece);
        return *this;
    }
    // Several pieces one after the other, without putting them together first.
    template <typename... Pieces>
    void add(const Pieces&... pieces) {
        ((*this += std::string_view(pieces)), ...);
    }

private:
    std::string* text_ = nullptr;
    base::AtomicFile* file_ = nullptr;
};

void addCellId(PageOut& out, std::size_t kind, std::size_t entity, int day, std::size_t period) {
    out.add("r", Number(kind), "-", Number(entity), "-");
    if (day < 0) out.add("m", Number(-static_cast<long long>(day)));
    else out += Number(static_cast<long long>(day));
    out.add("-", Number(period));
}

// The page's texts as it writes them, escaped UTF-8, each made once: a name shows in every
// cell of every grid it belongs to, and a large school's page has hundreds of thousands.
class PageTexts {
public:
    explicit PageTexts(const Timetable& t) : t_(t), texts_(t.texts.size()), made_(t.texts.size(), false) {
        for (const int day : t.days) days_.emplace_back(day, esc(dayName(day)));
        for (const auto& period : t.periods) periods_.push_back(esc(period.label));
    }

    const std::string& text(std::uint32_t id) {
        if (!made_[id]) {
            texts_[id] = esc(t_.texts[id]);
            made_[id] = true;
        }
        return texts_[id];
    }
    // The days the grids show, in order, each with its column's heading.
    const std::vector<std::pair<int, std::string>>& days() const { return days_; }
    const std::string& period(std::size_t index) const { return periods_[index]; }
    std::string when(int day, std::size_t period) const { return esc(dayName(day)) + ", " + periods_[period]; }

private:
    const Timetable& t_;
    std::vector<std::string> texts_;
    std::vector<bool> made_;
    std::vector<std::pair<int, std::string>> days_;
    std::vector<std::string> periods_;
};

// A placement in one cell of one kind's grids.
struct Cell {
    std::uint32_t entity;
    int day;
    std::uint32_t period;
    std::uint32_t placement;
};

bool sameCell(const Cell& a, const Cell& b) {
    return a.entity == b.entity && a.day == b.day && a.period == b.period;
}

// The cells of one kind: grid by grid, in each by day and period, and in a cell the placements
// in their order. Made for one kind at a time, so that a large school's three kinds of grid
// are never all held at once.
std::vector<Cell> cellsOf(const Timetable& t, std::size_t kind) {
    // The entity each text names, looked up once rather than for every placement.
    constexpr std::uint32_t kNone = UINT32_MAX;
    std::vector<std::uint32_t> entityOf(t.texts.size(), kNone);
    const auto& entities = t.entities[kind];
    for (std::size_t e = 0; e < entities.size(); ++e)
        if (const auto id = t.texts.find(entities[e].key)) entityOf[*id] = static_cast<std::uint32_t>(e);

    // Grid by grid first, keeping the placements' order (counting them out), then each grid by
    // day and period: every grid holds a few dozen cells, where one sort of all would compare
    // across the whole school.
    std::vector<std::uint32_t> gridStart(entities.size() + 1, 0);
    for (const auto& p : t.placements)
        if (p.key[kind] != Texts::kEmpty && entityOf[p.key[kind]] != kNone) ++gridStart[entityOf[p.key[kind]] + 1];
    for (std::size_t e = 0; e < entities.size(); ++e) gridStart[e + 1] += gridStart[e];
    std::vector<Cell> cells(gridStart.back());
    std::vector<std::uint32_t> next(gridStart.begin(), gridStart.end() - 1);
    for (std::size_t i = 0; i < t.placements.size(); ++i) {
        const auto& p = t.placements[i];
        if (p.key[kind] == Texts::kEmpty) continue;
        const std::uint32_t entity = entityOf[p.key[kind]];
        if (entity != kNone) cells[next[entity]++] = {entity, p.day, p.period, static_cast<std::uint32_t>(i)};
    }
    for (std::size_t e = 0; e < entities.size(); ++e)
        std::sort(cells.begin() + gridStart[e], cells.begin() + gridStart[e + 1], [](const Cell& a, const Cell& b) {
            return std::tie(a.day, a.period, a.placement) < std::tie(b.day, b.period, b.placement);
        });
    return cells;
}

// Every cell of the three kinds where two classes meet, as the summary lists it; the number of
// them is returned.
std::size_t writeClashes(const Timetable& t, PageTexts& texts, PageOut& out) {
    std::size_t count = 0;
    for (std::size_t k = 0; k < kKinds; ++k) {
        const std::vector<Cell> cells = cellsOf(t, k);
        for (std::size_t first = 0, last = 0; first < cells.size(); first = last) {
            while (last < cells.size() && sameCell(cells[first], cells[last])) ++last;
            if (last - first < 2) continue;
            const Cell& cell = cells[first];
            ++count;
            out += "<li><a href=\"#";
            addCellId(out, k, cell.entity, cell.day, cell.period);
            out.add("\">", escapeUtf8(kKindOne[k]), " ", esc(t.entities[k][cell.entity].name), ", ",
                    texts.when(cell.day, cell.period), "</a>: ", Number(last - first), " clases a la vez (");
            for (std::size_t i = first; i < last; ++i) {
                // What else the class is given, beside the entity whose grid the clash is in.
                const Placement& p = t.placements[cells[i].placement];
                out.add(i > first ? "; " : "", texts.text(p.subject));
                for (std::size_t other = 0; other < kKinds; ++other)
                    if (other != k && p.name[other] != Texts::kEmpty) out.add(" · ", texts.text(p.name[other]));
            }
            out += ")</li>\n";
        }
    }
    return count;
}

void writeSummary(const Timetable& t, std::size_t clashCount, const std::string& clashes,
                  const std::vector<std::string>& leftOut, bool withLeftOut, PageOut& html) {
    html += "<div id=\"resumen\">\n<h2>Resumen</h2>\n<ul class=\"cifras\">\n";
    html.add("<li>Colocaciones escritas: <b id=\"colocaciones\">", Number(t.placements.size() + t.unplaceable.size()),
             "</b></li>\n");
    html.add("<li>Choques: <b id=\"choques\">", Number(clashCount), "</b></li>\n");
    html.add("<li>Sesiones con horas sin colocar: <b id=\"sin-colocar\">", Number(t.missing.size()), "</b></li>\n");
    if (withLeftOut) html.add("<li>Colocaciones omitidas: <b id=\"omitidas\">", Number(leftOut.size()), "</b></li>\n");
    html += "</ul>\n";

    html += "<h3>Choques (un grupo, profesor o aula en dos sitios a la vez)</h3>\n";
    if (clashCount == 0)
        html += "<p class=\"bien\">Ninguno.</p>\n";
    else
        html.add("<ul class=\"aviso\" id=\"lista-choques\">\n", clashes, "</ul>\n");

    html += "<h3>Sesiones con horas sin colocar</h3>\n";
    if (t.missing.empty()) {
        html += "<p class=\"bien\">Ninguna: todas las horas pedidas están colocadas.</p>\n";
    } else {
        html += "<table class=\"lista\" id=\"lista-sin-colocar\">\n<thead><tr><th>Sesión (materia - grupo - "
                "profesor)</th><th>Horas pedidas</th><th>Colocadas</th></tr></thead>\n<tbody>\n";
        for (const auto& m : t.missing)
            html.add("<tr><td>", esc(m.what), "</td><td>", numberText(m.wanted), "</td><td>", Number(m.placed),
                     "</td></tr>\n");
        html += "</tbody>\n</table>\n";
    }

    html += "<h3>Colocaciones omitidas al importar</h3>\n";
    if (!withLeftOut) {
        html += "<p>No se conocen: solo el informe de la importación las da.</p>\n";
    } else if (leftOut.empty()) {
        html += "<p class=\"bien\">Ninguna.</p>\n";
    } else {
        html += "<ul class=\"aviso\" id=\"lista-omitidas\">\n";
        for (const auto& line : leftOut) html.add("<li>", escapeUtf8(line), "</li>\n");
        html += "</ul>\n";
    }

    if (!t.unplaceable.empty()) {
        html += "<h3>Colocaciones sin día u hora válidos</h3>\n<ul class=\"aviso\" id=\"lista-sin-hueco\">\n";
        for (const auto& line : t.unplaceable) html.add("<li>", esc(line), "</li>\n");
        html += "</ul>\n";
    }

    html += "<div class=\"indice\">\n";
    for (std::size_t k = 0; k < kKinds; ++k) {
        html.add("<h3>", escapeUtf8(kKindTitle[k]), "</h3>\n<ul>\n");
        for (std::size_t e = 0; e < t.entities[k].size(); ++e)
            html.add("<li><a href=\"#r", Number(k), "-", Number(e), "\">", esc(t.entities[k][e].name), "</a></li>\n");
        html += "</ul>\n";
    }
    html += "</div>\n</div>\n";
}

// One cell of a grid: the classes placed in it, `first` to `last`.
void writeCell(const Timetable& t, PageTexts& texts, std::size_t kind, std::vector<Cell>::const_iterator first,
               std::vector<Cell>::const_iterator last, PageOut& html) {
    html.add("<td class=\"lleno", last - first > 1 ? " choque" : "", "\" id=\"");
    addCellId(html, kind, first->entity, first->day, first->period);
    html += "\">";
    for (auto c = first; c != last; ++c) {
        const auto& pl = t.placements[c->placement];
        html.add("<div class=\"clase\"><span class=\"materia\">", texts.text(pl.subject), "</span>");
        for (std::size_t other = 0; other < kKinds; ++other)
            if (other != kind && pl.name[other] != Texts::kEmpty)
                html.add("<span class=\"detalle\">", texts.text(pl.name[other]), "</span>");
        html += "</div>";
    }
    html += "</td>";
}

// The grids of one kind, one per entity, a row per period and a column per day.
void writeGrids(const Timetable& t, PageTexts& texts, std::size_t k, PageOut& html) {
    static constexpr std::array<const char*, kKinds> kindClass = {"grupo", "profesor", "aula"};
    html.add("<h2>", escapeUtf8(kKindTitle[k]), "</h2>\n");
    const std::vector<Cell> cells = cellsOf(t, k);
    const std::string kindOne = escapeUtf8(kKindOne[k]);
    std::string header = "<table>\n<thead><tr><th>Hora</th>";
    for (const auto& day : texts.days()) header += "<th>" + day.second + "</th>";
    header += "</tr></thead>\n<tbody>\n";
    std::size_t next = 0;  // the first cell of the grid being written
    for (std::size_t e = 0; e < t.entities[k].size(); ++e) {
        const auto gridBegin = cells.begin() + static_cast<std::ptrdiff_t>(next);
        while (next < cells.size() && cells[next].entity == e) ++next;
        const auto gridEnd = cells.begin() + static_cast<std::ptrdiff_t>(next);
        html.add("<div class=\"rejilla ", kindClass[k], "\" id=\"r", Number(k), "-", Number(e), "\">\n");
        html.add("<h3>", kindOne, ": ", esc(t.entities[k][e].name), "</h3>\n", header);
        for (std::uint32_t p = 0; p < t.periods.size(); ++p) {
            html.add("<tr><th>", texts.period(p), "</th>");
            for (const auto& [day, heading] : texts.days()) {
                auto first = std::lower_bound(gridBegin, gridEnd, std::pair(day, p), [](const Cell& c, const auto& slot) {
                    return std::pair(c.day, c.period) < slot;
                });
                auto last = first;
                while (last != gridEnd && last->day == day && last->period == p) ++last;
                if (first == last) html += "<td></td>";
                else writeCell(t, texts, k, first, last, html);
            }
            html += "</tr>\n";
        }
        html += "</tbody>\n</table>\n</div>\n";
    }
}

void render(const Timetable& t, const std::string& resultName, const std::string& inputName,
            const std::vector<std::string>& leftOut, bool withLeftOut, PageOut& html) {
    PageTexts texts(t);
    // The summary counts the clashes before it lists them.
    std::string clashes;
    PageOut clashesOut(clashes);
    const std::size_t clashCount = writeClashes(t, texts, clashesOut);

    html += "<!DOCTYPE html>\n<html lang=\"es\">\n<head>\n<meta charset=\"utf-8\">\n";
    html.add("<title>Horario - ", escapeUtf8(resultName), "</title>\n<style>", kStyle, "</style>\n</head>\n<body>\n");
    html.add("<h1>Horario de ", escapeUtf8(resultName), "</h1>\n");
    html.add("<p class=\"origen\">Formato ", escapeUtf8(t.format), ". Nombres tomados de ", escapeUtf8(inputName),
             ".</p>\n");
    writeSummary(t, clashCount, clashes, leftOut, withLeftOut, html);
    for (std::size_t k = 0; k < kKinds; ++k) writeGrids(t, texts, k, html);
    html += "</body>\n</html>\n";
}

// The reading of one format into its timetable.
struct Reading {
    Timetable t;
    std::unique_ptr<FormatReader> reader;
};

std::unique_ptr<Reading> readingFor(const std::string& root) {
    auto reading = std::make_unique<Reading>();
    if (root == "datosGHC") reading->reader = std::make_unique<GestionAulaReader>(reading->t);
    else if (root == "centro") reading->reader = std::make_unique<SigadReader>(reading->t);
    else return nullptr;
    return reading;
}

// What the page shows once everything is read.
void complete(Reading& reading) {
    Timetable& t = reading.t;
    reading.reader->finish();
    if (t.days.empty())
        for (int d = 0; d < 5; ++d) t.days.insert(d);
    addUnknownEntities(t);
    sortPeriods(t);
}

void checkRoots(const std::string& resultRoot, const std::string& inputRoot, const std::string& resultName,
                const std::string& inputName) {
    if (resultRoot != "datosGHC" && resultRoot != "centro")
        throw Error("El archivo " + base::quoted(resultName) +
                    " no es un resultado de Gestión Aula (datosGHC) ni de SIGAD (centro).");
    if (inputRoot != resultRoot)
        throw Error("El archivo de origen " + base::quoted(inputName) + " no es del mismo tipo que el resultado " +
                    base::quoted(resultName) + ".");
}

// The two documents read whole, path by path.
std::unique_ptr<Reading> readTrees(const xml::Document& result, const xml::Document& input,
                                   const std::string& resultName, const std::string& inputName) {
    const std::string resultRoot = result.documentElement().name();
    checkRoots(resultRoot, input.documentElement().name(), resultName, inputName);
    auto reading = readingFor(resultRoot);
    FormatReader& reader = *reading->reader;
    for (auto& source : reader.inputSources())
        for (const auto& n : input.selectNodes(source.path)) source.take(n);
    if (result.selectSingleNode(reader.timetablePath())) reader.sawTimetable();
    for (auto& source : reader.resultSources())
        for (const auto& n : result.selectNodes(source.path)) source.take(n);
    complete(*reading);
    return reading;
}

// The two files read as streams, the input first, without either's tree; none when they cannot
// be read so or are not a result and its input of one format, which their trees then say.
std::unique_ptr<Reading> readStreams(const std::string& resultPath, const std::string& inputPath) {
    if (!base::fileExists(resultPath) || !base::fileExists(inputPath)) return nullptr;
    // The input under both formats' paths: only those under its root meet anything, and the
    // root then says which reading goes on with the result.
    std::array<std::unique_ptr<Reading>, 2> readings = {readingFor("datosGHC"), readingFor("centro")};
    std::vector<std::string> paths;
    std::vector<std::function<void(const xml::Node&)>> takes;
    for (const auto& reading : readings)
        for (auto& source : reading->reader->inputSources()) {
            paths.emplace_back(source.path);
            takes.push_back(std::move(source.take));
        }
    std::string inputRoot;
    if (!xml::streamElements(inputPath, paths, [&](std::size_t i, const xml::Node& n) { takes[i](n); }, inputRoot))
        return nullptr;
    const std::size_t format = inputRoot == "datosGHC" ? 0 : inputRoot == "centro" ? 1 : readings.size();
    if (format == readings.size()) return nullptr;
    Reading& reading = *readings[format];
    FormatReader& reader = *reading.reader;

    // The result's timetable element, then what it holds.
    paths.assign(1, reader.timetablePath());
    takes.assign(1, [&reader](const xml::Node&) { reader.sawTimetable(); });
    for (auto& source : reader.resultSources()) {
        paths.emplace_back(source.path);
        takes.push_back(std::move(source.take));
    }
    std::string resultRoot;
    if (!xml::streamElements(resultPath, paths, [&](std::size_t i, const xml::Node& n) { takes[i](n); }, resultRoot) ||
        resultRoot != inputRoot)
        return nullptr;
    complete(reading);
    return std::move(readings[format]);
}

// The page written into its file whole or not at all.
void writePageFile(const std::string& pagePath, const Timetable& t, const std::string& resultName,
                   const std::string& inputName, const std::vector<std::string>& leftOut, bool withLeftOut) {
    base::AtomicFile file(pagePath);
    std::error_code error = file.create();
    if (!error) {
        PageOut out(file);
        render(t, resultName, inputName, leftOut, withLeftOut, out);
        error = file.commit();
    }
    if (error)
        throw Error("No se ha podido escribir el horario " + base::quoted(pagePath) + ": " +
                    base::systemMessage(error) + ".");
}

// Whether the result's file holds a text as it was written: XML has no place for the control
// characters other than tab and the line ends, which such a file could not be read back with.
bool fitsXml(std::string_view text) {
    return std::none_of(text.begin(), text.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}

// Writes on into the result's file, and keeps each element at the top of the content as it is
// written, for the page's reader to take once it is closed.
class TimetableTee final : public xml::ElementWriter {
public:
    TimetableTee(xml::ElementWriter& out, FormatReader& reader) : out_(out), reader_(reader) {}

    using ElementWriter::attribute;

    // False once something was written that the result's file cannot hold as it was given.
    bool faithful() const { return faithful_; }

    void start(std::string_view name) override {
        out_.start(name);
        if (!faithful_) return;
        WrittenElement* element = &top_;
        if (open_.empty()) top_.clear();
        else element = &open_.back()->children.emplace_back();
        element->name.assign(name);
        open_.push_back(element);
    }

    void attribute(std::string_view name, std::string_view value) override {
        out_.attribute(name, value);
        if (!faithful_ || open_.empty()) return;
        if (!fitsXml(value)) faithful_ = false;
        else open_.back()->attributes.emplace_back(name, value);
    }

    void text(std::string_view value) override {
        out_.text(value);
        if (!faithful_ || open_.empty()) return;
        if (!fitsXml(value)) faithful_ = false;
        // An element's text is all the text inside it.
        for (WrittenElement* element : open_) element->text.append(value);
    }

    void end() override {
        out_.end();
        if (!faithful_ || open_.empty()) return;
        open_.pop_back();
        if (!open_.empty() || top_.name != reader_.placementName()) return;
        try {
            reader_.written(top_);
        } catch (...) {
            // The result is written all the same; its page is then made from the files.
            faithful_ = false;
        }
    }

private:
    xml::ElementWriter& out_;
    FormatReader& reader_;
    WrittenElement top_;  // the element being written, its room used again for the next
    std::vector<WrittenElement*> open_;
    bool faithful_ = true;
};

}  // namespace

struct ImportTimetablePage::State {
    // The input under both formats' paths, as files are read: only those under its root meet
    // anything, and the root then says which reading goes on with the result.
    std::array<std::unique_ptr<Reading>, 2> readings = {readingFor("datosGHC"), readingFor("centro")};
    std::vector<std::function<void(const xml::Node&)>> takes;
    xml::ElementVisit elements;
    // Whether the input holds a timetable, in either format.
    std::array<bool, 2> inputTimetable{};
    bool failed = false;  // a step that could not take its element
    std::unique_ptr<Reading> reading;  // the format's, once the input is loaded
    bool ready = false;
};

ImportTimetablePage::ImportTimetablePage() : state_(std::make_unique<State>()) {
    State& s = *state_;
    for (std::size_t format = 0; format < s.readings.size(); ++format) {
        FormatReader& reader = *s.readings[format]->reader;
        for (auto& source : reader.inputSources()) {
            s.elements.paths.push_back(source.path);
            s.takes.push_back(std::move(source.take));
        }
        // A timetable that the school's file holds already and the result keeps is read from
        // the result before the new one; the files tell that one.
        s.elements.paths.emplace_back(reader.timetablePath());
        s.takes.emplace_back([&s, format](const xml::Node&) { s.inputTimetable[format] = true; });
    }
    s.elements.visit = [&s](std::size_t i, const xml::Node& n) {
        if (s.failed) return;
        try {
            s.takes[i](n);
        } catch (...) {
            // The import goes on; the page is then made from the files.
            s.failed = true;
        }
    };
}

const xml::ElementVisit& ImportTimetablePage::inputElements() const { return state_->elements; }

void ImportTimetablePage::inputLoaded(const std::string& rootName, bool keepsInput, bool elementsGiven) {
    State& s = *state_;
    const std::size_t format = rootName == "datosGHC" ? 0 : rootName == "centro" ? 1 : s.readings.size();
    if (format == s.readings.size() || !elementsGiven || s.failed || (keepsInput && s.inputTimetable[format])) return;
    s.reading = std::move(s.readings[format]);
}

ImportTimetablePage::~ImportTimetablePage() = default;

void ImportTimetablePage::write(xml::ElementWriter& out, const xml::Document& result, const xml::Node& container,
                                const std::function<void(xml::ElementWriter&)>& content) {
    state_->ready = false;
    if (!state_->reading) {
        content(out);
        return;
    }
    FormatReader& reader = *state_->reading->reader;
    // The content goes into the result's only timetable, where the page's reader looks for it.
    const std::string timetable = reader.timetablePath();
    const std::vector<xml::Node> timetables = result.selectNodes(timetable);
    if (timetables.size() != 1 || !(timetables.front() == container)) {
        content(out);
        return;
    }
    reader.sawTimetable();
    TimetableTee tee(out, reader);
    content(tee);
    state_->ready = tee.faithful();
}

bool ImportTimetablePage::ready() const { return state_->ready; }

void ImportTimetablePage::writeFile(const std::string& pagePath, const std::string& resultPath,
                                    const std::string& inputPath, const std::vector<std::string>& leftOut,
                                    bool withLeftOut) {
    if (!ready()) {
        writeTimetableViewFiles(pagePath, resultPath, inputPath, leftOut, withLeftOut);
        return;
    }
    state_->ready = false;  // the reading is completed once
    complete(*state_->reading);
    writePageFile(pagePath, state_->reading->t, base::fileNameOf(resultPath), base::fileNameOf(inputPath), leftOut,
                  withLeftOut);
}

std::string renderTimetableView(const xml::Document& result, const xml::Document& input,
                                const std::string& resultName, const std::string& inputName,
                                const std::vector<std::string>& leftOut, bool withLeftOut) {
    const auto reading = readTrees(result, input, resultName, inputName);
    std::string html;
    PageOut out(html);
    render(reading->t, resultName, inputName, leftOut, withLeftOut, out);
    return html;
}

void writeTimetableViewFiles(const std::string& pagePath, const std::string& resultPath,
                             const std::string& inputPath, const std::vector<std::string>& leftOut,
                             bool withLeftOut) {
    const std::string resultName = base::fileNameOf(resultPath);
    const std::string inputName = base::fileNameOf(inputPath);
    std::unique_ptr<Reading> reading = readStreams(resultPath, inputPath);
    if (!reading) {
        // A file the stream cannot take (missing, not well-formed, with a document type) or
        // files that are not a result and its input: read whole, which says what is wrong.
        auto load = [](xml::Document& doc, const std::string& path) {
            if (!base::fileExists(path)) throw Error("No existe el archivo " + base::quoted(path) + ".");
            const auto loaded = doc.load(path);
            if (!loaded.ok) throw Error(invalidXmlMessage(loaded));
        };
        xml::Document result, input;
        load(result, resultPath);
        load(input, inputPath);
        reading = readTrees(result, input, resultName, inputName);
    }

    writePageFile(pagePath, reading->t, resultName, inputName, leftOut, withLeftOut);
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

}  // namespace qv::shell
