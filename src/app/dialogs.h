#pragma once

#include <QString>
#include <memory>
#include <optional>
#include <vector>

class QDialog;
class QWidget;

namespace velmora {

// A modal progress box of a long transfer: it appears when the work has gone
// on for about a second and keeps every input away from the window meanwhile.
class ProgressBox {
  public:
    virtual ~ProgressBox() = default;
    virtual void setProgress(int done, int total) = 0;
};

// Every modal question the window asks goes through here, so tests can
// answer in advance and nothing ever waits on a person.
class DialogService {
  public:
    enum class Icon { None, Error, Information };
    enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel };
    enum class Answer { Ok, Cancel, Yes, No };
    // One type a save dialog offers: its filter ("Name (*.ext)") and the
    // suffix a name typed without one gets.
    struct FileType {
        QString filter;
        QString suffix;
    };
    struct SaveChoice {
        QString path;
        int type = 0;  // the index of the type chosen in the dialog
    };

    virtual ~DialogService() = default;
    virtual Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                           Buttons buttons) = 0;
    // A path, or nothing when the user cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                                const QString& defaultSuffix) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                                const QString& defaultSuffix) = 0;
    // A save dialog offering several types, `selected` chosen at first: the
    // path and the type the user left chosen, or nothing when cancelled.
    virtual std::optional<SaveChoice> saveFileChoice(QWidget* parent,
                                                     const std::vector<FileType>& types,
                                                     int selected) = 0;
    // Shows a message and goes on at once, without waiting for it to be
    // read: what runs meanwhile (a playback at its pace) keeps running.
    virtual void notify(QWidget* parent, const QString& text, const QString& caption,
                        Icon icon) = 0;
    // Shows a dialog of the window modally until it is closed.
    virtual void exec(QDialog& dialog) = 0;
    // Opens a progress box for a transfer; it closes when destroyed.
    virtual std::unique_ptr<ProgressBox> progress(QWidget* parent, const QString& label) = 0;
};

// The real dialogs.
class QtDialogService final : public DialogService {
  public:
    Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                   Buttons buttons) override;
    void notify(QWidget* parent, const QString& text, const QString& caption, Icon icon) override;
    std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                        const QString& defaultSuffix) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                        const QString& defaultSuffix) override;
    std::optional<SaveChoice> saveFileChoice(QWidget* parent, const std::vector<FileType>& types,
                                             int selected) override;
    void exec(QDialog& dialog) override;
    std::unique_ptr<ProgressBox> progress(QWidget* parent, const QString& label) override;
};

// The error box's text: the message, with a full stop appended when its last
// character sorts after "." in byte order.
QString errorBoxText(const QString& message);

}  // namespace velmora
