// The export of either program on any bytes as its XML input: loaded, checked and converted
// into the exchange tables, or refused with a message. The converter is chosen at build time
// (QV_FUZZ_MALTESOR).
#include <filesystem>

#include "fuzz/fuzz_support.h"
#include "tables/dbf.h"

namespace {

const qv::shell::CliProgram& program() {
#ifdef QV_FUZZ_MALTESOR
    return qv::fuzz::maltesor();
#else
    return qv::fuzz::ferrondo();
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string ktemp = [] {
        const std::string dir = qv::fuzz::inWork("KTEMP");
        std::filesystem::create_directories(dir);
        return dir;
    }();
    const std::string input = qv::fuzz::inWork("entrada.xml");
    qv::fuzz::writeWhole(input, data, size);
    const int status = qv::fuzz::runProgram(program(), {"exportar", input, "--ktemp", ktemp});
    // A completed export leaves tables that open and read whole; a stopped one leaves nothing of
    // its own behind.
    for (const auto& entry : std::filesystem::directory_iterator(ktemp)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(".qv-staging-", 0) == 0) {
            std::fprintf(stderr, "carpeta de preparación sin quitar: %s\n", name.c_str());
            std::abort();
        }
        if (status != qv::shell::kExitCompleted || entry.path().extension() != ".DBF") continue;
        qv::tables::Table table;
        table.open(ktemp, entry.path().stem().string());
        for (table.first(); !table.eof(); table.next())
            for (const auto& column : table.columns()) (void)table.text(column.name);
    }
    return 0;
}
