#include "shell/timetable_readers.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

#include "base/cp1252.h"
#include "base/error.h"
#include "base/text.h"
#include "tables/codes.h"

namespace qv::shell::timetable {

namespace {

// The first element at the end of `path` below `node` in document order, following every child
// of each name on the way, not only the first: an empty element of a name does not hide a later
// one that holds the value.
template <std::size_t N>
xml::Node searchPath(const xml::Node& node, const std::array<const char*, N>& path, std::size_t step) {
    if (step == N) return node;
    for (const auto& child : node.children(path[step]))
        if (const xml::Node found = searchPath(child, path, step + 1)) return found;
    return {};
}
// `first`: the first child of the path's first name, which the caller may have found already.
template <std::size_t N>
xml::Node firstOnPath(const xml::Node& node, const std::array<const char*, N>& path, xml::Node first) {
    // The search meets the first child of each name first: where they lead all the way, that
    // is what it finds, without a list of the children of every step.
    for (std::size_t step = 1; step < N && first; ++step) first = first.firstChild(path[step]);
    return first ? first : searchPath(node, path, 0);
}

// Attributes of an element in one pass over them, each as Node::attribute gives it
// (Windows-1252), an absent one empty.
// `lost`, when given, says of each whether it had a character that Windows-1252 lacks (written "?").
template <std::size_t N>
std::array<std::string, N> attributesOf(const xml::Node& n, const std::array<std::string_view, N>& names,
                                        std::array<bool, N>* lost = nullptr) {
    std::array<std::string, N> spill;
    const std::array<std::optional<std::string_view>, N> utf8 = n.attributesUtf8InPlace(names, spill);
    std::array<std::string, N> values;
    for (std::size_t i = 0; i < N; ++i) {
        if (utf8[i]) values[i] = utf8ToCp1252(*utf8[i]);
        if (lost)
            (*lost)[i] = utf8[i] && std::count(values[i].begin(), values[i].end(), '?') !=
                                        std::count(utf8[i]->begin(), utf8[i]->end(), '?');
    }
    return values;
}

// --- Gestión Aula: `horario/tramo` of the result, sessions, teachers and frames of the input.

class GestionAulaReader : public FormatReader {
public:
    explicit GestionAulaReader(Timetable& t) : FormatReader(t) {
        t.format = "Gestión Aula";
        // The teacher is the short code as the timetabler gave it, which the file need not hold.
        t.match.what = "sesiones o aulas";
    }

    const char* timetablePath() const override { return "/datosGHC/horario"; }
    std::vector<Source> inputSources() override {
        return {{"/datosGHC/marcosDeHorario/marcoHorario/tramo", [this](const xml::Node& n) { frame(n); }},
                {"/datosGHC/sesionesLectivas/sesion", [this](const xml::Node& n) { session(n); }},
                {"/datosGHC/profesores/profesor", [this](const xml::Node& n) { teacher(n); }},
                {"/datosGHC/grupos/grupo", [this](const xml::Node& n) { group(n); }},
                {"/datosGHC/aulas/aula", [this](const xml::Node& n) { room(n); }}};
    }
    const char* placementName() const override { return "tramo"; }
    void read(const xml::Node& placement) override {
        const xml::Node aula = placement.firstChild("aula");
        const std::string day = placement.attribute("dia").value_or("");
        const std::string index = placement.attribute("indice").value_or("");
        const std::string session = aula.childText("sesion");
        const std::string teacher = aula.childText("profesor");
        const std::optional<std::string> room = aula.attribute("id");
        const std::optional<std::string> anonymous = aula.attribute("anonima");
        take({day, index, session, teacher, room, anonymous});
    }
    void written(const WrittenElement& placement) override {
        const WrittenElement& aula = placement.firstChild("aula");
        take({placement.attribute("dia").value_or(""), placement.attribute("indice").value_or(""),
              aula.childText("sesion"), aula.childText("profesor"), aula.attribute("id"), aula.attribute("anonima")});
    }

    bool subjectInInput(std::uint32_t subjectKey) const override { return sessionOf(subjectKey) != nullptr; }
    bool subjectsListed() const override { return !sessions_.empty(); }
    bool identifies(Kind kind) const override { return kind == kRoom; }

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
    struct Session {
        std::uint32_t subject = 0, teacher = 0, group = 0;
        std::uint32_t placed = 0;
        double wanted = 1;
    };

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
        if (id.empty()) return;
        const std::uint32_t key = t_.texts.id(id);
        if (sessionOf(key)) return;
        Session session;
        // The children it reads, found in one pass: a school has thousands of sessions.
        static constexpr std::array<std::string_view, 5> kParts = {"materia", "tarea", "profesor", "grupo",
                                                                   "distribucionSemanal"};
        const std::array<xml::Node, kParts.size()> parts = s.firstChildren(kParts);
        std::string subject = parts[0].text();
        if (trimControlsView(subject).empty()) subject = parts[1].text();
        session.subject = t_.texts.id(trimControlsView(subject));
        session.teacher = t_.texts.id(trimControlsView(parts[2].text()));
        session.group = t_.texts.id(trimControlsView(parts[3].text()));
        static constexpr std::array<const char*, 3> kHours = {"distribucionSemanal", "distribucionVariable",
                                                              "numSesiones"};
        const xml::Node hours = firstOnPath(s, kHours, parts[4]);
        double wanted = 0;
        if (hours && parseNumber(hours.text(), wanted)) session.wanted = wanted;
        const auto number = static_cast<std::uint32_t>(sessions_.size()) + 1;
        sessions_.push_back(session);
        nameSession(key, number);
        // The tables keep the identifier as a whole number: "01002" comes back as 1002, which
        // names the same session. Only a sign or a leading zero writes a number otherwise.
        long long whole = 0;
        if ((id[0] == '0' || id[0] == '+' || id[0] == '-') && parseInt(id, whole)) {
            if (const std::string asWritten = std::to_string(whole); asWritten != id) {
                const std::uint32_t numberKey = t_.texts.id(asWritten);
                if (!sessionOf(numberKey)) nameSession(numberKey, number);
            }
        }
    }
    void nameSession(std::uint32_t key, std::uint32_t number) {
        if (sessionOfText_.size() <= key) sessionOfText_.resize(key + 1, 0);
        sessionOfText_[key] = number;
    }

    // The session an identifier names: by the identifier's number among the texts, which the
    // placements keep anyway, rather than by a second copy of every identifier in a map.
    Session* sessionOf(std::uint32_t key) {
        if (key >= sessionOfText_.size() || sessionOfText_[key] == 0) return nullptr;
        return &sessions_[sessionOfText_[key] - 1];
    }
    const Session* sessionOf(std::uint32_t key) const { return const_cast<GestionAulaReader*>(this)->sessionOf(key); }

    void teacher(const xml::Node& p) {
        const std::string key = trimControls(p.childText("nombre"));
        std::string name = trimControls(p.childText("nombreCompleto"));
        if (name.empty()) name = key;
        // A placement names its teacher by the short code the export gave: the same codes are
        // given again here, teacher by teacher in the file's order, so that a name cut or
        // numbered to stay unique leads back to its teacher.
        const std::string code = teacherCodes_.allocate(key);
        if (!key.empty()) {
            teacherNames_.try_emplace(key, t_.texts.id(name));
            if (code != key) teacherOfCode_.try_emplace(code, key);
        }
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

    // What a placement is read by: its day and period, and its room's session and teacher.
    struct Placed {
        std::string_view day, index, session, teacher;
        std::optional<std::string_view> room, anonymous;
    };

    // A placement read from the result or taken as the import writes it.
    void take(const Placed& placed) {
        Placement p;
        if (!lastSession_.holds(placed.session)) {
            const std::string_view sessionId = trimControlsView(placed.session);
            lastSession_.key = t_.texts.id(sessionId);
            if (!sessionOf(lastSession_.key))
                lastSession_.name = t_.texts.id(utf8ToCp1252("Sesión ") +
                                                (sessionId.empty() ? "sin identificador" : std::string(sessionId)) +
                                                utf8ToCp1252(" (no está en el archivo de origen)"));
        }
        p.subjectKey = lastSession_.key;
        if (Session* session = sessionOf(p.subjectKey)) {
            p.subject = session->subject;
            p.key[kGroup] = session->group;
            ++session->placed;
        } else {
            p.subject = lastSession_.name;
        }
        p.name[kGroup] = p.key[kGroup];
        if (!lastTeacher_.holds(placed.teacher)) {
            std::string teacher(trimControlsView(placed.teacher));
            if (const auto own = teacherOfCode_.find(teacher); own != teacherOfCode_.end()) teacher = own->second;
            lastTeacher_.key = t_.texts.id(teacher);
            lastTeacher_.name = teacher.empty() ? Texts::kEmpty : nameOr(teacherNames_, teacher);
        }
        p.key[kTeacher] = lastTeacher_.key;
        p.name[kTeacher] = lastTeacher_.name;
        if (placed.room) {
            if (!lastRoom_.holds(*placed.room)) lastRoom_.key = t_.texts.id(trimControlsView(*placed.room));
            p.key[kRoom] = lastRoom_.key;
            p.name[kRoom] = p.key[kRoom];
        } else if (placed.anonymous) {
            // A generic room is one of several alike: it has no grid and clashes with nothing.
            const std::string_view anonymous = trimControlsView(*placed.anonymous);
            p.name[kRoom] = t_.texts.id(anonymous.empty() ? utf8ToCp1252("aula genérica")
                                                          : std::string(anonymous) + utf8ToCp1252(" (genérica)"));
        }
        long long day = 0, index = 0;
        if (!parseInt(placed.day, day) || !parseInt(placed.index, index) || day < -1000 || day > 1000) {
            t_.unplaceable.push_back(t_.texts[p.subject] + ": dia \"" + std::string(placed.day) + "\", indice \"" +
                                     std::string(placed.index) + "\"");
            return;
        }
        p.day = static_cast<int>(day);
        t_.days.insert(p.day);
        p.period = periodOf(index);
        t_.placements.push_back(p);
    }

    // The period of an index, made once for each of the first kKnownIndexes: a school's
    // placements go from one period to the next, so the last one given is seldom the next.
    std::uint32_t periodOf(long long index) {
        static constexpr long long kKnownIndexes = 1024;
        if (index < 0 || index >= kKnownIndexes) return newPeriodOf(index);
        if (periodOfIndex_.size() <= static_cast<std::size_t>(index))
            periodOfIndex_.resize(static_cast<std::size_t>(index) + 1, 0);
        std::uint32_t& known = periodOfIndex_[static_cast<std::size_t>(index)];
        if (known == 0) known = newPeriodOf(index) + 1;
        return known - 1;
    }
    std::uint32_t newPeriodOf(long long index) {
        const std::string number = std::to_string(index);
        return periodIndex(t_, number, number + utf8ToCp1252("ª"));
    }

    std::vector<Session> sessions_;  // in the input's order, the first of each identifier
    std::vector<std::uint32_t> sessionOfText_;  // by the identifier's text: 1 + its index in sessions_, 0 none
    std::unordered_map<std::string, std::uint32_t> teacherNames_;
    // Ferrondo's teachers' codes (gestion_aula/code_variants.h): letter case ignored, a
    // 10-character name loses its last character before the counter, 8 + 2 past ten.
    tables::Registry teacherCodeRegistry_{tables::Registry::Compare::IgnoreCase};
    tables::CodeAllocator teacherCodes_{teacherCodeRegistry_, tables::CodeVariant{}};
    std::unordered_map<std::string, std::string> teacherOfCode_;  // a code that is not its teacher's name
    Remembered lastSession_, lastTeacher_, lastRoom_;
    std::vector<std::uint32_t> periodOfIndex_;  // by index: 1 + its period, 0 not made yet
};

// --- SIGAD: `solucion_horario/dsolucion` of the result, the identifiers' names in the input.

class SigadReader : public FormatReader {
public:
    explicit SigadReader(Timetable& t) : FormatReader(t) {
        t.format = "SIGAD";
        t.match.what = "materias, grupos, profesores o aulas";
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
    void read(const xml::Node& placement) override {
        const std::array<std::string, kPlaced.size()> held = attributesOf(placement, kPlaced);
        Placed placed;
        for (std::size_t i = 0; i < kPlaced.size(); ++i) placed[i] = held[i];
        take(placed);
    }
    void written(const WrittenElement& placement) override {
        Placed placed;
        for (std::size_t i = 0; i < kPlaced.size(); ++i) placed[i] = placement.attribute(kPlaced[i]).value_or("");
        take(placed);
    }

    bool subjectInInput(std::uint32_t subjectKey) const override {
        return subjects_.find(t_.texts[subjectKey]) != subjects_.end();
    }
    bool subjectsListed() const override { return !subjects_.empty(); }
    bool identifies(Kind) const override { return true; }

    void finish() override {
        if (!sawTimetable_)
            throw Error("El archivo de resultado no contiene ningún horario (elemento «solucion_horario»).");
        // Made before the assignments are gone through, which making them moves: a timetable
        // without a placement has not made them yet.
        if (!countersMade_) makeCounters();
        for (const auto& a : assignments_) {
            const Counter* counted = counterOf(a.together);
            const std::size_t placed = counted ? counted->placed : 0;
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
    struct Counter {
        Together together;
        std::uint32_t placed = 0;
    };

    // The first name of a code stands. A code with a character that the tables lack came back
    // with "?" in its place, which is not this code and may be another's just as well: it
    // keeps a key that no placement has.
    void name(std::string_view codeGiven, Kind kind, const std::string& name,
              std::unordered_map<std::string, std::uint32_t>* names = nullptr, bool lost = false) {
        std::string code = trimControls(codeGiven);
        if (lost) code += utf8ToCp1252(" (código con caracteres que las tablas no guardan)");
        if (names && !code.empty()) names->try_emplace(code, t_.texts.id(name.empty() ? code : name));
        if (kind != kKinds) addEntity(t_, kind, code, name);
    }
    void named(const xml::Node& n, Kind kind, std::unordered_map<std::string, std::uint32_t>* names = nullptr) {
        static constexpr std::array<std::string_view, 2> kNamed = {"codigo", "nombre"};
        std::array<bool, kNamed.size()> lost{};
        const auto [code, plainName] = attributesOf(n, kNamed, &lost);
        name(code, kind, trimControls(plainName), names, lost[0]);
    }

    void subject(const xml::Node& n) { named(n, kKinds, &subjects_); }
    void group(const xml::Node& n) { named(n, kGroup); }
    void room(const xml::Node& n) { named(n, kRoom); }
    void teacher(const xml::Node& n) {
        static constexpr std::array<std::string_view, 5> kParts = {"nombre", "apellido1", "apellido2", "abrev",
                                                                   "codigo"};
        std::array<bool, kParts.size()> lost{};
        const std::array<std::string, 5> parts = attributesOf(n, kParts, &lost);
        std::string full;
        for (std::size_t i = 0; i < 3; ++i) {
            const std::string_view p = trimControlsView(parts[i]);
            if (!p.empty()) full.append(full.empty() ? "" : " ").append(p);
        }
        name(parts[4], kTeacher, full.empty() ? trimControls(parts[3]) : full, nullptr, lost[4]);
    }

    // What each subject, group and teacher asks for, compared with what was placed at the end.
    void assignment(const xml::Node& a) {
        static constexpr std::array<std::string_view, 4> kAsked = {"cgrupo", "casig", "cprofe", "nhoras"};
        const std::array<std::string, 4> asked = attributesOf(a, kAsked);
        const std::string_view group = trimControlsView(asked[0]);
        const std::string_view subject = trimControlsView(asked[1]);
        const std::string_view teacher = trimControlsView(asked[2]);
        double wanted = 0;
        if (!parseNumber(asked[3], wanted)) return;
        const Together together = {t_.texts.id(subject), t_.texts.id(group), t_.texts.id(teacher)};
        assignments_.push_back({together, wanted});
        // Read after the placements began (not the order of any reading today): counted from here on.
        if (countersMade_ && !counterOf(together)) {
            const auto at = std::lower_bound(counters_.begin(), counters_.end(), together, before);
            counters_.insert(at, Counter{together, 0});
        }
    }

    static bool before(const Counter& c, const Together& t) { return c.together < t; }

    // The counters, one for each subject, group and teacher asked for together, sorted, so that
    // a school's thousands of assignments cost a small array rather than a node each in a map;
    // made when the first placement comes, the input having been read by then.
    Counter* counterOf(const Together& together) {
        if (!countersMade_) makeCounters();
        const auto at = std::lower_bound(counters_.begin(), counters_.end(), together, before);
        return at != counters_.end() && at->together == together ? &*at : nullptr;
    }
    void makeCounters() {
        countersMade_ = true;
        assignments_.shrink_to_fit();
        counters_.reserve(assignments_.size());
        for (const auto& a : assignments_) counters_.push_back({a.together, 0});
        std::sort(counters_.begin(), counters_.end(),
                  [](const Counter& a, const Counter& b) { return a.together < b.together; });
        counters_.erase(std::unique(counters_.begin(), counters_.end(),
                                    [](const Counter& a, const Counter& b) { return a.together == b.together; }),
                        counters_.end());
        counters_.shrink_to_fit();
    }

    std::string entityName(Kind kind, std::uint32_t key) const {
        const Entity* e = findEntity(t_, kind, t_.texts[key]);
        return e ? e->name : t_.texts[key];
    }
    // The number of what a cell shows for a key, looked up once for each key: the input's
    // entities are all known before the first placement.
    std::uint32_t nameOf(Kind kind, std::uint32_t key) {
        std::vector<std::uint32_t>& names = namesByKey_[kind];
        if (names.size() <= key) names.resize(key + 1, kNotLooked);
        if (names[key] == kNotLooked) names[key] = t_.texts.id(entityName(kind, key));
        return names[key];
    }
    static constexpr std::uint32_t kNotLooked = UINT32_MAX;

    // The attributes a placement is read by, in the order take is given their values.
    static constexpr std::array<std::string_view, 6> kPlaced = {"casig", "cgrupo", "cprofe", "caula", "dia", "hora"};
    using Placed = std::array<std::string_view, kPlaced.size()>;

    void take(const Placed& placed) {
        Placement p;
        if (!last_[0].holds(placed[0])) {
            const std::string subject(trimControlsView(placed[0]));
            last_[0].name = nameOr(subjects_, subject);
            last_[0].key = t_.texts.id(subject);
        }
        p.subject = last_[0].name;
        p.subjectKey = last_[0].key;
        for (std::size_t k = 0; k < kKinds; ++k) {
            Remembered& last = last_[k + 1];
            if (!last.holds(placed[k + 1])) {
                const std::string_view key = trimControlsView(placed[k + 1]);
                last.key = t_.texts.id(key);
                last.name = key.empty() ? Texts::kEmpty : nameOf(static_cast<Kind>(k), last.key);
            }
            p.key[k] = last.key;
            p.name[k] = last.name;
        }
        const std::string_view dayText = placed[4];
        const std::string_view hour = trimControlsView(placed[5]);
        long long day = 0;
        if (!parseInt(dayText, day) || day < -1000 || day > 1000 || hour.empty()) {
            t_.unplaceable.push_back(t_.texts[p.subject] + ": dia \"" + std::string(dayText) + "\", hora \"" +
                                     std::string(hour) + "\"");
            return;
        }
        // Counted only where the input asks for the three together, placed ones only.
        if (Counter* counted = counterOf({p.subjectKey, p.key[kGroup], p.key[kTeacher]})) ++counted->placed;
        p.day = static_cast<int>(day) - 1;  // SIGAD counts Monday as 1
        t_.days.insert(p.day);
        if (!last_[5].holds(hour)) last_[5].key = periodIndex(t_, hour, hour);
        p.period = last_[5].key;
        t_.placements.push_back(p);
    }

    std::unordered_map<std::string, std::uint32_t> subjects_;
    struct Assignment {
        Together together;
        double wanted = 0;
    };
    std::vector<Assignment> assignments_;  // in the input's order
    std::vector<Counter> counters_;
    bool countersMade_ = false;
    std::array<std::vector<std::uint32_t>, kKinds> namesByKey_;  // by the key's number: its name's, or kNotLooked
    // What the last placement's subject, group, teacher and room gave, and its hour's period
    // (day stays unused: it is read whatever it is).
    std::array<Remembered, kPlaced.size()> last_;
};

}  // namespace

std::unique_ptr<Reading> readingFor(const std::string& root) {
    auto reading = std::make_unique<Reading>();
    if (root == "datosGHC") reading->reader = std::make_unique<GestionAulaReader>(reading->t);
    else if (root == "centro") reading->reader = std::make_unique<SigadReader>(reading->t);
    else return nullptr;
    return reading;
}

BothReadings readingsOfBothFormats() { return {readingFor("datosGHC"), readingFor("centro")}; }

std::size_t formatOf(const std::string& root) {
    if (root == "datosGHC") return 0;
    if (root == "centro") return 1;
    return 2;
}

namespace {

// Which of the placements' references the school's file has, made before the keys it lacks
// become entities of their own. Each key is looked up once. A kind that the file does not list
// at all tells nothing: a SIGAD file of the header alone (an earlier result, say) gives the
// write-back all it takes.
void matchInput(Timetable& t, const FormatReader& reader) {
    enum : char { kNotLooked, kIn, kOut };
    std::vector<char> subjects;
    if (reader.subjectsListed()) subjects.assign(t.texts.size(), kNotLooked);
    std::array<std::vector<char>, kKinds> keys;
    for (std::size_t k = 0; k < kKinds; ++k)
        if (reader.identifies(static_cast<Kind>(k)) && !t.entities[k].empty()) keys[k].assign(t.texts.size(), kNotLooked);
    InputMatch& m = t.match;
    m.placements = t.placements.size();
    for (const Placement& p : t.placements) {
        std::size_t named = 0, absent = 0;
        const auto meet = [&](char& known, const auto& look) {
            if (known == kNotLooked) known = look() ? kIn : kOut;
            ++named;
            if (known == kOut) ++absent;
        };
        if (!subjects.empty() && p.subjectKey != Texts::kEmpty)
            meet(subjects[p.subjectKey], [&] { return reader.subjectInInput(p.subjectKey); });
        for (std::size_t k = 0; k < kKinds; ++k)
            if (!keys[k].empty() && p.key[k] != Texts::kEmpty)
                meet(keys[k][p.key[k]], [&] { return findEntity(t, static_cast<Kind>(k), t.texts[p.key[k]]) != nullptr; });
        if (named > 0) ++m.naming;
        if (absent > 0) ++m.someAbsent;
        if (named > 0 && absent == named) ++m.allAbsent;
    }
}

}  // namespace

void complete(Reading& reading) {
    Timetable& t = reading.t;
    reading.reader->finish();
    if (t.days.empty())
        for (int d = 0; d < 5; ++d) t.days.insert(d);
    matchInput(t, *reading.reader);
    addUnknownEntities(t);
    sortPeriods(t);
}

}  // namespace qv::shell::timetable
