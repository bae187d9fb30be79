// Making the window a child of the timetabler's window, given the host's native handle.
#pragma once
#include <cstdint>
#include <memory>

#include <QString>
#include <QWindow>

class QWidget;

namespace qv::gui {

class Embedder {
public:
    virtual ~Embedder() = default;
    // Empty when a window with that handle exists; otherwise the reason, for the user (UTF-8).
    virtual QString hostProblem(std::uint64_t handle) = 0;
    // Reparents the widget's native window into the host. The widget is already frameless.
    virtual void embed(QWidget& widget, std::uint64_t handle) = 0;
    // Gives the widget back to the desktop before it is destroyed.
    virtual void release(QWidget& widget) = 0;
};

// X11: the handle is a window id of the X server the application is connected to.
// It owns the host's stand-in QWindow: one at a time, so not copied.
class X11Embedder : public Embedder {
public:
    X11Embedder() = default;
    ~X11Embedder() override;
    X11Embedder(const X11Embedder&) = delete;
    X11Embedder& operator=(const X11Embedder&) = delete;

    QString hostProblem(std::uint64_t handle) override;
    // Embedding again moves the widget into the new host and lets the earlier one go.
    void embed(QWidget& widget, std::uint64_t handle) override;
    void release(QWidget& widget) override;

private:
    std::unique_ptr<QWindow> host_;
};

// Whether a window with that id exists on the X server named by the environment (DISPLAY).
// False also when no X server can be reached.
bool x11WindowExists(std::uint64_t id);

}  // namespace qv::gui
