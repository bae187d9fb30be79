// The command-line front end shared by ferrondo-cli and maltesor-cli: the same driver and
// write-backs as the windows, with the messages on the terminal.
#pragma once
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/export_driver.h"
#include "shell/session.h"
#include "shell/window.h"

namespace qv::shell {

// Exit statuses of the command-line programs.
constexpr int kExitCompleted = 0;
constexpr int kExitMissing = 1;
constexpr int kExitFailed = 2;
constexpr int kExitUsage = 64;

// A window that answers the dialog with a file given in advance and prints what a window would
// show: messages on out, errors on err.
class ConsoleWindow : public Window {
public:
    ConsoleWindow(std::optional<std::string> file, std::ostream& out, std::ostream& err)
        : file_(std::move(file)), out_(out), err_(err) {}
    std::optional<std::string> chooseFile() override { return file_; }
    void showMessage(const std::string& text, const std::string& details) override;
    // The message and then the page's path, for the user to open.
    void showMessageOfferingPage(const std::string& text, const std::string& details,
                                 const std::string& page) override;
    void showError(const std::string& text) override;
    void setBusy(bool) override {}
    void disableButtons() override {}
    void close() override { closed_ = true; }
    bool closed() const { return closed_; }

private:
    std::optional<std::string> file_;
    std::ostream& out_;
    std::ostream& err_;
    bool closed_ = false;
};

struct CliProgram {
    std::string name;    // ferrondo-cli
    std::string title;   // Ferrondo
    std::string school;  // Gestión Aula
    BuilderFactory builders;
    std::function<Outcome(Session&)> importar;
};

int exitStatus(Outcome outcome);

// Parses the arguments (without the program name), runs and returns the exit status. When
// `document` is given, it receives the run's document rather than the document being freed
// here (see leaveToExit).
int runCli(const CliProgram& program, const std::vector<std::string>& args, std::ostream& out,
           std::ostream& err, std::unique_ptr<xml::Document>* document = nullptr);

// For a program about to end: keeps the document from being freed. The system takes the
// whole memory of the process back at once, where freeing a large tree node by node would
// take a good part of the run again. The document stays reachable to the end.
void leaveToExit(std::unique_ptr<xml::Document> document);

}  // namespace qv::shell
