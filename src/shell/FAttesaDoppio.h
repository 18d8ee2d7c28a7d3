#pragma once

#include "Progress.h"

#include <QDialog>

#include <memory>

class LongOperationLock;
class LongOperationScope;
class QLabel;
class QProgressBar;
class QPushButton;

// The two-bar progress window of a long operation: always on top, no close box. Its hide button
// hides it and minimises the program; the operation goes on unseen. An operation that can stop
// halfway also gets a cancel button.
class TAttesaDoppio : public QDialog, public IProgress
{
    Q_OBJECT
public:
    // mainWindow: the window it centres on and minimises
    explicit TAttesaDoppio(QWidget *mainWindow);
    ~TAttesaDoppio() override;

    // the main window takes no input while this window is open: it belongs to a long operation
    void holdWhileOpen(LongOperationLock &lock);

    void setCaption(const QString &text) override;
    void setOuterText(const QString &text) override;
    void setOuterRange(int maximum) override;
    void setOuterPosition(int position) override;
    void stepOuter() override;
    void setInnerText(const QString &text) override;
    void setInnerRange(int maximum) override;
    void setInnerPosition(int position) override;
    void stepInner() override;
    void show() override;
    void keepAlive() override;
    void allowCancel() override;
    bool cancelled() const override { return m_cancelled; }

    void Button1Click();
    void CancelClick();
    bool hiddenByUser() const { return m_hiddenByUser; }
    QPushButton *HideButton() const { return m_hide; }
    QPushButton *CancelButton() const { return m_cancel; }
    QProgressBar *ProgressBar1() const { return m_bar1; }
    QProgressBar *ProgressBar2() const { return m_bar2; }
    QLabel *Label1() const { return m_label1; }
    QLabel *Label2() const { return m_label2; }

public slots:
    void reject() override; // Escape does not close it

private:
    QWidget *m_mainWindow;
    QLabel *m_label1;
    QProgressBar *m_bar1;
    QLabel *m_label2;
    QProgressBar *m_bar2;
    QPushButton *m_hide;
    QPushButton *m_cancel;
    bool m_hiddenByUser = false;
    bool m_cancelled = false;
    std::unique_ptr<LongOperationScope> m_hold;
};
