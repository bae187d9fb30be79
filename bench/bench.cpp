// qv-bench: what the converters cost against what reading their input costs.
//
// For each scale and each converter it generates a school (qv-school-gen), then measures the
// export, lets the stand-in timetabler place every session (qv-placement, not measured) and
// measures the import. Beside them it measures `xmllint --noout` on the same input: parsing
// the file into a tree is the floor that any converter pays before it does any work of its
// own. Every program runs as a child process (fork/exec, wait4): wall time on the monotonic
// clock, peak memory from the child's ru_maxrss. Small scales take the best of a few runs.
//
//   qv-bench [--scales 1,10,100,1000] [--reps N] [--bin BUILD_DIR] [--work DIR] [--keep]
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#ifndef QV_BINARY_DIR
#define QV_BINARY_DIR "build"
#endif

namespace fs = std::filesystem;

namespace {

struct Cost {
    double seconds = 0;
    double megabytes = 0;  // peak resident set
};

struct Run {
    Cost cost;
    int status = -1;  // exit status, or -1 when the child did not exit normally
};

double now() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs argv[0] with its output in `log`, and measures it.
Run spawn(const std::vector<std::string>& argv, const std::string& log) {
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    Run run;
    const double start = now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("qv-bench: fork");
        std::exit(2);
    }
    if (pid == 0) {
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::execv(args[0], args.data());
        std::fprintf(stderr, "qv-bench: no se puede ejecutar %s: %s\n", args[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("qv-bench: wait4");
            std::exit(2);
        }
    }
    run.cost.seconds = now() - start;
    run.cost.megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

[[noreturn]] void failed(const std::string& what, const Run& run, const std::string& log) {
    std::cerr << "\nqv-bench: " << what << " ha terminado con estado " << run.status << ":\n"
              << slurp(log) << "\n";
    std::exit(2);
}

Run mustRun(const std::string& what, const std::vector<std::string>& argv, const std::string& log) {
    Run run = spawn(argv, log);
    if (run.status != 0) failed(what, run, log);
    return run;
}

// The best of several runs: the least time and the least peak, each on its own.
void keepBest(std::optional<Cost>& best, const Cost& c) {
    if (!best) {
        best = c;
        return;
    }
    best->seconds = std::min(best->seconds, c.seconds);
    best->megabytes = std::min(best->megabytes, c.megabytes);
}

struct Converter {
    const char* program;  // ferrondo-cli, maltesor-cli
    const char* format;   // for qv-school-gen
    const char* label;
};
const Converter kConverters[] = {{"ferrondo-cli", "gestion-aula", "Ferrondo"},
                                 {"maltesor-cli", "sigad", "Maltesor"}};

struct Result {
    int scale = 0;
    const Converter* converter = nullptr;
    double inputMegabytes = 0;
    std::size_t placed = 0;
    Cost floor, exportCost, importCost;
};

std::optional<std::size_t> numberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    if (at == std::string::npos) return std::nullopt;
    return std::strtoull(text.c_str() + at + label.size(), nullptr, 10);
}

std::vector<int> parseScales(const std::string& list) {
    std::vector<int> scales;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        const int s = std::atoi(item.c_str());
        if (s < 1) {
            std::cerr << "qv-bench: escala no válida «" << item << "»\n";
            std::exit(64);
        }
        scales.push_back(s);
    }
    return scales;
}

int defaultReps(int scale) { return scale <= 10 ? 5 : 3; }

std::string firstLine(const std::string& text) { return text.substr(0, text.find('\n')); }

std::string cpuModel() {
    std::ifstream in("/proc/cpuinfo");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("model name", 0) == 0) return line.substr(line.find(':') + 2);
    return "?";
}

std::string xmllintVersion(const std::string& xmllint, const std::string& work) {
    const std::string log = work + "/xmllint-version.log";
    spawn({xmllint, "--version"}, log);
    return firstLine(slurp(log));
}

std::string fixed(double v, int decimals, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}

std::string ratio(double a, double b) { return b > 0 ? fixed(a / b, 2, 6) + "x" : "     -"; }

int usage() {
    std::cerr << "Uso: qv-bench [--scales 1,10,100,1000] [--reps N] [--bin DIRECTORIO_DE_COMPILACION]\n"
                 "                [--work DIRECTORIO] [--xmllint PROGRAMA] [--keep]\n";
    return 64;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> scales = {1, 10, 100, 1000};
    int reps = 0;
    std::string bin = QV_BINARY_DIR;
    std::string work;
    std::string xmllint = "/usr/bin/xmllint";
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) std::exit(usage());
            return argv[++i];
        };
        if (a == "--scales") scales = parseScales(value());
        else if (a.rfind("--scales=", 0) == 0) scales = parseScales(a.substr(9));
        else if (a == "--reps") reps = std::atoi(value().c_str());
        else if (a == "--bin") bin = value();
        else if (a == "--work") work = value();
        else if (a == "--xmllint") xmllint = value();
        else if (a == "--keep") keep = true;
        else return usage();
    }
    const std::string gen = bin + "/tools/qv-school-gen";
    const std::string placement = bin + "/tools/qv-placement";
    for (const std::string& p : {gen, placement, bin + "/apps/ferrondo-cli", bin + "/apps/maltesor-cli", xmllint}) {
        if (::access(p.c_str(), X_OK) != 0) {
            std::cerr << "qv-bench: falta el programa " << p << " (¿--bin, --xmllint?)\n";
            return 2;
        }
    }
    if (work.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-bench-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("qv-bench: mkdtemp");
            return 2;
        }
        work = pattern;
    } else {
        fs::create_directories(work);
    }

    std::cout << "qv-bench: " << cpuModel() << ", " << ::sysconf(_SC_NPROCESSORS_ONLN) << " CPU; "
              << xmllintVersion(xmllint, work) << "\n"
              << "Tiempo: reloj monótono (s), el mejor de las repeticiones; memoria: pico de RSS (MB, "
                 "ru_maxrss).\n"
              << "Suelo: xmllint --noout sobre el mismo archivo. x = conversor / suelo.\n\n";

    std::vector<Result> results;
    const std::string header =
        "escala conversor  archivo | xmllint s     MB | exportar s     MB   x t    x m | importar s     MB   x t    x m\n";
    std::cout << header << std::flush;
    for (int scale : scales) {
        const int n = reps > 0 ? reps : defaultReps(scale);
        for (const Converter& c : kConverters) {
            Result r;
            r.scale = scale;
            r.converter = &c;
            const std::string dir = work + "/" + c.format + "-" + std::to_string(scale);
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::string input = dir + "/centro.xml";
            const std::string ktemp = dir + "/KTEMP";
            const std::string log = dir + "/salida.log";
            mustRun("qv-school-gen", {gen, "--format", c.format, "--scale", std::to_string(scale), "--output", input},
                    log);
            r.inputMegabytes = static_cast<double>(fs::file_size(input)) / (1024.0 * 1024.0);

            std::optional<Cost> floor, exp, imp;
            std::size_t unplacedSessions = 0;
            for (int k = 0; k < n; ++k) {
                keepBest(floor, mustRun("xmllint", {xmllint, "--noout", input}, log).cost);

                fs::remove_all(ktemp);
                fs::create_directories(ktemp);
                keepBest(exp, mustRun(std::string(c.label) + " exportar",
                                      {bin + "/apps/" + c.program, "exportar", input, "--ktemp", ktemp}, log)
                                  .cost);

                mustRun("qv-placement", {placement, ktemp}, log);
                const std::string placed = slurp(log);
                const auto unplaced = numberAfter(placed, "Sin colocar: ");
                r.placed = numberAfter(placed, "Colocaciones escritas en SOLUC: ").value_or(0);
                unplacedSessions = unplaced.value_or(1);

                keepBest(imp, mustRun(std::string(c.label) + " importar",
                                      {bin + "/apps/" + c.program, "importar", input, "--ktemp", ktemp}, log)
                                  .cost);
            }
            r.floor = *floor;
            r.exportCost = *exp;
            r.importCost = *imp;
            results.push_back(r);

            std::cout << std::string(6 - std::min<std::size_t>(6, std::to_string(scale).size()), ' ') << scale << " "
                      << c.label << std::string(10 - std::strlen(c.label), ' ') << fixed(r.inputMegabytes, 1, 6)
                      << "MB | " << fixed(r.floor.seconds, 3, 9) << fixed(r.floor.megabytes, 1, 7) << " | "
                      << fixed(r.exportCost.seconds, 3, 10) << fixed(r.exportCost.megabytes, 1, 7)
                      << ratio(r.exportCost.seconds, r.floor.seconds) << ratio(r.exportCost.megabytes, r.floor.megabytes)
                      << " | " << fixed(r.importCost.seconds, 3, 10) << fixed(r.importCost.megabytes, 1, 7)
                      << ratio(r.importCost.seconds, r.floor.seconds) << ratio(r.importCost.megabytes, r.floor.megabytes)
                      << "   (" << r.placed << " colocaciones, " << n << (n == 1 ? " vez)" : " veces)") << "\n";
            if (unplacedSessions != 0)
                std::cout << "       aviso: qv-placement ha dejado " << unplacedSessions
                          << " sesiones sin colocar: la importación no las escribe.\n";
            std::cout << std::flush;
            if (!keep) fs::remove_all(dir);
        }
    }

    // Growth from one scale to the next listed: with work linear in the school, time grows
    // as the scale does.
    std::cout << "\nCrecimiento del tiempo de una escala a la siguiente (lineal = cociente de escalas):\n";
    for (const Converter& c : kConverters) {
        const Result* previous = nullptr;
        for (const Result& r : results) {
            if (r.converter != &c) continue;
            if (previous) {
                std::cout << "  " << c.label << " " << previous->scale << " -> " << r.scale << " (x"
                          << r.scale / previous->scale << "): exportar "
                          << fixed(r.exportCost.seconds / previous->exportCost.seconds, 1, 5) << "x, importar "
                          << fixed(r.importCost.seconds / previous->importCost.seconds, 1, 5) << "x, xmllint "
                          << fixed(r.floor.seconds / previous->floor.seconds, 1, 5) << "x\n";
            }
            previous = &r;
        }
    }
    // The targets: from scale 100 on, within twice the parser's floor in time and in peak
    // memory; from 100 to 1000, time growing no more than 11 times.
    std::cout << "\nObjetivos (escala >= 100: tiempo y memoria <= 2x el suelo; de 100 a 1000: tiempo <= 11x):\n";
    bool allMet = true;
    auto verdict = [&](bool met) {
        allMet = allMet && met;
        return met ? "cumple" : "NO CUMPLE";
    };
    for (const Result& r : results) {
        if (r.scale < 100) continue;
        const double figures[] = {r.exportCost.seconds / r.floor.seconds, r.exportCost.megabytes / r.floor.megabytes,
                                  r.importCost.seconds / r.floor.seconds, r.importCost.megabytes / r.floor.megabytes};
        const char* const names[] = {"exportar tiempo", "exportar memoria", "importar tiempo", "importar memoria"};
        for (int k = 0; k < 4; ++k)
            std::cout << "  " << r.converter->label << " escala " << r.scale << ", " << names[k] << ": "
                      << fixed(figures[k], 2, 0) << "x " << verdict(figures[k] <= 2.0) << "\n";
    }
    for (const Converter& c : kConverters) {
        const Result* at100 = nullptr;
        const Result* at1000 = nullptr;
        for (const Result& r : results) {
            if (r.converter != &c) continue;
            if (r.scale == 100) at100 = &r;
            if (r.scale == 1000) at1000 = &r;
        }
        if (!at100 || !at1000) continue;
        const double exportGrowth = at1000->exportCost.seconds / at100->exportCost.seconds;
        const double importGrowth = at1000->importCost.seconds / at100->importCost.seconds;
        std::cout << "  " << c.label << " de 100 a 1000: exportar " << fixed(exportGrowth, 1, 0) << "x "
                  << verdict(exportGrowth <= 11.0) << ", importar " << fixed(importGrowth, 1, 0) << "x "
                  << verdict(importGrowth <= 11.0) << "\n";
    }

    if (!keep) fs::remove_all(work);
    else std::cout << "\nArchivos en " << work << "\n";
    return allMet ? 0 : 1;
}
