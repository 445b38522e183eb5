#include "platform/ui/qt_dialogs.h"

#include "platform/ui/qt_text.h"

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

struct ButtonMap {
    DlgButton ours;
    QMessageBox::StandardButton qt;
    int answer;
};

constexpr ButtonMap kButtons[] = {
    {DlgBtnYes, QMessageBox::Yes, DlgYes},       {DlgBtnNo, QMessageBox::No, DlgNo},
    {DlgBtnOK, QMessageBox::Ok, DlgOK},          {DlgBtnCancel, QMessageBox::Cancel, DlgCancel},
    {DlgBtnAbort, QMessageBox::Abort, DlgAbort}, {DlgBtnRetry, QMessageBox::Retry, DlgRetry},
    {DlgBtnIgnore, QMessageBox::Ignore, DlgIgnore}, {DlgBtnHelp, QMessageBox::Help, DlgHelp},
};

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

QString captionOrTitle(const std::string& caption)
{
    return caption.empty() ? QGuiApplication::applicationDisplayName() : ToQString(caption);
}

}  // namespace

QtDialogs::QtDialogs(QWidget* parentWidget, QObject* parent) : QObject(parent), parentWidget_(parentWidget) {}

QWidget* QtDialogs::boxParent() const
{
    // A question asked while a modal window is open belongs over that window, not behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return parentWidget_.data();
}

template <class F>
auto QtDialogs::onUiThread(F&& f) -> decltype(f())
{
    using R = decltype(f());
    if (QThread::currentThread() == thread())
        return f();
    if constexpr (std::is_void_v<R>) {
        QMetaObject::invokeMethod(this, [&] { f(); }, Qt::BlockingQueuedConnection);
    } else {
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
        if (buttons == 0)
            buttons = DlgBtnOK;
        for (const auto& b : kButtons)
            if (buttons & b.ours)
                box.addButton(b.qt);
        // Closing the box answers its escape button, chosen as the original platform did.
        const int escape = DlgEscapeAnswer(buttons);
        for (const auto& b : kButtons)
            if (b.answer == escape && (buttons & b.ours))
                box.setEscapeButton(box.button(b.qt));
        box.exec();
        QAbstractButton* clicked = box.clickedButton();
        if (!clicked)
            return escape;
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
        if (ok)
            value = ToStdString(typed);
        return ok;
    });
}

bool QtDialogs::openFile(const std::string& caption, const std::string& filter,
                         const std::string& initialDir, std::string& path)
{
    return onUiThread([&]() -> bool {
        const QString chosen = QFileDialog::getOpenFileName(boxParent(), ToQString(caption),
                                                            ToQString(initialDir), ToQString(filter));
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
        const QString chosen = QFileDialog::getSaveFileName(boxParent(), ToQString(caption),
                                                            ToQString(initialDir), ToQString(filter));
        if (chosen.isEmpty())
            return false;
        path = ToStdString(chosen);
        return true;
    });
}

bool QtDialogs::chooseFolder(const std::string& caption, const std::string& initialDir, std::string& path)
{
    return onUiThread([&]() -> bool {
        const QString chosen =
            QFileDialog::getExistingDirectory(boxParent(), ToQString(caption), ToQString(initialDir));
        if (chosen.isEmpty())
            return false;
        path = ToStdString(chosen);
        return true;
    });
}

void QtClock::beep()
{
    QApplication::beep();
}
