// The Qt dialogs: answer codes, what a dismissed box answers, and questions from a worker
// thread carried to the UI thread one at a time.

#include <gtest/gtest.h>

#include "platform/ui/qt_dialogs.h"
#include "platform/ui/qt_text.h"
#include "platform/ui/qt_translations.h"
#include "tests/support/hang_guard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <thread>

namespace {

// Creates the process's one QApplication on the first call and returns whichever instance exists
// afterwards, so every test can call it first in any order. The argument count and array are
// static because QApplication keeps referring to them for as long as it lives.
QApplication& App()
{
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
        new QApplication(argc, argv);
    return *static_cast<QApplication*>(QApplication::instance());
}

// Plays the user: acts on each modal box as it appears, in order, and notes what it saw.
class User {
public:
    using Act = std::function<void(QWidget*)>;

    // The timer fires every 5 ms, but only while an event loop runs on this thread: a modal box's
    // own exec loop or RunUntil's processEvents. The acts therefore run on the UI thread, in
    // between the box's events.
    User()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
        timer_.start();
    }

    // Queues an act. Acts are used up in order, one for each newly seen modal widget; a box that
    // appears with no act left is left alone.
    void then(Act act) { acts_.push_back(std::move(act)); }

    // An ASSERT failure here only returns from the act, which leaves the box open and the test
    // failed.
    static Act Click(QMessageBox::StandardButton b)
    {
        return [b](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            ASSERT_NE(box->button(b), nullptr);
            box->button(b)->click();
        };
    }
    // Closes the box as its title bar would, so the box gives the answer of its escape button.
    static Act Dismiss()
    {
        return [](QWidget* w) { w->close(); };
    }

    int seen() const { return seen_; }
    int mostAtOnce() const { return mostAtOnce_; }
    std::vector<std::string> texts;
    std::vector<std::string> captions;
    bool allOnUiThread = true;

private:
    // The visible message and input boxes are counted before any early return, so mostAtOnce
    // records overlapping boxes even when no act is pending.
    void poll()
    {
        int open = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && (qobject_cast<QMessageBox*>(w) || qobject_cast<QInputDialog*>(w)))
                ++open;
        mostAtOnce_ = std::max(mostAtOnce_, open);
        QWidget* w = QApplication::activeModalWidget();
        // Boxes live on the stack: a new one may take the old one's address, so mark them.
        if (!w || w->property("seenByUser").toBool() || acts_.empty())
            return;
        // The box is marked before its act runs, so later ticks skip it while it is still closing.
        w->setProperty("seenByUser", true);
        ++seen_;
        // Compares the widget's thread affinity with the application's thread; a single box
        // created elsewhere turns this false for good.
        allOnUiThread = allOnUiThread && w->thread() == App().thread();
        captions.push_back(ToStdString(w->windowTitle()));
        if (auto* box = qobject_cast<QMessageBox*>(w))
            texts.push_back(ToStdString(box->text()));
        // The act is taken off the queue before it runs, so a poll reached from inside the act
        // sees the next act instead of this one.
        Act act = std::move(acts_.front());
        acts_.pop_front();
        act(w);
    }

    QTimer timer_;
    std::deque<Act> acts_;
    int seen_ = 0;
    int mostAtOnce_ = 0;
};

// Spins the event loop in slices of up to 10 ms until done() holds or ms run out. A timeout
// returns without a word and is left to the caller's expectations.
void RunUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

TEST(QtDialogs, AnswersAreTheModalResultCodes)
{
    App();
    QtDialogs dialogs;
    struct Case {
        DlgButtons buttons;
        QMessageBox::StandardButton click;
        int answer;
    } cases[] = {
        {DlgRetryIgnore, QMessageBox::Retry, DlgRetry},   {DlgRetryIgnore, QMessageBox::Ignore, DlgIgnore},
        {DlgYesNo, QMessageBox::Yes, DlgYes},             {DlgYesNo, QMessageBox::No, DlgNo},
        {DlgYesCancel, QMessageBox::Cancel, DlgCancel},   {DlgOKOnly, QMessageBox::Ok, DlgOK},
        {DlgYesNoRetryHelp, QMessageBox::Retry, DlgRetry}, {DlgYesNoRetryHelp, QMessageBox::Help, DlgHelp},
    };
    // Each case gets a fresh User with an empty queue and counters, so seen() == 1 shows that
    // exactly one box appeared for that ask.
    for (const auto& c : cases) {
        User user;
        user.then(User::Click(c.click));
        EXPECT_EQ(dialogs.ask("警告", "text", DlgType::Warning, c.buttons), c.answer) << c.answer;
        EXPECT_EQ(user.seen(), 1);
    }
    // Fixes the answer codes to set numbers, so callers that compare against the raw values keep
    // working.
    EXPECT_EQ(DlgRetry, 4);
    EXPECT_EQ(DlgIgnore, 5);
    EXPECT_EQ(DlgYes, 6);
    EXPECT_EQ(DlgNo, 7);
    EXPECT_EQ(DlgOK, 1);
    EXPECT_EQ(DlgCancel, 2);
}

TEST(QtDialogs, ADismissedBoxAnswersItsEscapeButton)
{
    App();
    QtDialogs dialogs;
    struct Case {
        DlgButtons buttons;
        int answer;
    } cases[] = {
        {DlgYesNo, DlgNo},          // stops a wait rather than asking again
        {DlgYesNoRetryHelp, DlgNo},
        {DlgYesCancel, DlgCancel},
        {DlgOKOnly, DlgOK},
    };
    // A Retry/Ignore box has no escape button: it cannot be closed without a choice, and
    // would answer neither Retry nor Ignore if it were.
    EXPECT_EQ(DlgEscapeAnswer(DlgRetryIgnore), DlgCancel);
    // Each dismissal is checked against the live box and against DlgEscapeAnswer, so the two
    // cannot drift apart.
    for (const auto& c : cases) {
        User user;
        user.then(User::Dismiss());
        EXPECT_EQ(dialogs.ask("c", "t", DlgType::Confirmation, c.buttons), c.answer) << c.buttons;
        EXPECT_EQ(DlgEscapeAnswer(c.buttons), c.answer);
    }
}

TEST(QtDialogs, AWorkersQuestionsAreShownOnTheUiThreadOneAfterTheOther)
{
    App();
    QtDialogs dialogs;
    User user;
    user.then(User::Click(QMessageBox::Retry));
    user.then(User::Click(QMessageBox::No));
    std::atomic<bool> done{false};
    int first = 0, second = 0;
    // Both asks run off the UI thread. The main thread keeps the event loop going in RunUntil,
    // which is where the boxes appear and where User answers them.
    std::thread worker([&] {
        EXPECT_NE(QThread::currentThread(), App().thread());
        first = dialogs.ask("警告", "第一", DlgType::Warning, DlgRetryIgnore);
        second = dialogs.ask("精确照准", "第二", DlgType::Confirmation, DlgYesNoRetryHelp);
        done = true;
    });
    // The join comes after done, so first and second are fully written before they are read.
    RunUntil([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(first, DlgRetry);
    EXPECT_EQ(second, DlgNo);
    EXPECT_EQ(user.seen(), 2);
    // A count of 1 shows the second question waited until the first box had closed.
    EXPECT_EQ(user.mostAtOnce(), 1);
    EXPECT_TRUE(user.allOnUiThread);
    EXPECT_EQ(user.captions, (std::vector<std::string>{"警告", "精确照准"}));
    EXPECT_EQ(user.texts, (std::vector<std::string>{"第一", "第二"}));
}

TEST(QtDialogs, InputFromAWorkerKeepsTheValueOnCancel)
{
    App();
    QtDialogs dialogs;
    User user;
    user.then([](QWidget* w) {
        auto* d = qobject_cast<QInputDialog*>(w);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(ToStdString(d->textValue()), "12.3000");
        d->setTextValue("45.0000");
        d->accept();
    });
    user.then([](QWidget* w) { qobject_cast<QDialog*>(w)->reject(); });
    std::atomic<bool> done{false};
    // The starting value is what the first box shows (checked in the first act). After the second
    // ask is rejected, the value still holds what the first box accepted.
    std::string value = "12.3000";
    bool ok1 = false, ok2 = true;
    std::thread worker([&] {
        ok1 = dialogs.inputQuery("手工测量", "请输入方向值(d.ms)", value);
        ok2 = dialogs.inputQuery("手工测量", "请输入方向值(d.ms)", value);
        done = true;
    });
    RunUntil([&] { return done.load(); });
    worker.join();
    EXPECT_TRUE(ok1);
    EXPECT_FALSE(ok2);
    EXPECT_EQ(value, "45.0000");
}

TEST(QtDialogs, StandardButtonsReadTheToolkitsChineseTexts)
{
    App();
    // The test is skipped when the translation file is not installed, so a missing package does
    // not fail the suite.
    if (!QFileInfo::exists(QtChineseTranslationFile()))
        GTEST_SKIP() << "no " << ToStdString(QtChineseTranslationFile()) << " (qt6-translations-l10n)";
    ASSERT_TRUE(InstallQtChineseTranslation(App()));
    const QString yes = QCoreApplication::translate("QPlatformTheme", "&Yes");
    const QString no = QCoreApplication::translate("QPlatformTheme", "&No");
    // If the text still reads "&Yes", the translation never took effect and the comparison below
    // would prove nothing.
    ASSERT_NE(yes, "&Yes");  // the translation is really in force
    QtDialogs dialogs;
    User user;
    QString yesText, noText;
    user.then([&](QWidget* w) {
        auto* box = qobject_cast<QMessageBox*>(w);
        ASSERT_NE(box, nullptr);
        yesText = box->button(QMessageBox::Yes)->text();
        noText = box->button(QMessageBox::No)->text();
        box->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(dialogs.ask("警告", "继续吗?", DlgType::Confirmation, DlgYesNo), DlgYes);
    EXPECT_EQ(yesText, yes);
    EXPECT_EQ(noText, no);
}

TEST(QtDialogs, AQuestionAskedWhileAModalWindowIsOpenIsShownOverIt)
{
    App();
    QWidget mainWindow;
    mainWindow.show();
    // The main window is given as the parent to use when no modal window is open.
    QtDialogs dialogs(&mainWindow);
    QDialog settings(&mainWindow);
    User user;
    QWidget* parentSeen = nullptr;
    int answer = 0;
    user.then([&](QWidget* w) {
        // The modal window opened: ask from inside it, as its own handlers do.
        EXPECT_EQ(w, &settings);
        // The ask is deferred with a zero timer, so it runs from the settings dialog's own event
        // loop rather than inside poll. Accepting afterwards ends settings.exec.
        QTimer::singleShot(0, [&] {
            answer = dialogs.ask("警告", "t", DlgType::Warning, DlgYesNo);
            settings.accept();
        });
    });
    user.then([&](QWidget* w) {
        parentSeen = w->parentWidget();
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::No)->click();
    });
    settings.exec();
    EXPECT_EQ(answer, DlgNo);
    EXPECT_EQ(parentSeen, &settings);

    // With no modal window open, the box belongs to the main window.
    user.then([&](QWidget* w) {
        parentSeen = w->parentWidget();
        qobject_cast<QMessageBox*>(w)->button(QMessageBox::Yes)->click();
    });
    EXPECT_EQ(dialogs.ask("警告", "t", DlgType::Warning, DlgYesNo), DlgYes);
    EXPECT_EQ(parentSeen, &mainWindow);
}

// The file dialogs list a folder without opening its files: starting in /proc, naming a
// file's type from its first bytes waited for ever in /proc/kmsg (as root; a plain user's
// open of it is refused, and nothing waited). What the user chose there comes back.
TEST(QtDialogs, FileDialogsListProcWithoutOpeningItsFiles)
{
    App();
    QtDialogs dialogs;
    enum Kind { Open, Save, Folder };
    const struct {
        Kind kind;
        const char* pick;
        std::string chosen;
    } cases[] = {{Open, "version", "/proc/version"}, {Save, "rondavo-none", "/proc/rondavo-none"}, {Folder, "", "/proc"}};
    // Each case plays the user with its own QTimer. It waits up to 10 seconds for the dialog's
    // model to list /proc, then gives up.
    for (const auto& c : cases) {
        bool listed = false;
        QElapsedTimer open;
        open.start();
        QTimer user;
        user.setInterval(10);
        QObject::connect(&user, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            auto* model = dialog->findChild<QFileSystemModel*>();
            // This is re-read on each tick, so it reflects the listing at the moment the dialog is
            // accepted or rejected.
            listed = model && model->rowCount(model->index("/proc")) > 0;
            if (!listed && open.elapsed() < 10000) return;
            // After 10 seconds with nothing listed, the dialog is rejected so the call returns and
            // the expectations below report the failure.
            if (!listed) return dialog->reject();
            // Typed into the name box, as the user does.
            if (*c.pick) {
                auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
                ASSERT_NE(name, nullptr);
                name->setText(c.pick);
            }
            // The timer is stopped before accepting, so no later tick acts on the next case's
            // dialog.
            user.stop();
            static_cast<QDialog*>(dialog)->accept();  // as the dialog's own button does
        });
        user.start();
        const HangGuard guard("a file dialog in /proc", std::chrono::seconds(20));
        std::string path;
        // The Folder case types no name and expects the starting folder itself to come back.
        const bool ok = c.kind == Open   ? dialogs.openFile("打开", "", "/proc", path)
                        : c.kind == Save ? dialogs.saveFile("另存", "", "/proc", path)
                                         : dialogs.chooseFolder("目录", "/proc", path);
        EXPECT_TRUE(listed) << c.chosen;
        EXPECT_TRUE(ok) << c.chosen;
        EXPECT_EQ(path, c.chosen);
    }
}

TEST(QtText, RoundTripsUtf8)
{
    const std::string s = "仪器通信与棱镜参数: 12.5°";
    EXPECT_EQ(ToStdString(ToQString(s)), s);
    // The string has 16 UTF-16 units: 9 characters before the colon, the colon, a space, the four
    // characters of "12.5", and the degree sign. All are single units, while the UTF-8 form is
    // longer.
    EXPECT_EQ(ToQString(s).size(), 16);
    // A null QString comes back as an empty std::string.
    EXPECT_EQ(ToStdString(QString()), "");
}

}  // namespace
