/*
 * Implements the program's dialog interface with Qt message boxes, input dialogs and file dialogs.
 * Each public method wraps its work in a lambda passed to onUiThread(). That call runs the lambda
 * directly on the object's thread, or carries it there with a blocking queued call. boxParent()
 * then picks the window the dialog sits over. Buttons and answers are translated through one table
 * that pairs each caller flag with its Qt button and answer code.
 */
#include "platform/ui/qt_dialogs.h"

#include "platform/ui/qt_text.h"
#include "platform/ui/unread_file_icons.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QMetaObject>
#include <QPushButton>
#include <QThread>

#include <type_traits>

namespace {

// One row per button: the flag a caller sets, the Qt standard button, and the answer code returned
// when that button is clicked.
struct ButtonMap {
    DlgButton ours;
    QMessageBox::StandardButton qt;
    int answer;
};

// The order of the rows is the order in which buttons are added to a box.
constexpr ButtonMap kButtons[] = {
    {DlgBtnYes, QMessageBox::Yes, DlgYes},       {DlgBtnNo, QMessageBox::No, DlgNo},
    {DlgBtnOK, QMessageBox::Ok, DlgOK},          {DlgBtnCancel, QMessageBox::Cancel, DlgCancel},
    {DlgBtnAbort, QMessageBox::Abort, DlgAbort}, {DlgBtnRetry, QMessageBox::Retry, DlgRetry},
    {DlgBtnIgnore, QMessageBox::Ignore, DlgIgnore}, {DlgBtnHelp, QMessageBox::Help, DlgHelp},
};

// Custom, and any type not listed, gets no icon.
QMessageBox::Icon iconOf(DlgType type)
{
    switch (type) {
    case DlgType::Warning: return QMessageBox::Warning;
    case DlgType::Error: return QMessageBox::Critical;
    case DlgType::Information: return QMessageBox::Information;
    case DlgType::Confirmation: return QMessageBox::Question;
    case DlgType::Custom: break;
    }
    return QMessageBox::NoIcon;
}

// An empty caption falls back to the application's display name.
QString captionOrTitle(const std::string& caption)
{
    return caption.empty() ? QGuiApplication::applicationDisplayName() : ToQString(caption);
}

// The file dialog of the static getters, with icons that never open a file: the folder it
// starts in (the project folder) may hold a file whose read would never come back.
QString askFileName(QWidget* parent, const std::string& caption, const std::string& initialDir,
                    const std::string& filter, QFileDialog::AcceptMode accept, QFileDialog::FileMode mode)
{
    QFileDialog dialog(parent, ToQString(caption), ToQString(initialDir), ToQString(filter));
    dialog.setIconProvider(UnreadFileIcons());
    dialog.setAcceptMode(accept);
    dialog.setFileMode(mode);
    if (mode == QFileDialog::Directory) dialog.setOption(QFileDialog::ShowDirsOnly);
    // Cancelling, or accepting with nothing selected, gives an empty QString, which every caller
    // reads as no choice.
    if (dialog.exec() != QDialog::Accepted) return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : chosen.front();
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parentWidget, QObject* parent) : QObject(parent), parentWidget_(parentWidget) {}

QWidget* QtDialogs::boxParent() const
{
    // A box asked for while a modal window is open belongs over that window, not behind it.
    if (QWidget* modal = QApplication::activeModalWidget()) return modal;
    // The guarded pointer reads null once the parent widget is destroyed, and the box then has no
    // parent.
    return parentWidget_.data();
}

template <class F>
auto QtDialogs::onUiThread(F&& f) -> decltype(f())
{
    using R = decltype(f());
    // On the object's own thread the work runs directly, since a blocking queued call to the same
    // thread would never return.
    if (QThread::currentThread() == thread())
        return f();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(this, [&] { f(); }, Qt::BlockingQueuedConnection);
    } else {
        // The captured references stay valid because this thread is blocked until the UI thread
        // has run the lambda. R must be default-constructible.
        R result{};
        QMetaObject::invokeMethod(this, [&] { result = f(); }, Qt::BlockingQueuedConnection);
        return result;
    }
}

int QtDialogs::ask(const std::string& caption, const std::string& text, DlgType type, DlgButtons buttons)
{
    return onUiThread([&]() -> int {
        QMessageBox box(iconOf(type), captionOrTitle(caption), ToQString(text), QMessageBox::NoButton,
                        boxParent());
        // No buttons at all means a box with OK only.
        if (buttons == 0)
            buttons = DlgBtnOK;
        for (const auto& b : kButtons)
            if (buttons & b.ours)
                box.addButton(b.qt);
        // Closing the box answers its escape button, chosen as the original platform did.
        const int escape = DlgEscapeAnswer(buttons);
        // The escape button is set only when the button for the escape answer is among those
        // shown.
        for (const auto& b : kButtons)
            if (b.answer == escape && (buttons & b.ours))
                box.setEscapeButton(box.button(b.qt));
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        // No clicked button, as when the box is closed another way, gives the escape answer.
        if (!clicked)
            return escape;
        // A standard button missing from the table also falls back to the escape answer below.
        const auto sb = box.standardButton(clicked);
        for (const auto& b : kButtons)
            if (b.qt == sb)
                return b.answer;
        return escape;
    });
}

void QtDialogs::notice(const std::string& caption, const std::string& text)
{
    onUiThread([&] {
        QMessageBox box(QMessageBox::NoIcon, captionOrTitle(caption), ToQString(text), QMessageBox::Ok,
                        boxParent());
        box.exec();
    });
}

bool QtDialogs::inputQuery(const std::string& caption, const std::string& prompt, std::string& value)
{
    return onUiThread([&]() -> bool {
        bool ok = false;
        const QString typed = QInputDialog::getText(boxParent(), captionOrTitle(caption),
                                                    ToQString(prompt), QLineEdit::Normal,
                                                    ToQString(value), &ok);
        // value supplies the initial text and is replaced only when the user confirms.
        if (ok)
            value = ToStdString(typed);
        return ok;
    });
}

bool QtDialogs::openFile(const std::string& caption, const std::string& filter,
                         const std::string& initialDir, std::string& path)
{
    return onUiThread([&]() -> bool {
        const QString chosen = askFileName(boxParent(), caption, initialDir, filter, QFileDialog::AcceptOpen,
                                           QFileDialog::ExistingFile);
        // On cancel, path is left as the caller passed it.
        if (chosen.isEmpty())
            return false;
        path = ToStdString(chosen);
        return true;
    });
}

bool QtDialogs::saveFile(const std::string& caption, const std::string& filter,
                         const std::string& initialDir, std::string& path)
{
    return onUiThread([&]() -> bool {
        const QString chosen = askFileName(boxParent(), caption, initialDir, filter, QFileDialog::AcceptSave,
                                           QFileDialog::AnyFile);
        if (chosen.isEmpty())
            return false;
        path = ToStdString(chosen);
        return true;
    });
}

bool QtDialogs::chooseFolder(const std::string& caption, const std::string& initialDir, std::string& path)
{
    return onUiThread([&]() -> bool {
        const QString chosen = askFileName(boxParent(), caption, initialDir, {}, QFileDialog::AcceptOpen,
                                           QFileDialog::Directory);
        if (chosen.isEmpty())
            return false;
        path = ToStdString(chosen);
        return true;
    });
}

// QtClock overrides only the beep; time and sleeping come from SystemClock.
void QtClock::beep()
{
    QApplication::beep();
}
