// qv-host-window.exe: a stand-in for the timetabler's window on Windows. Opens a window,
// starts a converter with a mode and the window's handle in hexadecimal, as the timetabler
// does, checks through the window tree that the converter's window became a child of its
// own, and once the converter has ended prints what it left in Quorvel.ini.
//
//   qv-host-window PROGRAMA MODO [--archivo RUTA | --cancelar] [--aceptar]
//                  [--cerrar | --cerrar-tras N | --cerrar-cuando-exista FICHERO]
//
// To drive a converter without a person in front of it, it can also play the user:
//   --archivo RUTA  answers the converter's open-file dialog with RUTA;
//   --cancelar      cancels that dialog;
//   --aceptar       presses the visible "Aceptar" button of the converter's window once
//                   it is embedded (Maltesor waits for it);
//   --cerrar        closes the converter's window as soon as it is embedded and has no
//                   dialog open (as closing it by hand would);
//   --cerrar-tras N the same once N of its messages have been confirmed, if the run has not
//                   closed it by itself (so that a run that stops on an error ends too);
//   --cerrar-cuando-exista FICHERO
//                   the same, once FICHERO exists (for pictures of the embedded window).
// The converter's other messages are confirmed and printed. Exit status: 0 when the window
// was embedded and Quorvel.ini was read, 1 when it was not embedded or left no Quorvel.ini,
// 2 when the converter could not be started, 64 on a usage error.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

struct Options {
    std::wstring program;
    std::wstring mode;
    std::wstring file;
    bool cancel = false;
    bool pressAceptar = false;
    bool closeWhenIdle = false;
    int closeAfterMessages = 0;  // close once this many messages have been confirmed
    std::wstring closeSignal;    // close once this file exists
};

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(std::size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), out.data(), n, nullptr,
                        nullptr);
    return out;
}

void say(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::wstring textOf(HWND window) {
    wchar_t buffer[1024] = L"";
    GetWindowTextW(window, buffer, 1024);
    return buffer;
}

std::wstring classOf(HWND window) {
    wchar_t buffer[256] = L"";
    GetClassNameW(window, buffer, 256);
    return buffer;
}

DWORD processOf(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid;
}

LRESULT CALLBACK hostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT client;
        GetClientRect(hwnd, &client);
        HBRUSH brush = CreateSolidBrush(RGB(0x50, 0x70, 0xA0));
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        // A title strip, as the timetabler's own window has.
        RECT strip{0, 0, client.right, 24};
        brush = CreateSolidBrush(RGB(0x20, 0x30, 0x60));
        FillRect(dc, &strip, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
        strip.left = 8;
        DrawTextW(dc, L"Quorvel", -1, &strip, DT_SINGLELINE | DT_VCENTER);
        EndPaint(hwnd, &ps);
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// The converter's window among the host's children (the whole tree, as EnumChildWindows
// walks it), found by the converter's process.
struct ChildSearch {
    DWORD pid;
    HWND found;
};

BOOL CALLBACK findChild(HWND window, LPARAM lp) {
    auto* search = reinterpret_cast<ChildSearch*>(lp);
    if (processOf(window) == search->pid && GetParent(window) != nullptr &&
        processOf(GetParent(window)) != search->pid) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// The converter's dialogs: top-level windows of its process of the dialog class.
struct DialogSearch {
    DWORD pid;
    std::vector<HWND> dialogs;
};

BOOL CALLBACK findDialog(HWND window, LPARAM lp) {
    auto* search = reinterpret_cast<DialogSearch*>(lp);
    if (processOf(window) == search->pid && IsWindowVisible(window) &&
        classOf(window) == L"#32770")
        search->dialogs.push_back(window);
    return TRUE;
}

// The visible texts of a dialog, for the log.
BOOL CALLBACK collectStatic(HWND window, LPARAM lp) {
    auto* texts = reinterpret_cast<std::wstring*>(lp);
    const std::wstring cls = classOf(window);
    if (IsWindowVisible(window) && (cls == L"Static" || cls == L"STATIC")) {
        const std::wstring text = textOf(window);
        if (!text.empty()) {
            if (!texts->empty()) *texts += L" | ";
            *texts += text;
        }
    }
    return TRUE;
}

BOOL CALLBACK findAceptar(HWND window, LPARAM lp) {
    if (IsWindowVisible(window) && IsWindowEnabled(window) && textOf(window) == L"Aceptar") {
        *reinterpret_cast<HWND*>(lp) = window;
        return FALSE;
    }
    return TRUE;
}

void press(HWND dialog, int id) {
    if (HWND button = GetDlgItem(dialog, id))
        PostMessageW(button, BM_CLICK, 0, 0);
    else
        PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

// Answers what the converter asks; true when a dialog was open.
bool answerDialogs(DWORD pid, const Options& options, std::vector<HWND>& seen, int& messages) {
    DialogSearch search{pid, {}};
    EnumWindows(findDialog, LPARAM(&search));
    for (HWND dialog : search.dialogs) {
        bool known = false;
        for (HWND s : seen) known = known || s == dialog;
        if (known) continue;  // answered already, waiting for it to go
        seen.push_back(dialog);
        const std::wstring title = textOf(dialog);
        if (title == L"Archivo XML") {
            if (options.cancel || options.file.empty()) {
                say("Diálogo «Archivo XML»: cancelado.");
                press(dialog, IDCANCEL);
            } else {
                say("Diálogo «Archivo XML»: " + utf8(options.file));
                // The name field: a combo box in the dialogs of Explorer's style, an edit
                // field in the older ones.
                const int nameFields[] = {0x47C, 0x480};
                for (int id : nameFields)
                    if (HWND field = GetDlgItem(dialog, id))
                        SendMessageW(field, WM_SETTEXT, 0, LPARAM(options.file.c_str()));
                press(dialog, IDOK);
            }
        } else {
            std::wstring texts;
            EnumChildWindows(dialog, collectStatic, LPARAM(&texts));
            say("Mensaje «" + utf8(title) + "»: " + utf8(texts));
            ++messages;
            press(dialog, IDOK);
        }
    }
    return !search.dialogs.empty();
}

bool parse(int argc, wchar_t** argv, Options& options) {
    if (argc < 3) return false;
    options.program = argv[1];
    options.mode = argv[2];
    for (int i = 3; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--archivo" && i + 1 < argc)
            options.file = argv[++i];
        else if (arg == L"--cancelar")
            options.cancel = true;
        else if (arg == L"--aceptar")
            options.pressAceptar = true;
        else if (arg == L"--cerrar")
            options.closeWhenIdle = true;
        else if (arg == L"--cerrar-tras" && i + 1 < argc) {
            options.closeWhenIdle = true;
            options.closeAfterMessages = _wtoi(argv[++i]);
        } else if (arg == L"--cerrar-cuando-exista" && i + 1 < argc) {
            options.closeWhenIdle = true;
            options.closeSignal = argv[++i];
        }
        else
            return false;
    }
    return true;
}

std::wstring directoryOf(const std::wstring& path) {
    wchar_t full[MAX_PATH * 4] = L"";
    wchar_t* name = nullptr;
    GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, &name);
    if (name) *name = L'\0';
    return full;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs("Uso: qv-host-window PROGRAMA MODO [--archivo RUTA | --cancelar] [--aceptar] "
                   "[--cerrar | --cerrar-tras N | --cerrar-cuando-exista FICHERO]\n",
                   stderr);
        return 64;
    }

    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = hostProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = L"QvHostWindow";
    RegisterClassW(&wc);
    // The whole screen, as the timetabler's main window usually is.
    HWND host = CreateWindowExW(0, L"QvHostWindow", L"Quorvel (sustituto)",
                                WS_POPUP | WS_CLIPCHILDREN, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                GetSystemMetrics(SM_CYSCREEN), nullptr, nullptr, instance, nullptr);
    if (!host) {
        // Under Wine this is a desktop without a display; the converter would be started with
        // no window to go into and wait for a click that never comes.
        std::fprintf(stderr, "qv-host-window: no se puede abrir la ventana anfitriona (error %lu)\n",
                     GetLastError());
        return 2;
    }
    ShowWindow(host, SW_SHOW);
    UpdateWindow(host);

    wchar_t handle[32];
    std::swprintf(handle, 32, L"%llX", static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(host)));
    say("Ventana anfitriona: " + utf8(handle));

    std::wstring commandLine = L"\"" + options.program + L"\" " + options.mode + L" " + handle;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    // Wine now and then fails to start a process with ERROR_INTERNAL_ERROR (its loader could not
    // lay out the new address space) and starts the same program a moment later; the timetabler
    // is not what is under test here, so the stand-in tries again before it gives up.
    constexpr int kStartAttempts = 4;
    for (int attempt = 1;; ++attempt) {
        if (CreateProcessW(options.program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                           nullptr, nullptr, &startup, &process))
            break;
        const DWORD error = GetLastError();
        if (error != ERROR_INTERNAL_ERROR || attempt == kStartAttempts) {
            std::fprintf(stderr, "qv-host-window: no se puede iniciar %s (error %lu)\n",
                         utf8(options.program).c_str(), error);
            return 2;
        }
        std::fprintf(stderr, "qv-host-window: intento %d de iniciar %s fallido (error %lu)\n",
                     attempt, utf8(options.program).c_str(), error);
        Sleep(500 * attempt);
    }
    CloseHandle(process.hThread);

    // Keep the host's window answered while the converter runs inside it.
    HWND embedded = nullptr;
    bool pressed = false;
    bool closed = false;
    std::vector<HWND> answered;
    int messages = 0;
    for (;;) {
        const DWORD woke =
            MsgWaitForMultipleObjects(1, &process.hProcess, FALSE, 50, QS_ALLINPUT);
        if (woke == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!embedded) {
            ChildSearch search{process.dwProcessId, nullptr};
            EnumChildWindows(host, findChild, LPARAM(&search));
            if (search.found && IsChild(host, search.found)) {
                embedded = search.found;
                say("La ventana del conversor («" + utf8(textOf(embedded)) +
                    "») es hija de la ventana anfitriona.");
            }
        }
        const bool dialogOpen = answerDialogs(process.dwProcessId, options, answered, messages);
        if (embedded && options.pressAceptar && !pressed && !dialogOpen) {
            HWND aceptar = nullptr;
            EnumChildWindows(embedded, findAceptar, LPARAM(&aceptar));
            if (aceptar) {
                pressed = true;
                say("Botón «Aceptar» pulsado.");
                PostMessageW(aceptar, BM_CLICK, 0, 0);
            }
        }
        const bool signalled = options.closeSignal.empty() ||
                               GetFileAttributesW(options.closeSignal.c_str()) != INVALID_FILE_ATTRIBUTES;
        if (embedded && options.closeWhenIdle && signalled &&
            messages >= options.closeAfterMessages && !closed && !dialogOpen && IsWindow(embedded)) {
            closed = true;
            say("Ventana del conversor cerrada.");
            PostMessageW(embedded, WM_CLOSE, 0, 0);
        }
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);
    DestroyWindow(host);
    say("El conversor terminó con estado " + std::to_string(status) + ".");

    if (!embedded) {
        say("La ventana del conversor no llegó a ser hija de la ventana anfitriona.");
        return 1;
    }
    const std::wstring ini = directoryOf(options.program) + L"Quorvel.ini";
    HANDLE file = CreateFileW(ini.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        say("No hay " + utf8(ini) + ".");
        return 1;
    }
    std::string content;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
        content.append(buffer, got);
    CloseHandle(file);
    say(utf8(ini) + ":");
    std::fwrite(content.data(), 1, content.size(), stdout);
    std::fflush(stdout);
    return 0;
}
