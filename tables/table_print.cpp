/*
 * Both printing functions turn what they show into rows of UTF-8 cells, the first row being the
 * header, and hand them to one writer that makes CSV or an aligned table of them. Column values
 * are trimmed before conversion, and quoting or padding comes last, on the finished cells. The
 * whole table is held in memory, since a column's width is known only after its last row. Both
 * walk the table from its first record to its end, so the caller's current record is lost.
 */
#include "tables/table_print.h"

#include <vector>

#include "base/cp1252.h"

namespace qv::tables {

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A value without the blanks at both ends: a number is stored right-aligned.
std::string withoutSpaces(const std::string& s) {
    const std::size_t begin = s.find_first_not_of(' ');
    // A value of blanks alone becomes empty here; past this line a last non-blank surely exists. "
    // 12 " gives begin 2, last 3 and so the two characters "12".
    if (begin == std::string::npos) return {};
    return s.substr(begin, s.find_last_not_of(' ') - begin + 1);
}

// Characters shown, not bytes: the width of a UTF-8 text in a fixed-pitch terminal.
std::size_t displayWidth(std::string_view utf8) {
    std::size_t n = 0;
    // Continuation bytes have the form 10xxxxxx and are skipped, so "ñ" (C3 B1) counts once.
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

bool rightAligned(char type) { return type == 'N' || type == 'F' || type == 'I' || type == '+' || type == 'B'; }

// The first row must be the header: in the text form it is left-aligned whatever its column and
// gets the rule below it. `right` has no effect on CSV.
void writeRows(const Rows& rows, const std::vector<bool>& right, PrintFormat format, std::ostream& out) {
    if (format == PrintFormat::Csv) {
        for (const auto& row : rows) {
            for (std::size_t i = 0; i < row.size(); ++i) out << (i ? "," : "") << csvField(row[i]);
            out << "\r\n";
        }
        return;
    }
    std::vector<std::size_t> widths;
    for (const auto& row : rows) {
        widths.resize(std::max(widths.size(), row.size()), 0);
        for (std::size_t i = 0; i < row.size(); ++i) widths[i] = std::max(widths[i], displayWidth(row[i]));
    }
    auto line = [&](const std::vector<std::string>& row, bool header) {
        std::string text;
        for (std::size_t i = 0; i < row.size(); ++i) {
            // The widths come from these same rows, so the unsigned subtraction cannot go below
            // zero.
            const std::string pad(widths[i] - displayWidth(row[i]), ' ');
            if (i) text += "  ";
            text += (!header && i < right.size() && right[i]) ? pad + row[i] : row[i] + pad;
        }
        // Padding at the end of a line is cut. For a line of blanks alone the search gives npos,
        // and npos + 1 wraps to 0, which leaves an empty line.
        out << text.substr(0, text.find_last_not_of(' ') + 1) << '\n';
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        line(rows[r], r == 0);
        if (r == 0) {
            std::string rule;
            for (std::size_t i = 0; i < widths.size(); ++i) rule += (i ? "  " : "") + std::string(widths[i], '-');
            out << rule << '\n';
        }
    }
}

std::string typeName(char type) {
    switch (type) {
        case 'C': return "texto";
        case 'N': return "numérico";
        case 'F': return "flotante";
        case 'L': return "lógico";
        case 'D': return "fecha";
        case 'M': return "memo";
        case 'I': return "entero";
        default: return std::string(1, type);
    }
}

}  // namespace

std::string csvField(std::string_view utf8) {
    // The semicolon counts as a separator too, though rows are joined with commas. For example,
    // a"b comes out as "a""b".
    const bool quote = utf8.find_first_of(",\"\r\n;") != std::string_view::npos ||
                       (!utf8.empty() && (utf8.front() == ' ' || utf8.back() == ' '));
    if (!quote) return std::string(utf8);
    std::string s = "\"";
    for (char c : utf8) {
        if (c == '"') s += '"';
        s += c;
    }
    return s + '"';
}

std::string dbaseLevelName(unsigned char version) {
    // The low three bits choose the level and bit 3 splits level 3: 0x8B gives "dBase IV", 0x83
    // "dBase III o IV". Others show their byte in hexadecimal, as 0x30 does.
    switch (version & 0x07) {
        case 3: return (version & 0x08) ? "dBase IV" : "dBase III o IV";
        case 4: return "dBase 7";
        case 5: return "dBase V";
        default: {
            static const char* hex = "0123456789ABCDEF";
            return std::string("dBase (versión 0x") + hex[version >> 4] + hex[version & 0x0F] + ")";
        }
    }
}

void printRecords(Table& table, PrintFormat format, std::ostream& out) {
    const auto& columns = table.columns();
    Rows rows;
    std::vector<bool> right;
    std::vector<Table::Field> fields;
    rows.emplace_back();
    for (const Column& c : columns) {
        rows.back().push_back(cp1252ToUtf8(c.name));
        right.push_back(rightAligned(c.type));
        // Fields are looked up once, by the name as the table holds it, not by its UTF-8 form.
        fields.push_back(table.field(c.name));
    }
    for (table.first(); !table.eof(); table.next()) {
        auto& row = rows.emplace_back();
        for (std::size_t i = 0; i < columns.size(); ++i) {
            std::string value = table.text(fields[i]);
            // Blanks in a text column may belong to the value, so they stay, and csvField then
            // quotes a value that begins or ends with one.
            if (columns[i].type != 'C') value = withoutSpaces(value);
            row.push_back(cp1252ToUtf8(value));
        }
    }
    writeRows(rows, right, format, out);
}

void printLayout(Table& table, const std::string& level, PrintFormat format, std::ostream& out) {
    std::size_t records = 0;
    // Counted by walking, so the number agrees with the rows printRecords would show.
    for (table.first(); !table.eof(); table.next()) ++records;
    if (format == PrintFormat::Text)
        out << table.name() << ": " << level << ", " << table.columns().size()
            << (table.columns().size() == 1 ? " campo, " : " campos, ") << records
            << (records == 1 ? " registro" : " registros") << "\n\n";
    Rows rows{{"campo", "tipo", "ancho", "decimales"}};
    for (const Column& c : table.columns())
        rows.push_back({cp1252ToUtf8(c.name), typeName(c.type), std::to_string(c.width), std::to_string(c.decimals)});
    writeRows(rows, {false, false, true, true}, format, out);
}

}  // namespace qv::tables
