// qv-bench: what the converters cost against what reading their input costs.
//
// For each scale and each converter it generates a school (qv-school-gen), then measures the
// export, lets the stand-in timetabler place every session (qv-placement, not measured) and
// measures the import. Beside them it measures `xmllint --noout` on the same input: parsing
// the file into a tree is the floor that any converter pays before it does any work of its
// own; `xmllint --stream --noout`, reading it without a tree, is the floor of a streaming reader.
// Every program runs as a child process (fork/exec, wait4): wall time on the monotonic clock,
// peak memory from the child's ru_maxrss. Small scales take the best of a few runs. Wall time
// moves with the machine's load; the instructions a program executes do not, so at the scales
// asked (100 by default) every program runs once more to count them: with `perf stat` where the
// machine lets it count, else under valgrind's callgrind (some fifty times slower).
//
//   qv-bench [--scales 1,10,100,1000] [--instructions 100] [--reps N] [--bin BUILD_DIR]
//            [--work DIR] [--keep] [--xmllint PROGRAM]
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
// Used when the build does not define the directory; being relative, it is resolved from the
// current directory. --bin overrides either value.
#define QV_BINARY_DIR "build"
#endif

namespace fs = std::filesystem;

namespace {

// What one child process cost. keepBest later merges several of these field by field, so in a
// Result the three numbers may come from different repetitions.
struct Cost {
    double seconds = 0;
    double megabytes = 0;  // peak resident set
    // The processor time the child used (user and system): what other programs on the machine
    // take from it in wall time is not counted.
    double cpuSeconds = 0;
};

// A child killed by a signal has no exit status and keeps -1, which mustRun treats as a failure
// like any other nonzero status.
struct Run {
    Cost cost;
    int status = -1;  // exit status, or -1 when the child did not exit normally
};

// Seconds from an arbitrary origin: only the difference between two calls means anything. The
// monotonic clock does not jump when the system's date is set.
double now() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// Runs argv[0] with its output in `log`, and measures it.
Run spawn(const std::vector<std::string>& argv, const std::string& log) {
    // execv takes pointers to mutable chars and a closing null. The pointers refer to the strings
    // in argv, which outlive the call, and the array is built before the fork so that the child
    // has little left to do.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    Run run;
    // The clock starts before the fork, so the wall time includes creating the process and loading
    // the program, for the floors as much as for the converters.
    const double start = now();
    const pid_t pid = ::fork();
    if (pid < 0) {
        std::perror("qv-bench: fork");
        std::exit(2);
    }
    if (pid == 0) {
        // The log is truncated on every run, so a caller that needs its text must read it before
        // the next spawn with the same path. Standard output and error share one descriptor and
        // one offset, which keeps what both write in sequence.
        const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
            ::close(fd);
        }
        ::execv(args[0], args.data());
        // Reached only when execv fails. The message goes to the log if it could be opened, and
        // _exit ends the child without flushing the output buffers it inherited, which would print
        // the parent's pending text twice.
        std::fprintf(stderr, "qv-bench: no se puede ejecutar %s: %s\n", args[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    rusage usage{};
    // A signal may interrupt the wait before the child ends; only then is it repeated. wait4 gives
    // the usage of this one child, where getrusage would mix all the children waited for so far.
    while (::wait4(pid, &status, 0, &usage) < 0) {
        if (errno != EINTR) {
            std::perror("qv-bench: wait4");
            std::exit(2);
        }
    }
    run.cost.seconds = now() - start;
    run.cost.megabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;  // ru_maxrss is in KiB
    const auto secondsOf = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) * 1e-6;
    };
    run.cost.cpuSeconds = secondsOf(usage.ru_utime) + secondsOf(usage.ru_stime);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The whole file as bytes. A file that cannot be opened gives an empty text, so callers see a
// missing log as one without the label they look for.
std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Ends the bench with the child's own output as the explanation. The leading line break separates
// it from a table that may be half printed.
[[noreturn]] void failed(const std::string& what, const Run& run, const std::string& log) {
    std::cerr << "\nqv-bench: " << what << " ha terminado con estado " << run.status << ":\n"
              << slurp(log) << "\n";
    std::exit(2);
}

// For the steps whose result the rest depends on: measuring an import after a failed export would
// give a number without meaning, so a nonzero status stops everything.
Run mustRun(const std::string& what, const std::vector<std::string>& argv, const std::string& log) {
    Run run = spawn(argv, log);
    if (run.status != 0) failed(what, run, log);
    return run;
}

// How instructions are counted: perf's hardware counter, or callgrind where the machine (a
// virtual one, say) gives no counter.
enum class Counter { None, Perf, Callgrind };

// Absolute paths, because spawn uses execv, which does not search PATH.
const char* const kPerf = "/usr/bin/perf";
const char* const kValgrind = "/usr/bin/valgrind";

// The number that follows `label` in `text`, with the thousands separators some tools print.
std::optional<unsigned long long> countAfter(const std::string& text, const std::string& label) {
    // An empty label is found at position 0, so the number is then read from the start of the
    // text; countInstructions uses this for perf's line.
    const auto at = text.find(label);
    if (at == std::string::npos) return std::nullopt;
    std::size_t i = at + label.size();
    while (i < text.size() && text[i] == ' ') ++i;
    // Commas and dots are skipped as separators and any other character ends the number:
    // "1,234,567 x" gives 1234567. Without a single digit, as in "<not supported>", the answer is
    // nothing rather than zero.
    unsigned long long n = 0;
    bool any = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            n = n * 10 + static_cast<unsigned>(c - '0');
            any = true;
        } else if (c != ',' && c != '.') {
            break;
        }
    }
    return any ? std::optional(n) : std::nullopt;
}

// The instructions that a run of argv executes in user space, or nothing when not counted.
std::optional<unsigned long long> countInstructions(Counter counter, const std::vector<std::string>& argv,
                                                    const std::string& log) {
    // The counting tool goes in front of the unchanged command, so the program counted gets the
    // same arguments as the one timed.
    std::vector<std::string> wrapped;
    if (counter == Counter::Perf) {
        // CSV: "<count>,,instructions:u,..." on the error output, after the program's own.
        wrapped = {kPerf, "stat", "-x", ";", "-e", "instructions:u", "--"};
    } else if (counter == Counter::Callgrind) {
        // Only the total that callgrind prints is wanted, so its profile is thrown away.
        wrapped = {kValgrind, "--tool=callgrind", "--callgrind-out-file=/dev/null", "--"};
    } else {
        return std::nullopt;
    }
    wrapped.insert(wrapped.end(), argv.begin(), argv.end());
    const Run run = spawn(wrapped, log);
    if (run.status != 0) failed("el recuento de instrucciones de " + argv[0], run, log);
    const std::string text = slurp(log);
    if (counter == Counter::Callgrind) return countAfter(text, "Collected :");
    // perf writes its line after the program has ended, so the last occurrence is perf's even if
    // the program printed the same words. The count is the first field of that line, and the ';'
    // after it ends the number; countAfter would read on through a comma.
    const auto line = text.rfind("instructions:u");
    if (line == std::string::npos) return std::nullopt;
    const auto start = text.rfind('\n', line);
    return countAfter(text.substr(start == std::string::npos ? 0 : start + 1), "");
}

// perf where it counts (it says "<not supported>" in many virtual machines), else callgrind.
Counter pickCounter(const std::string& work) {
    // Finding perf installed is not enough, so it is tried on a trivial program: a run that yields
    // no number, or zero, moves the choice on to valgrind.
    const std::string log = work + "/contador.log";
    if (::access(kPerf, X_OK) == 0 && countInstructions(Counter::Perf, {"/bin/true"}, log).value_or(0) > 0)
        return Counter::Perf;
    if (::access(kValgrind, X_OK) == 0) return Counter::Callgrind;
    return Counter::None;
}

const char* counterName(Counter counter) {
    switch (counter) {
        case Counter::Perf: return "perf stat -e instructions:u";
        case Counter::Callgrind: return "valgrind --tool=callgrind";
        case Counter::None: break;
    }
    return "ninguno (ni perf que cuente ni valgrind)";
}

// The best of several runs: the least time and the least peak, each on its own.
void keepBest(std::optional<Cost>& best, const Cost& c) {
    if (!best) {
        best = c;
        return;
    }
    // Each field keeps its own minimum: runs of 1.2 s with 50 MB and 1.0 s with 52 MB give 1.0 s
    // and 50 MB.
    best->seconds = std::min(best->seconds, c.seconds);
    best->megabytes = std::min(best->megabytes, c.megabytes);
    best->cpuSeconds = std::min(best->cpuSeconds, c.cpuSeconds);
}

struct Converter {
    const char* program;  // ferrondo-cli, maltesor-cli
    const char* format;   // for qv-school-gen
    const char* label;
};
// Results point at these entries and are later matched to a converter by address, so the table
// must stay a single array that lives as long as they do.
const Converter kConverters[] = {{"ferrondo-cli", "gestion-aula", "Ferrondo"},
                                 {"maltesor-cli", "sigad", "Maltesor"}};

// Instructions executed, when counted.
struct Instructions {
    // Each count is empty when its scale was not asked for, when no counter is available or when
    // the tool gave no number.
    std::optional<unsigned long long> floor, streamFloor, exportRun, importRun;
};

// One row of the table: a scale with a converter. The growth and target sections at the end are
// computed from these alone, after the files are gone.
struct Result {
    int scale = 0;
    const Converter* converter = nullptr;
    double inputMegabytes = 0;
    std::size_t placed = 0;
    Cost floor, streamFloor, exportCost, importCost;
    Instructions instructions;
};

std::string thousands(const std::optional<unsigned long long>& n) {
    if (!n) return "-";
    // Rounds to the nearest thousand: 1499 becomes "1k" and 1500 becomes "2k".
    return std::to_string((*n + 500) / 1000) + "k";
}

std::string millions(const std::optional<unsigned long long>& n) {
    // Seven characters, as wide as a count of up to six digits with its M, so the columns stay
    // aligned: 2345678 gives "     2M".
    if (!n) return "      -";
    char buf[32];
    std::snprintf(buf, sizeof buf, "%6.0fM", static_cast<double>(*n) / 1e6);
    return buf;
}

std::optional<std::size_t> numberAfter(const std::string& text, const std::string& label) {
    const auto at = text.find(label);
    if (at == std::string::npos) return std::nullopt;
    // strtoull skips blanks and stops at the first character that is not a digit. A label with no
    // number behind it gives 0, while a missing label gives nothing.
    return std::strtoull(text.c_str() + at + label.size(), nullptr, 10);
}

std::vector<int> parseScales(const std::string& list) {
    std::vector<int> scales;
    std::stringstream in(list);
    std::string item;
    // An empty list has no items and gives no scales, which for --instructions turns counting off.
    // An empty item between commas, as in "1,,10", converts to 0 and is refused.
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

// The short runs at small scales suffer more from noise in proportion, and repeating them costs
// little. A positive --reps replaces this.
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
    // Uses spawn and not mustRun: the version only decorates the heading, so a nonzero status does
    // not stop the bench. The log catches the text on whichever output it is written.
    spawn({xmllint, "--version"}, log);
    return firstLine(slurp(log));
}

// The width is a minimum and pads on the left; 0 means no padding, for numbers inside a sentence.
std::string fixed(double v, int decimals, int width) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%*.*f", width, decimals, v);
    return buf;
}

// A zero divisor gives a dash instead of an infinite ratio. 3 against 2 gives "  1.50x".
std::string ratio(double a, double b) { return b > 0 ? fixed(a / b, 2, 6) + "x" : "     -"; }

// Returns 64, the status parseScales also uses for bad arguments. Elsewhere 2 means that a program
// or a directory failed, and 1 that a target was missed.
int usage() {
    std::cerr << "Uso: qv-bench [--scales 1,10,100,1000] [--instructions 100] [--reps N]\n"
                 "                [--bin DIRECTORIO_DE_COMPILACION] [--work DIRECTORIO] [--xmllint PROGRAMA] [--keep]\n";
    return 64;
}

// The targets: at these scales, both converters, both directions.
constexpr int kTargetScales[] = {100, 1000};
// Upper limits, and meeting one exactly counts as met.
constexpr double kMostInstructions = 1.5;   // times the tree floor's
constexpr double kMostImportMemory = 0.25;  // times the tree floor's peak
// The school grows tenfold between these scales, so linear work would give 10; the rest is a
// margin of 5 % for fixed costs and noise.
constexpr double kMostGrowth = 10.5;        // time from scale 100 to 1000

}  // namespace

int main(int argc, char** argv) {
    std::vector<int> scales = {1, 10, 100, 1000};
    std::vector<int> counted = {100};
    // Zero leaves the number of repetitions to defaultReps, scale by scale.
    int reps = 0;
    std::string bin = QV_BINARY_DIR;
    std::string work;
    std::string xmllint = "/usr/bin/xmllint";
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i past it, so the loop does not read it as
        // an option. With none left it prints the usage and exits.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) std::exit(usage());
            return argv[++i];
        };
        if (a == "--scales") scales = parseScales(value());
        else if (a.rfind("--scales=", 0) == 0) scales = parseScales(a.substr(9));
        else if (a == "--instructions") counted = parseScales(value());
        else if (a.rfind("--instructions=", 0) == 0) counted = parseScales(a.substr(15));
        else if (a == "--reps") reps = std::atoi(value().c_str());
        else if (a == "--bin") bin = value();
        else if (a == "--work") work = value();
        else if (a == "--xmllint") xmllint = value();
        else if (a == "--keep") keep = true;
        else return usage();
    }
    const std::string gen = bin + "/tools/qv-school-gen";
    const std::string placement = bin + "/tools/qv-placement";
    // Checked before any work, since a missing program would otherwise show up only after earlier
    // steps had run, perhaps for minutes.
    for (const std::string& p : {gen, placement, bin + "/apps/ferrondo-cli", bin + "/apps/maltesor-cli", xmllint}) {
        if (::access(p.c_str(), X_OK) != 0) {
            std::cerr << "qv-bench: falta el programa " << p << " (¿--bin, --xmllint?)\n";
            return 2;
        }
    }
    if (work.empty()) {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the final X characters in the string itself, so it needs a writable
        // buffer and the name is read back from it. An empty TMPDIR counts as unset.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qv-bench-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::perror("qv-bench: mkdtemp");
            return 2;
        }
        work = pattern;
    } else {
        fs::create_directories(work);
    }

    // Without scales to count there is no reason to try perf, and Counter::None makes every later
    // count come back empty.
    const Counter counter = counted.empty() ? Counter::None : pickCounter(work);
    std::cout << "qv-bench: " << cpuModel() << ", " << ::sysconf(_SC_NPROCESSORS_ONLN) << " CPU; "
              << xmllintVersion(xmllint, work) << "\n"
              << "Tiempo: reloj monótono (s), el mejor de las repeticiones; memoria: pico de RSS (MB, "
                 "ru_maxrss).\n"
              << "Suelos: xmllint --noout (árbol) y xmllint --stream --noout (flujo) sobre el mismo archivo. "
                 "x = conversor / suelo del árbol.\n"
              << "Instrucciones: " << counterName(counter) << ", una ejecución a escala";
    for (std::size_t i = 0; i < counted.size(); ++i) std::cout << (i ? ", " : " ") << counted[i];
    std::cout << ".\n\n";

    // What the programs cost just to start, against a program that does nothing.
    if (counter != Counter::None) {
        const std::string log = work + "/arranque.log";
        const auto idle = countInstructions(counter, {"/bin/true"}, log);
        std::cout << "Arranque (instrucciones): /bin/true " << thousands(idle);
        for (const Converter& c : kConverters) {
            // Help does no conversion, so this approximates the cost of loading and starting the
            // program. Set against /bin/true it shows how much of a small scale's count is
            // start-up.
            const auto help = countInstructions(counter, {bin + "/apps/" + c.program, "--help"}, log);
            std::cout << ", " << c.program << " --help " << thousands(help);
            if (idle && help && *idle > 0) std::cout << " (" << fixed(static_cast<double>(*help) / *idle, 1, 0) << "x)";
        }
        std::cout << "\n\n";
    }

    std::vector<Result> results;
    const std::string header =
        "escala conversor  archivo | xmllint s     MB | --stream s    MB | exportar s     MB   x t    x m |"
        " importar s     MB   x t    x m\n";
    std::cout << header << std::flush;
    for (int scale : scales) {
        const int n = reps > 0 ? reps : defaultReps(scale);
        for (const Converter& c : kConverters) {
            Result r;
            r.scale = scale;
            r.converter = &c;
            const std::string dir = work + "/" + c.format + "-" + std::to_string(scale);
            // Leftovers of an earlier run with --keep in the same directory are removed, so
            // nothing old is measured.
            fs::remove_all(dir);
            fs::create_directories(dir);
            const std::string input = dir + "/centro.xml";
            const std::string ktemp = dir + "/KTEMP";
            const std::string log = dir + "/salida.log";
            // The input is generated once, outside the repetitions, so every run of the row,
            // floors included, reads the same file.
            mustRun("qv-school-gen", {gen, "--format", c.format, "--scale", std::to_string(scale), "--output", input},
                    log);
            r.inputMegabytes = static_cast<double>(fs::file_size(input)) / (1024.0 * 1024.0);

            // The four commands are built once and serve both the timed runs and the counted ones.
            const std::vector<std::string> treeFloor = {xmllint, "--noout", input};
            const std::vector<std::string> streamFloor = {xmllint, "--stream", "--noout", input};
            const std::vector<std::string> exportar = {bin + "/apps/" + c.program, "exportar", input, "--ktemp", ktemp};
            const std::vector<std::string> importar = {bin + "/apps/" + c.program, "importar", input, "--ktemp", ktemp};
            std::optional<Cost> floor, stream, exp, imp;
            std::size_t unplacedSessions = 0;
            // Each repetition goes through the whole chain in order: the import needs the KTEMP
            // that the export filled and qv-placement completed. Alternating the programs also
            // spreads a passing load on the machine over all of them instead of one.
            for (int k = 0; k < n; ++k) {
                keepBest(floor, mustRun("xmllint", treeFloor, log).cost);
                keepBest(stream, mustRun("xmllint --stream", streamFloor, log).cost);

                // Every export starts from an empty directory, so no repetition finds the files of
                // the one before.
                fs::remove_all(ktemp);
                fs::create_directories(ktemp);
                keepBest(exp, mustRun(std::string(c.label) + " exportar", exportar, log).cost);

                mustRun("qv-placement", {placement, ktemp}, log);
                // Read now, because the import that follows truncates the same log.
                const std::string placed = slurp(log);
                const auto unplaced = numberAfter(placed, "Sin colocar: ");
                r.placed = numberAfter(placed, "Colocaciones escritas en SOLUC: ").value_or(0);
                // If the line is missing, the 1 makes the notice below appear instead of taking
                // silence for a full placement.
                unplacedSessions = unplaced.value_or(1);

                keepBest(imp, mustRun(std::string(c.label) + " importar", importar, log).cost);
            }
            // n is at least 1, by a positive --reps or by defaultReps, so all four have a value
            // here.
            r.floor = *floor;
            r.streamFloor = *stream;
            r.exportCost = *exp;
            r.importCost = *imp;
            // Counting is a separate single run, because the tool's own overhead would spoil the
            // times. The chain is repeated from an empty KTEMP, and the placement runs without the
            // counter since its cost is not of interest.
            if (std::find(counted.begin(), counted.end(), scale) != counted.end()) {
                r.instructions.floor = countInstructions(counter, treeFloor, log);
                r.instructions.streamFloor = countInstructions(counter, streamFloor, log);
                fs::remove_all(ktemp);
                fs::create_directories(ktemp);
                r.instructions.exportRun = countInstructions(counter, exportar, log);
                mustRun("qv-placement", {placement, ktemp}, log);
                r.instructions.importRun = countInstructions(counter, importar, log);
            }
            results.push_back(r);

            // Aligns the scale to six columns: 100 gets three blanks. The min keeps the unsigned
            // subtraction from wrapping round when a scale has more than six digits.
            std::cout << std::string(6 - std::min<std::size_t>(6, std::to_string(scale).size()), ' ') << scale << " "
                      << c.label << std::string(10 - std::strlen(c.label), ' ') << fixed(r.inputMegabytes, 1, 6)
                      << "MB | " << fixed(r.floor.seconds, 3, 9) << fixed(r.floor.megabytes, 1, 7) << " | "
                      << fixed(r.streamFloor.seconds, 3, 9) << fixed(r.streamFloor.megabytes, 1, 6) << " | "
                      << fixed(r.exportCost.seconds, 3, 10) << fixed(r.exportCost.megabytes, 1, 7)
                      << ratio(r.exportCost.seconds, r.floor.seconds) << ratio(r.exportCost.megabytes, r.floor.megabytes)
                      << " | " << fixed(r.importCost.seconds, 3, 10) << fixed(r.importCost.megabytes, 1, 7)
                      << ratio(r.importCost.seconds, r.floor.seconds) << ratio(r.importCost.megabytes, r.floor.megabytes)
                      << "   (" << r.placed << " colocaciones, " << n << (n == 1 ? " vez)" : " veces)") << "\n";
            if (r.instructions.floor)
                std::cout << "       instrucciones: xmllint " << millions(r.instructions.floor) << ", --stream "
                          << millions(r.instructions.streamFloor) << ", exportar " << millions(r.instructions.exportRun)
                          << ", importar " << millions(r.instructions.importRun) << "\n";
            if (unplacedSessions != 0)
                std::cout << "       aviso: qv-placement ha dejado " << unplacedSessions
                          << " sesiones sin colocar: la importación no las escribe.\n";
            // A row can take minutes, so each is shown as soon as it is ready.
            std::cout << std::flush;
            // Removing each school before the next is generated keeps the disk from holding all
            // the scales at once.
            if (!keep) fs::remove_all(dir);
        }
    }

    // Growth from one scale to the next listed: with work linear in the school, time grows
    // as the scale does.
    std::cout << "\nCrecimiento del tiempo de una escala a la siguiente (lineal = cociente de escalas):\n";
    for (const Converter& c : kConverters) {
        // Pointers into results stay valid here because the vector no longer grows. The results
        // are in the order of the listed scales, so this is the preceding scale of the same
        // converter.
        const Result* previous = nullptr;
        for (const Result& r : results) {
            if (r.converter != &c) continue;
            if (previous) {
                std::cout << "  " << c.label << " " << previous->scale << " -> " << r.scale << " (x"
                          << r.scale / previous->scale << "): exportar "
                          << fixed(r.exportCost.seconds / previous->exportCost.seconds, 1, 5) << "x, importar "
                          << fixed(r.importCost.seconds / previous->importCost.seconds, 1, 5) << "x, xmllint "
                          << fixed(r.floor.seconds / previous->floor.seconds, 1, 5) << "x\n";
                // In processor time, which other programs running beside them do not move.
                std::cout << "    en tiempo de CPU: exportar "
                          << fixed(r.exportCost.cpuSeconds / previous->exportCost.cpuSeconds, 1, 0) << "x, importar "
                          << fixed(r.importCost.cpuSeconds / previous->importCost.cpuSeconds, 1, 0) << "x, xmllint "
                          << fixed(r.floor.cpuSeconds / previous->floor.cpuSeconds, 1, 0) << "x\n";
                // The same growth in instructions, which the machine's load does not move, where
                // both scales were counted.
                const auto grown = [](const std::optional<unsigned long long>& now,
                                      const std::optional<unsigned long long>& before) -> std::string {
                    // Without both counts, or with nothing to divide by, the growth is reported as
                    // not measured.
                    if (!now || !before || *before == 0) return "sin medir";
                    return fixed(static_cast<double>(*now) / static_cast<double>(*before), 2, 0) + "x";
                };
                const Instructions& a = previous->instructions;
                const Instructions& b = r.instructions;
                if (a.floor && b.floor)
                    std::cout << "    en instrucciones: exportar " << grown(b.exportRun, a.exportRun) << ", importar "
                              << grown(b.importRun, a.importRun) << ", xmllint " << grown(b.floor, a.floor) << "\n";
            }
            previous = &r;
        }
    }

    std::cout << "\nObjetivos (escalas 100 y 1000, ambos conversores y sentidos): instrucciones <= " << kMostInstructions
              << "x las del suelo del árbol; memoria de la importación <= " << kMostImportMemory
              << "x la del suelo del árbol; tiempo de 100 a 1000 <= " << kMostGrowth << "x:\n";
    // One missed target clears this for good, and the exit status follows from it.
    bool allMet = true;
    auto verdict = [&](bool met) {
        allMet = allMet && met;
        return met ? "cumple" : "NO CUMPLE";
    };
    for (const Result& r : results) {
        // Other scales are measured and printed but have no target.
        if (std::find(std::begin(kTargetScales), std::end(kTargetScales), r.scale) == std::end(kTargetScales)) continue;
        const std::string where = "  " + std::string(r.converter->label) + " escala " + std::to_string(r.scale) + ", ";
        const std::pair<const char*, std::optional<unsigned long long>> runs[] = {
            {"exportar", r.instructions.exportRun}, {"importar", r.instructions.importRun}};
        for (const auto& [what, count] : runs) {
            std::cout << where << what << " instrucciones: ";
            // A count that is missing leaves the result untouched. With the default options only
            // scale 100 is counted, so at 1000 these lines say "sin medir" and do not fail the
            // bench.
            if (!count || !r.instructions.floor || *r.instructions.floor == 0) {
                std::cout << "sin medir\n";
                continue;
            }
            // 300 million instructions over a floor of 250 million give 1.20x, within the limit of
            // 1.5.
            const double x = static_cast<double>(*count) / static_cast<double>(*r.instructions.floor);
            std::cout << fixed(x, 2, 0) << "x " << verdict(x <= kMostInstructions) << "\n";
        }
        // Both are peak resident sizes: 20 MB against 100 MB for the tree gives 0.20x, under the
        // limit of 0.25.
        const double memory = r.importCost.megabytes / r.floor.megabytes;
        std::cout << where << "importar memoria: " << fixed(memory, 2, 0) << "x " << verdict(memory <= kMostImportMemory)
                  << "\n";
    }
    for (const Converter& c : kConverters) {
        const Result* at100 = nullptr;
        const Result* at1000 = nullptr;
        for (const Result& r : results) {
            if (r.converter != &c) continue;
            if (r.scale == 100) at100 = &r;
            if (r.scale == 1000) at1000 = &r;
        }
        // Growth is judged only when both scales were run; with --scales 1,10 there is nothing to
        // say. If a scale was listed twice, its last result counts.
        if (!at100 || !at1000) continue;
        // Taken from the best wall times: 0.5 s growing to 5.1 s is 10.2x and meets the limit. The
        // verdict uses the unrounded quotient, so 10.52 is printed as 10.5x and still misses it.
        const double exportGrowth = at1000->exportCost.seconds / at100->exportCost.seconds;
        const double importGrowth = at1000->importCost.seconds / at100->importCost.seconds;
        std::cout << "  " << c.label << " de 100 a 1000: exportar " << fixed(exportGrowth, 1, 0) << "x "
                  << verdict(exportGrowth <= kMostGrowth) << ", importar " << fixed(importGrowth, 1, 0) << "x "
                  << verdict(importGrowth <= kMostGrowth) << "\n";
    }

    if (!keep) fs::remove_all(work);
    else std::cout << "\nArchivos en " << work << "\n";
    // Lets a script tell a missed target, 1, from a bench that could not run, 2.
    return allMet ? 0 : 1;
}
