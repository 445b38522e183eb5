#pragma once

#include "platform/clock.h"
#include "platform/dialogs.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

// IDialogs on Qt message boxes and file dialogs. Create it on the UI thread. A call from
// any other thread is carried to the UI thread and waits there for the answer (a blocking
// queued call), so every box is shown by the UI thread and one question from a worker is
// outstanding at a time. The UI thread must not be blocked waiting for that worker while
// it asks, or both wait for ever.
class QtDialogs : public QObject, public IDialogs {
    Q_OBJECT
public:
    explicit QtDialogs(QWidget* parentWidget = nullptr, QObject* parent = nullptr);

    // Parent of the boxes (usually the main window) while no modal window is open; may be
    // changed at any time on the UI thread.
    void setParentWidget(QWidget* w) { parentWidget_ = w; }

    int ask(const std::string& caption, const std::string& text, DlgType type,
            DlgButtons buttons) override;
    void notice(const std::string& caption, const std::string& text) override;
    bool inputQuery(const std::string& caption, const std::string& prompt,
                    std::string& value) override;
    bool openFile(const std::string& caption, const std::string& filter,
                  const std::string& initialDir, std::string& path) override;
    bool saveFile(const std::string& caption, const std::string& filter,
                  const std::string& initialDir, std::string& path) override;
    bool chooseFolder(const std::string& caption, const std::string& initialDir,
                      std::string& path) override;

private:
    QWidget* boxParent() const;
    template <class F>
    auto onUiThread(F&& f) -> decltype(f());

    QPointer<QWidget> parentWidget_;
};

// The system clock with the toolkit's beep.
class QtClock : public SystemClock {
public:
    void beep() override;
};
