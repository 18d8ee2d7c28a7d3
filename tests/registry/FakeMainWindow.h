#pragma once

#include "IMainWindow.h"

#include <QStringList>

// Records what a command asks of the main window; its progress windows log their labels.
class FakeMainWindow : public IMainWindow
{
public:
    bool timer = true;
    int treeRebuilds = 0;
    QStringList progressLog;

    bool downloadTimerEnabled() const override { return timer; }
    void setDownloadTimerEnabled(bool enabled) override { timer = enabled; }
    void FillStockTree() override { ++treeRebuilds; }
    void TCMainChange() override { }
    bool mainWindowVisible() const override { return true; }
    void setTrayBusy(bool) override { }
    std::unique_ptr<IProgress> createProgress() override
    {
        return std::make_unique<LoggingProgress>(progressLog);
    }

private:
    class LoggingProgress : public NullProgress
    {
    public:
        explicit LoggingProgress(QStringList &log)
            : m_log(log)
        { }
        void setOuterText(const QString &text) override { m_log << text; }
        void show() override { m_log << QStringLiteral("show"); }

    private:
        QStringList &m_log;
    };
};
