#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

// While a long operation runs (a download, an export, the index download, the picker's tree),
// the window it guards takes no user input: the operation lets window messages run so the
// windows repaint, yet it relies on the registry binding, the open quote file and the current
// holding staying where it put them. Other windows (the progress window with its hide button,
// message boxes) answer as usual. Operations may nest; the window is free again when the
// outermost one ends.
class LongOperationLock : public QObject
{
    Q_OBJECT
public:
    explicit LongOperationLock(QWidget *window);
    ~LongOperationLock() override;

    void acquire();
    void release();
    bool held() const { return m_depth > 0; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool guards(QObject *target) const;

    QPointer<QWidget> m_window;
    int m_depth = 0;
};

// Holds the lock for the life of the object.
class LongOperationScope
{
public:
    explicit LongOperationScope(LongOperationLock &lock)
        : m_lock(lock)
    {
        m_lock.acquire();
    }
    ~LongOperationScope() { m_lock.release(); }
    LongOperationScope(const LongOperationScope &) = delete;
    LongOperationScope &operator=(const LongOperationScope &) = delete;

private:
    LongOperationLock &m_lock;
};
