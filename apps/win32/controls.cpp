/*
 * Creates and paints the panels, labels and owner-drawn buttons. Each panel or label window owns a
 * small heap record of its look: the create function allocates it, WM_NCCREATE stores it in the
 * window's user data, WM_PAINT reads it and WM_NCDESTROY deletes it. A label also reads its
 * parent's record to repaint the gradient behind its text, so the parent must be a panel or have
 * empty user data. Buttons are system BUTTON windows with the glyph as their user data.
 * registerControlClasses must run before the first panel or label is created.
 */
#include "apps/win32/controls.h"

#include <algorithm>
#include <vector>

#include "apps/win32/text.h"

namespace qv::win32 {

const wchar_t* const kPanelClass = L"QvGradientPanel";
const wchar_t* const kLabelClass = L"QvPanelLabel";

namespace {

struct PanelLook {
    COLORREF top;
    COLORREF bottom;
};

// The font is only borrowed: deleting the label's record leaves it alone, so it must live as long
// as the label.
struct LabelLook {
    HFONT font;
    COLORREF colour;
    bool wrap;
};

// Goes num/den of the way from a to b in each channel, in whole numbers. Halfway from 232 to 255
// gives 232 + 23 * 1 / 2 = 243. The divisor is at least 1, because a panel one pixel high passes
// den = 0.
COLORREF blend(COLORREF a, COLORREF b, int num, int den) {
    auto mix = [&](int x, int y) { return BYTE(x + (y - x) * num / std::max(den, 1)); };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)),
               mix(GetBValue(a), GetBValue(b)));
}

// The gradient of a panel of the given height, rows [from, to) of it, drawn at y = row - from.
void paintGradient(HDC dc, const PanelLook& look, int panelHeight, int width, int from, int to) {
    for (int row = from; row < to; ++row) {
        // Dividing by panelHeight - 1 gives row 0 exactly the top colour and the last row exactly
        // the bottom one.
        HBRUSH brush = CreateSolidBrush(blend(look.top, look.bottom, row, panelHeight - 1));
        RECT line{0, row - from, width, row - from + 1};
        FillRect(dc, &line, brush);
        // One brush is made per row, so each must be freed here or a repaint would use up GDI
        // handles.
        DeleteObject(brush);
    }
}

// LineTo leaves out the end point, which is why callers pass rc.right or rc.bottom as the end and
// still stay inside the client area.
void line(HDC dc, COLORREF colour, int x0, int y0, int x1, int y1) {
    HPEN pen = CreatePen(PS_SOLID, 1, colour);
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
    // The old pen goes back first: a pen must not be deleted while it is selected into a device
    // context.
    SelectObject(dc, old);
    DeleteObject(pen);
}

LRESULT CALLBACK panelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    // Null until WM_NCCREATE has stored the record, and again after WM_NCDESTROY.
    auto* look = reinterpret_cast<PanelLook*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        // From here on the window owns the PanelLook that createPanel allocated.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        break;
    }
    case WM_NCDESTROY:
        delete look;
        // Cleared so that nothing can reach the deleted record through the window.
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_ERASEBKGND:
        // Claims the background as erased. WM_PAINT covers the whole client area, so erasing first
        // would only cause flicker.
        return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        if (look) {
            paintGradient(dc, *look, rc.bottom, rc.right, 0, rc.bottom);
            // A raised edge.
            const COLORREF light = blend(look->top, RGB(255, 255, 255), 1, 2);
            const COLORREF dark = blend(look->bottom, RGB(0, 0, 0), 1, 4);
            line(dc, light, 0, 0, rc.right, 0);
            line(dc, light, 0, 0, 0, rc.bottom);
            // The client rectangle excludes its right and bottom edges, so the last visible column
            // is rc.right - 1.
            line(dc, dark, rc.right - 1, 0, rc.right - 1, rc.bottom);
            line(dc, dark, 0, rc.bottom - 1, rc.right, rc.bottom - 1);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_CTLCOLORBTN:
        // The main window handles its buttons wherever they stand.
        return SendMessageW(GetParent(hwnd), msg, wp, lp);
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK labelProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* look = reinterpret_cast<LabelLook*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    switch (msg) {
    case WM_NCCREATE: {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lp);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
        break;
    }
    case WM_NCDESTROY:
        delete look;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        break;
    case WM_ERASEBKGND:
        return 1;
    case WM_NCHITTEST:
        return HTTRANSPARENT;  // clicks go to the panel
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // The panel's gradient behind the text, rows of the panel that the label covers.
        HWND panel = GetParent(hwnd);
        // The parent's user data is taken for a PanelLook without a check of its class.
        if (auto* panelLook = reinterpret_cast<PanelLook*>(GetWindowLongPtrW(panel, GWLP_USERDATA))) {
            RECT panelRect;
            GetClientRect(panel, &panelRect);
            POINT origin{0, 0};
            // Finds the label's place in its panel, to continue the gradient without a seam. A
            // label 30 pixels high at y = 20 paints panel rows 20 to 49 at its own rows 0 to 29.
            MapWindowPoints(hwnd, panel, &origin, 1);
            paintGradient(dc, *panelLook, panelRect.bottom, rc.right, origin.y,
                          origin.y + rc.bottom);
        } else {
            FillRect(dc, &rc, GetSysColorBrush(COLOR_BTNFACE));
        }
        if (look) {
            const int length = GetWindowTextLengthW(hwnd);
            // One more than the length, for the terminating null that GetWindowTextW writes.
            std::vector<wchar_t> text(std::size_t(length) + 1, L'\0');
            GetWindowTextW(hwnd, text.data(), length + 1);
            HGDIOBJ old = SelectObject(dc, look->font);
            SetBkMode(dc, TRANSPARENT);
            SetTextColor(dc, look->colour);
            DrawTextW(dc, text.data(), length, &rc,
                      DT_LEFT | DT_TOP | DT_NOPREFIX | (look->wrap ? DT_WORDBREAK : DT_SINGLELINE));
            SelectObject(dc, old);
        }
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_SETTEXT: {
        // The default procedure stores the new text first, then the repaint shows it. No erase is
        // asked for, since painting redraws the gradient under the old text.
        const LRESULT r = DefWindowProcW(hwnd, msg, wp, lp);
        InvalidateRect(hwnd, nullptr, FALSE);
        return r;
    }
    default:
        break;
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

// x and y are the top left corner of the glyph's box. The stroke runs from (0, 6) down to (4, 10)
// and up to (11, 1) within it.
void drawTick(HDC dc, int x, int y, bool enabled) {
    HPEN pen = CreatePen(PS_SOLID, 2, enabled ? RGB(0, 128, 0) : GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    const POINT points[] = {{x, y + 6}, {x + 4, y + 10}, {x + 11, y + 1}};
    Polyline(dc, points, 3);
    SelectObject(dc, old);
    DeleteObject(pen);
}

// Two diagonals between offsets 1 and 10 of the box, so that the cross lines up with the tick's
// height.
void drawCross(HDC dc, int x, int y, bool enabled) {
    HPEN pen = CreatePen(PS_SOLID, 2, enabled ? RGB(192, 0, 0) : GetSysColor(COLOR_GRAYTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    MoveToEx(dc, x + 1, y + 1, nullptr);
    LineTo(dc, x + 10, y + 10);
    MoveToEx(dc, x + 10, y + 1, nullptr);
    LineTo(dc, x + 1, y + 10);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

void registerControlClasses(HINSTANCE instance) {
    static bool done = false;
    if (done) return;
    done = true;
    WNDCLASSW panel{};
    panel.lpfnWndProc = panelProc;
    panel.hInstance = instance;
    panel.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    panel.lpszClassName = kPanelClass;
    RegisterClassW(&panel);
    WNDCLASSW label{};
    label.lpfnWndProc = labelProc;
    label.hInstance = instance;
    label.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    label.lpszClassName = kLabelClass;
    RegisterClassW(&label);
}

// WS_EX_CONTROLPARENT lets Tab reach the buttons inside the panel, and WS_CLIPCHILDREN keeps the
// gradient from being painted over labels and buttons.
HWND createPanel(HWND parent, const shell::Rect& at, COLORREF top, COLORREF bottom) {
    return CreateWindowExW(WS_EX_CONTROLPARENT, kPanelClass, L"",
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, at.left,
                           at.top, at.width, at.height, parent, nullptr,
                           GetModuleHandleW(nullptr), new PanelLook{top, bottom});
}

HWND createLabel(HWND panel, const std::string& text, const shell::Rect& at, HFONT font,
                 COLORREF colour, bool wrap) {
    return CreateWindowExW(0, kLabelClass, widen(text).c_str(), WS_CHILD | WS_VISIBLE, at.left,
                           at.top, at.width, at.height, panel, nullptr, GetModuleHandleW(nullptr),
                           new LabelLook{font, colour, wrap});
}

// BS_OWNERDRAW makes the button send WM_DRAWITEM to its parent instead of painting itself. The id
// travels in the menu argument, which for a child window is its identifier.
HWND createButton(HWND parent, int id, const std::string& text, const shell::Rect& at,
                  HFONT font, Glyph glyph) {
    HWND button = CreateWindowExW(0, L"BUTTON", widen(text).c_str(),
                                  WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_OWNERDRAW, at.left,
                                  at.top, at.width, at.height, parent,
                                  reinterpret_cast<HMENU>(INT_PTR(id)), GetModuleHandleW(nullptr),
                                  nullptr);
    SendMessageW(button, WM_SETFONT, WPARAM(font), FALSE);
    // The glyph's value itself is stored, not a pointer, so there is nothing to free.
    SetWindowLongPtrW(button, GWLP_USERDATA, LONG_PTR(glyph));
    return button;
}

void drawButton(const DRAWITEMSTRUCT& item) {
    HDC dc = item.hDC;
    RECT rc = item.rcItem;
    const bool pushed = item.itemState & ODS_SELECTED;
    const bool enabled = !(item.itemState & ODS_DISABLED);
    DrawFrameControl(dc, &rc, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));

    const int length = GetWindowTextLengthW(item.hwndItem);
    std::vector<wchar_t> text(std::size_t(length) + 1, L'\0');
    GetWindowTextW(item.hwndItem, text.data(), length + 1);
    auto font = reinterpret_cast<HFONT>(SendMessageW(item.hwndItem, WM_GETFONT, 0, 0));
    // Without a font set, the device context keeps its own and there is nothing to restore at the
    // end.
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : nullptr;
    // Hides the underline of the access key while Windows asks for that; the & itself is still not
    // drawn.
    const UINT prefix = (item.itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;

    RECT measure{0, 0, 0, 0};
    // DT_CALCRECT only measures: nothing is drawn, and measure.right becomes the caption's width.
    DrawTextW(dc, text.data(), length, &measure, DT_SINGLELINE | DT_CALCRECT);
    const auto glyph = Glyph(GetWindowLongPtrW(item.hwndItem, GWLP_USERDATA));
    const int glyphWidth = glyph == Glyph::None ? 0 : 16;
    const int offset = pushed ? 1 : 0;
    // Centres glyph and caption as one block. In a button 100 wide with a caption of 44 and a
    // glyph, (100 - 44 - 16) / 2 = 20: the glyph starts at 20 and the text at 36. A pushed button
    // shifts everything by one pixel.
    const int left = rc.left + (rc.right - rc.left - measure.right - glyphWidth) / 2 + offset;
    const int middle = (rc.top + rc.bottom) / 2 + offset;
    if (glyph == Glyph::Tick) drawTick(dc, left, middle - 6, enabled);
    if (glyph == Glyph::Cross) drawCross(dc, left, middle - 6, enabled);

    RECT textRect{left + glyphWidth, rc.top + offset, rc.right, rc.bottom + offset};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
    DrawTextW(dc, text.data(), length, &textRect, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
    if (oldFont) SelectObject(dc, oldFont);

    // Windows sets ODS_NOFOCUSRECT while focus cues are hidden, so the rectangle is left out then
    // even with the focus.
    if ((item.itemState & ODS_FOCUS) && !(item.itemState & ODS_NOFOCUSRECT)) {
        RECT focus = rc;
        InflateRect(&focus, -4, -4);
        DrawFocusRect(dc, &focus);
    }
}

}  // namespace qv::win32
