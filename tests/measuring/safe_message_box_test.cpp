// The thread-safe message box: a worker's question reaches the UI thread, its answer comes
// back, questions queue one after the other, a dismissed box never accepts, and closing
// the window answers whatever is still open.

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTimer>

#include "measuring/ui/rondavo_form.h"
#include "measuring/ui/safe_message_box.h"
#include "platform/ui/qt_dialogs.h"
#include "tests/measuring/qt_app.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

using namespace rondavo;

namespace safe_message_box_test {

// Answers from a list and notes the thread and the order of every question.
class RecordingDialogs : public ScriptedDialogs {
public:
    int ask(const std::string& caption, const std::string& text, DlgType type, DlgButtons buttons) override
    {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
            texts_.push_back(text);
        }
        if (onAsk) onAsk(text);
        return ScriptedDialogs::ask(caption, text, type, buttons);
    }
    std::vector<std::thread::id> threads() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }
    std::vector<std::string> texts() const
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return texts_;
    }
    std::function<void(const std::string&)> onAsk;

private:
    mutable std::mutex mutex_;
    std::vector<std::thread::id> threads_;
    std::vector<std::string> texts_;
};

class SafeMessageBoxTest : public ::testing::Test {
protected:
    SafeMessageBoxTest() { TestApp(); }
};

}  // namespace safe_message_box_test
using namespace safe_message_box_test;

TEST_F(SafeMessageBoxTest, WorkerQuestionIsShownOnTheUiThreadAndAnswered)
{
    RecordingDialogs ui;
    TSafeMessageBox box(ui);
    const struct {
        DlgButtons buttons;
        int answer;
    } cases[] = {{DlgRetryIgnore, DlgRetry}, {DlgRetryIgnore, DlgIgnore}, {DlgYesNo, DlgYes}, {DlgYesNo, DlgNo},
                 {DlgOKOnly, DlgOK}, {DlgYesCancel, DlgCancel}};
    for (const auto& c : cases) ui.answer(c.answer, "警告");

    std::vector<int> answers;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (const auto& c : cases) answers.push_back(box.SafeMessageBox("警告", "Q", DlgType::Warning, c.buttons));
        done = true;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(answers[i], cases[i].answer);
    for (const auto& id : ui.threads()) EXPECT_EQ(id, std::this_thread::get_id());
    EXPECT_EQ(box.SafeBoxCaption(), "警告");
    EXPECT_EQ(box.SafeBoxButtons(), DlgYesCancel);
    EXPECT_EQ(box.SafeBoxAnswer(), DlgCancel);
}

TEST_F(SafeMessageBoxTest, QuestionsFromTwoThreadsComeOneAfterTheOther)
{
    RecordingDialogs ui;
    TSafeMessageBox box(ui);
    std::atomic<int> open{0};
    std::atomic<int> most{0};
    ui.onAsk = [&](const std::string&) {
        most = std::max(most.load(), ++open);
        // While this box is open, the UI thread keeps running events: the other question
        // must still wait.
        ProcessEventsUntil([] { return false; }, 30);
        --open;
    };
    for (int i = 0; i < 4; ++i) ui.answer(DlgYes);
    std::atomic<int> finished{0};
    std::vector<int> a(4, 0);
    std::thread w1([&] {
        a[0] = box.SafeMessageBox("c", "first", DlgType::Warning, DlgYesNo);
        a[1] = box.SafeMessageBox("c", "second", DlgType::Warning, DlgYesNo);
        ++finished;
    });
    std::thread w2([&] {
        a[2] = box.SafeMessageBox("c", "third", DlgType::Warning, DlgYesNo);
        a[3] = box.ask("c", "fourth", DlgType::Warning, DlgYesNo);
        ++finished;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return finished.load() == 2; }));
    w1.join();
    w2.join();
    EXPECT_EQ(most.load(), 1);
    EXPECT_EQ(a, (std::vector<int>{DlgYes, DlgYes, DlgYes, DlgYes}));
    const auto texts = ui.texts();
    ASSERT_EQ(texts.size(), 4u);
    // Each thread's own questions keep their order.
    EXPECT_LT(std::find(texts.begin(), texts.end(), "first"), std::find(texts.begin(), texts.end(), "second"));
    EXPECT_LT(std::find(texts.begin(), texts.end(), "third"), std::find(texts.begin(), texts.end(), "fourth"));
}

TEST_F(SafeMessageBoxTest, EscapeOnARealBoxNeverAccepts)
{
    QtDialogs qt;
    TSafeMessageBox box(qt);
    // A Retry/Ignore box has no escape button: Esc leaves it open, and the user must choose
    // (here Retry); it never turns into Ignore.
    const struct {
        DlgButtons buttons;
        int escape;
    } cases[] = {{DlgYesNo, DlgNo}, {DlgRetryIgnore, DlgRetry}, {DlgYesCancel, DlgCancel}, {DlgYesNoRetry, DlgNo}};
    for (const auto& c : cases) {
        // Press Esc on the box as soon as it is up; if it is still up later, press Retry.
        QTimer timer;
        int ticks = 0;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            auto* m = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!m) return;
            if (++ticks < 5) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(m, &esc);
            } else if (QAbstractButton* retry = m->button(QMessageBox::Retry)) {
                retry->click();
            }
        });
        timer.start(10);
        std::atomic<int> answer{-1};
        std::thread worker([&] { answer = box.SafeMessageBox("警告", "Q", DlgType::Warning, c.buttons); });
        ASSERT_TRUE(ProcessEventsUntil([&] { return answer.load() != -1; }));
        worker.join();
        EXPECT_EQ(answer.load(), c.escape) << c.buttons;
        EXPECT_NE(answer.load(), DlgIgnore);
        EXPECT_NE(answer.load(), DlgYes);
    }
}

TEST_F(SafeMessageBoxTest, ClosingAnswersAQuestionNotYetShown)
{
    RecordingDialogs ui;
    TSafeMessageBox box(ui);
    std::atomic<int> answer{-1};
    std::thread worker([&] { answer = box.SafeMessageBox("警告", "Q", DlgType::Warning, DlgRetryIgnore); });
    // The question is queued for the UI thread, which closes before it runs any event.
    while (box.SafeBoxText() != "Q") std::this_thread::yield();
    box.CloseAll();
    worker.join();
    EXPECT_EQ(answer.load(), DlgCancel);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ui.texts().empty());
    // Once closed, later questions return at once, from any thread.
    EXPECT_EQ(box.SafeMessageBox("c", "t", DlgType::Warning, DlgYesNo), DlgNo);
    std::thread late([&] { answer = box.SafeMessageBox("c", "t", DlgType::Warning, DlgYesCancel); });
    late.join();
    EXPECT_EQ(answer.load(), DlgCancel);
}

TEST_F(SafeMessageBoxTest, ClosingTheWindowWhileAWorkerQuestionIsOpen)
{
    TempDir program;
    RecordingDialogs ui;
    ManualClock clock;
    TRondavoServices services;
    services.dialogs = &ui;
    services.clock = &clock;
    auto form = TrondavoForm::Create(program.path(), services);

    // The worker's box is open when the window is closed (its close confirmed with Yes);
    // the worker must get its answer at once, and the late click on the box changes nothing.
    std::atomic<int> answer{-1};
    ui.onAsk = [&](const std::string& text) {
        if (text != "worker") return;
        EXPECT_TRUE(form->close());
        EXPECT_TRUE(ProcessEventsUntil([&] { return answer.load() != -1; }, 2000));
    };
    // The confirmation is asked (and answered) inside the worker's open box.
    ui.answer(DlgYes, std::nullopt, "退出测量吗");
    ui.answer(DlgYes, std::nullopt, "worker");
    std::thread worker([&] { answer = form->SafeBox().SafeMessageBox("警告", "worker", DlgType::Warning, DlgYesNo); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return answer.load() != -1; }));
    worker.join();
    EXPECT_EQ(answer.load(), DlgNo);
    EXPECT_TRUE(form->SafeBox().Closed());
    EXPECT_TRUE(std::filesystem::exists(program.file("SVYPARAMS.TXT")));
}
