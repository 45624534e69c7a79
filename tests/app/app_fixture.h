#pragma once

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QString>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/dialogs.h"
#include "support/fake_port.h"
#include "app/form1.h"
#include "support/virtual_pacer.h"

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

// A main window on the virtual clock whose ports are fake ones.
struct FormFixture {
    VirtualPacer pacer;
    ScriptedDialogs dialogs;
    std::vector<std::string> opened;
    bool failOpen = false;
    QTime now{12, 0, 0};  // the local time of day the window reads
    std::unique_ptr<TForm1> form;

    FormFixture() {
        FormServices services;
        services.pacer = &pacer;
        services.dialogs = &dialogs;
        services.timeOfDay = [this] { return now; };
        for (int n = 1; n <= 4; ++n)
            services.portNames.setOverride(n, "/dev/fake" + std::to_string(n));
        services.openPort = [this](const std::string& device,
                                   std::string& why) -> std::unique_ptr<BytePort> {
            opened.push_back(device);
            if (failOpen) {
                why = "Permission denied";
                return nullptr;
            }
            return std::make_unique<FakePort>(pacer);
        };
        form = std::make_unique<TForm1>(std::move(services));
        // Pending UI events run inside the loops' pumps, as they do for real.
        pacer.onPump = [] { QCoreApplication::processEvents(); };
    }

    void connect() { form->Button1Click(); }
    // Bytes written since the last call.
    std::vector<std::uint8_t> takeWritten() {
        auto* port = static_cast<FakePort*>(form->link.port.get());
        if (!port) return {};
        auto all = port->written();
        if (seen_ > all.size()) seen_ = 0;  // a new port since the last call
        std::vector<std::uint8_t> fresh(all.begin() + long(seen_), all.end());
        seen_ = all.size();
        return fresh;
    }

  private:
    std::size_t seen_ = 0;
};

// Puts `n` records into the window's table as a loaded file would: channel c
// of record k is 100 + 10k + c, the delay `delay`; Play, Begin, End enabled.
inline void fillRecords(TForm1& w, int n, int delay = 1) {
    for (int k = 1; k <= n; ++k) {
        w.grid.table().appendRecordRow();
        for (int c = 1; c <= 8; ++c) w.grid.table().write(k, c, 100 + 10 * k + c);
        w.grid.table().write(k, 9, delay);
    }
    if (n > 0)
        for (QPushButton* b : {w.BitBtn1, w.BitBtn3, w.BitBtn5}) b->setEnabled(true);
}

}  // namespace velmora::test
