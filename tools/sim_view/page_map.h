#pragma once

#include <QWidget>
#include <bitset>
#include <optional>

#include "sim/eeprom_store.h"

namespace velmora::sim {

// The EEPROM's 512 pages as 16 rows of 32: which were written since the
// board started, and the one the host asked for last.
class PageMap : public QWidget {
    Q_OBJECT

  public:
    static constexpr int kColumns = 32;
    static constexpr int kRows = int(EepromStore::kPageCount) / kColumns;

    explicit PageMap(QWidget* parent = nullptr);

    void setPages(const std::bitset<EepromStore::kPageCount>& written, std::optional<int> last);
    // The page under a point of the widget; none between or beside the cells.
    std::optional<int> pageAt(QPoint point) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

  private:
    QRect cellRect(int page) const;

    std::bitset<EepromStore::kPageCount> written_;
    std::optional<int> last_;
};

}  // namespace velmora::sim
