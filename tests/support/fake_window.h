// A window for tests: answers the file dialog from a script and records what it was asked to
// show, so a test can check every message of a run.
#pragma once
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "shell/window.h"

namespace qv::test {

class FakeWindow : public shell::Window {
public:
    // Each dialog takes the next answer; nullopt is a cancelled dialog. With no answer left the
    // dialog is cancelled.
    std::deque<std::optional<std::string>> answers;

    // Each message box's text and its details, in step.
    std::vector<std::string> messages;
    std::vector<std::string> details;
    std::vector<std::string> errors;
    std::string offeredPage;  // the page the last "Proceso finalizado" offered, if any
    int dialogs = 0;
    bool busy = false;
    bool buttonsDisabled = false;
    int closed = 0;  // how many times the run closed the window: once at most

    std::optional<std::string> chooseFile() override {
        ++dialogs;
        if (answers.empty()) return std::nullopt;
        auto answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void showMessage(const std::string& text, const std::string& detail = {}) override {
        messages.push_back(text);
        details.push_back(detail);
    }
    void showMessageOfferingPage(const std::string& text, const std::string& detail,
                                 const std::string& page) override {
        showMessage(text, detail);
        offeredPage = page;
    }
    void showError(const std::string& text) override { errors.push_back(text); }
    void setBusy(bool b) override { busy = b; }
    void disableButtons() override { buttonsDisabled = true; }
    void close() override { ++closed; }
};

}  // namespace qv::test
