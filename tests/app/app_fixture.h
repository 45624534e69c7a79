#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/panels/board_panel.h"
#include "app/panels/clock_panel.h"
#include "app/panels/connection_panel.h"
#include "app/panels/recorder_panel.h"
#include "app/panels/slider_panel.h"
#include "app/widgets/channel_slider.h"
#include "app/widgets/delay_field.h"
#include "app/widgets/port_button.h"
#include "app/widgets/record_view.h"
#include "app/window_settings.h"
#include "support/fake_port.h"
#include "support/numbered_records.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pacer.h"

namespace velmora::test {

// A main window on the virtual clock whose ports are fake ones.
struct WindowFixture {
    VirtualPacer pacer;
    ScriptedDialogs dialogs;
    std::vector<std::string> opened;
    bool failOpen = false;
    QTime now{12, 0, 0};  // the local time of day the window reads
    // The settings the window keeps (its recent files), never the user's.
    QTemporaryDir settingsDir;
    QString settingsFile = settingsDir.filePath(QStringLiteral("velmora.ini"));
    std::unique_ptr<MainWindow> window;

    std::unique_ptr<QSettings> settings() const {
        return std::make_unique<QSettings>(settingsFile, QSettings::IniFormat);
    }
    std::optional<bool> rememberedTimeline() const { return rememberedTimelineShown(*settings()); }

    // `timeline`: whether the timeline showed when the program last ran;
    // none, as at a first start.
    explicit WindowFixture(std::optional<bool> timeline = std::nullopt) {
        if (timeline) rememberTimelineShown(*settings(), *timeline);
        WindowServices services;
        services.settings = [this] { return settings(); };
        services.pacer = &pacer;
        services.dialogs = &dialogs;
        services.timeOfDay = [this] { return now; };
        for (int n = 1; n <= 4; ++n)
            services.portNames.setOverride(n, "/dev/fake" + std::to_string(n));
        services.openPort = [this](const std::string& device,
                                   OpenFailure& why) -> std::unique_ptr<BytePort> {
            opened.push_back(device);
            if (failOpen) {
                why = {OpenFailureKind::NoPermission, "Permission denied"};
                return nullptr;
            }
            return std::make_unique<FakePort>(pacer);
        };
        window = std::make_unique<MainWindow>(std::move(services));
        // Pending UI events run inside the loops' pumps, as they do for real.
        pacer.onPump = [] { QCoreApplication::processEvents(); };
    }

    void connect() { window->toggleConnection(); }
    // The port the window has open.
    FakePort& port() { return *static_cast<FakePort*>(window->link().port()); }
    // Bytes written since the last call.
    std::vector<std::uint8_t> takeWritten() {
        auto* port = static_cast<FakePort*>(window->link().port());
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

// The window's controls, found as tools find them: by object name.
template <typename T>
T* control(const MainWindow& w, const QString& name) {
    T* found = w.findChild<T*>(name);
    if (!found) qFatal("no control named %s", qPrintable(name));
    return found;
}
inline ChannelSlider* slider(const MainWindow& w, int channel) {
    return control<ChannelSlider>(w, QStringLiteral("slider%1").arg(channel));
}
inline QCheckBox* recBox(const MainWindow& w, int channel) {
    return control<QCheckBox>(w, QStringLiteral("recBox%1").arg(channel));
}
inline QLineEdit* readout(const MainWindow& w, int channel) {
    return control<QLineEdit>(w, QStringLiteral("readout%1").arg(channel));
}
inline DelayField* delayField(const MainWindow& w) {
    return control<DelayField>(w, QStringLiteral("delayField"));
}
inline QCheckBox* loopBox(const MainWindow& w) {
    return control<QCheckBox>(w, QStringLiteral("loopBox"));
}
inline RecordView* recordView(const MainWindow& w) {
    return control<RecordView>(w, QStringLiteral("recordView"));
}
inline QPushButton* button(const MainWindow& w, const char* objectName) {
    return control<QPushButton>(w, QString::fromLatin1(objectName));
}
inline QLineEdit* recordCountField(const MainWindow& w) {
    return control<QLineEdit>(w, QStringLiteral("recordCountField"));
}
inline PortButton* portButton(const MainWindow& w, int n) {
    return control<PortButton>(w, QStringLiteral("portButton%1").arg(n));
}
inline std::array<PortButton*, 4> portButtons(const MainWindow& w) {
    return {portButton(w, 1), portButton(w, 2), portButton(w, 3), portButton(w, 4)};
}
inline QLabel* clockLabel(const MainWindow& w) {
    return control<QLabel>(w, QStringLiteral("clockLabel"));
}
inline QTimer* clockTimer(const MainWindow& w) {
    return control<QTimer>(w, QStringLiteral("clockTimer"));
}

// Puts `n` records into the window's table as an opened file would: channel
// c of record k is 100 + 10k + c, the delay `delay`; nothing unsaved.
inline void fillRecords(MainWindow& w, int n, int delay = 1) {
    w.recorder().appendRecords(numberedRecords(n, delay));
    w.recorder().markSaved();
}

// Runs `action` once, inside a pump of a running playback, when the
// highlight is on `row`; then stops the playback. The window needs records.
inline void duringPlayback(WindowFixture& f, int row, const std::function<void()>& action) {
    MainWindow& w = *f.window;
    bool done = false;
    const auto previous = f.pacer.onPump;
    f.pacer.onPump = [&] {
        if (previous) previous();
        if (done || w.recorder().grid().row() != row) return;
        done = true;
        action();
        w.stop();
    };
    w.play();
    f.pacer.onPump = previous;
    QVERIFY2(done, "playback never reached the row");
}

// A sequence file of one record (every channel 200, delay 1) in `dir`.
inline QString oneRecordFile(const QTemporaryDir& dir) {
    const QString path = dir.filePath(QStringLiteral("one.vlm"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(kOneRecordFile, kOneRecordFileSize);
    return path;
}

}  // namespace velmora::test
