#include "apps/gui/focus_style.h"

#include <QApplication>
#include <QPainter>
#include <QPen>
#include <QStyleOptionButton>

namespace qv::gui {

void FocusStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
    if (element != CE_PushButton || !button || !(button->state & State_HasFocus)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The button as if it had no focus: only the default button keeps its outline.
    QStyleOptionButton plain(*button);
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawControl(element, &plain, painter, widget);
    // Then the mark, in dots of the button's text colour: legible wherever the text is.
    painter->save();
    painter->setPen(QPen(button->palette.color(QPalette::ButtonText), 1, Qt::DotLine));
    painter->setBrush(Qt::NoBrush);
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->drawRect(subElementRect(SE_PushButtonFocusRect, button, widget).adjusted(0, 0, -1, -1));
    painter->restore();
}

void installFocusStyle() { QApplication::setStyle(new FocusStyle); }

}  // namespace qv::gui
