#include "TrayAnimation.h"

#include <QSystemTrayIcon>
#include <QTimer>

namespace {

QList<QIcon> loadImages(const char *prefix, int count)
{
    QList<QIcon> images;
    for (int i = 0; i < count; ++i)
        images << QIcon(QStringLiteral(":/icons/%1%2.png").arg(QLatin1String(prefix)).arg(i));
    return images;
}

} // namespace

TrayAnimation::TrayAnimation(QSystemTrayIcon *icon, QObject *parent)
    : QObject(parent)
    , m_icon(icon)
    , m_timer(new QTimer(this))
    , m_idleImages(idleImages())
    , m_busyImages(busyImages())
{
    m_timer->setInterval(400);
    connect(m_timer, &QTimer::timeout, this, &TrayAnimation::step);
    m_timer->start();
    show();
}

QList<QIcon> TrayAnimation::idleImages()
{
    return loadImages("idle", 7);
}

QList<QIcon> TrayAnimation::busyImages()
{
    return loadImages("busy", 16);
}

void TrayAnimation::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    m_index = 0;
    show();
}

void TrayAnimation::step()
{
    m_index = (m_index + 1) % imageCount();
    show();
}

void TrayAnimation::show()
{
    if (m_icon)
        m_icon->setIcon(current().at(m_index));
}
