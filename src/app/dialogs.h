#pragma once

#include <QString>
#include <optional>

class QDialog;
class QWidget;

namespace velmora {

// Every modal question the window asks goes through here, so tests can
// answer in advance and nothing ever waits on a person.
class DialogService {
  public:
    enum class Icon { None, Error, Information };
    enum class Buttons { Ok, OkCancel };
    enum class Answer { Ok, Cancel };

    virtual ~DialogService() = default;
    virtual Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                           Buttons buttons) = 0;
    // A path, or nothing when the user cancelled.
    virtual std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                                const QString& defaultSuffix) = 0;
    virtual std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                                const QString& defaultSuffix) = 0;
    // Shows a dialog of the window modally until it is closed.
    virtual void exec(QDialog& dialog) = 0;
};

// The real dialogs.
class QtDialogService final : public DialogService {
  public:
    Answer message(QWidget* parent, const QString& text, const QString& caption, Icon icon,
                   Buttons buttons) override;
    std::optional<QString> openFileName(QWidget* parent, const QString& filter,
                                        const QString& defaultSuffix) override;
    std::optional<QString> saveFileName(QWidget* parent, const QString& filter,
                                        const QString& defaultSuffix) override;
    void exec(QDialog& dialog) override;
};

// The error box's text: the message, with a full stop appended when its last
// character sorts after "." in byte order.
QString ErrorBoxText(const QString& message);

}  // namespace velmora
