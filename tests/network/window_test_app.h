#pragma once
// The one QApplication of the network window tests (offscreen platform under ctest).
#include <QApplication>
#include <QString>
#include <QWidget>

#include <string>

inline QApplication& NetworkTestApp() {
    static int argc = 1;
    static char name[] = "network_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
    return *static_cast<QApplication*>(QApplication::instance());
}

// The child of w with the component name; fails the test's expectations when absent.
template <class T>
T* Component(QWidget& w, const char* name) {
    return w.findChild<T*>(QString::fromUtf8(name));
}
