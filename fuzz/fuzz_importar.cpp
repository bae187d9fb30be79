// The write-back of either program on any bytes as its XML input, over the exchange tables of
// an example school with a timetable placed in SOLUC: refused with a message, or written as an
// output that loads again. The converter is chosen at build time (QV_FUZZ_MALTESOR).
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "tables/dbf.h"

namespace {

#ifdef QV_FUZZ_MALTESOR
const char* const kExample = QV_SOURCE_DIR "/examples/instituto-sigad.xml";
const qv::shell::CliProgram& program() { return qv::fuzz::maltesor(); }
#else
const char* const kExample = QV_SOURCE_DIR "/examples/instituto-gestion-aula.xml";
const qv::shell::CliProgram& program() { return qv::fuzz::ferrondo(); }
#endif

// The example's tables, and in SOLUC every lesson of ASIGT placed somewhere in the week, in a
// room of AULAT: what the timetabler would leave; or, `placed` false, every lesson left
// unplaced (day 0), as when it could place nothing.
std::string preparedExchange(bool placed) {
    using qv::tables::Kind;
    const std::string ktemp = qv::fuzz::inWork(placed ? "KTEMP" : "KTEMP-sin-colocar");
    std::filesystem::create_directories(ktemp);
    if (qv::fuzz::runProgram(program(), {"exportar", kExample, "--ktemp", ktemp}) != qv::shell::kExitCompleted)
        std::abort();
    qv::tables::createTable(ktemp, "SOLUC",
                            {{"ASIG", Kind::Text, 10},  {"PROF", Kind::Text, 10}, {"CODGRUPO", Kind::Text, 10},
                             {"TURNO", Kind::Text, 1},  {"NIVEL", Kind::Text, 5}, {"CURSO", Kind::Text, 3},
                             {"GRUPO", Kind::Text, 1},  {"AULA", Kind::Text, 10}, {"TAREA", Kind::Text, 10},
                             {"DIA", Kind::Real, 0},    {"HORA", Kind::Real, 0},  {"SESIONES", Kind::Real, 0}});
    std::vector<std::string> rooms;
    {
        qv::tables::Table aulas;
        aulas.open(ktemp, "AULAT");
        for (aulas.first(); !aulas.eof(); aulas.next()) rooms.push_back(aulas.text("ABREV"));
    }
    qv::tables::Table asigt, soluc;
    asigt.open(ktemp, "ASIGT");
    soluc.open(ktemp, "SOLUC");
    int n = 0;
    for (asigt.first(); !asigt.eof(); asigt.next(), ++n) {
        soluc.append();
        soluc.setText("ASIG", asigt.text("CASIG"));
        soluc.setText("PROF", asigt.text("CPROF"));
        soluc.setText("CODGRUPO", asigt.text("CGRUP"));
        soluc.setText("TAREA", asigt.text("CTAREA"));
        if (!rooms.empty() && n % 4 != 0) soluc.setText("AULA", rooms[n % rooms.size()]);
        soluc.setReal("DIA", placed ? 1 + n % 5 : 0);
        soluc.setReal("HORA", 1 + (n / 5) % 6);
        soluc.setReal("SESIONES", 1);
        soluc.post();
    }
    return ktemp;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string placed = preparedExchange(true);
    static const std::string unplaced = preparedExchange(false);
    // One input in eight goes to the timetable with nothing placed: the write-back and its page
    // then have no placement to write.
    const std::string& ktemp = size % 8 == 7 ? unplaced : placed;
    const std::string input = qv::fuzz::inWork("entrada.xml");
    const std::string output = qv::fuzz::inWork("ResultadoQuorvelentrada.xml");
    // The timetable's page that an import writes beside its output.
    const std::string page = qv::fuzz::inWork("ResultadoQuorvelentrada.html");
    qv::fuzz::writeWhole(input, data, size);
    std::filesystem::remove(output);
    std::filesystem::remove(page);
    const int status = qv::fuzz::runProgram(program(), {"importar", input, "--ktemp", ktemp});
    if (status == qv::shell::kExitCompleted) {
        qv::xml::Document again;
        const qv::xml::LoadResult loaded = again.load(output);
        if (!loaded.ok) {
            std::fprintf(stderr, "la salida no se puede volver a leer: %s\n", loaded.message.c_str());
            std::abort();
        }
    } else if (std::filesystem::exists(output)) {
        std::fprintf(stderr, "un proceso detenido dejó su salida\n");
        std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(qv::fuzz::workFolder())) {
        const std::string name = entry.path().filename().string();
        if (name != "KTEMP" && name != "KTEMP-sin-colocar" && name != "entrada.xml" && name != "ResultadoQuorvelentrada.xml" &&
            name != "ResultadoQuorvelentrada.html") {
            std::fprintf(stderr, "archivo temporal sin quitar: %s\n", name.c_str());
            std::abort();
        }
    }
    return 0;
}
