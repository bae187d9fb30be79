/*
 * Runs the converter's main window, alone on the desktop or as a child of a host's window.
 * runProgram builds the window and pumps messages; the constructor creates the controls and then
 * lets form_ decide between embedding and standing alone. Button clicks arrive as WM_COMMAND and
 * go through command to form_, which calls back into this class for files, messages, the busy
 * cursor and closing. A close asked for during a run is remembered in closeRequested_ and carried
 * out afterwards, and closing takes effect only once.
 */
#include "apps/win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <cstdint>
#include <vector>

#include "apps/win32/controls.h"
#include "apps/win32/text.h"
#include "base/text.h"
#include "tables/exchange_dir.h"

namespace qv::win32 {

namespace {

namespace layout = shell::layout;

const wchar_t* const kWindowClass = L"QvConverterWindow";
// Private message posted by show; the WM_APP range does not clash with system messages.
constexpr UINT kShownMessage = WM_APP + 1;
// A fixed dialog frame: a caption and a close box, no minimise or maximise box.
constexpr DWORD kAloneStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
constexpr DWORD kAloneExStyle = WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT;
// No border and no caption bar.
constexpr DWORD kEmbeddedStyle = WS_CHILD | WS_CLIPCHILDREN | WS_CLIPSIBLINGS;

// GetModuleFileNameW returns the full buffer size when the path was cut off, so only a smaller
// result is complete. The buffer doubles until it fits: 260, 520, 1040 characters. A failure
// returns 0 and gives an empty path.
std::string modulePath() {
    std::vector<wchar_t> buffer(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n < buffer.size()) return narrow(std::wstring(buffer.data(), n));
        buffer.resize(buffer.size() * 2);
    }
}

// Fills just the members left empty, so a caller can replace single services and keep the real
// ones for the rest.
Services withDefaults(Services services) {
    if (!services.prompter) services.prompter = std::make_shared<DialogPrompter>();
    if (!services.help) services.help = std::make_shared<HtmlHelpViewer>();
    if (services.programPath.empty()) services.programPath = modulePath();
    if (services.exchangeDir.empty()) services.exchangeDir = tables::defaultExchangeDirectory();
    if (!services.openPage)
        services.openPage = [](const std::string& page) {
            // The program that the system opens .html files with: the user's browser.
            const HINSTANCE done =
                ShellExecuteW(nullptr, L"open", widen(page).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
            // ShellExecuteW reports success with a value above 32; the handle type is only a relic
            // of its signature.
            return reinterpret_cast<INT_PTR>(done) > 32;
        };
    return services;
}

// A height of 0 keeps the height of the base font. The caller owns the font and must delete it.
HFONT makeFont(const LOGFONTW& base, LONG height, LONG weight) {
    LOGFONTW font = base;
    if (height) font.lfHeight = height;
    font.lfWeight = weight;
    return CreateFontIndirectW(&font);
}

void registerWindowClass(HINSTANCE instance, WNDPROC proc) {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = kWindowClass;
    // The program's icon, when the executable carries one (resource 1).
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
    wc.hIconSm = wc.hIcon;
    RegisterClassExW(&wc);
    registerControlClasses(instance);
}

}  // namespace

// withDefaults must have run before form_ is built, because form_ takes the exchange directory and
// program path that it fills in. The window is first created with the standalone style, whatever
// the command line says; embed changes it later.
MainWindow::MainWindow(shell::Program program, const shell::CommandLine& commandLine,
                       Services services)
    : services_(withDefaults(std::move(services))),
      form_(std::move(program), commandLine, *this, services_.exchangeDir,
            services_.programPath) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    registerWindowClass(instance, proc);

    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    LOGFONTW arial{};
    wcscpy(arial.lfFaceName, L"Arial");
    arial.lfCharSet = DEFAULT_CHARSET;
    arial.lfQuality = ANTIALIASED_QUALITY;
    arial.lfPitchAndFamily = VARIABLE_PITCH | FF_SWISS;
    // 16 pixels high: the height of the characters, not of the cell.
    labelFont_ = makeFont(arial, -layout::kLabelPixelHeight, FW_BOLD);
    uiFont_ = makeFont(metrics.lfMessageFont, 0, FW_NORMAL);
    boldFont_ = makeFont(metrics.lfMessageFont, 0, FW_BOLD);

    // Grows the wanted client area to the outer size. The frame's left and top become negative,
    // hence the subtractions below: with a border of 3, a width of 400 becomes -3 to 403, which is
    // 406.
    RECT frame{0, 0, layout::kClientWidth, layout::kClientHeight};
    AdjustWindowRectEx(&frame, kAloneStyle, FALSE, kAloneExStyle);
    // Passing this lets proc attach the object during WM_NCCREATE, before CreateWindowExW returns.
    hwnd_ = CreateWindowExW(kAloneExStyle, kWindowClass, widen(form_.program().caption).c_str(),
                            kAloneStyle, CW_USEDEFAULT, CW_USEDEFAULT, frame.right - frame.left,
                            frame.bottom - frame.top, nullptr, nullptr, instance, this);
    createControls();

    // form_ decides about embedding, and this callback tells it whether a handle is an existing
    // window.
    const shell::Form::Start start = form_.start([](std::uint64_t handle) {
        return IsWindow(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(handle))) != FALSE;
    });
    // Shown without an owner, as the main window is neither placed nor visible yet.
    if (!start.message.empty())
        services_.prompter->error(nullptr, form_.program().title, start.message);
    if (start.embed)
        embed(reinterpret_cast<HWND>(static_cast<std::uintptr_t>(form_.commandLine().handle)));
    else
        placeAlone();
    showPanels();
}

void MainWindow::showPanels() {
    const shell::Rect whole{0, 0, layout::kClientWidth, layout::kClientHeight};
    // Stretches one panel over the whole client area and raises it, so it covers the footer as
    // well. Its label and button keep their places, which are relative to the panel.
    auto fill = [&](ControlId shown, ControlId hidden) {
        ShowWindow(control(hidden), SW_HIDE);
        SetWindowPos(control(shown), HWND_TOP, whole.left, whole.top, whole.width, whole.height,
                     SWP_NOACTIVATE);
    };
    switch (form_.panels()) {
    case shell::Form::Panels::ExportOnly:
        fill(kExportPanel, kImportPanel);
        SetFocus(control(kExportButton));
        break;
    case shell::Form::Panels::ImportOnly:
        fill(kImportPanel, kExportPanel);
        // createControls gave the focus to the export button, which is now hidden, so it has to
        // move.
        SetFocus(control(kImportButton));
        break;
    case shell::Form::Panels::Both:
        break;
    }
}

// The window goes in the destructor's body because WM_DESTROY calls closing, which still needs
// form_ and services_. The fonts follow last, once no control uses them.
MainWindow::~MainWindow() {
    if (disabledTip_) DestroyWindow(disabledTip_);
    if (hwnd_) {
        // Otherwise WM_DESTROY would post a quit message that a later message loop of this thread
        // would pick up.
        quitOnDestroy = false;
        DestroyWindow(hwnd_);
    }
    for (HFONT font : {labelFont_, uiFont_, boldFont_})
        if (font) DeleteObject(font);
}

void MainWindow::createControls() {
    const shell::Program& p = form_.program();
    HWND exportPanel = createPanel(hwnd_, p.exportPanel, RGB(0xE8, 0xF0, 0xFF), RGB(0x6A, 0x8C, 0xC8));
    // createPanel sets no identifier, so it is given here; control finds panels and labels by it.
    SetWindowLongPtrW(exportPanel, GWLP_ID, kExportPanel);
    SetWindowLongPtrW(createLabel(exportPanel, p.exportText, layout::kExportLabel, labelFont_,
                                  RGB(0, 0, 0), true),
                      GWLP_ID, kExportLabel);
    createButton(exportPanel, kExportButton, "Aceptar", layout::kExportButton, uiFont_, Glyph::Tick);

    HWND importPanel = createPanel(hwnd_, layout::kImportPanel, RGB(0xFF, 0xF4, 0xE0), RGB(0xD0, 0x9A, 0x50));
    SetWindowLongPtrW(importPanel, GWLP_ID, kImportPanel);
    SetWindowLongPtrW(createLabel(importPanel, p.importText, layout::kImportLabel, labelFont_,
                                  RGB(0, 0, 0), true),
                      GWLP_ID, kImportLabel);
    createButton(importPanel, kImportButton, "Aceptar", layout::kImportButton, uiFont_, Glyph::Tick);

    HWND footer = createPanel(hwnd_, layout::kFooterPanel, RGB(0xF4, 0xF4, 0xF4), RGB(0xA8, 0xA8, 0xA8));
    SetWindowLongPtrW(footer, GWLP_ID, kFooterPanel);
    SetWindowLongPtrW(createLabel(footer, p.versionText, p.versionLabel, boldFont_, RGB(255, 0, 0), false),
                      GWLP_ID, kVersionLabel);
    createButton(footer, kCloseButton, "&Salir", layout::kCloseButton, uiFont_, Glyph::Cross);
    createButton(footer, kHelpButton, "F1 Ayuda", p.helpButton, uiFont_, Glyph::None);
    // The footer lies over the panels' one-pixel overlap.
    SetWindowPos(footer, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    SetFocus(control(kExportButton));
}

// GetDlgItem looks at direct children only, so labels and buttons are reached through their panel.
// The result is null once the window is destroyed.
HWND MainWindow::control(ControlId id) const {
    if (!hwnd_) return nullptr;
    switch (id) {
    case kExportPanel:
    case kImportPanel:
    case kFooterPanel:
        return GetDlgItem(hwnd_, id);
    case kExportLabel:
    case kExportButton:
        return GetDlgItem(GetDlgItem(hwnd_, kExportPanel), id);
    case kImportLabel:
    case kImportButton:
        return GetDlgItem(GetDlgItem(hwnd_, kImportPanel), id);
    case kVersionLabel:
    case kCloseButton:
    case kHelpButton:
        return GetDlgItem(GetDlgItem(hwnd_, kFooterPanel), id);
    }
    return nullptr;
}

void MainWindow::embed(HWND host) {
    // SetParent does not change the styles itself, so the popup style must be replaced by WS_CHILD
    // before it is called.
    SetWindowLongPtrW(hwnd_, GWL_STYLE, kEmbeddedStyle);
    SetWindowLongPtrW(hwnd_, GWL_EXSTYLE, WS_EX_CONTROLPARENT);
    SetParent(hwnd_, host);
    const shell::Point at =
        form_.position(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                       layout::kClientWidth, layout::kClientHeight);
    // SWP_FRAMECHANGED makes the new styles count for the frame. Without a border the client size
    // is the whole window size.
    SetWindowPos(hwnd_, nullptr, at.x, at.y, layout::kClientWidth, layout::kClientHeight,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void MainWindow::placeAlone() {
    RECT frame;
    GetWindowRect(hwnd_, &frame);
    // Unlike embed, this passes the outer size, with caption and border, so that the position
    // suits the whole window.
    const shell::Point at =
        form_.position(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                       frame.right - frame.left, frame.bottom - frame.top);
    SetWindowPos(hwnd_, nullptr, at.x, at.y, 0, 0, SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
}

void MainWindow::show() {
    ShowWindow(hwnd_, SW_SHOW);
    UpdateWindow(hwnd_);
    // The requested run starts from the message loop, once the window has been painted.
    PostMessageW(hwnd_, kShownMessage, 0, 0);
}

// Gets each message before it is dispatched. True means that it has been dealt with and must not
// be translated or dispatched again.
bool MainWindow::preTranslate(MSG& msg) {
    if (!hwnd_ || !(msg.hwnd == hwnd_ || IsChild(hwnd_, msg.hwnd))) return false;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        // Help context of the window wherever the focus is.
        showHelp(shell::kHelpContext);
        return true;
    }
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_RETURN) {
        // Enter presses the focused button.
        HWND focus = GetFocus();
        // Stays 0, which is outside the button range below, when the focus is not inside this
        // window.
        const int id = focus && IsChild(hwnd_, focus) ? GetDlgCtrlID(focus) : 0;
        // The range test needs the button ids to stand together in ControlId, from kExportButton
        // to kHelpButton.
        if (id >= kExportButton && id <= kHelpButton) {
            // On a disabled button Enter is swallowed without a click.
            if (IsWindowEnabled(focus)) SendMessageW(focus, BM_CLICK, 0, 0);
            return true;
        }
    }
    // Gives this ordinary window the keyboard handling of a dialog: Tab between buttons and access
    // keys such as the S of "&Salir".
    return IsDialogMessageW(hwnd_, &msg) != FALSE;
}

// With a context the viewer is asked for that topic, without one for the contents. A problem with
// the help file found by form_ is reported before the viewer is tried.
void MainWindow::showHelp(std::optional<int> context) {
    const shell::HelpFile help = form_.helpFile();
    const std::string& title = form_.program().title;
    if (!help.problem.empty()) {
        services_.prompter->message(hwnd_, title, help.problem, {});
        return;
    }
    switch (services_.help->open(hwnd_, help.path, context)) {
    case HelpShown::Yes:
        break;
    case HelpShown::NoViewer:
        services_.prompter->message(hwnd_, title, shell::helpViewerMissing(help.path), {});
        break;
    case HelpShown::Refused:
        services_.prompter->message(
            hwnd_, title,
            "El visor de ayuda no puede mostrar el archivo «" + help.path +
                "»: el archivo está dañado o no es un archivo de ayuda compilado (.chm).",
            {});
        break;
    }
}

// Serves real clicks and the BM_CLICK that preTranslate sends for Enter alike, since both arrive
// as WM_COMMAND.
void MainWindow::command(int id) {
    switch (id) {
    case kExportButton:
        form_.exportar();
        break;
    case kImportButton:
        form_.importar();
        break;
    case kCloseButton:
        close();
        break;
    case kHelpButton:
        showHelp(std::nullopt);  // the contents
        break;
    default:
        break;
    }
    // A close asked for during a run (the run's own, or the system's) happens once it ends.
    if (closeRequested_ && !form_.running() && hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::closing() {
    if (closed_) return;
    // Set before form_ is asked: the error box below pumps messages, and a second call arriving
    // meanwhile must do nothing. On the usual way out WM_CLOSE calls this first and WM_DESTROY
    // again.
    closed_ = true;
    const std::string problem = form_.closing();
    if (!problem.empty()) services_.prompter->error(hwnd_, form_.program().title, problem);
}

LRESULT CALLBACK MainWindow::proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_NCCREATE) {
        auto* self = static_cast<MainWindow*>(reinterpret_cast<CREATESTRUCTW*>(lp)->lpCreateParams);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(self));
        // handle works with hwnd_, and messages arrive before CreateWindowExW has returned, so it
        // is set here already.
        self->hwnd_ = hwnd;
    }
    auto* self = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    // Covers messages that come before WM_NCCREATE or after WM_NCDESTROY, when no object is
    // attached.
    if (!self) return DefWindowProcW(hwnd, msg, wp, lp);
    return self->handle(msg, wp, lp);
}

LRESULT MainWindow::handle(UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_COMMAND:
        if (HIWORD(wp) == BN_CLICKED) command(LOWORD(wp));
        return 0;
    case WM_DRAWITEM:
        drawButton(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
        return TRUE;
    case WM_SETCURSOR:
        // The hourglass over the whole window while a run works.
        if (busy_) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        break;
    case WM_HELP:
        showHelp(shell::kHelpContext);
        return TRUE;
    case kShownMessage:
        form_.shown();
        // A run started by form_.shown does not pass through command, so a close requested during
        // it is taken up here.
        if (closeRequested_ && hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        if (form_.running()) {
            // Destroying the window now would pull it away from under the run, so the request is
            // only noted.
            closeRequested_ = true;
            return 0;
        }
        // Before DestroyWindow, so that an error about closing still has a window as its owner.
        closing();
        DestroyWindow(hwnd_);
        return 0;
    case WM_DESTROY:
        // Also when the host's window goes first and takes this one with it.
        closing();
        if (quitOnDestroy) PostQuitMessage(0);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd_, GWLP_USERDATA, 0);
        // Marks the window as gone for control, preTranslate, close and the destructor, which all
        // test hwnd_.
        hwnd_ = nullptr;
        return 0;
    default:
        break;
    }
    return DefWindowProcW(hwnd_, msg, wp, lp);
}

// What the runs ask of the window.

std::optional<std::string> MainWindow::chooseFile() {
    const FileRequest request{"Archivo XML", "Archivos XML (*.xml)", "*.xml", "xml",
                              form_.dialogStartDir()};
    auto chosen = services_.prompter->openFile(hwnd_, request);
    // An empty name counts as cancelled.
    if (!chosen || chosen->empty()) return std::nullopt;
    return chosen;
}

void MainWindow::showMessage(const std::string& text, const std::string& details) {
    services_.prompter->message(hwnd_, form_.program().title, text, details);
}

void MainWindow::showMessageOfferingPage(const std::string& text, const std::string& details,
                                         const std::string& page) {
    if (!services_.prompter->messageOfferingPage(hwnd_, form_.program().title, text, details, "Ver el horario"))
        return;
    if (!services_.openPage(page))
        showError("No se ha podido abrir la página del horario " + base::quoted(page) + " en el navegador.");
}

void MainWindow::showError(const std::string& text) {
    services_.prompter->error(hwnd_, form_.program().title, text);
}

void MainWindow::setBusy(bool busy) {
    // WM_SETCURSOR reads the flag on later mouse moves; the SetCursor call changes the pointer at
    // once, even if the mouse rests.
    busy_ = busy;
    SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void MainWindow::disableButtons() {
    // A disabled button gets no mouse messages, its panel does: the tip is a rectangle of the
    // panel over each button, shown without the window having the focus.
    if (!disabledTip_) {
        disabledTipText_ = widen(shell::buttonsDoneHint(form_.program().title));
        disabledTip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                       WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT,
                                       CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, hwnd_, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
        if (disabledTip_) SendMessageW(disabledTip_, TTM_SETMAXTIPWIDTH, 0, 360);  // wraps the sentence
    }
    for (const ControlId id : {kExportButton, kImportButton}) {
        HWND button = control(id);
        EnableWindow(button, FALSE);
        // The buttons are disabled even when the tip could not be created.
        if (!disabledTip_ || !button) continue;
        HWND panel = GetParent(button);
        TOOLINFOW tool{};
        tool.cbSize = sizeof tool;
        // The tooltip subclasses the panel to see its mouse messages, so the panel need not relay
        // them.
        tool.uFlags = TTF_SUBCLASS;
        tool.hwnd = panel;
        tool.uId = UINT_PTR(id);
        GetWindowRect(button, &tool.rect);
        // Turns screen coordinates into the panel's, as the tool's rectangle must be; a RECT is
        // mapped as two points.
        MapWindowPoints(nullptr, panel, reinterpret_cast<POINT*>(&tool.rect), 2);
        tool.lpszText = disabledTipText_.data();
        SendMessageW(disabledTip_, TTM_ADDTOOLW, 0, LPARAM(&tool));
    }
}

void MainWindow::close() {
    // Posted: a run asks for it from inside a button's handler, which must return first.
    closeRequested_ = true;
    if (hwnd_) PostMessageW(hwnd_, WM_CLOSE, 0, 0);
}

int runProgram(const shell::Program& program) {
    // The arguments as given, after the program's name.
    std::vector<std::string> args;
    int count = 0;
    if (LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &count)) {
        // Starts at 1 to skip the program's name.
        for (int i = 1; i < count; ++i) args.push_back(narrow(argv[i]));
        LocalFree(argv);
    }
    // Lives until the function returns, so its destructor runs after the loop has ended.
    MainWindow window(program, shell::parseCommandLine(args));
    window.show();
    MSG msg;
    int result = 0;
    for (;;) {
        // Returns 0 for WM_QUIT and -1 on failure, so the result cannot be tested as a plain
        // boolean.
        const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The value given to PostQuitMessage becomes the exit code.
            result = int(msg.wParam);
            break;
        }
        if (got < 0) break;
        if (window.preTranslate(msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    return result;
}

}  // namespace qv::win32
