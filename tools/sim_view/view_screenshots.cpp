/*
 * Drives a scripted host session against the simulated board and photographs the result.
 * takeViewScreenshots queues page writes and reads built from kDemo through the LineServer at
 * once. It then schedules frames on timers tied to the window, and a final timer grabs the window,
 * sets it beside window.png when that image exists, and quits the application. Each message is a
 * byte vector closed by withCheck; framed and sideBySide only compose images.
 */
#include "sim_view/view_screenshots.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>
#include <array>
#include <memory>
#include <vector>

#include "recorder/record_table.h"
#include "sim/line_decoder.h"
#include "sim/line_server.h"
#include "sim_view/sim_view_window.h"
#include "storage/eeprom_image.h"

namespace velmora::sim {

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr int kFrames = 25;
constexpr int kFrameMs = 20;
constexpr int kSettleMs = 400;
// The main window's caption as window.png shows it.
const QString kMainTitle = QStringLiteral("Program obsługi Velmora");

// The sequence the main window's picture holds.
const std::vector<RecordCells> kDemo = {{160, 140, 150, 150, 140, 150, 180, 150, 1},
                                        {150, 140, 160, 150, 120, 150, 180, 150, 25},
                                        {160, 140, 150, 150, 140, 150, 180, 150, 50},
                                        {170, 140, 140, 150, 160, 150, 180, 150, 75}};

Bytes withCheck(Bytes bytes) {
    // Closes a message with the byte xorOf returns for every byte before it.
    bytes.push_back(xorOf(bytes.data(), bytes.size()));
    return bytes;
}

Bytes pageRequest(char command, int page, const EepromPage* data = nullptr) {
    // Layout: 'E', the command, the page number's high byte then low byte (page 300 gives 0x01,
    // 0x2C), the page's bytes for a write, then the check byte.
    Bytes b{'E', std::uint8_t(command), std::uint8_t(page >> 8), std::uint8_t(page & 0xFF)};
    if (data) b.insert(b.end(), data->begin(), data->end());
    return withCheck(b);
}

// Channel values part of the way from the first record to the last.
Bytes frameBetween(double part) {
    Bytes b;
    for (int ch = 0; ch < 8; ++ch) {
        const auto c = std::size_t(ch);
        // A linear step, truncated to an int. At part 0.5, channel 0 goes from 160 toward 170 and
        // lands on 165; channel 4 goes from 140 toward 160 and lands on 150.
        const int value = int(kDemo.front()[c] + part * (kDemo.back()[c] - kDemo.front()[c]));
        // Halved and kept to seven bits, with bit 7 set on every channel except the first. So 165
        // on channel 0 becomes 82, and 150 on channel 4 becomes 75 | 0x80.
        b.push_back(std::uint8_t(((value / 2) & 0x7F) | (ch ? 0x80 : 0)));
    }
    return withCheck(b);
}

void hostSends(LineServer& server, Bytes bytes) {
    // The bytes move into the task, which the server runs with the board and a time.
    server.post(
        [bytes = std::move(bytes)](Board& board, double now) { board.receive(bytes, now); });
}

// A window as a desktop shows it: a caption bar over its picture.
QImage framed(const QImage& picture, const QString& title, const QFont& font) {
    constexpr int kCaption = 18;
    // Four pixels wider and 22 taller than the picture: a 2-pixel border all round plus the
    // 18-pixel caption.
    QImage out(picture.width() + 4, picture.height() + kCaption + 4, QImage::Format_RGB32);
    QPainter p(&out);
    p.fillRect(out.rect(), QColor(0xD4, 0xD0, 0xC8));
    p.setPen(Qt::white);
    p.drawLine(0, 0, out.width() - 1, 0);
    p.drawLine(0, 0, 0, out.height() - 1);
    p.setPen(QColor(0x40, 0x40, 0x40));
    p.drawLine(out.width() - 1, 0, out.width() - 1, out.height() - 1);
    p.drawLine(0, out.height() - 1, out.width() - 1, out.height() - 1);
    const QRect caption(2, 2, out.width() - 4, kCaption);
    QLinearGradient gradient(caption.topLeft(), caption.topRight());
    gradient.setColorAt(0, QColor(0x0A, 0x24, 0x6A));
    gradient.setColorAt(1, QColor(0xA6, 0xCA, 0xF0));
    p.fillRect(caption, gradient);
    QFont bold = font;
    bold.setBold(true);
    p.setFont(bold);
    p.setPen(Qt::white);
    p.drawText(caption.adjusted(4, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, title);
    p.drawImage(2, 2 + kCaption, picture);
    return out;
}

QImage sideBySide(const QImage& left, const QImage& right) {
    constexpr int kGap = 16;
    // A 16-pixel gap on every side and between the two pictures, so two 400-wide pictures give an
    // image 848 pixels wide.
    QImage out(left.width() + right.width() + 3 * kGap,
               std::max(left.height(), right.height()) + 2 * kGap, QImage::Format_RGB32);
    out.fill(QColor(0x3A, 0x6E, 0xA5));
    QPainter p(&out);
    p.drawImage(kGap, kGap, left);
    p.drawImage(2 * kGap + left.width(), kGap, right);
    return out;
}

}  // namespace

void takeViewScreenshots(SimViewWindow& window, LineServer& server, const QString& directory) {
    QDir().mkpath(directory);
    const QDir dir(directory);

    // The upload, then the download's reads, as the program makes them.
    RecordTable table;
    table.appendRecords(kDemo);
    const UploadPlan plan = planUpload(table, false);
    for (std::size_t page = 0; page < plan.pages.size(); ++page)
        hostSends(server, pageRequest('W', int(page), &plan.pages[page]));
    // The reads are queued only after every write, in the same page order.
    for (std::size_t page = 0; page < plan.pages.size(); ++page)
        hostSends(server, pageRequest('R', int(page)));

    // Then the sliders move from the first record to the last, a frame each 20 ms.
    for (int i = 1; i <= kFrames; ++i)
        QTimer::singleShot(i * kFrameMs, &window,
                           [&server, i] { hostSends(server, frameBetween(double(i) / kFrames)); });

    // Frame i fires at i × 20 ms, from 20 to 500 ms, with part running from 0.04 to 1, so the last
    // frame matches the last record. This timer fires at 25 × 20 + 400 = 900 ms. All these timers
    // use the window as context, so none fire once it is destroyed, while server is captured by
    // reference and has to outlive them.
    QTimer::singleShot(kFrames * kFrameMs + kSettleMs, &window, [&window, dir] {
        const QImage view = window.grab().toImage();
        view.save(dir.filePath(QStringLiteral("sim-view.png")));
        const QImage main(dir.filePath(QStringLiteral("window.png")));
        // Without window.png, only sim-view.png is written.
        if (!main.isNull()) {
            const QImage both = sideBySide(framed(main, kMainTitle, window.font()),
                                           framed(view, window.windowTitle(), window.font()));
            both.save(dir.filePath(QStringLiteral("side-by-side.png")));
        }
        // Quits whichever images were saved.
        QApplication::quit();
    });
}

}  // namespace velmora::sim
