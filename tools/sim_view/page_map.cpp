/*
 * Paints the page map and answers tooltips. A grey background shows through one-pixel gaps between
 * the cells, and each cell is filled by whether its page was written. The last page gets a red
 * ring around an inset fill. cellRect gives the geometry for painting, and pageAt inverts it for
 * hit tests. setPages repaints only when the bits or the last page change.
 */
#include "sim_view/page_map.h"

#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace velmora::sim {

namespace {
constexpr int kCell = 7;  // side of a page's square
constexpr int kPitch = kCell + 1;
constexpr int kMargin = 1;
const QColor kBlankColour(0xFF, 0xFF, 0xFF);
const QColor kWrittenColour(0x0A, 0x24, 0x6A);
const QColor kLastColour(0xE0, 0x20, 0x20);
const QColor kGridColour(0x80, 0x80, 0x80);
}  // namespace

PageMap::PageMap(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pageMap"));
}

void PageMap::setPages(const std::bitset<EepromStore::kPageCount>& written,
                       std::optional<int> last) {
    if (written == written_ && last == last_) return;
    written_ = written;
    last_ = last;
    update();
}

QSize PageMap::sizeHint() const {
    // Example width: 2 × 1 + 32 × 8 + 1 = 259; the extra 1 is the grid line after the last cell.
    return {2 * kMargin + kColumns * kPitch + 1, 2 * kMargin + kRows * kPitch + 1};
}

QRect PageMap::cellRect(int page) const {
    // Example: page 33 is column 1, row 1, so its top-left is (10, 10) and it spans 7 px each way.
    return {kMargin + 1 + (page % kColumns) * kPitch, kMargin + 1 + (page / kColumns) * kPitch,
            kCell, kCell};
}

std::optional<int> PageMap::pageAt(QPoint point) const {
    // Points left of or above the first cell truncate towards zero, e.g. x = 1 gives column 0,
    // hence the separate check against kMargin.
    const int column = (point.x() - kMargin - 1) / kPitch;
    const int row = (point.y() - kMargin - 1) / kPitch;
    if (point.x() <= kMargin || point.y() <= kMargin || column >= kColumns || row >= kRows)
        return std::nullopt;
    const int page = row * kColumns + column;
    // A point on a gap line falls in a column but outside its cell, e.g. x = 9 for column 0, whose
    // cell spans x 2 to 8.
    if (!cellRect(page).contains(point)) return std::nullopt;
    return page;
}

void PageMap::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(QRect(kMargin, kMargin, kColumns * kPitch + 1, kRows * kPitch + 1),
                     kGridColour);
    for (int page = 0; page < int(EepromStore::kPageCount); ++page)
        painter.fillRect(cellRect(page),
                         written_.test(std::size_t(page)) ? kWrittenColour : kBlankColour);
    if (last_) {
        // Wider than its cell, so it shows on a written page and a blank one.
        const QRect cell = cellRect(*last_);
        // One pixel beyond the cell on each side, then the inner 3×3 refilled, leaving a red ring
        // two pixels wide inside the cell and one outside.
        painter.fillRect(cell.adjusted(-1, -1, 1, 1), kLastColour);
        painter.fillRect(cell.adjusted(2, 2, -2, -2),
                         written_.test(std::size_t(*last_)) ? kWrittenColour : kBlankColour);
    }
}

bool PageMap::event(QEvent* e) {
    if (e->type() != QEvent::ToolTip) return QWidget::event(e);
    auto* help = static_cast<QHelpEvent*>(e);
    const std::optional<int> page = pageAt(help->pos());
    if (!page) {
        QToolTip::hideText();
        // Handled as an ignored event: any tooltip left from a cell is hidden.
        e->ignore();
        return true;
    }
    QString text = QStringLiteral("Strona %1: %2")
                       .arg(*page)
                       .arg(written_.test(std::size_t(*page)) ? QStringLiteral("zapisana")
                                                              : QStringLiteral("niezapisana"));
    // An optional compare, false while no page has been asked for.
    if (page == last_) text += QStringLiteral(", ostatnio wymieniana");
    QToolTip::showText(help->globalPos(), text, this);
    return true;
}

}  // namespace velmora::sim
