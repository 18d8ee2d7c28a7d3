#pragma once

#include "Progress.h"

#include <memory>

// What the windows and commands of other folders need of the main window.
class IMainWindow
{
public:
    virtual ~IMainWindow() = default;

    virtual bool downloadTimerEnabled() const = 0;
    virtual void setDownloadTimerEnabled(bool enabled) = 0;
    // rebuilds the stock tree, which also refreshes the quote view
    virtual void FillStockTree() = 0;
    // reloads the quote view of the selected stock
    virtual void TCMainChange() = 0;
    // false while the program sits in the tray: long operations then show no progress window
    virtual bool mainWindowVisible() const = 0;
    // switches the tray icon between its busy and its idle animation
    virtual void setTrayBusy(bool busy) = 0;
    // a new two-bar progress window for one long operation; its user shows it when it should
    virtual std::unique_ptr<IProgress> createProgress() { return std::make_unique<NullProgress>(); }
};

// Suspends the download timer for the life of the object and gives it back its state after,
// so a timed download never runs inside a command.
class TimerSuspension
{
public:
    explicit TimerSuspension(IMainWindow &window)
        : m_window(window)
        , m_wasEnabled(window.downloadTimerEnabled())
    {
        m_window.setDownloadTimerEnabled(false);
    }
    ~TimerSuspension() { m_window.setDownloadTimerEnabled(m_wasEnabled); }
    TimerSuspension(const TimerSuspension &) = delete;
    TimerSuspension &operator=(const TimerSuspension &) = delete;

    bool wasEnabled() const { return m_wasEnabled; }

private:
    IMainWindow &m_window;
    bool m_wasEnabled;
};
