// Runs Maltesor's export on a small document into a temporary exchange directory and reads
// the tables back.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/export_driver.h"
#include "shell/report.h"
#include "sigad/exportar.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace qv::sigad::testing {

// Fixes the decimal separator to a point, so that a test which passes no settings of its own does
// not depend on the default of Regional.
inline Regional pointRegional() {
    Regional r;
    r.decimalSeparator = '.';
    return r;
}

// A dmaterias element (attribute values UTF-8).
inline std::string materia(const std::string& abrev, const std::string& actividad = "DOC",
                           const std::string& codigo = "", const std::string& nombre = "Materia") {
    // The values go into the attributes as they are, so a caller has to escape quotes, & and <
    // itself. An empty codigo still gives codigo="" and not an absent attribute. The level and the
    // course are the same for every element made here.
    return "<dmaterias abrev=\"" + abrev + "\" nombre=\"" + nombre + "\" codigo_actividad=\"" +
           actividad + "\" denivel=\"ESO\" decurso=\"1\" codigo=\"" + codigo + "\"/>";
}

// Each test gets a fresh instance, and so its own exchange directory and report. exportCentro
// wraps its text and hands it to exportDocument, which fills both; rows, column, reported and
// skippedMentions only read them and need an export run first.
class SigadExport : public ::testing::Test {
protected:
    // Exports <centro>inner</centro>.
    void exportCentro(const std::string& inner, const Regional& regional = pointRegional()) {
        exportDocument("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<centro>" + inner + "</centro>",
                       regional);
    }

    void exportDocument(const std::string& xmlText, const Regional& regional = pointRegional()) {
        xml::Document doc;
        const auto loaded = doc.loadFromMemory(xmlText);
        // A fatal assertion leaves this helper only, not the test that called it: after a failed
        // load nothing is exported and the test goes on with whatever the directory holds.
        ASSERT_TRUE(loaded.ok) << loaded.message;
        // A test may export more than once; the report then tells of the last export alone.
        report.clear();
        shell::runBuilders(doc, exchange.str(), buildersWith(regional), report);
    }

    // The text of some fields of every record, in stored order.
    std::vector<std::vector<std::string>> rows(const std::string& table,
                                               const std::vector<std::string>& fields) const {
        tables::Table t;
        t.open(exchange.str(), table);
        std::vector<std::vector<std::string>> out;
        // Records come in stored order, which is why the tests can compare whole tables without
        // sorting.
        for (t.first(); !t.eof(); t.next()) {
            std::vector<std::string> row;
            for (const auto& f : fields) row.push_back(t.text(f));
            out.push_back(row);
        }
        return out;
    }

    std::vector<std::string> column(const std::string& table, const std::string& field) const {
        std::vector<std::string> out;
        // One field was asked for, so each row has exactly one element and row[0] exists.
        for (auto& row : rows(table, {field})) out.push_back(row[0]);
        return out;
    }

    std::size_t reported(const std::string& table) const {
        for (const auto& [name, records] : report.tables())
            if (name == table) return records;
        // The largest size_t stands for a table the report does not name, which keeps it apart
        // from a table reported with 0 records.
        return static_cast<std::size_t>(-1);
    }

    // Whether some passed-over line contains all the pieces.
    bool skippedMentions(const std::vector<std::string>& pieces) const {
        for (const auto& line : report.skipped()) {
            bool all = true;
            // The pieces must all be in the same line, in any order; pieces spread over two lines
            // do not count. An empty list of pieces matches as soon as there is one line.
            for (const auto& p : pieces) all = all && line.find(p) != std::string::npos;
            if (all) return true;
        }
        return false;
    }

    test::TempDir exchange;
    shell::Report report;
};

}  // namespace qv::sigad::testing
