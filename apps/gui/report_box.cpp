#include "apps/gui/report_box.h"

#include <cmath>

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>

namespace qv::gui {

ReportBox::ReportBox(Icon icon, const QString& caption, const QString& text, QWidget* parent)
    : QMessageBox(icon, caption, text, QMessageBox::Ok, parent) {}

void ReportBox::setReport(const QString& report) {
    if (report.isEmpty()) return;
    setDetailedText(report);
    fitReport();
}

QTextEdit* ReportBox::reportArea() const {
    return detailedText().isEmpty() ? nullptr : findChild<QTextEdit*>();
}

// QMessageBox gives its details a fixed 100 pixels of height and the width of the message, and
// wraps them: a report line such as "ASIGNOMT: 25 registros escritos" broke in two and six lines
// needed scrolling. The area is sized here to the report itself.
void ReportBox::fitReport() {
    QTextEdit* area = reportArea();
    if (!area) return;
    area->ensurePolished();  // the font and the frame as they will be drawn
    area->setLineWrapMode(QTextEdit::NoWrap);

    const QStringList lines = detailedText().split(QLatin1Char('\n'));
    const QFontMetrics metrics(area->document()->defaultFont());
    int longest = 0;
    for (const QString& line : lines) longest = qMax(longest, metrics.horizontalAdvance(line));

    const QScreen* where = screen() ? screen() : QGuiApplication::primaryScreen();
    const QRect available = where ? where->availableGeometry() : QRect(0, 0, 1024, 768);
    const QMargins margins = area->contentsMargins();  // the frame's included
    const int frame = qMax(margins.left() + margins.right(), margins.top() + margins.bottom()) +
                      2 * int(std::ceil(area->document()->documentMargin()));
    const int scrollBar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    const bool scrollsDown = lines.size() > kShownLines;
    // A report that fits needs no bar down its side; one that the area shows while it is
    // still being laid out would take the room of the longest line.
    area->setVerticalScrollBarPolicy(scrollsDown ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // A few pixels to spare: the text's own layout rounds up what the metrics give.
    constexpr int kSpare = 4;

    const int widest = int(available.width() * kScreenShare);
    int width = longest + frame + kSpare + (scrollsDown ? scrollBar : 0);
    const bool scrollsAcross = width > widest;
    width = qMin(width, widest);
    const int shown = int(qMin<qsizetype>(lines.size(), kShownLines));
    int height = shown * metrics.lineSpacing() + frame + kSpare + (scrollsAcross ? scrollBar : 0);
    // The message and the buttons need the rest of the screen's height.
    height = qMin(height, int(available.height() * 0.6));

    area->setMinimumSize(width, height);
    area->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The area stands in a holder of QMessageBox's own, which must grow with the box too.
    if (QWidget* holder = area->parentWidget(); holder && holder != this)
        holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ReportBox::showEvent(QShowEvent* event) {
    // The style has polished the fonts by now.
    fitReport();
    // Enter presses the button that has the focus, whichever it is.
    for (QPushButton* button : findChildren<QPushButton*>()) button->setAutoDefault(true);
    QMessageBox::showEvent(event);
    allowResizing();
}

// QMessageBox fixes its size each time it lays itself out (when shown, and when the details are
// shown or hidden). Whatever fixed it, the box is let grow again from there.
bool ReportBox::event(QEvent* event) {
    const bool handled = QMessageBox::event(event);
    if (isVisible() && minimumSize() == maximumSize() && !detailedText().isEmpty()) allowResizing();
    return handled;
}

void ReportBox::allowResizing() {
    if (!isVisible() || detailedText().isEmpty()) return;
    setMinimumSize(size());
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    setSizeGripEnabled(true);
}

}  // namespace qv::gui
