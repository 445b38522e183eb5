#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <string>

class QLabel;

// Shows that the UI thread is busy with a blocking operation (an instrument request) and
// keeps the windows painted while it lasts. Step() is called from the operation's wait
// loop: on the UI thread it sets the wait cursor, shows the caption over the active window,
// lets paint and timer events through, discards mouse and key input (delivering it later
// would start a second operation) and refuses closing; on any other thread it does nothing.
// The busy state ends as soon as the UI thread is back in an event loop outside Step(), so
// a question asked in the middle of the operation takes input as usual.
class QtWaitIndicator : public QObject {
    Q_OBJECT
public:
    explicit QtWaitIndicator(QObject* parent = nullptr);
    ~QtWaitIndicator() override;

    void Step(const std::string& caption);
    bool Busy() const { return busy_; }
    // The hook for TDriverServices::waitStep; valid while this object lives.
    std::function<void(const std::string&)> Hook();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Begin();
    void End();
    void ShowCaption(const std::string& caption);

    bool busy_ = false;
    bool inStep_ = false;
    QTimer endCheck_;
    QPointer<QLabel> label_;
};
