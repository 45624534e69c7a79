#include "app/screenshots.h"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "app/about_box.h"
#include "app/channel_settings_dialog.h"
#include "app/language.h"
#include "app/main_window.h"
#include "app/panels/recorder_panel.h"
#include "app/voice_channel_dialog.h"
#include "app/widgets/record_view.h"
#include "audio/pcm_wav.h"
#include "recorder/recorder_steps.h"

namespace velmora {

namespace {

constexpr int kSettleMs = 400;  // long enough for a popup to be drawn

// A menu is a window of its own: take the screen under the main window and
// the menus (their frames, on the screen) together.
void grabScreen(const QWidget& window, const QRect& popups, const QString& path) {
    const QRect area = window.frameGeometry().united(popups).adjusted(0, 0, 4, 4);
    QScreen* screen = window.screen();
    screen->grabWindow(0, area.x(), area.y(), area.width(), area.height()).save(path);
}

// Twelve seconds of something like speech: syllables of a buzzing voice,
// each swelling and fading, with pauses between the words.
std::vector<std::int16_t> speechLikeSound(int rate) {
    std::vector<std::int16_t> samples(std::size_t(12 * rate), 0);
    const int syllablesMs[][2] = {{300, 520},   {600, 760},   {820, 1100},    {1600, 1800},
                                  {1850, 2150}, {2250, 2400}, {3200, 3500},   {3560, 3700},
                                  {4400, 4650}, {4700, 5000}, {5100, 5250},   {6000, 6300},
                                  {6400, 6550}, {7300, 7700}, {7800, 7950},   {8800, 9100},
                                  {9150, 9400}, {9450, 9800}, {10600, 10900}, {11000, 11300}};
    int loudness = 0;
    for (const auto& syllable : syllablesMs) {
        const int from = syllable[0] * rate / 1000;
        const int to = syllable[1] * rate / 1000;
        const double peak = 0.45 + 0.5 * ((loudness++ * 7) % 10) / 10.0;
        for (int i = from; i < to; ++i) {
            const double t = double(i) / rate;
            const double swell = std::sin(M_PI * (i - from) / double(to - from));
            const double voice = 0.6 * std::sin(2 * M_PI * 140 * t) +
                                 0.3 * std::sin(2 * M_PI * 280 * t) +
                                 0.1 * std::sin(2 * M_PI * 910 * t);
            samples[std::size_t(i)] = std::int16_t(std::lround(30000 * peak * swell * voice));
        }
    }
    return samples;
}

}  // namespace

void takeScreenshots(MainWindow& form, const QString& directory) {
    QDir().mkpath(directory);
    auto file = [directory](const char* name) { return QDir(directory).filePath(name); };
    using Step = std::function<void()>;
    auto steps = std::make_shared<std::vector<Step>>();
    auto* message = new QMessageBox(
        QMessageBox::Critical, MainWindow::tr("Błąd portu szeregowego"),
        MainWindow::tr("Urządzenie portu %1 (%2) zostało odłączone. Połączenie zostało zamknięte.")
            .arg(QStringLiteral("COM1"), QStringLiteral("/dev/ttyUSB0")),
        QMessageBox::Ok, &form);
    // In English only the main window, beside the Polish pictures.
    const bool english = programLanguage() == Language::English;

    // A sequence of some forty records, as if opened, one change to it, and a
    // record current: the table and the timeline have something to show and
    // the menus something to undo. The timeline shows whatever the user's
    // settings say.
    steps->push_back([&form] {
        form.setTimelineShown(true);
        std::vector<RecordCells> demo;
        for (int k = 0; k < 40; ++k) {
            RecordCells cells{};
            for (int ch = 0; ch < kChannelCount; ++ch) {
                const double phase = k * (0.16 + 0.03 * ch) + ch;
                cells[std::size_t(ch)] = 150 + int(std::lround((45 - 3 * ch) * std::sin(phase)));
            }
            cells[kDelayCell] = 10 + 5 * (k % 4);
            demo.push_back(cells);
        }
        demo[25][2] = 228;  // beyond the sliders' range: red at the lane's top
        // A stretch that eases, one that goes in straight lines, the rest
        // jumps: the timeline shows the three.
        for (int k = 4; k < 20; ++k) demo[std::size_t(k)][kTransitionCell] = int(Transition::Ease);
        for (int k = 20; k < 32; ++k)
            demo[std::size_t(k)][kTransitionCell] = int(Transition::Linear);
        form.recorder().replaceRecords(std::move(demo), StepKind::Open);
        form.recorder().markSaved();
        form.newRecord();
        form.recorder().grid().setRow(12);
    });
    steps->push_back([&form, file, english] {
        form.grab().save(file(english ? "window-en.png" : "window.png"));
    });
    if (!english) {
        for (auto [menu, name] : {std::pair{form.menus().fileMenu, "menu-file.png"},
                                  std::pair{form.menus().editMenu, "menu-edit.png"},
                                  std::pair{form.menus().channelsMenu, "menu-channels.png"}}) {
            steps->push_back(
                [&form, menu = menu] { form.menuBar()->setActiveAction(menu->menuAction()); });
            steps->push_back([&form, menu = menu, path = file(name)] {
                grabScreen(form, menu->frameGeometry(), path);
                menu->close();
            });
        }
        // "Ruch" with the current record's transition open beside it.
        steps->push_back(
            [&form] { form.menuBar()->setActiveAction(form.menus().motionMenu->menuAction()); });
        steps->push_back([&form] {
            QMenu& motion = *form.menus().motionMenu;
            QAction* item = form.menus().recordTransitionMenu->menuAction();
            motion.setActiveAction(item);
            form.menus().recordTransitionMenu->popup(
                motion.mapToGlobal(motion.actionGeometry(item).topRight()));
        });
        steps->push_back([&form, file] {
            QMenu& record = *form.menus().recordTransitionMenu;
            grabScreen(form,
                       form.menus().motionMenu->frameGeometry().united(record.frameGeometry()),
                       file("menu-motion.png"));
            record.close();
            form.menus().motionMenu->close();
        });
        steps->push_back([&form] {
            form.menus().popupMenu->popup(form.recorderPanel().tablePointOnScreen(QPoint(120, 20)));
        });
        steps->push_back([&form, file] {
            grabScreen(form, form.menus().popupMenu->frameGeometry(), file("popup.png"));
            form.menus().popupMenu->close();
        });
        // The channel settings of a small animatronic head, some channels
        // named and limited, one reversed.
        auto channels = std::make_shared<std::unique_ptr<ChannelSettingsDialog>>();
        steps->push_back([&form, channels] {
            ChannelSettings demo = defaultChannelSettings();
            demo[0].name = QStringLiteral("Szczęka");
            demo[0].lowest = 110;
            demo[0].highest = 190;
            demo[1].name = QStringLiteral("Oczy lewo-prawo");
            demo[1].lowest = 100;
            demo[1].highest = 200;
            demo[1].reversed = true;
            demo[2].name = QStringLiteral("Powieki");
            demo[2].home = 180;
            demo[2].highest = 200;
            demo[3].name = QStringLiteral("Głowa");
            demo[3].lowest = 60;
            demo[3].highest = 240;
            demo[3].maxStep = 2;
            *channels = std::make_unique<ChannelSettingsDialog>(demo, &form);
            (*channels)->show();
        });
        steps->push_back([channels, file] {
            (*channels)->grab().save(file("channel-settings.png"));
            channels->reset();
        });
        // A voice on the timeline's sound lane, a second into the show, and
        // a jaw channel made from it previewed over channel 1.
        auto soundDir = std::make_shared<QTemporaryDir>();
        steps->push_back([&form, soundDir] {
            const QString path = soundDir->filePath(QStringLiteral("głos.wav"));
            constexpr int kRate = 16000;
            writePcmWav(path, kRate, 1, speechLikeSound(kRate));
            if (!form.sounds().loadSound(path)) return;
            form.recorder().attachSound({path, 1000});
        });
        steps->push_back(
            [&form] { form.menuBar()->setActiveAction(form.menus().soundMenu->menuAction()); });
        steps->push_back([&form, file] {
            grabScreen(form, form.menus().soundMenu->frameGeometry(), file("menu-sound.png"));
            form.menus().soundMenu->close();
        });
        auto voice = std::make_shared<std::unique_ptr<VoiceChannelDialog>>();
        steps->push_back([&form, voice] {
            const std::optional<Soundtrack>& sound = form.recorder().soundtrack();
            if (!sound) return;
            *voice = std::make_unique<VoiceChannelDialog>(form.recorder().channelSettings(), 1,
                                                          form.sounds().summary(), sound->offsetMs,
                                                          &form);
            QObject::connect(voice->get(), &VoiceChannelDialog::previewChanged, &form.sounds(),
                             &SoundCommands::voicePreview);
            (*voice)->previewNow();
            (*voice)->move(form.frameGeometry().topRight() + QPoint(8, 0));
            (*voice)->show();
        });
        steps->push_back([&form, voice, file] {
            if (!*voice) return;
            (*voice)->grab().save(file("voice-channel.png"));
            form.grab().save(file("window-sound.png"));
            voice->reset();
            emit form.sounds().voicePreview(0, {}, 1);
            form.recorder().removeSound();
        });
        steps->push_back([&form] { form.aboutBox().show(); });
        steps->push_back([&form, file] {
            form.aboutBox().grab().save(file("about.png"));
            form.aboutBox().hide();
        });
        steps->push_back([message] { message->show(); });
        steps->push_back([message, file] {
            message->grab().save(file("message.png"));
            message->hide();
        });
    }
    // Quitting closes the window, which would ask about the change above.
    steps->push_back([&form] {
        form.recorder().markSaved();
        QApplication::quit();
    });

    // One step per timer tick, so each popup is drawn before it is taken.
    auto next = std::make_shared<std::function<void(std::size_t)>>();
    *next = [steps, next](std::size_t i) {
        if (i >= steps->size()) return;
        (*steps)[i]();
        QTimer::singleShot(kSettleMs, [next, i] { (*next)(i + 1); });
    };
    QTimer::singleShot(1000, [next] { (*next)(0); });
}

}  // namespace velmora
