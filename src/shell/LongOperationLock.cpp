#include "LongOperationLock.h"

#include <QApplication>
#include <QEvent>
#include <QWidget>

namespace {

bool isUserInput(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonRelease:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return true;
    default:
        return false;
    }
}

// the widget an object belongs to: itself, or the nearest widget among its parents (an
// action or a shortcut of the window)
QWidget *owningWidget(QObject *object)
{
    for (QObject *o = object; o; o = o->parent()) {
        if (o->isWidgetType())
            return static_cast<QWidget *>(o);
    }
    return nullptr;
}

} // namespace

LongOperationLock::LongOperationLock(QWidget *window)
    : QObject(window)
    , m_window(window)
{
}

LongOperationLock::~LongOperationLock()
{
    if (m_depth > 0)
        qApp->removeEventFilter(this);
}

void LongOperationLock::acquire()
{
    if (m_depth++ == 0) {
        qApp->installEventFilter(this);
        if (m_window)
            m_window->setCursor(Qt::BusyCursor);
    }
}

void LongOperationLock::release()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    qApp->removeEventFilter(this);
    if (m_window)
        m_window->unsetCursor();
}

bool LongOperationLock::guards(QObject *target) const
{
    const QWidget *widget = owningWidget(target);
    return widget && m_window && widget->window() == m_window;
}

bool LongOperationLock::eventFilter(QObject *watched, QEvent *event)
{
    if (m_depth > 0 && isUserInput(event->type()) && guards(watched)) {
        event->accept();
        return true;
    }
    return QObject::eventFilter(watched, event);
}
