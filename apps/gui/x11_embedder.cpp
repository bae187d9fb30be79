#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "apps/gui/embedder.h"
#include "shell/form.h"

namespace qv::gui {

X11Embedder::~X11Embedder() = default;

QString X11Embedder::hostProblem(std::uint64_t handle) {
    const QString hex = QString::number(handle, 16).toUpper();
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return QStringLiteral("No se puede incluir la ventana en la de Quorvel (%1): esta sesión "
                              "no usa X11. El programa se abre en su propia ventana.")
            .arg(hex);
    if (!x11WindowExists(handle)) return QString::fromStdString(shell::noSuchHostMessage(handle));
    return {};
}

void X11Embedder::embed(QWidget& widget, std::uint64_t handle) {
    std::unique_ptr<QWindow> host(QWindow::fromWinId(static_cast<WId>(handle)));
    widget.winId();  // the native window, so that it can be reparented
    widget.windowHandle()->setParent(host.get());
    // The earlier host goes only now that it no longer holds the widget's window, which it
    // would destroy with it.
    host_ = std::move(host);
}

void X11Embedder::release(QWidget& widget) {
    // The foreign window owns its Qt children: take ours back before either goes.
    if (QWindow* own = widget.windowHandle()) own->setParent(nullptr);
}

}  // namespace qv::gui
