// The window's behaviour that both window toolkits share: the command line at start-up, the
// panels and the position, the run started when shown, the result handshake on closing, the
// help file and the dialog's folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "gestion_aula/ferrondo.h"
#include "shell/form.h"
#include "sigad/maltesor.h"
#include "support/fake_window.h"
#include "support/temp_dir.h"

namespace qv::shell {
namespace {

using test::FakeWindow;
using test::TempDir;

enum class Which { Ferrondo, Maltesor };

// Builds a new Program at each call, so that no window shares one with another.
Program programOf(Which which) { return which == Which::Ferrondo ? ga::program() : sigad::program(); }

// A program folder and an exchange directory for one window.
struct Rig {
    // Declared first and so destroyed last: the folder outlives the window.
    TempDir temp;
    // Handed to each form the rig makes; the tests then read from it the dialogs, errors and
    // closing that the form asked for.
    FakeWindow window;
    // Makes the two folders but no file in them, so a Quorvel.ini found later was written by the
    // form.
    Rig() {
        std::filesystem::create_directories(temp.path() / "bin");
        std::filesystem::create_directories(temp.path() / "ktemp");
    }
    std::string programPath() const { return temp.file("bin/programa"); }
    // The form is never given this path: it has to work it out from the program's own, which lies
    // in the same folder.
    std::string iniPath() const { return temp.file("bin/Quorvel.ini"); }
    std::string exchangeDir() const { return temp.file("ktemp"); }
    // Takes the program by value: a test that passes its own variable keeps it, and the form gets
    // a copy. The rig must outlive the form, which works on the rig's window.
    std::unique_ptr<Form> form(Program program, const std::vector<std::string>& args) {
        return std::make_unique<Form>(std::move(program), parseCommandLine(args), window,
                                      exchangeDir(), programPath());
    }
};

// Stands for the toolkit's search for a window and gives the same answer whatever the handle.
auto hostIs(bool exists) {
    return [exists](std::uint64_t) { return exists; };
}

// A command line and the answer of the window search, then what start() must make of them.
// `numParametros` is 2 in the timetabler's mode and 0 outside it; it does not depend on `embed`,
// since a handle that names no window gives 2 without embedding.
struct StartCase {
    const char* what;
    std::vector<std::string> args;
    bool hostExists;
    bool embed;
    int numParametros;
    std::string message;
};

TEST(FormStart, CommandLineDecidesEmbeddingAndTheTimetablersMode) {
    // Exactly two arguments with a hexadecimal second one make the timetabler's mode; one or three
    // are taken as none, without a message. The first word plays no part here: "abrir" embeds as
    // "EXPORTAR" does. The handle is read in either letter case and shown in capitals, so "1f04"
    // appears as 1F04.
    const StartCase cases[] = {
        {"no arguments", {}, true, false, 0, ""},
        {"one argument", {"exportar"}, true, false, 0, ""},
        {"three arguments", {"exportar", "1F04", "x"}, true, false, 0, ""},
        {"a handle that is not hexadecimal", {"exportar", "zz"}, true, false, 0,
         "'$zz' no es un valor entero válido"},
        // The timetabler still learns the outcome when its window cannot be found.
        {"a handle that names no window", {"exportar", "1f04"}, false, false, 2,
         "No existe ninguna ventana con el identificador 1F04. El programa se abre en su "
         "propia ventana."},
        {"the host's window", {"EXPORTAR", "1F04"}, true, true, 2, ""},
        {"neither word, the host's window", {"abrir", "1F04"}, true, true, 2, ""},
    };
    for (const auto& c : cases) {
        for (Which which : {Which::Ferrondo, Which::Maltesor}) {
            SCOPED_TRACE(c.what);
            Rig rig;
            auto form = rig.form(programOf(which), c.args);
            std::vector<std::uint64_t> asked;
            // Keeps every handle the form asks about, so that the test sees both its value and how
            // often it was looked up.
            const Form::Start start = form->start([&](std::uint64_t h) {
                asked.push_back(h);
                return c.hostExists;
            });
            EXPECT_EQ(start.embed, c.embed);
            EXPECT_EQ(form->embedded(), c.embed);
            EXPECT_EQ(start.message, c.message);
            EXPECT_EQ(form->session().values.NumParametros, c.numParametros);
            if (c.numParametros == 2) {
                // One lookup, with the text read as hexadecimal: 1F04 is 7940, not a decimal
                // number. It is made even when the answer is that no such window exists.
                EXPECT_EQ(asked, std::vector<std::uint64_t>{0x1F04});
            }
        }
    }
}

TEST(FormLayout, MaltesorShowsOnlyTheRequestedPanelInTheTimetablersMode) {
    struct Case {
        Which which;
        std::vector<std::string> args;
        bool hostExists;
        Form::Panels panels;
    };
    // A single panel needs Maltesor, a readable handle and one of the two words in any letter
    // case. Whether the host's window exists does not matter: "importar 2a" shows the import panel
    // alone either way. With "zz" the mode is off and both panels stay.
    const Case cases[] = {
        {Which::Maltesor, {"importar", "2a"}, true, Form::Panels::ImportOnly},
        {Which::Maltesor, {"Exportar", "2a"}, true, Form::Panels::ExportOnly},
        {Which::Maltesor, {"abrir", "2a"}, true, Form::Panels::Both},
        {Which::Maltesor, {"importar", "2a"}, false, Form::Panels::ImportOnly},
        {Which::Maltesor, {"importar", "zz"}, true, Form::Panels::Both},
        {Which::Maltesor, {}, true, Form::Panels::Both},
        {Which::Ferrondo, {"importar", "2a"}, true, Form::Panels::Both},
    };
    for (const auto& c : cases) {
        Rig rig;
        auto form = rig.form(programOf(c.which), c.args);
        form->start(hostIs(c.hostExists));
        EXPECT_EQ(form->panels(), c.panels) << (c.args.empty() ? "" : c.args[0]);
    }
}

TEST(FormLayout, FerrondoCentresMaltesorStandsAtItsDesignPositionOrTheHostsCorner) {
    Rig rig;
    auto ferrondo = rig.form(ga::program(), {});
    ferrondo->start(hostIs(true));
    // Centred on a screen of 1024 by 768: (1024 - 632) / 2 = 196 across and (768 - 266) / 2 = 251
    // down.
    EXPECT_EQ(ferrondo->position(1024, 768, 632, 266).x, 196);
    EXPECT_EQ(ferrondo->position(1024, 768, 632, 266).y, 251);
    // Embedded, the same coordinates count from the host's corner.
    auto embedded = rig.form(ga::program(), {"exportar", "10"});
    embedded->start(hostIs(true));
    EXPECT_EQ(embedded->position(1024, 768, 632, 266).x, 196);

    auto maltesor = rig.form(sigad::program(), {});
    maltesor->start(hostIs(true));
    // Not centred: that would give 192 and 239 for a window of 640 by 290.
    EXPECT_EQ(maltesor->position(1024, 768, 640, 290).x, 194);
    EXPECT_EQ(maltesor->position(1024, 768, 640, 290).y, 167);
    auto inHost = rig.form(sigad::program(), {"exportar", "10"});
    inHost->start(hostIs(true));
    EXPECT_EQ(inHost->position(1024, 768, 632, 266).x, 0);
    EXPECT_EQ(inHost->position(1024, 768, 632, 266).y, 0);
}

// The number of file dialogs opened tells whether shown() started a run, since a run of Ferrondo
// asks for its file first.
TEST(FormRun, FerrondoStartsTheRequestedRunOnceWhenShown) {
    struct Case {
        const char* what;
        Which which;
        std::vector<std::string> args;
        int dialogs;
    };
    const Case cases[] = {
        {"export", Which::Ferrondo, {"exportar", "1F04"}, 1},
        {"import, after its reminder", Which::Ferrondo, {"IMPORTAR", "1F04"}, 1},
        // The count of arguments decides, not the handle.
        {"unreadable handle", Which::Ferrondo, {"exportar", "zz"}, 1},
        {"neither word", Which::Ferrondo, {"abrir", "1F04"}, 0},
        {"alone", Which::Ferrondo, {}, 0},
        {"Maltesor waits for its button", Which::Maltesor, {"exportar", "1F04"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto form = rig.form(programOf(c.which), c.args);
        form->start(hostIs(true));
        form->shown();
        // The second call must start nothing: the counts expected are for both calls together.
        form->shown();
        EXPECT_EQ(rig.window.dialogs, c.dialogs);
    }
}

// The fake window's dialog gives no file here, which counts as cancelling. The order is the one a
// window follows: start, the run, the form's request to close, then closing(), which writes the
// result for the timetabler.
TEST(FormRun, CancelledDialogInTheTimetablersModeHandsMinusOneToQuorvelIni) {
    for (Which which : {Which::Ferrondo, Which::Maltesor}) {
        Rig rig;
        auto form = rig.form(programOf(which), {"exportar", "1F04"});
        form->start(hostIs(true));
        // Called directly, since Maltesor does not start a run by itself when shown.
        form->exportar();
        EXPECT_TRUE(rig.window.closed);
        EXPECT_EQ(form->closing(), "");
        EXPECT_EQ(test::readFile(rig.iniPath()), "[Transformadores]\nTransformado=-1\n");
    }
}

TEST(FormClose, QuorvelIniIsWrittenInTheTimetablersModeOnly) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool hostExists;
        bool written;
    };
    // The file depends on the timetabler's mode, not on embedding: it is written too when the
    // host's window is not found. With no run made the result is 0, unlike the -1 of a cancelled
    // one.
    const Case cases[] = {
        {"alone", {}, true, false},
        {"unreadable handle", {"exportar", "zz"}, true, false},
        {"embedded, nothing run", {"abrir", "1F04"}, true, true},
        {"no such window", {"abrir", "1F04"}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto form = rig.form(ga::program(), c.args);
        form->start(hostIs(c.hostExists));
        EXPECT_EQ(form->closing(), "");
        if (c.written) {
            EXPECT_EQ(test::readFile(rig.iniPath()), "[Transformadores]\nTransformado=0\n");
        } else {
            EXPECT_FALSE(std::filesystem::exists(rig.iniPath()));
        }
    }
}

TEST(FormClose, UnwritableResultIsReportedNotThrown) {
    Rig rig;
    // A folder where Quorvel.ini should be: it cannot be replaced by a file.
    std::filesystem::create_directories(rig.iniPath());
    auto form = rig.form(ga::program(), {"abrir", "1F04"});
    form->start(hostIs(true));
    // closing() returns an empty text on success and otherwise the problem to show, here with the
    // file's name in it.
    const std::string problem = form->closing();
    EXPECT_NE(problem.find("Quorvel.ini"), std::string::npos) << problem;
}

TEST(FormRun, ErrorsOfARunAreShownAndASecondRunWaitsForTheFirst) {
    Rig rig;
    Program program = ga::program();
    int runs = 0;
    Form* self = nullptr;
    // The replaced import calls the form again from inside its own run, then fails. The inner call
    // must return without running, or the two would call each other without end. The lambda holds
    // `self` by reference because the form exists only after the program has been handed to it.
    program.importar = [&](Session&) -> Outcome {
        ++runs;
        self->importar();  // a click on the other button while the run shows a dialog
        throw std::runtime_error("la tabla SOLUC está dañada");
    };
    auto form = rig.form(program, {});
    self = form.get();
    form->importar();
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(rig.window.errors, std::vector<std::string>{"la tabla SOLUC está dañada"});
    // A run that ends by an exception must still clear both marks: left set, they would block the
    // buttons for good, which the second importar() below checks.
    EXPECT_FALSE(form->running());
    EXPECT_FALSE(rig.window.busy);
    form->importar();
    EXPECT_EQ(runs, 2);
}

// Whatever escapes a run, out of memory included, is shown in Spanish, never as the library's
// own text ("std::bad_alloc").
TEST(FormRun, AnyFailureOfARunIsShownInTheUsersWords) {
    struct Case {
        const char* what;
        // A plain function pointer is enough, as the lambdas in the table capture nothing.
        void (*thrower)();
        const char* shown;
    };
    // The second case throws an int, which no handler for std::exception catches.
    const Case cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, "No hay memoria suficiente para terminar el proceso."},
        {"not an exception", [] { throw 7; }, "El proceso se ha detenido por un error inesperado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        Program program = ga::program();
        program.importar = [&](Session&) -> Outcome {
            c.thrower();
            return Outcome::Completed;
        };
        auto form = rig.form(program, {});
        form->importar();
        EXPECT_EQ(rig.window.errors, std::vector<std::string>{c.shown});
        EXPECT_FALSE(form->running());
    }
}

TEST(FormHelp, HelpFileIsFoundBesideTheProgramWhateverItsLetterCase) {
    Rig rig;
    auto form = rig.form(ga::program(), {});
    // Either `path` or `problem` is filled, never both in these two outcomes. The problem names
    // the file looked for and the folder.
    const HelpFile missing = form->helpFile();
    EXPECT_EQ(missing.path, "");
    EXPECT_NE(missing.problem.find("«GESTIONAULA.chm»"), std::string::npos) << missing.problem;
    EXPECT_NE(missing.problem.find(rig.temp.file("bin")), std::string::npos) << missing.problem;

    const std::string file = rig.temp.write("bin/GestionAula.CHM", "ITSF");
    // The same form finds the file written after its first search, so the folder is read at each
    // call. The path returned has the letter case of the file on disk, not that of the name looked
    // for.
    const HelpFile found = form->helpFile();
    EXPECT_EQ(found.problem, "");
    EXPECT_EQ(found.path, file);
}

TEST(FormDialog, FerrondosDialogStartsInTheSauceFolderWhenThereIsOne) {
    Rig rig;
    auto ferrondo = rig.form(ga::program(), {});
    auto maltesor = rig.form(sigad::program(), {});
    EXPECT_EQ(ferrondo->dialogStartDir(), "");
    // Made after both forms were built: the folder is looked for when the dialog's start is asked
    // for, not once at the beginning. Maltesor gives no folder even when this one exists.
    std::filesystem::create_directories(rig.temp.path() / "ktemp" / "Sauce");
    EXPECT_EQ(ferrondo->dialogStartDir(), rig.temp.file("ktemp/Sauce"));
    EXPECT_EQ(maltesor->dialogStartDir(), "");
}

}  // namespace
}  // namespace qv::shell
