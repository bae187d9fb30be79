// A plain top-level X11 window standing in for the timetabler's: prints its id in hexadecimal
// (as the timetabler passes it, without prefix) and stays until it is killed.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    const unsigned width = argc > 1 ? unsigned(std::atoi(argv[1])) : 1024;
    const unsigned height = argc > 2 ? unsigned(std::atoi(argv[2])) : 768;
    const int screen = DefaultScreen(display);
    Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, width, height,
                                        0, BlackPixel(display, screen), 0x5070A0);
    XStoreName(display, window, "Quorvel");
    XMapWindow(display, window);
    XSync(display, False);
    std::printf("%lX\n", static_cast<unsigned long>(window));
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
    }
}
