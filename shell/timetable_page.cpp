#include "shell/timetable_page.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <tuple>

#include "base/cp1252.h"
#include "base/error.h"
#include "base/file.h"
#include "base/paths.h"
#include "base/system_error.h"
#include "base/text.h"

namespace qv::shell::timetable {

namespace {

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
    // Whole numbers without decimals; one too large for a whole type is written out in full.
    if (std::fabs(value) < 1e15 && value == std::trunc(value)) return std::to_string(static_cast<long long>(value));
    std::string text = std::to_string(value);
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && (text.back() == '.' || text.back() == ',')) text.pop_back();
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

// A cell's id after its grid's part: "<day>-<period>", a day before Monday as "m<n>".
std::string slotId(int day, std::size_t period) {
    const std::string dayPart = day < 0 ? "m" + std::to_string(-static_cast<long long>(day)) : std::to_string(day);
    return dayPart + "-" + std::to_string(period);
}

void addCellId(PageOut& out, std::size_t kind, std::size_t entity, int day, std::size_t period) {
    out.add("r", Number(kind), "-", Number(entity), "-", slotId(day, period));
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
    // A class in a cell begins with its subject, and goes on with what else it is given: the
    // markup around each made once with the text, as the text is.
    const std::string& subjectOfClass(std::uint32_t id) {
        return made(subjects_, id, "<div class=\"clase\"><span class=\"materia\">");
    }
    const std::string& detailOfClass(std::uint32_t id) { return made(details_, id, "<span class=\"detalle\">"); }
    // The days the grids show, in order, each with its column's heading.
    const std::vector<std::pair<int, std::string>>& days() const { return days_; }
    const std::string& period(std::size_t index) const { return periods_[index]; }
    std::string when(int day, std::size_t period) const { return esc(dayName(day)) + ", " + periods_[period]; }

private:
    const std::string& made(std::vector<std::string>& pieces, std::uint32_t id, std::string_view opening) {
        if (pieces.empty()) pieces.resize(texts_.size());
        std::string& piece = pieces[id];
        if (piece.empty()) piece.append(opening).append(text(id)).append("</span>");
        return piece;
    }

    const Timetable& t_;
    std::vector<std::string> texts_;
    std::vector<bool> made_;
    std::vector<std::string> subjects_, details_;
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

// One cell of a grid: the classes placed in it, `first` to `last`. `opening` is the cell's
// start up to its id, `slotId` the id's rest and the start's end.
void writeCell(const Timetable& t, PageTexts& texts, std::size_t kind, std::vector<Cell>::const_iterator first,
               std::vector<Cell>::const_iterator last, const std::string& opening, const std::string& slotId,
               PageOut& html) {
    html.add(opening, slotId);
    for (auto c = first; c != last; ++c) {
        const auto& pl = t.placements[c->placement];
        html += texts.subjectOfClass(pl.subject);
        for (std::size_t other = 0; other < kKinds; ++other)
            if (other != kind && pl.name[other] != Texts::kEmpty) html += texts.detailOfClass(pl.name[other]);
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

    // What every grid of the kind repeats, made once: each row's start, each cell's id after
    // its grid's part, and the empty cells that come one after another.
    const auto& days = texts.days();
    const std::size_t dayCount = days.size();
    const std::size_t periods = t.periods.size();
    std::vector<std::string> rowStart(periods);
    std::vector<std::string> slotIds(periods * dayCount);
    for (std::size_t p = 0; p < periods; ++p) {
        rowStart[p] = "<tr><th>" + texts.period(p) + "</th>";
        for (std::size_t d = 0; d < dayCount; ++d) {
            slotIds[p * dayCount + d] = slotId(days[d].first, p) + "\">";
        }
    }
    constexpr std::string_view kEmptyCell = "<td></td>";
    std::string emptyCells;
    for (std::size_t d = 0; d < dayCount; ++d) emptyCells += kEmptyCell;
    const auto addEmpty = [&](std::size_t& run) {
        if (run > 0) html += std::string_view(emptyCells).substr(0, run * kEmptyCell.size());
        run = 0;
    };
    // The cells of the grid being written in each slot, by period and day: first and end.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> slots(periods * dayCount);

    std::size_t next = 0;  // the first cell of the grid being written
    for (std::size_t e = 0; e < t.entities[k].size(); ++e) {
        const std::size_t gridBegin = next;
        while (next < cells.size() && cells[next].entity == e) ++next;
        std::fill(slots.begin(), slots.end(), std::pair<std::uint32_t, std::uint32_t>(0, 0));
        // A grid's cells are in order of day and period, those of one slot together.
        for (std::size_t c = gridBegin, d = 0; c < next;) {
            std::size_t end = c;
            while (end < next && cells[end].day == cells[c].day && cells[end].period == cells[c].period) ++end;
            while (d < dayCount && days[d].first < cells[c].day) ++d;
            if (d < dayCount && days[d].first == cells[c].day && cells[c].period < periods)
                slots[cells[c].period * dayCount + d] = {static_cast<std::uint32_t>(c), static_cast<std::uint32_t>(end)};
            c = end;
        }

        const std::string gridId = "r" + std::to_string(k) + "-" + std::to_string(e) + "-";
        const std::string opening = "<td class=\"lleno\" id=\"" + gridId;
        const std::string clashOpening = "<td class=\"lleno choque\" id=\"" + gridId;
        html.add("<div class=\"rejilla ", kindClass[k], "\" id=\"r", Number(k), "-", Number(e), "\">\n");
        html.add("<h3>", kindOne, ": ", esc(t.entities[k][e].name), "</h3>\n", header);
        for (std::size_t p = 0; p < periods; ++p) {
            html += rowStart[p];
            std::size_t emptyRun = 0;
            for (std::size_t d = 0; d < dayCount; ++d) {
                const auto [first, last] = slots[p * dayCount + d];
                if (first == last) {
                    ++emptyRun;
                    continue;
                }
                addEmpty(emptyRun);
                const auto cellsBegin = cells.begin();
                writeCell(t, texts, k, cellsBegin + first, cellsBegin + last, last - first > 1 ? clashOpening : opening,
                          slotIds[p * dayCount + d], html);
            }
            addEmpty(emptyRun);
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
    // Placements that name what the school's file lacks are said before anything else: the
    // grids below would otherwise look like a timetable of that file.
    if (const std::string warning = inputMatchWarning(t, resultName, inputName); !warning.empty())
        html.add("<p class=\"aviso\" id=\"ajenas\"><b>", escapeUtf8(warning), "</b></p>\n");
    writeSummary(t, clashCount, clashes, leftOut, withLeftOut, html);
    for (std::size_t k = 0; k < kKinds; ++k) writeGrids(t, texts, k, html);
    html += "</body>\n</html>\n";
}

}  // namespace

std::string renderPage(const Timetable& t, const std::string& resultName, const std::string& inputName,
                       const std::vector<std::string>& leftOut, bool withLeftOut) {
    std::string html;
    PageOut out(html);
    render(t, resultName, inputName, leftOut, withLeftOut, out);
    return html;
}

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

}  // namespace qv::shell::timetable
