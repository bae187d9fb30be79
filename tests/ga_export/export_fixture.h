// A temporary exchange directory, a Gestión Aula document made from a few lines, the export
// run over it, and its tables read back through the table engine.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "gestion_aula/ferrondo.h"
#include "shell/export_driver.h"
#include "tables/dbf.h"
#include "base/error.h"
#include "base/cp1252.h"
#include "support/temp_dir.h"
#include "xml/document.h"

namespace qv::ga::test {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

class ExportFixture : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = qv::test::makeUniqueDirectory(std::filesystem::temp_directory_path(), "ga_export_").generic_string();
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    // body: the content of datosGHC, UTF-8.
    static xml::Document document(const std::string& body) {
        xml::Document doc;
        const auto loaded = doc.loadFromMemory("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<datosGHC>" +
                                               body + "</datosGHC>");
        EXPECT_TRUE(loaded.ok) << loaded.message;
        return doc;
    }

    void exportar(const xml::Document& doc) {
        report_.clear();
        shell::runBuilders(doc, dir_, builders(), report_);
    }
    void exportar(const std::string& body) { exportar(document(body)); }

    // The message of the error that stops the export, or "" when it completes.
    std::string errorOf(const std::string& body) {
        try {
            exportar(body);
        } catch (const Error& e) {
            return e.what();
        }
        return "";
    }

    // The fields of every record, in UTF-8: texts without padding, logicals as T or F,
    // numbers in their shortest form, blank numbers as "".
    Rows rows(const std::string& table, const std::vector<std::string>& fields) const {
        tables::Table t;
        t.open(dir_, table);
        std::map<std::string, char> types;
        for (const auto& column : t.columns()) types[column.name] = column.type;
        Rows result;
        for (t.first(); !t.eof(); t.next()) {
            Row row;
            for (const auto& field : fields) {
                const char type = types.at(field);
                if (type == 'L') {
                    row.push_back(t.boolean(field) ? "T" : "F");
                } else if (type == 'N' || type == 'F') {
                    char number[64] = "";
                    if (!t.isBlank(field)) std::snprintf(number, sizeof number, "%g", t.real(field));
                    row.push_back(number);
                } else {
                    row.push_back(cp1252ToUtf8(t.text(field)));
                }
            }
            result.push_back(row);
        }
        return result;
    }

    // One field of every record.
    std::vector<std::string> column(const std::string& table, const std::string& field) const {
        std::vector<std::string> values;
        for (const auto& row : rows(table, {field})) values.push_back(row[0]);
        return values;
    }

    // The files of the exchange directory and their bytes.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            if (!entry.is_regular_file()) continue;
            files[entry.path().string()] = qv::test::readFile(entry.path());
        }
        return files;
    }

    std::string dir_;
    shell::Report report_;
};

// Repeated XML pieces.
inline std::string element(const std::string& name, const std::string& text) {
    return "<" + name + ">" + text + "</" + name + ">";
}
inline std::string elements(const std::string& list, const std::string& name,
                            const std::vector<std::string>& texts) {
    std::string xml = "<" + list + ">";
    for (const auto& text : texts) xml += element(name, text);
    return xml + "</" + list + ">";
}

}  // namespace qv::ga::test
