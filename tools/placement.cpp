// qv-placement: a stand-in for the timetabler, for demonstrations and tests.
//
// Reads the exchange tables that an export left (ASIGT, and DIASHORAST and AULAT where they
// exist) and writes SOLUC.DBF with the fields that the write-backs read. Every weekly session of
// ASIGT is placed in a slot of the week so that no teacher and no group is in two places at once;
// each placement gets a free ordinary room where there is one. What cannot be placed is listed.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/cp1252.h"
#include "base/error.h"
#include "base/platform.h"
#include "tables/dbf.h"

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

// A stored whole number; an empty text is 0.
int wholeOrZero(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// The week: DIASHORAST's slots when the export wrote it (Gestión Aula), else 5 days × 6 periods.
std::vector<Slot> readWeek(const std::string& dir) {
    std::vector<Slot> week;
    if (!qv::tables::findTableFile(dir, "DIASHORAST").empty()) {
        Table t;
        t.open(dir, "DIASHORAST");
        for (t.first(); !t.eof(); t.next())
            week.push_back({wholeOrZero(t.text("DIA")), wholeOrZero(t.text("HORA"))});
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
    std::size_t slot;  // index into the week
};

// Who is where: for each teacher and each group, the placement that holds each slot of the
// week. A lesson without teacher or group is free on that side.
class Board {
public:
    Board(const std::vector<Lesson>& lessons, std::vector<Placement>& placements, std::size_t slots)
        : lessons_(lessons), placements_(placements), slots_(slots) {
        std::unordered_map<std::string, std::size_t> ids;
        auto id = [&](const std::string& key) {
            auto [it, added] = ids.try_emplace(key, ids.size());
            if (added) holder_.resize(holder_.size() + slots_, kFree);
            return it->second;
        };
        for (const Lesson& l : lessons_) {
            who_.push_back({l.prof.empty() ? kNobody : id("P" + l.prof),
                            l.grupo.empty() ? kNobody : id("G" + l.grupo)});
        }
    }

    // The placements that keep lesson l out of slot w (none, one or two).
    std::vector<std::size_t> blockers(std::size_t l, std::size_t w) const {
        std::vector<std::size_t> out;
        for (std::size_t who : who_[l]) {
            if (who == kNobody) continue;
            const std::size_t p = holder_[who * slots_ + w];
            if (p != kFree && std::find(out.begin(), out.end(), p) == out.end()) out.push_back(p);
        }
        return out;
    }
    void put(std::size_t p, std::size_t w) {
        placements_[p].slot = w;
        for (std::size_t who : who_[placements_[p].lesson])
            if (who != kNobody) holder_[who * slots_ + w] = p;
    }
    void lift(std::size_t p) {
        for (std::size_t who : who_[placements_[p].lesson])
            if (who != kNobody) holder_[who * slots_ + placements_[p].slot] = kFree;
    }

    // Puts placement p (not on the board) in a free slot other than `avoid`, or, up to `depth`
    // moves deep, in a slot held by one other placement that moves on in its turn. On failure
    // the board is as it was and p stays off it.
    bool relocate(std::size_t p, std::size_t avoid, int depth) {
        for (std::size_t w = 0; w < slots_; ++w) {
            if (w != avoid && blockers(placements_[p].lesson, w).empty()) {
                put(p, w);
                return true;
            }
        }
        if (depth == 0) return false;
        for (std::size_t w = 0; w < slots_; ++w) {
            if (w == avoid) continue;
            const std::vector<std::size_t> in = blockers(placements_[p].lesson, w);
            if (in.size() != 1) continue;
            const std::size_t other = in.front();
            const std::size_t from = placements_[other].slot;
            lift(other);
            put(p, w);
            if (relocate(other, w, depth - 1)) return true;
            lift(p);
            put(other, from);
        }
        return false;
    }

private:
    static constexpr std::size_t kFree = static_cast<std::size_t>(-1);
    static constexpr std::size_t kNobody = static_cast<std::size_t>(-1);

    const std::vector<Lesson>& lessons_;
    std::vector<Placement>& placements_;
    std::size_t slots_;
    std::vector<std::array<std::size_t, 2>> who_;  // per lesson: its teacher and its group
    std::vector<std::size_t> holder_;              // per teacher or group and slot
};

}  // namespace

int main(int argc, char** argv) {
    qv::base::useUtf8Console();
    const std::vector<std::string> args = qv::base::programArguments(argc, argv);
    if (args.size() != 1 || args[0] == "--help") {
        std::cerr << "Uso: qv-placement DIRECTORIO_DE_INTERCAMBIO\n";
        return 64;
    }
    const std::string dir = args[0];
    try {
        const std::vector<Slot> week = readWeek(dir);
        const std::vector<std::string> rooms = readRooms(dir);
        const std::vector<Lesson> lessons = readLessons(dir);

        std::vector<Placement> placements;
        Board board(lessons, placements, week.size());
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
                        if (!board.blockers(i, w).empty()) continue;
                        chosen = static_cast<int>(w);
                        break;
                    }
                }
                placements.push_back({i, 0});
                const std::size_t p = placements.size() - 1;
                if (chosen >= 0) {
                    board.put(p, static_cast<std::size_t>(chosen));
                    daysUsed.insert(week[chosen].dia);
                    continue;
                }
                // A full week for this group or teacher as the greedy order left it: move
                // what stands in the way, a few steps deep, before giving up.
                if (board.relocate(p, week.size(), 3)) continue;
                placements.pop_back();
                unplaced.push_back(qv::cp1252ToUtf8(l.asig + " " + l.grupo + " " + l.prof));
            }
        }

        // Rooms are taken in order in each slot.
        std::vector<std::size_t> nextRoom(week.size(), 0);
        std::vector<std::string> roomOf(placements.size());
        for (std::size_t p = 0; p < placements.size(); ++p) {
            const std::size_t w = placements[p].slot;
            if (nextRoom[w] < rooms.size()) roomOf[p] = rooms[nextRoom[w]++];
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
        for (std::size_t k = 0; k < placements.size(); ++k) {
            const Placement& p = placements[k];
            const Lesson& l = lessons[p.lesson];
            const Slot& slot = week[p.slot];
            soluc.append();
            soluc.setText("ASIG", l.asig);
            soluc.setText("PROF", l.prof);
            soluc.setText("CODGRUPO", l.grupo);
            soluc.setText("TURNO", l.turno);
            soluc.setText("NIVEL", l.nivel);
            soluc.setText("CURSO", l.curso);
            soluc.setText("GRUPO", l.letra);
            soluc.setText("AULA", roomOf[k]);
            soluc.setText("TAREA", l.tarea);
            soluc.setReal("DIA", slot.dia);
            soluc.setReal("HORA", slot.hora);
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
