// The timetable that the page shows, as its readers make it from the files or from what an
// import writes: the periods, the entities of each kind of grid and the placements, every text
// kept once. Internal to the page (shell/timetable_view.h is its interface).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qv::shell::timetable {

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

// How the placements' references meet the school's file: what each places (a session, a
// subject) and the groups, teachers and rooms that the format's identifiers name, each either
// in the file or not. A timetable whose references are all missing from the file was made from
// another file: its result would load into the school system naming things it does not have.
struct InputMatch {
    std::string what;  // the references, for the user: "sesiones o aulas" (UTF-8)
    std::size_t placements = 0;
    std::size_t naming = 0;      // placements naming anything (an empty reference names nothing)
    std::size_t someAbsent = 0;  // placements naming at least one thing the file lacks
    std::size_t allAbsent = 0;   // placements naming something, and only things the file lacks
    // None of the placements belongs to the file: every one that names anything names only
    // what it lacks.
    bool foreign() const { return naming > 0 && allAbsent == naming; }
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
    InputMatch match;
};

// Reading the texts of the files (Windows-1252).
bool parseInt(std::string_view text, long long& value);
bool parseNumber(std::string_view text, double& value);
std::string dayName(int day);
// The number of a period by its key, added with its label the first time.
std::uint32_t periodIndex(Timetable& t, std::string_view key, std::string_view label);
// The periods in their order, the placements renumbered to match.
void sortPeriods(Timetable& t);
void addEntity(Timetable& t, Kind kind, const std::string& key, const std::string& name);
const Entity* findEntity(const Timetable& t, Kind kind, const std::string& key);
// The keys that placements name and the input does not, as entities named by their key.
void addUnknownEntities(Timetable& t);
// What the user is told when placements name what the school's file lacks (UTF-8), or nothing.
// `resultName` and `inputName` (UTF-8) name the two files.
std::string inputMatchWarning(const Timetable& t, const std::string& resultName, const std::string& inputName);

}  // namespace qv::shell::timetable
