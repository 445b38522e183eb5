// The instrument window's own messages, shown through the program's Qt dialogs while the
// window is open modally: they must come up over it, not behind it over the main window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "instrument/driver_catalog.h"
#include "instrument/ui/instrumtform.h"
#include "platform/ui/qt_dialogs.h"
#include "platform/ui/qt_text.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_clocks.h"

namespace {

QApplication& App()
{
    static int argc = 1;
    static char name[] = "instrument_tests";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    return *static_cast<QApplication*>(QApplication::instance());
}

}  // namespace

TEST(InstrumentWindowBoxes, TheDataBitsConversionErrorIsShownOverTheWindow)
{
    App();
    TempDir program;
    TInstrumentState state;
    ManualClock clock;
    QWidget main;
    main.show();
    QtDialogs dialogs(&main);
    auto w = CreateProjectWindow<Tinstrumtform>(program.path(), state, TDriverServices{&clock, &dialogs},
                                                InstrumentDriverCatalog());
    w->findChild<QComboBox*>("ComboBox2")->setCurrentText("8x");

    QWidget* boxParent = nullptr;
    std::string boxText;
    bool pressed = false;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            boxParent = box->parentWidget();
            boxText = ToStdString(box->text());
            box->button(QMessageBox::Ok)->click();
        } else if (modal == w.get() && !pressed) {
            pressed = true;
            // From its own timer, so that this one goes on while the box waits.
            QTimer::singleShot(0, w.get(), [&] { w->findChild<QPushButton*>("Button9")->click(); });
        } else if (modal == w.get() && !boxText.empty()) {
            w->close();
        }
    });
    user.start();
    QTimer::singleShot(5000, w.get(), [&] { w->close(); });  // never hangs the suite
    w->ShowModal();
    user.stop();

    EXPECT_EQ(boxText, "\"8x\" is not a valid integer value");
    EXPECT_EQ(boxParent, w.get());
    EXPECT_FALSE(state.CurrentDriver);
}

// Without a modal window the boxes keep the parent they were given.
TEST(InstrumentWindowBoxes, WithoutAModalWindowTheBoxGoesOverTheMainWindow)
{
    App();
    QWidget main;
    main.show();
    QtDialogs dialogs(&main);
    QWidget* boxParent = nullptr;
    QTimer user;
    user.setInterval(5);
    QObject::connect(&user, &QTimer::timeout, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            boxParent = box->parentWidget();
            box->button(QMessageBox::Ok)->click();
        }
    });
    user.start();
    dialogs.notice("", "text");
    EXPECT_EQ(boxParent, &main);
}
