#pragma once

#include <QIcon>
#include <QList>
#include <QObject>

class QSystemTrayIcon;
class QTimer;

// Cycles the tray icon through the images of its current list every 400 ms: the idle list
// (7 images, starting at the third) or the busy list (16 images) while a download runs.
class TrayAnimation : public QObject
{
    Q_OBJECT
public:
    explicit TrayAnimation(QSystemTrayIcon *icon, QObject *parent = nullptr);

    void setBusy(bool busy);
    bool busy() const { return m_busy; }
    int imageIndex() const { return m_index; }
    int imageCount() const { return static_cast<int>(current().size()); }
    void step();

    static QList<QIcon> idleImages();
    static QList<QIcon> busyImages();

private:
    const QList<QIcon> &current() const { return m_busy ? m_busyImages : m_idleImages; }
    void show();

    QSystemTrayIcon *m_icon;
    QTimer *m_timer;
    QList<QIcon> m_idleImages;
    QList<QIcon> m_busyImages;
    bool m_busy = false;
    int m_index = 2;
};
