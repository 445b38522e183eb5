// A race planted for scripts/sanitize.sh: ThreadSanitizer must report it under the
// suite's own suppressions, or those suppressions hide races in the program as well.
//
// It has the measuring run's shape: a button click, delivered by Qt's event loop, starts
// a std::thread; the thread hands a call to the window through Qt's queue and then writes
// a plain int that the queued call reads. Nothing orders the write and the read.

#include <thread>

#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

namespace {

int progress = 0;  // deliberately neither atomic nor locked

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPushButton start(QStringLiteral("开始"));
    std::thread worker;
    int seen = -1;
    QObject::connect(&start, &QPushButton::clicked, &start, [&] {
        worker = std::thread([&] {
            QMetaObject::invokeMethod(&start, [&] {
                seen = progress;
                QApplication::quit();
            }, Qt::QueuedConnection);
            progress = 1;
        });
    });
    QTimer::singleShot(0, &start, &QPushButton::click);
    const int rc = QApplication::exec();
    if (worker.joinable()) worker.join();
    return rc != 0 || seen < 0 ? 1 : 0;
}
