#pragma once
// One QApplication for the window tests of this executable, on the offscreen platform.

#include <chrono>
#include <functional>

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "measuring_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* a = new QApplication(argc, argv);
        QApplication::setApplicationName("ca");
        return a;
    }();
    return *app;
}

// Runs the UI thread's events until done() holds or the time is up; true when it held.
// done() is asked after every round of the events that were waiting. One round can carry a
// measuring thread through many steps (the run page serves its queue until it finds it
// empty), so a test that must find the run at a step holds it there itself.
inline bool ProcessEventsUntil(const std::function<bool()>& done, int timeoutMs = 5000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    QEventLoop loop;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        if (!loop.processEvents(QEventLoop::AllEvents)) QThread::msleep(1);
    }
    return true;
}
