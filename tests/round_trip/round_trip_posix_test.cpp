// Both converters on the example schools, end to end through the programs the user runs:
// export, the stand-in timetabler's placement, import. Every placement must come back, and
// every code in the output must name an element of the input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "support/html_page.h"
#include "support/run_quietly.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"
#include "xml/document.h"

namespace fs = std::filesystem;
using qv::test::HtmlPage;
using qv::test::runQuietly;
using qv::test::TempDir;

namespace {

const std::string kBin = QV_BINARY_DIR;
const std::string kExamples = std::string(QV_SOURCE_DIR) + "/examples/";

// Runs a command and gives what it printed on its standard output, or nullopt when it did not
// end with status 0.
std::optional<std::string> printed(const std::string& command) {
    FILE* pipe = popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string out;
    char buffer[4096];
    while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    const int status = pclose(pipe);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

std::set<std::string> texts(const qv::xml::Document& doc, const std::string& path) {
    std::set<std::string> out;
    for (const auto& n : doc.selectNodes(path)) out.insert(n.text());
    return out;
}

std::set<std::string> attributes(const qv::xml::Document& doc, const std::string& path, const std::string& name) {
    std::set<std::string> out;
    for (const auto& n : doc.selectNodes(path))
        if (auto v = n.attribute(name)) out.insert(*v);
    return out;
}

struct RoundTrip {
    std::size_t placements = 0;
    std::string imported;  // what the import printed
    qv::xml::Document input, output;
};

void roundTrip(const TempDir& dir, const std::string& program, const std::string& example, RoundTrip& rt) {
    const std::string ktemp = dir.file("KTEMP");
    fs::create_directory(ktemp);
    const std::string file = dir.file(example);
    fs::copy_file(kExamples + example, file);
    const std::string cli = kBin + "/apps/" + program + "-cli";

    ASSERT_EQ(runQuietly(cli + " exportar '" + file + "' --ktemp '" + ktemp + "'"), 0);
    ASSERT_EQ(runQuietly(kBin + "/tools/qv-placement '" + ktemp + "'"), 0);
    const auto imported = printed(cli + " importar '" + file + "' --ktemp '" + ktemp + "'");
    ASSERT_TRUE(imported);
    rt.imported = *imported;

    qv::tables::Table soluc;
    soluc.open(ktemp, "SOLUC");
    for (soluc.first(); !soluc.eof(); soluc.next()) ++rt.placements;
    ASSERT_TRUE(rt.input.load(file).ok);
    ASSERT_TRUE(rt.output.load(dir.file("ResultadoQuorvel" + example)).ok);
}

TEST(RoundTrip, GestionAulaEveryPlacementComesBackUnderTheInputsNames) {
    TempDir dir;
    RoundTrip rt;
    roundTrip(dir, "ferrondo", "instituto-gestion-aula.xml", rt);
    ASSERT_GT(rt.placements, 300u);

    const auto tramos = rt.output.selectNodes("/datosGHC/horario/tramo");
    EXPECT_EQ(tramos.size(), rt.placements);

    const auto sessions = attributes(rt.input, "/datosGHC/sesionesLectivas/sesion", "id");
    const auto rooms = texts(rt.input, "/datosGHC/aulas/aula/nombre");
    const auto teachers = texts(rt.input, "/datosGHC/profesores/profesor/nombre");
    const auto frames = attributes(rt.input, "/datosGHC/marcosDeHorario/marcoHorario", "id");
    for (const auto& tramo : tramos) {
        EXPECT_TRUE(frames.count(*tramo.attribute("marco")));
        const auto aula = tramo.firstChild("aula");
        if (auto id = aula.attribute("id")) {
            EXPECT_TRUE(rooms.count(*id)) << *id;
        }
        EXPECT_TRUE(sessions.count(aula.childText("sesion"))) << aula.childText("sesion");
        EXPECT_TRUE(teachers.count(aula.childText("profesor"))) << aula.childText("profesor");
        const long dia = std::stol(*tramo.attribute("dia"));
        EXPECT_TRUE(dia >= 0 && dia <= 4);
    }
    // The input's own content is still there, before the new timetable.
    EXPECT_EQ(rt.output.selectNodes("/datosGHC/sesionesLectivas/sesion").size(), sessions.size());
}

// The import writes the timetable's page beside its output, says where, and counts what it
// wrote; nothing was left out, as the page's summary says too.
TEST(RoundTrip, TheImportLeavesTheTimetablePageBesideItsOutput) {
    const struct {
        const char* program;
        const char* example;
        const char* element;
    } cases[] = {
        {"ferrondo", "instituto-gestion-aula.xml", "tramo"},
        {"maltesor", "instituto-sigad.xml", "dsolucion"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        RoundTrip rt;
        roundTrip(dir, c.program, c.example, rt);
        const std::string name = std::string(c.example).substr(0, std::string(c.example).size() - 4);
        const std::string page = dir.file("ResultadoQuorvel" + name + ".html");
        EXPECT_NE(rt.imported.find("«" + std::string(c.element) + "»: " + std::to_string(rt.placements) +
                                   " elementos escritos\n"),
                  std::string::npos)
            << rt.imported;
        EXPECT_NE(rt.imported.find("\nHorario: " + page + "\n"), std::string::npos) << rt.imported;
        const HtmlPage html(qv::test::readFile(page));
        EXPECT_EQ(html.errors(), std::vector<std::string>{});
        EXPECT_EQ(html.text("//*[@id='colocaciones']"), std::to_string(rt.placements));
        EXPECT_EQ(html.text("//*[@id='omitidas']"), "0");
    }
}

TEST(RoundTrip, SigadEveryPlacementComesBackAsSigadIdentifiers) {
    TempDir dir;
    RoundTrip rt;
    roundTrip(dir, "maltesor", "instituto-sigad.xml", rt);
    ASSERT_GT(rt.placements, 300u);

    const auto soluciones = rt.output.selectNodes("/centro/solucion_horario/dsolucion");
    EXPECT_EQ(soluciones.size(), rt.placements);

    const auto subjects = attributes(rt.input, "/centro/materias/dmaterias", "codigo");
    auto activities = attributes(rt.input, "/centro/materias/dmaterias", "codigo_actividad");
    activities.insert("LECT");
    const auto groups = attributes(rt.input, "/centro/grupos/dgrupo", "codigo");
    const auto teachers = attributes(rt.input, "/centro/profesores/profesor", "codigo");
    const auto rooms = attributes(rt.input, "/centro/aulas/daula", "codigo");
    for (const auto& s : soluciones) {
        EXPECT_TRUE(subjects.count(*s.attribute("casig")));
        EXPECT_TRUE(groups.count(*s.attribute("cgrupo")));
        EXPECT_TRUE(teachers.count(*s.attribute("cprofe")));
        EXPECT_TRUE(rooms.count(*s.attribute("caula")));
        EXPECT_TRUE(activities.count(*s.attribute("cactiv")));
    }
    // The header of the school comes through; the rest of the input does not.
    EXPECT_EQ(*rt.output.documentElement().attribute("codigo_interno"),
              *rt.input.documentElement().attribute("codigo_interno"));
    EXPECT_TRUE(rt.output.selectNodes("/centro/asignaturas/dasignatura").empty());
}

// The timetable page of each example: one grid per group, teacher and room of the input, and
// every placement in one cell of each of its grids (the stand-in timetabler puts no group,
// teacher or room in two places at once).
TEST(RoundTrip, TheTimetablePageShowsEveryPlacementInTheGridsOfTheInput) {
    const struct {
        const char* program;
        const char* example;
        const char* groups;
        const char* teachers;
        const char* rooms;
        const char* placementsWithRoom;
        const char* otherSchool;  // a file of the same system that has none of the example's
    } cases[] = {
        {"ferrondo", "instituto-gestion-aula.xml", "/datosGHC/grupos/grupo", "/datosGHC/profesores/profesor",
         "/datosGHC/aulas/aula", "/datosGHC/horario/tramo/aula",
         "<datosGHC><sesionesLectivas><sesion id=\"999999\"/></sesionesLectivas></datosGHC>"},
        {"maltesor", "instituto-sigad.xml", "/centro/grupos/dgrupo", "/centro/profesores/profesor",
         "/centro/aulas/daula", "/centro/solucion_horario/dsolucion",
         "<centro codigo_interno=\"1\"><materias><dmaterias codigo=\"ZZ\"/></materias></centro>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        RoundTrip rt;
        roundTrip(dir, c.program, c.example, rt);
        const std::string result = dir.file(std::string("ResultadoQuorvel") + c.example);
        // Everything the timetable names is in the file it was exported from: nothing to warn of.
        const std::optional<std::string> said = printed(kBin + "/tools/qv-horario '" + result + "'");
        ASSERT_TRUE(said);
        EXPECT_EQ(said->find("Atención"), std::string::npos) << *said;
        const std::string name = std::string(c.example).substr(0, std::string(c.example).size() - 4);
        const HtmlPage html(qv::test::readFile(dir.file("ResultadoQuorvel" + name + ".html")));
        EXPECT_EQ(html.errors(), std::vector<std::string>{});
        EXPECT_EQ(html.count("//p[@id='ajenas']"), 0u);
        // Against the file of another school of the same system, every placement is foreign.
        const std::string other = dir.write("otro.xml", c.otherSchool);
        const std::optional<std::string> warned = printed(kBin + "/tools/qv-horario '" + result + "' --origen '" +
                                                          other + "' --salida '" + dir.file("otro.html") + "'");
        ASSERT_TRUE(warned);
        EXPECT_NE(warned->find("\nAtención: ninguna de las "), std::string::npos) << *warned;

        std::size_t withRoom = 0;
        for (const auto& n : rt.output.selectNodes(c.placementsWithRoom))
            if (n.hasAttribute(std::string(c.program) == "ferrondo" ? "id" : "caula")) ++withRoom;
        const struct {
            const char* grid;
            std::size_t grids, filled;
        } kinds[] = {
            {"grupo", rt.input.selectNodes(c.groups).size(), rt.placements},
            {"profesor", rt.input.selectNodes(c.teachers).size(), rt.placements},
            {"aula", rt.input.selectNodes(c.rooms).size(), withRoom},
        };
        for (const auto& k : kinds) {
            const std::string grid = std::string("//div[contains(@class,'rejilla ") + k.grid + "')]";
            EXPECT_EQ(html.count(grid), k.grids) << k.grid;
            EXPECT_EQ(html.count(grid + "//td[contains(@class,'lleno')]"), k.filled) << k.grid;
        }
        EXPECT_GT(withRoom, 0u);
        EXPECT_EQ(html.text("//*[@id='colocaciones']"), std::to_string(rt.placements));
        EXPECT_EQ(html.text("//*[@id='choques']"), "0");
    }
}

}  // namespace
