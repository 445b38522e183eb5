#include "platform/ui/qt_wait_indicator.h"

#include "platform/ui/qt_text.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QThread>

QtWaitIndicator::QtWaitIndicator(QObject* parent) : QObject(parent)
{
    // Fires on the first pass of an event loop that is not Step()'s own: the operation has
    // returned, or it waits for an answer to a question.
    endCheck_.setInterval(0);
    connect(&endCheck_, &QTimer::timeout, this, [this] {
        if (!inStep_)
            End();
    });
}

QtWaitIndicator::~QtWaitIndicator()
{
    End();
    delete label_;
}

std::function<void(const std::string&)> QtWaitIndicator::Hook()
{
    // Other threads return before touching the object.
    QPointer<QtWaitIndicator> self(this);
    QThread* ui = thread();
    return [self, ui](const std::string& caption) {
        if (QThread::currentThread() == ui && self)
            self->Step(caption);
    };
}

void QtWaitIndicator::Step(const std::string& caption)
{
    if (QThread::currentThread() != thread() || inStep_)
        return;
    Begin();
    ShowCaption(caption);
    inStep_ = true;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    inStep_ = false;
}

void QtWaitIndicator::Begin()
{
    if (busy_)
        return;
    busy_ = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    qApp->installEventFilter(this);
    endCheck_.start();
}

void QtWaitIndicator::End()
{
    if (!busy_)
        return;
    busy_ = false;
    endCheck_.stop();
    qApp->removeEventFilter(this);
    QApplication::restoreOverrideCursor();
    if (label_)
        label_->hide();
}

void QtWaitIndicator::ShowCaption(const std::string& caption)
{
    QWidget* over = QApplication::activeModalWidget();
    if (!over)
        over = QApplication::activeWindow();
    if (!label_) {
        label_ = new QLabel;
        label_->setObjectName("WaitCaption");
        label_->setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
        label_->setMargin(12);
        label_->setStyleSheet("background: #ffffe1; border: 1px solid #808080;");
    }
    const QString text = ToQString(caption) + QString::fromUtf8("…");
    if (label_->text() != text) {
        label_->setText(text);
        label_->adjustSize();
    }
    if (over) {
        const QRect r = over->frameGeometry();
        label_->move(r.center() - QPoint(label_->width() / 2, label_->height() / 2));
    }
    if (!label_->isVisible())
        label_->show();
}

bool QtWaitIndicator::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
        return true;  // dropped, not kept for later
    case QEvent::Close:
        // The user may not close a window under the operation (it would free what the
        // operation uses); the program's own close() once the operation returned goes on.
        if (event->spontaneous() && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()
            && watched != label_) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
