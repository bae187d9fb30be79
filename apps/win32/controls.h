// The controls of the main window that Windows has no class for: panels with a vertical colour
// gradient, labels that stand on them, and push buttons with a tick or a cross beside their
// caption.
#pragma once
#include <windows.h>

#include <string>

#include "shell/program.h"

namespace qv::win32 {

enum class Glyph { None, Tick, Cross };

// Registers the window classes once per process.
void registerControlClasses(HINSTANCE instance);

// A panel passes its buttons' commands and drawing to its own parent, the main window.
HWND createPanel(HWND parent, const shell::Rect& at, COLORREF top, COLORREF bottom);
// A label over a panel's gradient; wrap: the text breaks between words.
HWND createLabel(HWND panel, const std::string& text, const shell::Rect& at, HFONT font,
                 COLORREF colour, bool wrap);
HWND createButton(HWND parent, int id, const std::string& text, const shell::Rect& at,
                  HFONT font, Glyph glyph);

// Draws one of the buttons above (WM_DRAWITEM).
void drawButton(const DRAWITEMSTRUCT& item);

extern const wchar_t* const kPanelClass;
extern const wchar_t* const kLabelClass;

}  // namespace qv::win32
