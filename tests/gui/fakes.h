// Stand-ins for the user and the platform: a prompter that answers from a script and records
// what it was shown, an embedder that only records, and a help opener that only records.
#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <QString>
#include <QWidget>

#include "apps/gui/embedder.h"
#include "apps/gui/help_opener.h"
#include "apps/gui/prompter.h"

namespace qv::gui::test {

struct Shown {
    QString kind;  // "message" or "error"
    QString caption;
    QString text;
    QString details;
};

class ScriptedPrompter : public Prompter {
public:
    std::deque<std::optional<QString>> answers;  // one per dialog; none left: cancel
    std::vector<FileRequest> requests;
    std::vector<Shown> shown;
    std::function<void()> onShow;  // called as each box is shown

    std::optional<QString> openFile(QWidget*, const FileRequest& request) override {
        requests.push_back(request);
        if (answers.empty()) return std::nullopt;
        // Taken apart rather than copied whole: GCC takes a copied optional<QString> for one
        // that may be uninitialised.
        const bool chosen = answers.front().has_value();
        const QString path = chosen ? *answers.front() : QString();
        answers.pop_front();
        if (!chosen) return std::nullopt;
        return path;
    }
    void message(QWidget*, const QString& caption, const QString& text,
                 const QString& details) override {
        shown.push_back({QStringLiteral("message"), caption, text, details});
        if (onShow) onShow();
    }
    void error(QWidget*, const QString& caption, const QString& text) override {
        shown.push_back({QStringLiteral("error"), caption, text, {}});
        if (onShow) onShow();
    }
    bool choosePage = false;        // the answer to a message that offers the timetable's page
    std::vector<QString> pageButtons;  // the caption of that offer, per message
    bool messageOfferingPage(QWidget*, const QString& caption, const QString& text, const QString& details,
                             const QString& pageButton) override {
        shown.push_back({QStringLiteral("message"), caption, text, details});
        pageButtons.push_back(pageButton);
        if (onShow) onShow();
        return choosePage;
    }

    QStringList texts() const {
        QStringList list;
        for (const auto& s : shown) list << s.text;
        return list;
    }
};

class RecordingEmbedder : public Embedder {
public:
    QString problem;  // what hostProblem answers
    std::vector<std::uint64_t> embedded;
    bool framelessWhenEmbedded = false;

    QString hostProblem(std::uint64_t) override { return problem; }
    void embed(QWidget& widget, std::uint64_t handle) override {
        embedded.push_back(handle);
        framelessWhenEmbedded = widget.windowFlags().testFlag(Qt::FramelessWindowHint);
    }
    void release(QWidget&) override {}
};

class RecordingHelp : public HelpOpener {
public:
    bool result = true;
    struct Call {
        QString file;
        std::optional<int> context;
    };
    std::vector<Call> calls;
    bool open(const QString& file, std::optional<int> context) override {
        calls.push_back({file, context});
        return result;
    }
};

}  // namespace qv::gui::test
