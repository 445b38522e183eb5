// Races planted for scripts/sanitize.sh: ThreadSanitizer must report them under the
// suite's own suppressions, or those suppressions hide races in the program as well.
//
// They have the measuring run's shape: a button click, delivered by Qt's event loop, starts
// a std::thread; the thread hands a call to the window through Qt's queue and then writes
// a plain int that the queued call reads, and another that a timer slot reads. Nothing
// orders the writes and the reads.

#include <thread>

#include <QApplication>
#include <QMetaObject>
#include <QPushButton>
#include <QTimer>

namespace {

// Deliberately neither atomic nor locked.
int progress = 0;  // read by the queued call
int ticks = 0;     // read by the timer slot

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QPushButton start(QStringLiteral("开始"));
    std::thread worker;
    int seen = 0;  // the values read, so that the reads stay in the program
    int served = 0;
    auto serve = [&](int value) {
        seen += value;
        if (++served == 2) QApplication::quit();
    };
    QObject::connect(&start, &QPushButton::clicked, &start, [&] {
        worker = std::thread([&] {
            QMetaObject::invokeMethod(&start, [&] { serve(progress); }, Qt::QueuedConnection);
            progress = 1;
            ticks = 1;
        });
        QTimer::singleShot(1, &start, [&] { serve(ticks); });
    });
    QTimer::singleShot(0, &start, &QPushButton::click);
    const int rc = QApplication::exec();
    if (worker.joinable()) worker.join();
    return rc != 0 || served != 2 || seen < 0 ? 1 : 0;
}
