// The look of the keyboard focus on push buttons, for the windows and their dialogs: a dotted
// rectangle inside the button that has the focus, drawn whenever it has it, and nothing else.
// The platform's own style (Fusion) marks a focused button with the very outline of the default
// button, so that a window seemed to have two defaults.
#pragma once
#include <QProxyStyle>

class QApplication;

namespace qv::gui {

class FocusStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

// Puts FocusStyle over the application's style.
void installFocusStyle();

}  // namespace qv::gui
