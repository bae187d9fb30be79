/*
 * Shows a modal, resizable dialog with a text, an optional scrolling report and one or two
 * buttons, and returns the button that ended it. The caller's strings are widened into one Report
 * on showReport's stack, and its address goes through the dialog's creation parameter to the
 * window procedure. On WM_INITDIALOG, initialise measures the strings, makes the controls and
 * sizes the window. From then on each WM_SIZE runs layout again from the measurements kept in the
 * Report, so these must be set before the window is first resized. If the dialog cannot be
 * created, a message box takes its place.
 */
#include "apps/win32/report_dialog.h"

#include <algorithm>
#include <vector>

#include "apps/win32/text.h"

namespace qv::win32 {
namespace {

// The report shows this many lines before it scrolls, and takes at most this share of the
// screen's width: a wider box would be hard to take in at a glance.
constexpr int kVisibleLines = 20;
// Percent of the monitor's work area, margins included: a work area 1920 pixels wide gives 1536,
// which leaves 1514 for the report.
constexpr int kScreenPercent = 80;
constexpr int kMargin = 11;   // around the dialog's content, in pixels
constexpr int kGap = 7;       // between the text, the report and the buttons
constexpr int kButtonMinWidth = 88;

enum : int { kTextId = 200, kReportId, kGripId };

// What the window procedure needs between messages. showReport fills the strings by position, so
// the order of the first four members matters, and sets the font; initialise computes the rest.
// Sizes are in pixels.
struct Report {
    std::wstring caption, text, report, pageButton;
    HFONT font = nullptr;
    SIZE reportSize{};  // the report area wanted at first, with its frame and scroll bars
    int textHeight = 0, buttonHeight = 0, pageWidth = 0, okWidth = 0;
    // Zero until initialise has computed it; WM_GETMINMAXINFO leaves the system's limits alone
    // while cx is zero.
    SIZE minimum{};     // the smallest window the user may make it
    int longest = 0, lineHeight = 0, lineCount = 0;  // the report's, in its font
};

// The edit control's frame and inner margins around the text.
int reportFrame() { return GetSystemMetrics(SM_CXEDGE) * 2 + 8; }

// The report's lines as an edit control wants them: "\r\n" between lines.
std::wstring withCrLf(const std::wstring& text) {
    std::wstring out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A "\n" already preceded by "\r" is left as it is, so "a\nb" and "a\r\nb" both come out
        // as "a\r\nb".
        if (text[i] == L'\n' && (i == 0 || text[i - 1] != L'\r')) out += L'\r';
        out += text[i];
    }
    return out;
}

// Splits at "\n", drops one "\r" from the end of each line, and then drops empty lines at the end,
// so that "a\r\n\r\n" counts as one line. The result is never empty: an empty text gives one empty
// line.
std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        lines.push_back(std::move(line));
        if (end == std::wstring::npos) break;
        start = end + 1;
    }
    while (lines.size() > 1 && lines.back().empty()) lines.pop_back();
    return lines;
}

// Measures in the font selected into dc, so the caller has to select the report's font first.
int textWidth(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), int(text.size()), &size);
    return size.cx;
}

HWND item(HWND dialog, int id) { return GetDlgItem(dialog, id); }

// Scroll bars only where the report does not fit the area it has now: an edit control shows
// a bar its style asks for even when there is nothing to scroll.
void fitBars(HWND report, const Report& r, int width, int height) {
    if (!report) return;
    const int textWidth = r.longest + reportFrame(), textHeight = r.lineCount * r.lineHeight + reportFrame();
    bool across = textWidth > width, down = textHeight > height;
    // A bar takes room from the other direction and may make the second bar necessary. With a
    // 17-pixel bar, text 300 wide in an area 310 wide fits by itself, but not once the vertical
    // bar is there: 317 exceeds 310.
    across = across || (down && textWidth + GetSystemMetrics(SM_CXVSCROLL) > width);
    down = down || (across && textHeight + GetSystemMetrics(SM_CYHSCROLL) > height);
    const LONG_PTR style = GetWindowLongPtrW(report, GWL_STYLE);
    const LONG_PTR wanted = (style & ~LONG_PTR(WS_HSCROLL | WS_VSCROLL)) | (across ? WS_HSCROLL : 0) | (down ? WS_VSCROLL : 0);
    // Layout runs at each size change; the frame is recalculated only when a bar comes or goes.
    if (wanted == style) return;
    SetWindowLongPtrW(report, GWL_STYLE, wanted);
    // A changed style reaches the non-client area only with SWP_FRAMECHANGED.
    SetWindowPos(report, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ShowScrollBar(report, SB_HORZ, across);
    ShowScrollBar(report, SB_VERT, down);
}

// Places the controls for the current client area: the text at the top with a fixed height, the
// buttons at the bottom, and the report in whatever height is left between them.
void layout(HWND dialog, const Report& r) {
    RECT client;
    GetClientRect(dialog, &client);
    const int width = client.right - kMargin * 2;
    const int buttonsTop = client.bottom - kMargin - r.buttonHeight;
    MoveWindow(item(dialog, kTextId), kMargin, kMargin, width, r.textHeight, TRUE);
    const int reportTop = kMargin + r.textHeight + kGap;
    // Held at zero, since a low window would make the difference negative.
    const int reportHeight = std::max(0, buttonsTop - kGap - reportTop);
    fitBars(item(dialog, kReportId), r, width, reportHeight);
    MoveWindow(item(dialog, kReportId), kMargin, reportTop, width, reportHeight, TRUE);
    // Buttons are placed from the right edge inwards. In a client area 400 wide with an OK button
    // of 88, that button spans 301 to 389 and the page button ends at 294, one gap before it.
    int right = client.right - kMargin;
    MoveWindow(item(dialog, IDOK), right - r.okWidth, buttonsTop, r.okWidth, r.buttonHeight, TRUE);
    right -= r.okWidth + kGap;
    if (HWND page = item(dialog, kReportPageButton))
        MoveWindow(page, right - r.pageWidth, buttonsTop, r.pageWidth, r.buttonHeight, TRUE);
    const int grip = GetSystemMetrics(SM_CXVSCROLL);
    MoveWindow(item(dialog, kGripId), client.right - grip, client.bottom - grip, grip, grip, TRUE);
}

// The size given here is a placeholder; layout sets the real one. The font has to be sent to each
// control because the template names none.
HWND child(HWND dialog, const wchar_t* cls, const std::wstring& text, DWORD style, int id, HFONT font) {
    HWND w = CreateWindowExW(0, cls, text.c_str(), WS_CHILD | WS_VISIBLE | style, 0, 0, 10, 10, dialog,
                             reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr), nullptr);
    SendMessageW(w, WM_SETFONT, WPARAM(font), FALSE);
    return w;
}

void initialise(HWND dialog, Report& r) {
    SetWindowTextW(dialog, r.caption.c_str());
    // A message offering the page may come without a report: then there is no report area.
    const std::vector<std::wstring> lines = r.report.empty() ? std::vector<std::wstring>{} : linesOf(r.report);

    // Measured with the font the report is shown in.
    HDC dc = GetDC(dialog);
    HGDIOBJ old = SelectObject(dc, r.font);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    int longest = 0;
    for (const std::wstring& line : lines) longest = std::max(longest, textWidth(dc, line));
    RECT textBox{0, 0, 0, 0};
    // DT_CALCRECT only measures. DT_NOPREFIX matches the label's SS_NOPREFIX, so an "&" is counted
    // as it will be shown.
    DrawTextW(dc, r.text.c_str(), -1, &textBox, DT_CALCRECT | DT_NOPREFIX);
    r.pageWidth = r.pageButton.empty() ? 0 : std::max(kButtonMinWidth, textWidth(dc, r.pageButton) + 24);
    r.okWidth = std::max(kButtonMinWidth, textWidth(dc, L"Aceptar") + 24);
    // The old font goes back before the DC is released; showReport deletes r.font later, and a
    // font must not be deleted while selected.
    SelectObject(dc, old);
    ReleaseDC(dialog, dc);
    // An empty text still takes the height of one line.
    r.textHeight = std::max<int>(textBox.bottom, metrics.tmHeight);
    r.buttonHeight = metrics.tmHeight + 12;

    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromWindow(GetParent(dialog) ? GetParent(dialog) : dialog, MONITOR_DEFAULTTOPRIMARY),
                    &monitor);
    const int screenWidth = monitor.rcWork.right - monitor.rcWork.left;
    const int screenHeight = monitor.rcWork.bottom - monitor.rcWork.top;

    r.longest = longest;
    r.lineHeight = metrics.tmHeight;
    r.lineCount = int(lines.size());
    const int frame = reportFrame();
    const bool tall = int(lines.size()) > kVisibleLines;
    const int maxReportWidth = screenWidth * kScreenPercent / 100 - kMargin * 2;
    // Room for the vertical bar is added before the width is capped, so that a long report does
    // not get a horizontal bar merely because of the vertical one.
    int reportWidth = lines.empty() ? 0 : longest + frame + (tall ? GetSystemMetrics(SM_CXVSCROLL) : 0);
    const bool wide = reportWidth > maxReportWidth;
    reportWidth = std::min(reportWidth, maxReportWidth);
    const int shown = std::min<int>(int(lines.size()), kVisibleLines);
    // Thirty lines of 15 pixels with a frame of 12 give 20 * 15 + 12 = 312, plus a horizontal bar
    // if the width was capped. The next line limits this to half the work area.
    int reportHeight = lines.empty() ? 0 : shown * metrics.tmHeight + frame + (wide ? GetSystemMetrics(SM_CYHSCROLL) : 0);
    reportHeight = std::min(reportHeight, screenHeight / 2);
    r.reportSize = {reportWidth, reportHeight};

    // ES_AUTOHSCROLL keeps long lines from wrapping. No scroll bar style is set here; fitBars adds
    // what is needed.
    const DWORD reportStyle = WS_BORDER | WS_TABSTOP | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
    // Creation order is also the tab order: report, page button, then Aceptar.
    child(dialog, L"STATIC", r.text, SS_LEFT | SS_NOPREFIX, kTextId, r.font);
    if (!lines.empty()) {
        // Line breaks at the end are removed so that the control holds the same lines that linesOf
        // counted.
        std::wstring shownText = withCrLf(r.report);
        while (!shownText.empty() && (shownText.back() == L'\n' || shownText.back() == L'\r')) shownText.pop_back();
        child(dialog, L"EDIT", shownText, reportStyle, kReportId, r.font);
    }
    if (!r.pageButton.empty())
        child(dialog, L"BUTTON", r.pageButton, WS_TABSTOP | BS_PUSHBUTTON, kReportPageButton, r.font);
    HWND ok = child(dialog, L"BUTTON", L"Aceptar", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, r.font);
    child(dialog, L"SCROLLBAR", L"", SBS_SIZEGRIP | SBS_SIZEBOXBOTTOMRIGHTALIGN, kGripId, r.font);

    const int buttonsWidth = r.okWidth + (r.pageWidth ? r.pageWidth + kGap : 0);
    RECT window{0, 0, std::max({reportWidth, buttonsWidth, int(textBox.right)}) + kMargin * 2,
                kMargin + r.textHeight + kGap + reportHeight + kGap + r.buttonHeight + kMargin};
    const DWORD style = DWORD(GetWindowLongPtrW(dialog, GWL_STYLE));
    const DWORD exStyle = DWORD(GetWindowLongPtrW(dialog, GWL_EXSTYLE));
    AdjustWindowRectEx(&window, style, FALSE, exStyle);
    const int w = window.right - window.left, h = window.bottom - window.top;
    // The width keeps the buttons in view and the height keeps about four report lines. Both are
    // capped at the initial size, so with no report, or a very short one, the window cannot be
    // made lower than it opens.
    r.minimum = {std::min(w, buttonsWidth + kMargin * 2 + 2 * GetSystemMetrics(SM_CXSIZEFRAME) + 40),
                 std::min(h, h - reportHeight + 4 * int(metrics.tmHeight))};
    // Centred over the owner, or the screen, and kept on the screen.
    RECT over = monitor.rcWork;
    if (HWND owner = GetWindow(dialog, GW_OWNER)) GetWindowRect(owner, &over);
    int x = over.left + ((over.right - over.left) - w) / 2;
    int y = over.top + ((over.bottom - over.top) - h) / 2;
    // The inner max keeps clamp's upper bound from falling below its lower one. A window wider
    // than the work area therefore starts at its left edge, and the next line does the same for
    // the top.
    x = std::clamp<int>(x, monitor.rcWork.left, std::max<int>(monitor.rcWork.left, monitor.rcWork.right - w));
    y = std::clamp<int>(y, monitor.rcWork.top, std::max<int>(monitor.rcWork.top, monitor.rcWork.bottom - h));
    SetWindowPos(dialog, nullptr, x, y, w, h, SWP_NOZORDER | SWP_NOACTIVATE);
    layout(dialog, r);
    SetFocus(ok);
}

INT_PTR CALLBACK proc(HWND dialog, UINT msg, WPARAM wp, LPARAM lp) {
    Report* r = reinterpret_cast<Report*>(GetWindowLongPtrW(dialog, DWLP_USER));
    switch (msg) {
    case WM_INITDIALOG:
        // Stored before initialise, whose SetWindowPos sends size messages that come back to this
        // procedure and need the pointer.
        SetWindowLongPtrW(dialog, DWLP_USER, lp);
        initialise(dialog, *reinterpret_cast<Report*>(lp));
        return FALSE;  // the focus is set
    case WM_SIZE:
        if (r) layout(dialog, *r);
        return TRUE;
    case WM_GETMINMAXINFO:
        // This message can arrive before WM_INITDIALOG, when no Report is stored yet.
        if (r && r->minimum.cx) {
            auto* info = reinterpret_cast<MINMAXINFO*>(lp);
            info->ptMinTrackSize = {r->minimum.cx, r->minimum.cy};
        }
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wp)) {
        case IDOK:
        case IDCANCEL:  // Escape or the close box: the same as Aceptar
            EndDialog(dialog, IDOK);
            return TRUE;
        case kReportPageButton:
            EndDialog(dialog, kReportPageButton);
            return TRUE;
        }
        break;
    }
    return FALSE;
}

}  // namespace

int showReport(HWND owner, const std::string& caption, const std::string& text, const std::string& report,
               const std::string& pageButton) {
    Report r{widen(caption), widen(text), widen(report), widen(pageButton)};
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    r.font = CreateFontIndirectW(&metrics.lfMessageFont);

    // A template with no items: the dialog makes its controls once it knows their sizes.
    struct alignas(4) Template {
        DLGTEMPLATE header;
        // Three zero words must follow the header directly: no menu, the standard dialog class and
        // an empty title. The header has to be aligned on a DWORD.
        WORD menu, windowClass, title;
    } tmpl{};
    tmpl.header.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME | DS_CENTER;
    tmpl.header.cx = 200;
    tmpl.header.cy = 100;
    // Returns only after the dialog has ended, so the Report can live on the stack and its font
    // can be deleted right after.
    const INT_PTR pressed = DialogBoxIndirectParamW(GetModuleHandleW(nullptr), &tmpl.header, owner, proc,
                                                    reinterpret_cast<LPARAM>(&r));
    DeleteObject(r.font);
    if (pressed != -1) return pressed == kReportPageButton ? kReportPageButton : IDOK;
    // No dialog could be made: a message box with the report below the text, the offer as a
    // question.
    std::wstring all = r.text + L"\r\n\r\n" + withCrLf(r.report);
    if (pageButton.empty()) {
        MessageBoxW(owner, all.c_str(), r.caption.c_str(), MB_OK);
        return IDOK;
    }
    all += widen("\r\n\r\n¿Abrir la página del horario en el navegador?");
    // "No" is the default button, so Enter declines the page here just as it does in the dialog.
    return MessageBoxW(owner, all.c_str(), r.caption.c_str(), MB_YESNO | MB_DEFBUTTON2) == IDYES ? kReportPageButton
                                                                                                : IDOK;
}

}  // namespace qv::win32
