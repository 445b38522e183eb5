// The wait shown while the UI thread runs a blocking operation: wait cursor and caption,
// input dropped rather than delivered later, closing refused, and the normal state back as
// soon as an event loop runs outside the operation (a question in the middle of it).

#include <gtest/gtest.h>

#include "platform/ui/qt_text.h"
#include "platform/ui/qt_wait_indicator.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <thread>

namespace {

QApplication& WaitApp()
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    return *static_cast<QApplication*>(QApplication::instance());
}

QLabel* CaptionLabel()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == "WaitCaption")
            return qobject_cast<QLabel*>(w);
    return nullptr;
}

void PostClick(QWidget* w)
{
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    const QPointF global = w->mapToGlobal(at);
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonPress, at, global, Qt::LeftButton,
                                                   Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(w, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton,
                                                   Qt::NoButton, Qt::NoModifier));
}

void RunEventLoop(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

TEST(QtWaitIndicator, AnOperationShowsItsWaitDropsInputAndRefusesClosing)
{
    WaitApp();
    QWidget window;
    window.resize(300, 200);
    auto* button = new QPushButton("测试", &window);
    button->resize(100, 40);
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    window.show();
    window.activateWindow();
    RunEventLoop(20);

    // Without an operation a click arrives: the posted click itself works.
    PostClick(button);
    RunEventLoop(20);
    ASSERT_EQ(clicks, 1);

    QtWaitIndicator wait;
    const auto hook = wait.Hook();
    // The operation: the wait loop's steps, with a click and a close arriving meanwhile.
    hook("旋转仪器");
    EXPECT_TRUE(wait.Busy());
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    ASSERT_NE(CaptionLabel(), nullptr);
    EXPECT_TRUE(CaptionLabel()->isVisible());
    EXPECT_EQ(ToStdString(CaptionLabel()->text()), "旋转仪器…");
    PostClick(button);
    QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
    for (int i = 0; i < 5; ++i)
        hook("测距");
    EXPECT_EQ(ToStdString(CaptionLabel()->text()), "测距…");
    EXPECT_TRUE(window.isVisible());

    // Back in the event loop: nothing of the input comes late, and the wait is gone.
    RunEventLoop(20);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(wait.Busy());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(CaptionLabel()->isVisible());
    PostClick(button);
    RunEventLoop(20);
    EXPECT_EQ(clicks, 2);
}

TEST(QtWaitIndicator, AQuestionInTheMiddleTakesInputAndOtherThreadsAreLeftAlone)
{
    WaitApp();
    QtWaitIndicator wait;
    const auto hook = wait.Hook();
    hook("接收数据");
    ASSERT_TRUE(wait.Busy());
    // A question's own event loop, as a message box runs it.
    bool busyInQuestion = true;
    QEventLoop question;
    QTimer::singleShot(10, &question, [&] {
        busyInQuestion = wait.Busy();
        question.quit();
    });
    question.exec();
    EXPECT_FALSE(busyInQuestion);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The measuring thread's waits do not touch the windows.
    std::thread worker([&] { hook("测距"); });
    worker.join();
    EXPECT_FALSE(wait.Busy());
}

}  // namespace
