// qv-placement: a stand-in for the timetabler, for demonstrations and tests.
//
// Reads the exchange tables that an export left (ASIGT, and DIASHORAST and AULAT where they
// exist) and writes SOLUC.DBF with the fields that the write-backs read. Every weekly session of
// ASIGT is placed in a slot of the week so that no teacher and no group is in two places at once;
// each placement gets a free ordinary room where there is one. What cannot be placed is listed.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tables/dbf.h"
#include "tables/error.h"
#include "xml/cp1252.h"

namespace {

using qv::tables::Kind;
using qv::tables::Table;

struct Slot {
    int dia, hora;
};

struct Lesson {
    std::string asig, prof, grupo, turno, nivel, curso, letra, tarea;
    int sessions;
};

// The week: DIASHORAST's slots when the export wrote it (Gestión Aula), else 5 days × 6 periods.
std::vector<Slot> readWeek(const std::string& dir) {
    std::vector<Slot> week;
    if (!qv::tables::findTableFile(dir, "DIASHORAST").empty()) {
        Table t;
        t.open(dir, "DIASHORAST");
        for (t.first(); !t.eof(); t.next())
            week.push_back({static_cast<int>(std::stol("0" + t.text("DIA"))),
                            static_cast<int>(std::stol("0" + t.text("HORA")))});
    }
    if (week.empty())
        for (int d = 1; d <= 5; ++d)
            for (int h = 1; h <= 6; ++h) week.push_back({d, h});
    return week;
}

std::vector<std::string> readRooms(const std::string& dir) {
    std::vector<std::string> rooms;
    if (qv::tables::findTableFile(dir, "AULAT").empty()) return rooms;
    Table t;
    t.open(dir, "AULAT");
    const bool generic = t.hasField("GA_GENERICA");
    for (t.first(); !t.eof(); t.next())
        if (!generic || t.text("GA_GENERICA") == "N") rooms.push_back(t.text("ABREV"));
    return rooms;
}

std::string field(const Table& t, const char* name) { return t.hasField(name) ? t.text(name) : std::string(); }

std::vector<Lesson> readLessons(const std::string& dir) {
    std::vector<Lesson> lessons;
    Table t;
    t.open(dir, "ASIGT");
    for (t.first(); !t.eof(); t.next()) {
        const int sessions = static_cast<int>(std::floor(t.real("HORAS")));
        lessons.push_back({t.text("CASIG"), t.text("CPROF"), t.text("CGRUP"), field(t, "TURNO"),
                           field(t, "NIVEL"), field(t, "CURSO"), field(t, "GRUPO"), field(t, "CTAREA"),
                           std::max(sessions, 0)});
    }
    return lessons;
}

struct Placement {
    std::size_t lesson;
    Slot slot;
    std::string room;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::cerr << "Uso: qv-placement DIRECTORIO_DE_INTERCAMBIO\n";
        return 64;
    }
    const std::string dir = argv[1];
    try {
        const std::vector<Slot> week = readWeek(dir);
        const std::vector<std::string> rooms = readRooms(dir);
        const std::vector<Lesson> lessons = readLessons(dir);

        // Busy sets: key "who|slot". A lesson without teacher or group is free on that side.
        std::unordered_set<std::string> busy;
        std::vector<std::size_t> nextRoom(week.size(), 0);  // rooms are taken in order per slot
        std::vector<Placement> placements;
        std::vector<std::string> unplaced;

        // The busiest groups and teachers first, so that they find room in the week.
        std::unordered_map<std::string, int> load;
        for (const Lesson& l : lessons) {
            load["G" + l.grupo] += l.sessions;
            load["P" + l.prof] += l.sessions;
        }
        std::vector<std::size_t> order(lessons.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return load["G" + lessons[a].grupo] + load["P" + lessons[a].prof] >
                   load["G" + lessons[b].grupo] + load["P" + lessons[b].prof];
        });

        for (std::size_t i : order) {
            const Lesson& l = lessons[i];
            std::unordered_set<int> daysUsed;
            for (int s = 0; s < l.sessions; ++s) {
                // Prefer a day this lesson does not have yet; accept any free slot otherwise.
                int chosen = -1;
                for (int pass = 0; pass < 2 && chosen < 0; ++pass) {
                    for (std::size_t k = 0; k < week.size(); ++k) {
                        const std::size_t w = (k + i * 7 + s * 5) % week.size();
                        if (pass == 0 && daysUsed.count(week[w].dia)) continue;
                        const std::string slot = std::to_string(w);
                        if (!l.prof.empty() && busy.count("P" + l.prof + "|" + slot)) continue;
                        if (!l.grupo.empty() && busy.count("G" + l.grupo + "|" + slot)) continue;
                        chosen = static_cast<int>(w);
                        break;
                    }
                }
                if (chosen < 0) {
                    unplaced.push_back(qv::cp1252ToUtf8(l.asig + " " + l.grupo + " " + l.prof));
                    continue;
                }
                const std::string slot = std::to_string(chosen);
                if (!l.prof.empty()) busy.insert("P" + l.prof + "|" + slot);
                if (!l.grupo.empty()) busy.insert("G" + l.grupo + "|" + slot);
                daysUsed.insert(week[chosen].dia);
                std::string room;
                if (nextRoom[chosen] < rooms.size()) room = rooms[nextRoom[chosen]++];
                placements.push_back({i, week[chosen], room});
            }
        }

        qv::tables::createTable(dir, "SOLUC",
                                {{"ASIG", Kind::Text, 10},   {"PROF", Kind::Text, 10},
                                 {"CODGRUPO", Kind::Text, 10}, {"TURNO", Kind::Text, 1},
                                 {"NIVEL", Kind::Text, 5},   {"CURSO", Kind::Text, 3},
                                 {"GRUPO", Kind::Text, 2},   {"AULA", Kind::Text, 10},
                                 {"TAREA", Kind::Text, 10},  {"DIA", Kind::Real, 0},
                                 {"HORA", Kind::Real, 0},    {"SESIONES", Kind::Real, 0}});
        Table soluc;
        soluc.open(dir, "SOLUC", Table::Mode::Exclusive);
        for (const Placement& p : placements) {
            const Lesson& l = lessons[p.lesson];
            soluc.append();
            soluc.setText("ASIG", l.asig);
            soluc.setText("PROF", l.prof);
            soluc.setText("CODGRUPO", l.grupo);
            soluc.setText("TURNO", l.turno);
            soluc.setText("NIVEL", l.nivel);
            soluc.setText("CURSO", l.curso);
            soluc.setText("GRUPO", l.letra);
            soluc.setText("AULA", p.room);
            soluc.setText("TAREA", l.tarea);
            soluc.setReal("DIA", p.slot.dia);
            soluc.setReal("HORA", p.slot.hora);
            soluc.setReal("SESIONES", 1);
            soluc.post();
        }
        soluc.close();

        std::cout << "Colocaciones escritas en SOLUC: " << placements.size() << "\n";
        std::cout << "Sin colocar: " << unplaced.size() << "\n";
        for (const std::string& u : unplaced) std::cout << "  " << u << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "qv-placement: " << e.what() << "\n";
        return 2;
    }
}
