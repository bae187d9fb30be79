// What a run asks of the window that started it. The Qt windows, the command-line programs
// and the tests each implement it, so the same driver and write-backs run everywhere.
#pragma once
#include <optional>
#include <string>

namespace qv::shell {

class Window {
public:
    virtual ~Window() = default;

    // The open-file dialog ("Archivo XML", *.xml). nullopt when the user cancels.
    virtual std::optional<std::string> chooseFile() = 0;
    // A message box with one button, the program's title as caption; waits for the user.
    // Texts are UTF-8. details, when not empty, is shown apart from the text (the run's report).
    virtual void showMessage(const std::string& text, const std::string& details = {}) = 0;
    // "Proceso finalizado" of an import that also wrote the timetable's page (`page`, a path):
    // the message as showMessage shows it, offering to open the page in the browser. A window
    // that cannot open it shows the message alone.
    virtual void showMessageOfferingPage(const std::string& text, const std::string& details,
                                         const std::string& page) {
        (void)page;
        showMessage(text, details);
    }
    // The error box: a run stopped on an error.
    virtual void showError(const std::string& text) = 0;
    virtual void setBusy(bool busy) = 0;
    virtual void disableButtons() = 0;
    // Closes the main window (in the timetabler's mode this ends the program).
    virtual void close() = 0;
};

}  // namespace qv::shell
