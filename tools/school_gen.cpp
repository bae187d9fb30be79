// qv-school-gen: synthetic schools of any size, in the Gestión Aula or the SIGAD format.
//
// Deterministic from a seed and a scale. Scale 1 is a small secondary school (25 teachers,
// 12 groups, 20 rooms and a generic set, 180 teaching sessions, a week of 5 days × 6 periods);
// scale k repeats it as k sites of the same school. Sites after the first reuse names in
// another letter case and names sharing long prefixes, so that the short-code allocation meets
// its clashes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "base/cp1252.h"
#include "base/platform.h"

namespace {

// Source text is UTF-8; the generator works in Windows-1252 like the converters.
std::string t(const char* utf8) { return qv::utf8ToCp1252(utf8); }

// A subject is known by its index here: kTeachers, SessionPlan and the SIGAD codes all use it. A
// name inserted in the middle changes the main subject of every teacher whose index lies at or
// after it, unless kTeachers is renumbered too; a name added at the end shifts nothing.
const char* const kSubjects[] = {
    "Lengua Castellana y Literatura", "Matemáticas", "Matemáticas Aplicadas", "Geografía e Historia",
    "Biología y Geología", "Física y Química", "Inglés", "Francés", "Educación Física", "Música",
    "Educación Plástica y Visual", "Tecnología", "Religión", "Valores Éticos", "Latín", "Filosofía",
    "Economía", "Dibujo Técnico", "Tecnologías de la Información", "Tutoría"};
// Taken from the table, so it follows added names. It must stay at or above kSessionsPerGroup, as
// planSite takes that many different subjects, and at or below 100, the room a site has for its
// codes in writeSigad.
constexpr int kSubjectCount = sizeof kSubjects / sizeof *kSubjects;

// Written to the Gestión Aula file alone; the teaching sessions there leave their task empty.
const char* const kTasks[] = {"Guardia", "Guardia de recreo", "Reunión de departamento", "Biblioteca"};

// One teacher as the tables hold it, in UTF-8: each text goes through t() before it is put
// together with others or written.
struct Person {
    // Sessions of the Gestión Aula file name their teacher by this code, so it has to differ
    // between any two teachers of the table.
    const char* code;  // what the school uses as the teacher's short name
    const char* first;
    const char* last1;
    const char* last2;
    int subject;  // index into kSubjects of the main subject
};
// The index is the teacher's identity in SessionPlan and in the SIGAD codes. Every subject has at
// least one teacher here, and a few (0, 1, 3, 4 and 6) have two, between whom planSite shares the
// hours.
const Person kTeachers[] = {
    {"GARCÍA L", "Lucía", "García", "Martín", 0},      {"PÉREZ J", "José", "Pérez", "Núñez", 1},
    {"LÓPEZ M", "María", "López", "Ibáñez", 1},        {"SÁNCHEZ A", "Álvaro", "Sánchez", "Ruiz", 3},
    {"GÓMEZ C", "Carmen", "Gómez", "Peña", 4},         {"MUÑOZ R", "Raúl", "Muñoz", "Serrano", 5},
    {"DÍAZ E", "Elena", "Díaz", "Castaño", 6},         {"HERNÁNDEZ", "Inés", "Hernández", "Ortiz", 6},
    {"ÁLVAREZ P", "Pablo", "Álvarez", "Gil", 7},       {"ROMERO S", "Sofía", "Romero", "Vázquez", 8},
    {"NAVARRO T", "Tomás", "Navarro", "Blanco", 9},    {"TORRES B", "Beatriz", "Torres", "Marín", 10},
    {"DOMÍNGUEZ", "Fermín", "Domínguez", "Sáez", 11}, {"RAMOS N", "Nuria", "Ramos", "Calvo", 12},
    {"GIL A", "Ángela", "Gil", "Herrero", 13},         {"MOLINA V", "Víctor", "Molina", "Cortés", 14},
    {"MORALES D", "Daniel", "Morales", "León", 15},    {"ORTEGA G", "Gloria", "Ortega", "Rubio", 16},
    {"DELGADO O", "Óscar", "Delgado", "Méndez", 17},   {"CASTRO Z", "Zoe", "Castro", "Iglesias", 18},
    {"RUBIO H", "Héctor", "Rubio", "Prieto", 0},       {"MARÍN U", "Úrsula", "Marín", "Lozano", 3},
    {"SANZ K", "Kevin", "Sanz", "Cano", 4},            {"IGLESIAS Y", "Yolanda", "Iglesias", "Peñalver", 2},
    {"NÚÑEZ Ñ", "Begoña", "Núñez", "Fuentes", 19}};
constexpr int kTeacherCount = sizeof kTeachers / sizeof *kTeachers;

// The first twelve are the ordinary classrooms: writeSigad gives the indexes below 12 a capacity
// of 30 and the others 24, so a classroom added further down would get the smaller one.
const char* const kRooms[] = {
    "Aula 101", "Aula 102", "Aula 103", "Aula 104", "Aula 105", "Aula 106", "Aula 201", "Aula 202",
    "Aula 203", "Aula 204", "Aula 205", "Aula 206", "Laboratorio de Física", "Laboratorio de Biología",
    "Aula de Música", "Gimnasio", "Aula de Informática 1", "Aula de Informática 2",
    "Taller de Tecnología", "Aula de Dibujo"};
constexpr int kRoomCount = sizeof kRooms / sizeof *kRooms;

// The three parts are written as fields of their own and also joined into the group's name, in one
// form by groupName and in another by writeSigad.
struct Group {
    const char* level;
    const char* course;
    const char* unit;
};
const Group kGroups[] = {{"ESO", "1", "A"}, {"ESO", "1", "B"}, {"ESO", "2", "A"}, {"ESO", "2", "B"},
                         {"ESO", "3", "A"}, {"ESO", "3", "B"}, {"ESO", "4", "A"}, {"ESO", "4", "B"},
                         {"BACH", "1", "A"}, {"BACH", "1", "B"}, {"BACH", "2", "A"}, {"BACH", "2", "B"}};
constexpr int kGroupCount = sizeof kGroups / sizeof *kGroups;

// Weekly sessions of a group's 15 subjects: 29 of the 30 periods of the week.
const int kLoad[] = {4, 3, 3, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1};
// 15 per group, so the 12 groups make 180 sessions at each site. A longer kLoad than kSubjects
// would make planSite read past its shuffled subjects.
constexpr int kSessionsPerGroup = sizeof kLoad / sizeof *kLoad;

// Start and end of the six periods, paired by index. Each period starts as the one before it ends,
// but for the half hour between the third (to 11:15) and the fourth (from 11:45).
const char* const kStart[] = {"08:30:00", "09:25:00", "10:20:00", "11:45:00", "12:40:00", "13:35:00"};
const char* const kEnd[] = {"09:25:00", "10:20:00", "11:15:00", "12:40:00", "13:35:00", "14:30:00"};

// Goes byte by byte, which suits Windows-1252 and UTF-8 alike: the bytes replaced are ASCII and do
// not occur inside a UTF-8 sequence. The apostrophe is left as it is, so attribute values must
// stand in double quotes, as both writers put them.
std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

// Small letters for Windows-1252 text: in ASCII and in the range C0 to DE the small letter lies 32
// above the capital, so Ñ (D1) becomes ñ (F1). UTF-8 text must not come here, as its lead bytes
// fall in the same range.
std::string lower(std::string s) {
    for (char& c : s) {
        // A plain char may be signed, and an accented letter would then be negative and miss the
        // range below.
        unsigned char u = static_cast<unsigned char>(c);
        // D7 is the multiplication sign, in the middle of the capitals but no letter.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7)) c = static_cast<char>(u + 32);
    }
    return s;
}

// Names at site s: the first site has the plain names; later ones add the site's number, and one
// site in seven repeats the names of the site three before it in small letters, which the
// case-blind registries treat as the same code. Each name stays its own, as in a school: two
// teachers of one name could not be told apart by the sessions that name them.
std::string siteName(const std::string& base, int site) {
    if (site == 0) return base;
    // Site 3 turns "GARCÍA L" of site 0 into "garcía l", and site 10 turns "GARCÍA L 7" into
    // "garcía l 7". The site three before is a multiple of 7, so the call goes one level deep.
    if (site % 7 == 3) return lower(siteName(base, site - 3));
    return base + " " + std::to_string(site);
}

// The command line as main reads it. Format and output have no default: left empty, they end in
// the usage message.
struct Options {
    std::string format;
    int scale = 1;
    unsigned long long seed = 2026;
    std::string output;
};

// One teaching session of a site. The first three are indexes into kSubjects, kTeachers and
// kGroups, without the site, which the writers add; hours are periods a week.
struct SessionPlan {
    int subject, teacher, group, hours;
};

// The teaching load of one site: every group takes 15 subjects, each from a teacher of that
// subject when there is one with hours left.
std::vector<SessionPlan> planSite(std::mt19937_64& rng) {
    std::vector<SessionPlan> plan;
    // Starts from zero at each call, so the sites do not share their teachers' hours.
    std::vector<int> teacherHours(kTeacherCount, 0);
    for (int g = 0; g < kGroupCount; ++g) {
        std::vector<int> subjects;
        for (int s = 0; s < kSubjectCount; ++s) subjects.push_back(s);
        // The first 15 of the shuffled subjects are the group's, and their place decides the
        // weight: the first gets 4 periods, the last 1. This is the one use of the generator, so
        // both formats get the same plans from the same seed. How std::shuffle draws is left to
        // the standard library, so another one may plan differently.
        std::shuffle(subjects.begin(), subjects.end(), rng);
        for (int k = 0; k < kSessionsPerGroup; ++k) {
            int subject = subjects[k];
            int best = -1;
            for (int p = 0; p < kTeacherCount; ++p) {
                if (kTeachers[p].subject != subject) continue;
                // The teacher of the subject with the fewest hours so far; on a tie the earlier in
                // the table stays.
                if (best < 0 || teacherHours[p] < teacherHours[best]) best = p;
            }
            // 24 is the most a teacher of the subject is taken to: one with 21 hours still gets a
            // subject of 3, but not one of 4.
            if (best < 0 || teacherHours[best] + kLoad[k] > 24) {
                // Then the least loaded teacher of the site takes it, whatever the subject. No
                // limit is needed here: a site has 12 × 29 = 348 hours for 25 teachers, so the
                // least loaded has 13 at most.
                best = 0;
                for (int p = 1; p < kTeacherCount; ++p)
                    if (teacherHours[p] < teacherHours[best]) best = p;
            }
            teacherHours[best] += kLoad[k];
            plan.push_back({subject, best, g, kLoad[k]});
        }
    }
    return plan;
}

// "1º ESO A" at the first site, "1º ESO A - Sede 2" at site 2. The list of groups and the sessions
// both take the name from here, which is what makes them match.
std::string groupName(const Group& g, int site) {
    std::string name = std::string(g.course) + t("º ") + g.level + " " + g.unit;
    return site == 0 ? name : name + t(" - Sede ") + std::to_string(site);
}

// Writes the Windows-1252 bytes as they are under an ISO-8859-1 declaration. The two agree on
// every character the tables use; one from the range 80 to 9F, such as the euro sign, would not
// read back as itself. Sessions refer to subjects, teachers and groups by name, so both places
// must build a name the same way.
void writeGestionAula(const Options& o, std::ostream& out) {
    // One generator runs on through the sites, so each gets a plan of its own, and a larger scale
    // begins with the same plans as a smaller one.
    std::mt19937_64 rng(o.seed);
    out << "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<datosGHC>\n  <materias>\n";
    for (int site = 0; site < o.scale; ++site) {
        // The common subjects have no site in their names, so they are listed once and the
        // sessions of every site refer to them.
        for (int s = 0; s < kSubjectCount; ++s)
            if (site == 0) out << "    <materia>" << escape(t(kSubjects[s])) << "</materia>\n";
        // Every site adds an optional subject; they share their first ten characters.
        out << "    <materia>" << escape(t("Optativa de Ampliación ") + std::to_string(site + 1))
            << "</materia>\n";
    }
    out << "  </materias>\n  <tareas>\n";
    for (const char* task : kTasks) out << "    <tarea>" << escape(t(task)) << "</tarea>\n";
    out << "  </tareas>\n  <profesores>\n";
    for (int site = 0; site < o.scale; ++site)
        for (const Person& p : kTeachers)
            out << "    <profesor>\n      <nombre>" << escape(siteName(t(p.code), site))
                << "</nombre>\n      <nombreCompleto>"
                << escape(t(p.first) + std::string(" ") + t(p.last1) + " " + t(p.last2))
                << "</nombreCompleto>\n    </profesor>\n";
    out << "  </profesores>\n  <aulas>\n";
    for (int site = 0; site < o.scale; ++site)
        for (const char* room : kRooms)
            out << "    <aula>\n      <nombre>" << escape(siteName(t(room), site))
                << "</nombre>\n    </aula>\n";
    out << "  </aulas>\n  <conjuntoDeAulas>\n    <general nombre=\"" << escape(t("Aula genérica"))
        << "\" numero=\"" << 4 * o.scale << "\"/>\n  </conjuntoDeAulas>\n  <grupos>\n";
    for (int site = 0; site < o.scale; ++site)
        for (const Group& g : kGroups)
            out << "    <grupo>\n      <nombre>" << escape(groupName(g, site)) << "</nombre>\n      <nivel>"
                << g.level << "</nivel>\n      <curso>" << g.course << "</curso>\n      <unidad>" << g.unit
                << "</unidad>\n    </grupo>\n";
    out << "  </grupos>\n  <sesionesLectivas>\n";
    // Raised before it is written and not reset between sites: the first site has 1001 to 1180,
    // the second 1181 to 1360.
    long id = 1000;
    for (int site = 0; site < o.scale; ++site) {
        for (const SessionPlan& s : planSite(rng)) {
            out << "    <sesion id=\"" << ++id << "\">\n      <materia>" << escape(t(kSubjects[s.subject]))
                << "</materia>\n      <profesor>" << escape(siteName(t(kTeachers[s.teacher].code), site))
                << "</profesor>\n      <grupo>" << escape(groupName(kGroups[s.group], site))
                << "</grupo>\n      <distribucionSemanal>\n        <distribucionVariable>\n"
                << "          <numSesiones>" << s.hours << "</numSesiones>\n"
                << "        </distribucionVariable>\n      </distribucionSemanal>\n      <tarea></tarea>\n"
                << "    </sesion>\n";
        }
    }
    out << "  </sesionesLectivas>\n  <marcosDeHorario>\n    <marcoHorario id=\"1\">\n";
    // One week of 30 periods serves all sites. Days count from 0 but periods from 1.
    for (int d = 0; d < 5; ++d)
        for (int h = 0; h < 6; ++h)
            out << "      <tramo>\n        <submarco>1</submarco>\n        <dia>" << d
                << "</dia>\n        <indice>" << h + 1 << "</indice>\n        <horaEntrada>" << kStart[h]
                << "</horaEntrada>\n        <horaSalida>" << kEnd[h] << "</horaSalida>\n        <Tipo>Lectiva</Tipo>\n"
                << "      </tramo>\n";
    out << "    </marcoHorario>\n  </marcosDeHorario>\n</datosGHC>\n";
}

// Here things refer to each other by number: a code is the base of its kind, plus 100 for each
// site, plus the index in the table. Teacher 5 of site 2 is 200205. The sessions work the codes
// out again, so a change to one formula has to be made in both places. The bases lie 100000 apart,
// room for 1000 sites.
void writeSigad(const Options& o, std::ostream& out) {
    std::mt19937_64 rng(o.seed);
    // The text stays in Windows-1252 until this last step, because lower and abbrev count on one
    // byte for each letter.
    auto u = [](const std::string& cp1252) { return escape(qv::cp1252ToUtf8(cp1252)); };
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        << "<centro codigo_interno=\"50010511\" nombre=\"" << u(t("IES Ramón y Cajal"))
        << "\" curso=\"2026-2027\" version=\"3.1\">\n  <materias>\n";
    // Takes three letters from each word longer than two, until there are six, and keeps their
    // case: "Tecnologías de la Información" gives "TecInf", "Tecnología" just "Tec".
    auto abbrev = [](const std::string& name) {  // "Matemáticas Aplicadas" -> "MATAPL"
        std::string a;
        std::size_t start = 0;
        while (start < name.size() && a.size() < 6) {
            std::size_t end = name.find(' ', start);
            std::string word = name.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (word.size() > 2) a += word.substr(0, 3);
            if (end == std::string::npos) break;
            start = end + 1;
        }
        return a;
    };
    for (int site = 0; site < o.scale; ++site) {
        for (int s = 0; s < kSubjectCount; ++s) {
            const std::string name = t(kSubjects[s]);
            std::string ab = abbrev(name);
            // The same sites as in siteName, so that a subject's short code also comes back in
            // another letter case.
            if (site % 7 == 3) ab = lower(ab);
            out << "    <dmaterias codigo=\"" << 100000 + site * 100 + s << "\" abrev=\"" << u(ab)
                << "\" nombre=\"" << u(name) << "\" codigo_actividad=\"LECT\" denivel=\"ESO\" decurso=\"\"/>\n";
        }
    }
    out << "  </materias>\n  <profesores>\n";
    for (int site = 0; site < o.scale; ++site)
        for (int p = 0; p < kTeacherCount; ++p) {
            const Person& x = kTeachers[p];
            out << "    <profesor codigo=\"" << 200000 + site * 100 + p << "\" abrev=\""
                << u(siteName(t(x.code), site)) << "\" nombre=\"" << u(t(x.first)) << "\" apellido1=\""
                << u(t(x.last1)) << "\" apellido2=\"" << u(t(x.last2)) << "\" departamen=\""
                << u(t(kSubjects[x.subject])) << "\" documento=\"" << 10000000 + site * 100 + p << "X\"/>\n";
        }
    out << "  </profesores>\n  <aulas>\n";
    // Rooms are listed but no session refers to them.
    for (int site = 0; site < o.scale; ++site)
        for (int r = 0; r < kRoomCount; ++r)
            out << "    <daula codigo=\"" << 300000 + site * 100 + r << "\" nombre=\""
                << u(siteName(t(kRooms[r]), site)) << "\" capacidad_alumnos=\"" << (r < 12 ? 30 : 24)
                << "\"/>\n";
    out << "  </aulas>\n  <grupos>\n";
    for (int site = 0; site < o.scale; ++site)
        for (int g = 0; g < kGroupCount; ++g) {
            const Group& x = kGroups[g];
            // The name has no site in it: "1 ESO A" comes once for each site, and the code tells
            // the groups apart.
            out << "    <dgrupo codigo=\"" << 400000 + site * 100 + g << "\" nombre=\""
                << u(std::string(x.course) + " " + x.level + " " + x.unit) << "\" codigo_nivel=\"" << x.level
                << "\" turno=\"M\" curso=\"" << x.course << "\"/>\n";
        }
    out << "  </grupos>\n  <asignaturas>\n";
    for (int site = 0; site < o.scale; ++site)
        for (const SessionPlan& s : planSite(rng))
            out << "    <dasignatura cgrupo=\"" << 400000 + site * 100 + s.group << "\" casig=\""
                << 100000 + site * 100 + s.subject << "\" cprofe=\"" << 200000 + site * 100 + s.teacher
                << "\" nhoras=\"" << s.hours << "\"/>\n";
    out << "  </asignaturas>\n</centro>\n";
}

int usage() {
    std::cerr << "Uso: qv-school-gen --format gestion-aula|sigad [--scale N] [--seed S] --output FICHERO\n";
    // The exit status for a wrong command line; a file that cannot be written gives 2.
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    qv::base::useUtf8Console();
    const std::vector<std::string> args = qv::base::programArguments(argc, argv);
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Moves i on to the value, so the loop does not take it for an option. A missing value
        // reads as empty, which the check after the loop refuses for the format, the scale and the
        // output; an empty seed counts as 0.
        auto value = [&]() -> std::string { return i + 1 < args.size() ? args[++i] : ""; };
        if (a == "--format") o.format = value();
        else if (a == "--scale") o.scale = std::atoi(value().c_str());
        else if (a == "--seed") o.seed = std::strtoull(value().c_str(), nullptr, 10);
        else if (a == "--output") o.output = value();
        else return usage();
    }
    if ((o.format != "gestion-aula" && o.format != "sigad") || o.scale < 1 || o.output.empty()) return usage();
    // The name is UTF-8, as the arguments are; a plain string would be taken in the ANSI code page on Windows.
    const std::u8string name(o.output.begin(), o.output.end());
    // Binary, so that Windows does not turn the line ends into CR LF and the file has the same
    // bytes everywhere.
    std::ofstream out(std::filesystem::path(name), std::ios::binary);
    if (!out) {
        std::cerr << "qv-school-gen: no se puede escribir «" << o.output << "»\n";
        return 2;
    }
    if (o.format == "gestion-aula") writeGestionAula(o, out);
    else writeSigad(o, out);
    // Closed before the last check, because the stream may hold text back until now and a full
    // disk may show only here.
    out.close();
    if (!out) {
        std::cerr << "qv-school-gen: error al escribir «" << o.output << "»\n";
        return 2;
    }
    return 0;
}
