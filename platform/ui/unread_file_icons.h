#pragma once
// The icons and type names of every file view of the program (the path page's folder tree
// and file list, the open and save dialogs), taken without ever opening a file. Qt's own
// provider reads a file's first bytes to name its type, on the window's thread: a pseudo
// file such as /proc/kmsg then keeps that read, and the window, waiting for ever.

#include <QAbstractFileIconProvider>

// The one provider; it lives as long as the program and keeps no state of its own.
QAbstractFileIconProvider* UnreadFileIcons();
