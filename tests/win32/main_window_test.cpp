// The Win32 window in this process: its controls, the embedding in a host window, the runs
// with scripted dialogs, the result handshake and help.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "apps/win32/main_window.h"
#include "apps/win32/text.h"
#include "gestion_aula/ferrondo.h"
#include "sigad/maltesor.h"
#include "support/temp_dir.h"
#include "tables/dbf.h"

namespace qv::win32 {
namespace {

namespace fs = std::filesystem;

// Stands in for the user at the dialogs: openFile hands out scripted answers, while messages and
// errors are recorded instead of shown. A run can so go to its end inside the test process without
// waiting for anyone.
class ScriptedPrompter : public Prompter {
public:
    // Taken from the front, one per file dialog. Once the queue is empty a dialog counts as
    // cancelled too, so a run that asks more often than scripted still ends.
    std::deque<std::optional<std::string>> answers;  // nullopt: cancelled
    std::vector<FileRequest> requests;
    // messages and details grow together, so the same index gives a message and its detail.
    // captions also takes those of the errors, so its indexes match messages only while there are
    // no errors.
    std::vector<std::string> messages;
    std::vector<std::string> details;
    std::vector<std::string> errors;
    std::vector<std::string> captions;
    HWND window = nullptr;            // the converter's window, to look at during a dialog
    std::vector<bool> busyAtMessage;  // whether the window showed the hourglass then

    std::optional<std::string> openFile(HWND, const FileRequest& request) override {
        // Recorded before the answer is looked up, so a cancelled dialog is in the list as well.
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void message(HWND, const std::string& caption, const std::string& text,
                 const std::string& detail) override {
        captions.push_back(caption);
        messages.push_back(text);
        details.push_back(detail);
    }
    void error(HWND, const std::string& caption, const std::string& text) override {
        captions.push_back(caption);
        errors.push_back(text);
    }
    bool choosePage = false;               // the answer to a message that offers the timetable's page
    // Filled by messageOfferingPage and left alone by a plain message, so its length is the number
    // of offers made.
    std::vector<std::string> pageButtons;  // the caption of that offer, per message
    bool messageOfferingPage(HWND owner, const std::string& caption, const std::string& text,
                             const std::string& detail, const std::string& pageButton) override {
        // Recorded through message() as well, so a test finds the text in messages whether or not
        // it came with the offer.
        message(owner, caption, text, detail);
        pageButtons.push_back(pageButton);
        return choosePage;
    }
};

// Notes which file and context the window asks for and returns the outcome set in answer, so a
// test can play a missing or refusing viewer without opening one.
class RecordingHelp : public HelpViewer {
public:
    HelpShown answer = HelpShown::Yes;
    std::vector<std::pair<std::string, std::optional<int>>> calls;
    HelpShown open(HWND, const std::string& file, std::optional<int> context) override {
        calls.emplace_back(file, context);
        return answer;
    }
};

using qv::test::readFile;

// A program folder and an exchange directory of their own for each window.
struct Rig {
    fs::path root;
    // Shared with the window through services(), so the test can go on reading what was recorded
    // after the window has been destroyed.
    std::shared_ptr<ScriptedPrompter> prompter = std::make_shared<ScriptedPrompter>();
    std::shared_ptr<RecordingHelp> help = std::make_shared<RecordingHelp>();

    Rig() {
        static int counter = 0;
        // The process id keeps parallel test processes apart and the static counter keeps the rigs
        // of one process apart: the second rig of process 1234 gets qvwin32-1234-2.
        root = fs::temp_directory_path() /
               ("qvwin32-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter));
        fs::create_directories(root / "bin");
        fs::create_directories(root / "ktemp");
    }
    ~Rig() {
        std::error_code ec;
        // The error_code form does not throw, which a destructor must not do; a file still held
        // open merely leaves the folder behind. A window writes Quorvel.ini here when it closes,
        // so the rig has to outlive it: declare the rig first.
        fs::remove_all(root, ec);
    }
    fs::path ini() const { return root / "bin" / "Quorvel.ini"; }
    std::vector<std::string> opened;  // the pages the window asked the system to open
    bool openWorks = true;
    Services services() {
        // No file is created at the program's path. Its folder, bin, is where the tests expect
        // Quorvel.ini and look for the help file.
        return {prompter, help, (root / "bin" / "Ferrondo.exe").string(), (root / "ktemp").string(),
                [this](const std::string& page) {
                    // Noted before the outcome is returned, so a page that fails to open is in the
                    // list too.
                    opened.push_back(page);
                    return openWorks;
                }};
    }
    std::unique_ptr<MainWindow> window(shell::Program program,
                                       const std::vector<std::string>& args = {}) {
        // The handle in args is dealt with during construction: the tests find its errors in the
        // prompter before a single message has been pumped.
        auto w = std::make_unique<MainWindow>(std::move(program), shell::parseCommandLine(args),
                                              services());
        // Many windows open and close on this one thread, so closing one must not end message
        // handling for those that follow.
        w->quitOnDestroy = false;
        prompter->window = w->hwnd();
        return w;
    }
};

// Everything the window has posted to itself, handled as the message loop would.
void pump(MainWindow* window = nullptr) {
    MSG msg;
    // PeekMessageW does not wait, so the loop ends once the queue is empty, and messages posted
    // while another is handled are still taken. The null window filter covers every window of the
    // thread, the host included.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        // True means the window has dealt with the message, as with F1; dispatching it as well
        // would handle it twice.
        if (window && window->preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

// The handle as the command line carries it: hexadecimal capitals with no prefix, so 0x1a2b
// becomes "1A2B". The cast to unsigned long long makes the value fit %llX in 32-bit and 64-bit
// builds alike.
std::string hexHandle(HWND hwnd) {
    char text[32];
    std::snprintf(text, sizeof text, "%llX",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(hwnd)));
    return text;
}

// A plain top-level window standing in for the timetabler's.
struct Host {
    HWND hwnd;
    Host() {
        WNDCLASSW wc{};
        // The default procedure is enough, since the host only has to exist as a parent. It posts
        // no quit message when destroyed, so later pumps are not disturbed.
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvTestHost";
        RegisterClassW(&wc);  // fails harmlessly the second time
        hwnd = CreateWindowExW(0, L"QvTestHost", L"Quorvel", WS_OVERLAPPEDWINDOW, 0, 0, 1024,
                               768, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    // Destroying a window destroys its children first, so a converter's window still embedded here
    // goes with it.
    ~Host() { DestroyWindow(hwnd); }
};

// Captions are cut at 511 characters, the last place being the terminator. A window without text
// gives an empty string.
std::string text(HWND hwnd) {
    wchar_t buffer[512] = L"";
    GetWindowTextW(hwnd, buffer, 512);
    return narrow(buffer);
}

// The rectangle of a control in the main window's client coordinates.
RECT inClient(HWND control, HWND window) {
    RECT r;
    GetWindowRect(control, &r);
    // The null source window stands for the screen, which is what GetWindowRect measures in. The
    // RECT is passed as two points, its top left and bottom right corners, hence the 2.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

// The name is simply appended, so it may climb out of the data folder, as "../gui/data/sigad.xml"
// does.
std::string fixture(const char* name) { return std::string(QV_TEST_DATA_DIR) + "/" + name; }

TEST(Win32Window, ControlsCarryTheirTextsAndFitTheClientArea) {
    struct Case {
        shell::Program program;
        const char* caption;
        const char* exportText;
        const char* version;
    };
    // The texts are compared exactly, so the blank at the end of some of them is part of what is
    // expected.
    const Case cases[] = {
        {ga::program(), "Exportar e importar datos entre Quorvel y Gestión Aula ",
         "Transformar datos desde Gestión Aula hacia Quorvel ", "Ferrondo para QV13 V-1.1"},
        {sigad::program(), "Exportar e importar datos entre Quorvel y SIGAD",
         "Transformar datos desde SIGAD hacia Quorvel ", "Maltesor para QV13 V-1.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.caption);
        Rig rig;
        auto window = rig.window(c.program);
        HWND w = window->hwnd();
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(text(w), c.caption);
        RECT client;
        GetClientRect(w, &client);
        // The client area leaves out caption and frame, so these sizes do not depend on the
        // system's theme.
        EXPECT_EQ(client.right, 632);
        EXPECT_EQ(client.bottom, 266);
        // A fixed frame with a caption, no minimise or maximise box.
        const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        EXPECT_TRUE(style & WS_CAPTION);
        EXPECT_FALSE(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME));

        EXPECT_EQ(text(window->control(kExportLabel)), c.exportText);
        EXPECT_EQ(text(window->control(kVersionLabel)), c.version);
        EXPECT_EQ(text(window->control(kExportButton)), "Aceptar");
        EXPECT_EQ(text(window->control(kImportButton)), "Aceptar");
        EXPECT_EQ(text(window->control(kCloseButton)), "&Salir");
        EXPECT_EQ(text(window->control(kHelpButton)), "F1 Ayuda");
        for (ControlId id : {kExportPanel, kImportPanel, kFooterPanel, kExportLabel, kImportLabel,
                             kVersionLabel, kExportButton, kImportButton, kCloseButton,
                             kHelpButton}) {
            HWND control = window->control(id);
            ASSERT_NE(control, nullptr) << id;
            const RECT r = inClient(control, w);
            // The panels may reach one pixel past the client area, as they always have.
            EXPECT_GE(r.left, 0) << id;
            EXPECT_GE(r.top, 0) << id;
            // The extra pixel is granted in width only: 633 against a client width of 632, while
            // the bottom must stay within 266.
            EXPECT_LE(r.right, 633) << id;
            EXPECT_LE(r.bottom, 266) << id;
            EXPECT_GT(r.right - r.left, 0) << id;
        }
        // The buttons stand apart: no two overlap.
        const ControlId buttons[] = {kExportButton, kImportButton, kCloseButton, kHelpButton};
        for (ControlId a : buttons)
            for (ControlId b : buttons) {
                // Takes each pair once and skips a button against itself: of the 16 combinations,
                // 6 are compared.
                if (a >= b) continue;
                RECT ra = inClient(window->control(a), w), rb = inClient(window->control(b), w), x;
                // Right and bottom edges are exclusive, so two buttons that merely touch, one
                // ending at 100 and the next starting at 100, do not intersect.
                EXPECT_FALSE(IntersectRect(&x, &ra, &rb)) << a << " " << b;
            }
    }
}

TEST(Win32Window, EmbedsItselfAsAFramelessChildOfTheHost) {
    struct Case {
        shell::Program program;
        // The last case gives it in capitals: letter case must not matter.
        std::string mode;
        bool exportVisible;
        bool importVisible;
    };
    const Case cases[] = {
        {ga::program(), "abrir", true, true},
        {sigad::program(), "exportar", true, false},
        {sigad::program(), "IMPORTAR", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.title + " " + c.mode);
        Host host;
        Rig rig;
        auto window = rig.window(c.program, {c.mode, hexHandle(host.hwnd)});
        HWND w = window->hwnd();
        // GetParent also returns the owner of a popup window, so this alone does not prove
        // embedding; IsChild and the style bits below do.
        EXPECT_EQ(GetParent(w), host.hwnd);
        EXPECT_TRUE(IsChild(host.hwnd, w));
        const LONG_PTR style = GetWindowLongPtrW(w, GWL_STYLE);
        EXPECT_TRUE(style & WS_CHILD);
        // WS_CAPTION is made of two bits, border and dialog frame, so a zero result rules out a
        // plain border as well.
        EXPECT_FALSE(style & WS_CAPTION);
        EXPECT_FALSE(style & WS_POPUP);
        EXPECT_TRUE(rig.prompter->errors.empty());
        window->show();
        // Shown or hidden within the window (the host itself is never shown here).
        auto shown = [&](ControlId id) {
            // Reads the control's own style bit. IsWindowVisible would be false throughout, as it
            // also asks that the parents be visible.
            return (GetWindowLongPtrW(window->control(id), GWL_STYLE) & WS_VISIBLE) != 0;
        };
        // Demands the footer only when both directions are offered; with a single one the second
        // half is true and the check passes either way.
        EXPECT_TRUE(shown(kFooterPanel) || c.exportVisible != c.importVisible);
        EXPECT_EQ(shown(kExportPanel), c.exportVisible);
        EXPECT_EQ(shown(kImportPanel), c.importVisible);
        if (c.exportVisible != c.importVisible) {
            // The panel left fills the whole window.
            RECT r = inClient(window->control(c.exportVisible ? kExportPanel : kImportPanel), w);
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.top, 0);
            EXPECT_EQ(r.right, 632);
            EXPECT_EQ(r.bottom, 266);
        }
        if (c.program.title == "Maltesor") {
            RECT r = inClient(w, host.hwnd);
            EXPECT_EQ(r.left, 0);
            EXPECT_EQ(r.top, 0);
        }
        // Destroying the window is what writes Quorvel.ini, so this has to come before the file is
        // read.
        window.reset();
        // Closed without a run: the timetabler learns that nothing was converted.
        EXPECT_EQ(readFile(rig.ini()), "[Transformadores]\nTransformado=0\n");
    }
}

TEST(Win32Window, UnusableHandlesAreReportedAndTheWindowStandsAlone) {
    HWND gone;
    {
        Host dead;
        // Taken from a real window that the end of the block destroys: a well-formed number that
        // no longer names a window.
        gone = dead.hwnd;
    }
    struct Case {
        const char* what;
        std::string handle;
        std::string error;
        const char* ini;  // what closing leaves in Quorvel.ini; nullptr: no file
    };
    // Text that is no number leaves no Quorvel.ini, just as when the program runs alone. A number
    // counts as a call from the timetabler even if its window is gone, so the outcome is written.
    const Case cases[] = {
        {"not hexadecimal", "xyz", "'$xyz' no es un valor entero válido", nullptr},
        // The timetabler still learns the outcome.
        {"no such window", hexHandle(gone),
         "No existe ninguna ventana con el identificador " + hexHandle(gone) +
             ". El programa se abre en su propia ventana.",
         "[Transformadores]\nTransformado=0\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig;
        auto window = rig.window(sigad::program(), {"abrir", c.handle});
        EXPECT_EQ(GetParent(window->hwnd()), nullptr);
        EXPECT_TRUE(GetWindowLongPtrW(window->hwnd(), GWL_STYLE) & WS_CAPTION);
        // Comparing the whole list also proves that nothing else was reported.
        EXPECT_EQ(rig.prompter->errors, std::vector<std::string>{c.error});
        EXPECT_EQ(rig.prompter->captions, std::vector<std::string>{"Maltesor"});
        window.reset();
        if (c.ini)
            EXPECT_EQ(readFile(rig.ini()), c.ini);
        else
            EXPECT_FALSE(fs::exists(rig.ini()));
    }
}

TEST(Win32Window, FerrondoRunsWhenShownInTheHostAndHandsTheOutcomeToQuorvelIni) {
    struct Case {
        const char* what;
        std::optional<std::string> answer;
        const char* message;
        // 1 stands for a completed run and -1 for one cancelled at the file dialog; 0, in other
        // tests, is a window closed without a run.
        const char* ini;
    };
    const Case cases[] = {
        {"completed", fixture("ga_small_school.xml"), "Proceso finalizado",
         "[Transformadores]\nTransformado=1\n"},
        {"cancelled", std::nullopt, "No existe archivo", "[Transformadores]\nTransformado=-1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Host host;
        Rig rig;
        fs::create_directories(rig.root / "ktemp" / "sauce");
        // Queued before the window is shown, because no button is pressed here: showing it in the
        // host and pumping is enough to start the run.
        rig.prompter->answers.push_back(c.answer);
        auto window = rig.window(ga::program(), {"exportar", hexHandle(host.hwnd)});
        HWND w = window->hwnd();
        window->show();
        pump(window.get());
        // The dialog as the user sees it.
        ASSERT_EQ(rig.prompter->requests.size(), 1u);
        const FileRequest& request = rig.prompter->requests[0];
        EXPECT_EQ(request.title, "Archivo XML");
        EXPECT_EQ(request.pattern, "*.xml");
        EXPECT_EQ(request.defaultSuffix, "xml");
        EXPECT_EQ(fs::path(request.startDir), rig.root / "ktemp" / "sauce");

        ASSERT_FALSE(rig.prompter->messages.empty());
        // rfind from position 0 equals 0 only if the message starts with the expected words; more
        // may follow them.
        EXPECT_EQ(rig.prompter->messages[0].rfind(c.message, 0), 0u) << rig.prompter->messages[0];
        EXPECT_TRUE(rig.prompter->errors.empty());
        // The run closed the window.
        EXPECT_FALSE(IsWindow(w));
        // The MainWindow object outlives its Win32 window and then gives a null handle, which is
        // why w was kept for the check above.
        EXPECT_EQ(window->hwnd(), nullptr);
        // The object still exists at this point, so the file was written when the run closed the
        // window, not by the destructor.
        EXPECT_EQ(readFile(rig.ini()), c.ini);
        EXPECT_EQ(fs::exists(rig.root / "ktemp" / "ASIGNOMT.DBF"), c.answer.has_value());
    }
}

TEST(Win32Window, CompletedRunAloneShowsItsReportAndFerrondoDisablesTheDirections) {
    struct Case {
        shell::Program program;
        const char* file;
        bool disabled;
    };
    const Case cases[] = {
        {ga::program(), "ga_small_school.xml", true},
        {sigad::program(), "sigad_small_school.xml", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.title);
        Rig rig;
        rig.prompter->answers.push_back(fixture(c.file));
        auto window = rig.window(c.program);
        window->show();
        pump(window.get());
        // Alone, the run waits for this click. The pump after it handles whatever the click has
        // posted.
        SendMessageW(window->control(kExportButton), BM_CLICK, 0, 0);
        pump(window.get());
        // What is streamed after a check is evaluated only if the check fails, so errors[0] is not
        // touched when the list is empty.
        EXPECT_TRUE(rig.prompter->errors.empty()) << rig.prompter->errors[0];
        ASSERT_EQ(rig.prompter->messages.size(), 1u);
        EXPECT_EQ(rig.prompter->messages[0], "Proceso finalizado");
        EXPECT_NE(rig.prompter->details[0].find("ASIGNOMT"), std::string::npos)
            << rig.prompter->details[0];
        EXPECT_TRUE(IsWindow(window->hwnd()));
        EXPECT_EQ(IsWindowEnabled(window->control(kExportButton)) == FALSE, c.disabled);
        EXPECT_EQ(IsWindowEnabled(window->control(kImportButton)) == FALSE, c.disabled);
        // A disabled button says why, over the whole of it; a button left on says nothing.
        HWND tip = window->disabledTip();
        ASSERT_EQ(tip != nullptr, c.disabled);
        for (const ControlId id : {kExportButton, kImportButton}) {
            if (!tip) break;
            HWND button = window->control(id);
            wchar_t buffer[512] = L"";
            TOOLINFOW tool{};
            tool.cbSize = sizeof tool;
            // A disabled button gets no mouse messages, so the tip is registered on its parent,
            // for a rectangle. The tooltip control finds the tool by this window and the id
            // together.
            tool.hwnd = GetParent(button);
            tool.uId = UINT_PTR(id);
            // The control copies the tip's text into this buffer, so it must be set before asking.
            tool.lpszText = buffer;
            ASSERT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, LPARAM(&tool))) << "no tip for button " << id;
            SendMessageW(tip, TTM_GETTEXTW, WPARAM(std::size(buffer)), LPARAM(&tool));
            EXPECT_EQ(narrow(buffer), shell::buttonsDoneHint(c.program.title));
            RECT at;
            GetWindowRect(button, &at);
            // The tool's rectangle is in the client coordinates of the window it is registered on,
            // so the button's is brought to the same ones before comparing.
            MapWindowPoints(nullptr, GetParent(button), reinterpret_cast<POINT*>(&at), 2);
            EXPECT_TRUE(EqualRect(&at, &tool.rect));
        }
        window.reset();
        EXPECT_FALSE(fs::exists(rig.ini()));
    }
}

// "Proceso finalizado" of an import offers the timetable's page written beside the output; the
// page opens only when the user asks for it.
TEST(Win32Window, AnImportOffersTheTimetablePage) {
    struct Case {
        shell::Program program;
        const char* file;
        bool choosePage, openWorks;
    };
    const Case cases[] = {
        // SIGAD's write-back needs the root's header, which the window tests' school has.
        {ga::program(), "ga_small_school.xml", true, true},
        {sigad::program(), "../gui/data/sigad.xml", true, true},
        {ga::program(), "ga_small_school.xml", false, true},
        {sigad::program(), "../gui/data/sigad.xml", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.title + (c.choosePage ? " page chosen" : " Aceptar") +
                     (c.openWorks ? "" : ", no browser"));
        Rig rig;
        rig.openWorks = c.openWorks;
        rig.prompter->choosePage = c.choosePage;
        const fs::path input = rig.root / fs::path(c.file).filename();
        // The page is written beside the input, so working on a copy keeps the test data folder
        // unchanged.
        fs::copy_file(fixture(c.file), input);
        // The export goes first and leaves its tables in ktemp; the import follows in a new window
        // with the same folder and input.
        for (const bool import : {false, true}) {
            rig.prompter->answers.push_back(input.string());
            auto window = rig.window(c.program);
            window->show();
            pump(window.get());
            SendMessageW(window->control(import ? kImportButton : kExportButton), BM_CLICK, 0, 0);
            pump(window.get());
            ASSERT_EQ(window->form().session().values.ResultadoTransformacion, 1)
                << (rig.prompter->errors.empty() ? std::string("no error") : rig.prompter->errors.back())
                << " / " << (rig.prompter->details.empty() ? std::string("no message") : rig.prompter->details.back());
            // Between the two runs the test plays the timetabler's part and supplies the table of
            // placed lessons.
            if (!import) {
                // The timetabler placed nothing: an empty SOLUC.
                tables::Layout soluc;
                for (const char* field : {"ASIG", "PROF", "CODGRUPO", "AULA", "TAREA"})
                    soluc.push_back({field, tables::Kind::Text, 4});
                for (const char* field : {"DIA", "HORA", "SESIONES"})
                    soluc.push_back({field, tables::Kind::Real, 0});
                tables::createTable((rig.root / "ktemp").string(), "SOLUC", soluc);
                // Drops what the export reported, so the counts below concern the import.
                // pageButtons is kept: its single entry shows that the export offered no page.
                rig.prompter->errors.clear();
            }
        }
        // The name is built from the input's without its extension: ga_small_school.xml gives
        // ResultadoQuorvelga_small_school.html.
        const fs::path page = rig.root / ("ResultadoQuorvel" + input.stem().string() + ".html");
        EXPECT_TRUE(fs::exists(page));
        EXPECT_EQ(rig.prompter->pageButtons, std::vector<std::string>{"Ver el horario"});
        // With no browser the page is still listed, since the attempt is recorded before it fails;
        // the error is checked separately.
        EXPECT_EQ(rig.opened, c.choosePage ? std::vector<std::string>{page.string()} : std::vector<std::string>{});
        if (c.choosePage && !c.openWorks) {
            ASSERT_EQ(rig.prompter->errors.size(), 1u);
            EXPECT_NE(rig.prompter->errors[0].find("No se ha podido abrir la página del horario"), std::string::npos)
                << rig.prompter->errors[0];
        } else {
            EXPECT_TRUE(rig.prompter->errors.empty()) << rig.prompter->errors[0];
        }
    }
}

TEST(Win32Window, HelpContextOnF1AndContentsOnTheHelpButton) {
    Rig rig;
    auto window = rig.window(ga::program());
    window->show();
    pump(window.get());

    // No help file beside the program: the user is told where it was looked for.
    MSG f1{window->control(kCloseButton), WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    // The key arrives at the focused control, here a button, so it must be caught before dispatch.
    // It counts as handled even when there is no help file.
    EXPECT_TRUE(window->preTranslate(f1));
    ASSERT_EQ(rig.prompter->messages.size(), 1u);
    EXPECT_NE(rig.prompter->messages[0].find("«GESTIONAULA.chm»"), std::string::npos);
    EXPECT_TRUE(rig.help->calls.empty());

    // The temporary stream closes at the end of the statement, so the file is complete before the
    // next key. The window is already open by then: the file is looked for at each request, not at
    // start.
    std::ofstream(rig.root / "bin" / "gestionaula.chm") << "ITSF";
    EXPECT_TRUE(window->preTranslate(f1));
    SendMessageW(window->control(kHelpButton), BM_CLICK, 0, 0);
    ASSERT_EQ(rig.help->calls.size(), 2u);
    // Windows' file names know no letter case: whichever spelling names the file.
    EXPECT_TRUE(fs::equivalent(rig.help->calls[0].first, rig.root / "bin" / "gestionaula.chm"));
    // A copy, because calls grows in the loop below and may move its elements.
    const std::string shown = rig.help->calls[0].first;
    // F1 asks for a numbered topic, the help button for none, which leaves the viewer at the
    // contents.
    EXPECT_EQ(rig.help->calls[0].second, std::optional<int>(3));
    EXPECT_EQ(rig.help->calls[1].second, std::nullopt);

    // No viewer, or one that refuses the file: said in Spanish, naming the file.
    for (HelpShown answer : {HelpShown::NoViewer, HelpShown::Refused}) {
        rig.help->answer = answer;
        // Removes the earlier message, so that exactly one per answer is expected.
        rig.prompter->messages.clear();
        EXPECT_TRUE(window->preTranslate(f1));
        ASSERT_EQ(rig.prompter->messages.size(), 1u);
        EXPECT_NE(rig.prompter->messages[0].find(shown), std::string::npos)
            << rig.prompter->messages[0];
    }
}

TEST(Win32Window, TheSystemClosingTheEmbeddedWindowStillWritesQuorvelIni) {
    Rig rig;
    // Held by pointer so that the test can destroy the host while the converter's window is still
    // open inside it.
    auto host = std::make_unique<Host>();
    auto window = rig.window(ga::program(), {"abrir", hexHandle(host->hwnd)});
    window->show();
    pump(window.get());
    // The host goes first and takes the converter's window with it.
    host.reset();
    // No pump is needed: DestroyWindow notifies the children before it returns.
    EXPECT_EQ(window->hwnd(), nullptr);
    // The MainWindow object is still alive, so the outcome was written as its window was
    // destroyed. It is 0 because "abrir" started no run.
    EXPECT_EQ(readFile(rig.ini()), "[Transformadores]\nTransformado=0\n");
}

}  // namespace
}  // namespace qv::win32
