// Answers the program's dialogs from a script and remembers what was asked,
// so that no test or benchmark ever waits on a person.
#pragma once

#include <QDialog>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/dialogs.h"

namespace velmora::test {

// Answers the window's dialogs from a script and remembers what was asked.
class ScriptedDialogs final : public DialogService {
  public:
    struct Shown {
        QString text, caption;
        Icon icon;
        Buttons buttons;
        bool waited = true;  // false: shown without waiting for an answer
    };
    std::vector<Shown> messages;
    std::deque<Answer> answers;                    // Ok when empty
    std::deque<std::optional<QString>> fileNames;  // cancelled when empty
    std::vector<QString> fileDialogFilters;
    // A typed save dialog: the type the user leaves chosen (the one offered
    // first when empty), and what each such dialog offered.
    std::deque<int> chosenTypes;
    struct SaveOffer {
        std::vector<FileType> types;
        int selected;
    };
    std::vector<SaveOffer> saveOffers;
    int dialogsShown = 0;
    std::function<void(QDialog&)> onExec;  // runs while a dialog is "open"
    std::function<void(const Shown&)> onMessage;

    Answer message(QWidget*, const QString& text, const QString& caption, Icon icon,
                   Buttons buttons) override {
        messages.push_back({text, caption, icon, buttons});
        if (onMessage) onMessage(messages.back());
        if (answers.empty()) return Answer::Ok;
        const Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    void notify(QWidget*, const QString& text, const QString& caption, Icon icon) override {
        messages.push_back({text, caption, icon, Buttons::Ok, false});
        if (onMessage) onMessage(messages.back());
    }
    std::optional<QString> openFileName(QWidget*, const QString& filter,
                                        const QString& suffix) override {
        return nextFile(filter, suffix);
    }
    std::optional<QString> saveFileName(QWidget*, const QString& filter,
                                        const QString& suffix) override {
        return nextFile(filter, suffix);
    }
    std::optional<SaveChoice> saveFileChoice(QWidget*, const std::vector<FileType>& types,
                                             int selected) override {
        saveOffers.push_back({types, selected});
        QString all;
        for (const FileType& type : types)
            all += (all.isEmpty() ? QString() : QStringLiteral(";;")) + type.filter;
        const auto path = nextFile(all, types.at(std::size_t(selected)).suffix);
        int type = selected;
        if (!chosenTypes.empty()) {
            type = chosenTypes.front();
            chosenTypes.pop_front();
        }
        if (!path) return std::nullopt;
        return SaveChoice{*path, type};
    }
    void exec(QDialog& dialog) override {
        ++dialogsShown;
        if (onExec) onExec(dialog);
    }
    // Every progress report of every transfer: {done, total}.
    std::vector<std::pair<int, int>> progressReports;
    int progressBoxes = 0;
    std::unique_ptr<ProgressBox> progress(QWidget*, const QString&) override {
        struct Box final : ProgressBox {
            ScriptedDialogs* owner;
            explicit Box(ScriptedDialogs* o) : owner(o) {}
            void setProgress(int done, int total) override {
                owner->progressReports.emplace_back(done, total);
            }
        };
        ++progressBoxes;
        return std::make_unique<Box>(this);
    }

  private:
    std::optional<QString> nextFile(const QString& filter, const QString& suffix) {
        fileDialogFilters.push_back(filter + QLatin1Char('|') + suffix);
        if (fileNames.empty()) return std::nullopt;
        const bool chosen = fileNames.front().has_value();
        const QString name = chosen ? *fileNames.front() : QString();
        fileNames.pop_front();
        return chosen ? std::optional<QString>(name) : std::nullopt;
    }
};

}  // namespace velmora::test
