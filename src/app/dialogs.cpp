/*
 * Provides DialogService with real Qt dialogs. Each modal method builds its dialog on the stack,
 * runs exec, and maps the result to the service's own enums or to an optional path, while notify
 * leaves a non-modal box that deletes itself when closed. The progress box stays hidden for its
 * first second of work and then shows an application-modal dialog that cannot be cancelled or
 * closed, pumping events at each update. errorBoxText decides whether a message gets a closing
 * full stop.
 */
#include "app/dialogs.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <algorithm>

namespace velmora {

namespace {
// None, and any value not listed, maps to NoIcon.
QMessageBox::Icon boxIcon(DialogService::Icon icon) {
    switch (icon) {
        case DialogService::Icon::Error:
            return QMessageBox::Critical;
        case DialogService::Icon::Information:
            return QMessageBox::Information;
        case DialogService::Icon::None:
            break;
    }
    return QMessageBox::NoIcon;
}
}  // namespace

DialogService::Answer QtDialogService::message(QWidget* parent, const QString& text,
                                               const QString& caption, Icon icon, Buttons buttons) {
    QMessageBox box(parent);
    box.setWindowTitle(caption);
    box.setText(text);
    box.setIcon(boxIcon(icon));
    switch (buttons) {
        case Buttons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case Buttons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case Buttons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case Buttons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // The Cancel text is set only here; an Ok and Cancel box keeps Qt's own text for
            // Cancel.
            box.button(QMessageBox::Cancel)
                ->setText(QCoreApplication::translate("DialogService", "Anuluj"));
            break;
    }
    // In the window's language whether or not Qt's own catalogue is there.
    if (QAbstractButton* yes = box.button(QMessageBox::Yes))
        yes->setText(QCoreApplication::translate("DialogService", "Tak"));
    if (QAbstractButton* no = box.button(QMessageBox::No))
        no->setText(QCoreApplication::translate("DialogService", "Nie"));
    // Any result other than Ok, Yes or No counts as Cancel.
    switch (box.exec()) {
        case QMessageBox::Ok:
            return Answer::Ok;
        case QMessageBox::Yes:
            return Answer::Yes;
        case QMessageBox::No:
            return Answer::No;
        default:
            return Answer::Cancel;
    }
}

void QtDialogService::notify(QWidget* parent, const QString& text, const QString& caption,
                             Icon icon) {
    // The box lives on the heap so that it can outlast this call; WA_DeleteOnClose frees it when
    // it is closed.
    auto* box = new QMessageBox(boxIcon(icon), caption, text, QMessageBox::Ok, parent);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
}

namespace {
// The first selected file is returned, or nothing when the dialog is cancelled or returns no file.
std::optional<QString> runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode,
                                     const QString& filter, const QString& suffix) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(mode);
    dialog.setNameFilter(filter);
    dialog.setDefaultSuffix(suffix);
    // An open dialog takes names that do not exist; the command reports them.
    dialog.setFileMode(QFileDialog::AnyFile);
    // The save dialog never asks about overwriting an existing file.
    if (mode == QFileDialog::AcceptSave) dialog.setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}
}  // namespace

std::optional<QString> QtDialogService::openFileName(QWidget* parent, const QString& filter,
                                                     const QString& defaultSuffix) {
    return runFileDialog(parent, QFileDialog::AcceptOpen, filter, defaultSuffix);
}

std::optional<QString> QtDialogService::saveFileName(QWidget* parent, const QString& filter,
                                                     const QString& defaultSuffix) {
    return runFileDialog(parent, QFileDialog::AcceptSave, filter, defaultSuffix);
}

std::optional<DialogService::SaveChoice> QtDialogService::saveFileChoice(
    QWidget* parent, const std::vector<FileType>& types, int selected) {
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    QStringList filters;
    for (const FileType& type : types) filters << type.filter;
    dialog.setNameFilters(filters);
    // This is the index of the filter now chosen, or 0 when it is not in the list, because indexOf
    // gives -1.
    const auto chosen = [&] {
        return std::max(0, int(filters.indexOf(dialog.selectedNameFilter())));
    };
    // An out-of-range `selected` leaves the dialog's first filter shown and no default suffix
    // until the user picks a filter.
    if (selected >= 0 && selected < int(types.size())) {
        dialog.selectNameFilter(filters[selected]);
        dialog.setDefaultSuffix(types[std::size_t(selected)].suffix);
    }
    // A name typed without a suffix gets the one of the type chosen now.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                     [&] { dialog.setDefaultSuffix(types[std::size_t(chosen())].suffix); });
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    // chosen() is read after exec, so it reports the filter the user left chosen.
    return SaveChoice{dialog.selectedFiles().constFirst(), chosen()};
}

void QtDialogService::exec(QDialog& dialog) {
    dialog.exec();
}

namespace {
// A progress dialog that cannot be closed: closing it would lift the modal
// block while the transfer still runs.
class SteadyProgressDialog final : public QProgressDialog {
  public:
    using QProgressDialog::QProgressDialog;
    // Escape calls reject, which does nothing here, so the dialog stays open.
    void reject() override {}

  protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

class QtProgressBox final : public ProgressBox {
  public:
    QtProgressBox(QWidget* parent, const QString& label) : dialog_(parent), label_(label) {
        dialog_.setWindowTitle(QStringLiteral("Velmora"));
        // With no cancel button, the box offers no way out of the transfer.
        dialog_.setCancelButton(nullptr);
        // Only a title is asked for, so the close button is left off wherever the window manager
        // follows these hints.
        dialog_.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
        // Application-modal: while pages go out, no click or key can start
        // another command inside the transfer.
        dialog_.setWindowModality(Qt::ApplicationModal);
        // With both off, reaching the maximum neither hides nor resets the box; only the
        // destructor hides it.
        dialog_.setAutoClose(false);
        dialog_.setAutoReset(false);
        // The box shows itself after a second of work (see setProgress): stop
        // the dialog's own timer, which would pop it up inside a later dialog.
        dialog_.reset();
        since_.start();
    }
    ~QtProgressBox() override { dialog_.hide(); }

    void setProgress(int done, int total) override {
        if (!dialog_.isVisible()) {
            // For the first second, calls return here without showing the box or processing
            // events; a transfer that ends at 800 ms, for example, never shows one.
            if (since_.elapsed() < 1000) return;
            dialog_.show();
        }
        // The value is capped at total: done 12 of 10 shows 10. With total 0 the value is not set.
        dialog_.setRange(0, std::max(total, 0));  // 0..0: a busy bar
        if (total > 0) dialog_.setValue(std::min(done, total));
        dialog_.setLabelText(
            total > 0 ? label_ + QLatin1Char('\n') +
                            QCoreApplication::translate("DialogService", "strona %1 z %2")
                                .arg(done)
                                .arg(total)
                      : label_ + QLatin1Char('\n') +
                            QCoreApplication::translate("DialogService", "strona %1").arg(done));
        // Repaint and keep the clock going; the modal box keeps input away.
        QCoreApplication::processEvents();
    }

  private:
    SteadyProgressDialog dialog_;
    QString label_;
    QElapsedTimer since_;
};
}  // namespace

std::unique_ptr<ProgressBox> QtDialogService::progress(QWidget* parent, const QString& label) {
    return std::make_unique<QtProgressBox>(parent, label);
}

// The last UTF-8 byte, taken as unsigned, is compared with '.'. For example, "Brak pliku" ends in
// 'u' and becomes "Brak pliku."; "Koniec." and a text ending in '!' stay unchanged; a text ending
// in 'ę' gets a dot, since its last byte is 0x80 or above. An empty message comes back as it is.
QString errorBoxText(const QString& message) {
    const QByteArray bytes = message.toUtf8();
    if (!bytes.isEmpty() && static_cast<unsigned char>(bytes.back()) > '.')
        return message + QLatin1Char('.');
    return message;
}

}  // namespace velmora
