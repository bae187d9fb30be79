// The box that shows a run's report: as wide as its longest line (up to most of the screen),
// about twenty lines tall and scrolling beyond, resizable; Enter accepts; the page button, when
// offered, is the only way to the page.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "apps/win32/report_dialog.h"
#include "apps/win32/text.h"

namespace {

using namespace qv::win32;

// What the box looked like, seen from inside its modal loop.
struct Seen {
    bool found = false;
    // Both hold GWL_STYLE bits, the first of the box itself, the second of the Edit control inside
    // it.
    LONG_PTR style = 0, reportStyle = 0;
    // Both are in pixels, the text measured in the control's own font, so the two can be compared.
    int reportClientWidth = 0, longestLine = 0;
    int visibleLines = 0, lineCount = 0;
    bool vertical = false, horizontal = false;
    int screenWidth = 0, boxWidth = 0;
};

// Runs `show` with a timer on this thread that finds the box, notes what it looked like and
// then does `act` to it (pressing a button, say).
Seen whileShown(const std::function<void()>& show, const std::function<void(HWND)>& act) {
    // Static because the timer callback must be a plain function pointer, so its lambda can
    // capture nothing; both are set anew on each call.
    static Seen seen;
    static std::function<void(HWND)> action;
    seen = {};
    action = act;
    // With no window, the system picks the timer's id and the modal loop inside `show` dispatches
    // its ticks, which is how this code runs while `show` blocks.
    const UINT_PTR timer = SetTimer(nullptr, 0, 100, [](HWND, UINT, UINT_PTR id, DWORD) {
        HWND box = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND w, LPARAM lp) {
                wchar_t cls[16] = L"";
                GetClassNameW(w, cls, 16);
                // #32770 is the window class of dialog boxes; returning FALSE ends the enumeration
                // at the first visible one.
                if (IsWindowVisible(w) && std::wstring(cls) == L"#32770") {
                    *reinterpret_cast<HWND*>(lp) = w;
                    return FALSE;
                }
                return TRUE;
            },
            LPARAM(&box));
        // The timer is still running, so the search is repeated at the next tick.
        if (!box) return;
        // Stopped before anything else, so that `action` runs once for each box.
        KillTimer(nullptr, id);
        seen.found = true;
        seen.style = GetWindowLongPtrW(box, GWL_STYLE);
        RECT r;
        GetWindowRect(box, &r);
        seen.boxWidth = r.right - r.left;
        seen.screenWidth = GetSystemMetrics(SM_CXSCREEN);
        if (HWND edit = FindWindowExW(box, nullptr, L"Edit", nullptr)) {
            seen.reportStyle = GetWindowLongPtrW(edit, GWL_STYLE);
            GetClientRect(edit, &r);
            seen.reportClientWidth = r.right - r.left;
            const int length = GetWindowTextLengthW(edit);
            std::wstring text(std::size_t(length) + 1, L'\0');
            GetWindowTextW(edit, text.data(), length + 1);
            text.resize(std::size_t(length));
            HDC dc = GetDC(edit);
            // A fresh DC holds the system font; without the control's own, the widths and line
            // height would not be those on screen.
            HGDIOBJ old = SelectObject(dc, HGDIOBJ(SendMessageW(edit, WM_GETFONT, 0, 0)));
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            // With "ab\r\ncd", start goes 0, 4, 8 and passes the size of 6, which ends the loop;
            // the last line needs no line end.
            for (std::size_t start = 0; start <= text.size();) {
                std::size_t end = text.find(L"\r\n", start);
                if (end == std::wstring::npos) end = text.size();
                SIZE size{};
                GetTextExtentPoint32W(dc, text.c_str() + start, int(end - start), &size);
                seen.longestLine = std::max<int>(seen.longestLine, size.cx);
                start = end + 2;
            }
            SelectObject(dc, old);
            ReleaseDC(edit, dc);
            // `r` is still the control's client area, and the division drops a line only partly
            // visible: 330 pixels at 16 a line give 20.
            seen.visibleLines = tm.tmHeight ? (r.bottom - r.top) / tm.tmHeight : 0;
            seen.lineCount = int(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
            SCROLLBARINFO bar{};
            bar.cbSize = sizeof bar;
            GetScrollBarInfo(edit, OBJID_VSCROLL, &bar);
            seen.vertical = !(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
            GetScrollBarInfo(edit, OBJID_HSCROLL, &bar);
            seen.horizontal = !(bar.rgstate[0] & STATE_SYSTEM_INVISIBLE);
        }
        action(box);
    });
    show();
    // Matters when `show` returned without a box being found; otherwise the callback has already
    // stopped the timer.
    KillTimer(nullptr, timer);
    return seen;
}

// `width` is a minimum: the first line has 32 characters before padding, so a width of 30 adds no
// "x".
std::string reportOf(int lines, int width) {
    std::string text;
    for (int i = 1; i <= lines; ++i) {
        std::string line = "ASIGNOMT: " + std::to_string(i * 25) + " registros escritos ";
        while (int(line.size()) < width) line += "x";
        text += line + "\n";
    }
    return text;
}

// Posted, not sent: the click waits in the queue until the timer callback has returned to the
// modal loop.
void press(HWND box, int id) { PostMessageW(box, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

TEST(ReportBox, SizedToTheReport) {
    const struct {
        const char* name;
        int lines, width;
        bool scrollsDown, scrollsAcross;
    } cases[] = {
        {"a few short lines", 6, 40, false, false},
        {"lines of seventy characters", 8, 70, false, false},
        {"more lines than fit", 60, 50, true, false},
        {"a line wider than the screen", 3, 600, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string report = reportOf(c.lines, c.width);
        int result = 0;
        const Seen seen = whileShown([&] { result = showReport(nullptr, "Ferrondo", "Proceso finalizado", report); },
                                     [](HWND box) { press(box, IDOK); });
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(result, IDOK);
        EXPECT_TRUE(seen.style & WS_THICKFRAME) << "the user can make it larger";
        EXPECT_EQ(seen.reportStyle & ES_READONLY, ES_READONLY);
        // Each line is one line of the box: nothing wrapped.
        EXPECT_EQ(seen.lineCount, c.lines);
        EXPECT_EQ(seen.vertical, c.scrollsDown);
        EXPECT_EQ(seen.horizontal, c.scrollsAcross);
        if (!c.scrollsAcross) {
            EXPECT_GE(seen.reportClientWidth, seen.longestLine);
        }
        EXPECT_LE(seen.boxWidth, seen.screenWidth);
        // A report that fits must show all its lines at once; one that scrolls, at least 15 whole
        // ones.
        if (!c.scrollsDown) EXPECT_GE(seen.visibleLines, c.lines);
        else EXPECT_GE(seen.visibleLines, 15);
    }
}

// Escape must give IDOK as Enter does, so a caller sees kReportPageButton only when that button
// was pressed.
TEST(ReportBox, ThePageOnlyWhenAskedFor) {
    const std::string report = reportOf(4, 30);
    const struct {
        const char* name;
        std::function<void(HWND)> act;
        int expected;
    } cases[] = {
        {"Aceptar", [](HWND box) { press(box, IDOK); }, IDOK},
        {"Escape", [](HWND box) { press(box, IDCANCEL); }, IDOK},
        {"Enter on the default button",
         [](HWND) {
             // The callback runs on the box's own thread, so GetFocus finds its focused control;
             // the key goes through the dialog's keyboard handling instead of naming a button.
             PostMessageW(GetFocus(), WM_KEYDOWN, VK_RETURN, 0);
             PostMessageW(GetFocus(), WM_KEYUP, VK_RETURN, 0);
         },
         IDOK},
        {"the page's button", [](HWND box) { press(box, kReportPageButton); }, kReportPageButton},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int result = 0;
        const Seen seen = whileShown(
            [&] { result = showReport(nullptr, "Maltesor", "Proceso finalizado", report, "Ver el horario"); }, c.act);
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(result, c.expected);
    }
}

}  // namespace
