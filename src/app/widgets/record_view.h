#pragma once

#include <QTableView>

namespace velmora {

class RecordGrid;

// The record table on screen: a fixed header row and number column, the
// whole current row highlighted, range selection, no typing. It reports the
// user's presses, releases and keyboard moves to the RecordGrid, which owns
// the current row and raises the click event; a right click opens the pop-up
// menu and keeps the row.
class RecordView : public QTableView {
    Q_OBJECT
  public:
    RecordView(QWidget* parent, RecordGrid& grid);
    // Shows `row` (1-based) as current and scrolls it into view.
    void showCurrentRow(int row);
    // The text over the number column.
    QString cornerText;

  signals:
    // Rows are 1-based: a left press on a record, its release, a keyboard
    // move to another row.
    void rowPressed(int row);
    void rowReleased();
    void rowKeyMoved(int row);
    void popupRequested(const QPoint& globalPos);

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int gridRowAt(const QPoint& pos) const;  // 1-based, 0 when none
    void selectRange(int from, int to);

    RecordGrid& grid_;
    QWidget* corner_ = nullptr;
    bool pressed_ = false;
    int anchor_ = 1;
};

}  // namespace velmora
