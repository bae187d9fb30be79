// qv-host-window: a stand-in for the timetabler's window. Opens a plain X11 window, starts a
// converter with a mode and the window's id in hexadecimal, as the timetabler does, waits for
// it to end and prints what the converter left in Quorvel.ini.
//
//   qv-host-window PROGRAMA exportar|importar
#include <X11/Xlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "Uso: qv-host-window PROGRAMA exportar|importar\n";
        return 64;
    }
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::cerr << "qv-host-window: no hay servidor X (DISPLAY)\n";
        return 2;
    }
    const int screen = DefaultScreen(display);
    Window host = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 800, 480, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, host, "Quorvel (sustituto)");
    XMapWindow(display, host);
    XSync(display, False);

    char handle[32];
    std::snprintf(handle, sizeof handle, "%lX", static_cast<unsigned long>(host));
    std::cout << "Ventana anfitriona: " << handle << std::endl;

    const pid_t child = fork();
    if (child < 0) {
        std::perror("fork");
        return 2;
    }
    if (child == 0) {
        execl(argv[1], argv[1], argv[2], handle, static_cast<char*>(nullptr));
        std::perror(argv[1]);
        _exit(127);
    }

    // Keep the host's window alive and answered while the converter runs inside it.
    int status = 0;
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
        }
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0 && errno != EINTR) break;
        usleep(20000);
    }
    XDestroyWindow(display, host);
    XCloseDisplay(display);

    const std::filesystem::path ini =
        std::filesystem::absolute(argv[1]).parent_path() / "Quorvel.ini";
    std::cout << "El conversor terminó con estado "
              << (WIFEXITED(status) ? WEXITSTATUS(status) : -1) << ".\n";
    std::ifstream in(ini, std::ios::binary);
    if (!in) {
        std::cout << "No hay " << ini.string() << ".\n";
        return 1;
    }
    std::stringstream content;
    content << in.rdbuf();
    std::cout << ini.string() << ":\n" << content.str();
    return 0;
}
