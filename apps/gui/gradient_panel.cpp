/*
 * Paints a two-colour vertical gradient edged with one-pixel lines.
 */
#include "apps/gui/gradient_panel.h"

#include <QLinearGradient>
#include <QPainter>

namespace qv::gui {

GradientPanel::GradientPanel(QColor top, QColor bottom, QWidget* parent)
    : QWidget(parent), top_(top), bottom_(bottom) {}

void GradientPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // Spans the current height, so a resized panel still runs from top_ to bottom_.
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, top_);
    gradient.setColorAt(1, bottom_);
    painter.fillRect(rect(), gradient);
    // A raised edge, as the panels have always had.
    painter.setPen(top_.lighter(110));
    painter.drawLine(0, 0, width() - 1, 0);
    painter.drawLine(0, 0, 0, height() - 1);
    // Drawn second, so the dark edge takes the shared top-right and bottom-left corners.
    painter.setPen(bottom_.darker(130));
    painter.drawLine(width() - 1, 0, width() - 1, height() - 1);
    painter.drawLine(0, height() - 1, width() - 1, height() - 1);
}

}  // namespace qv::gui
