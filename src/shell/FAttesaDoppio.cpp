#include "FAttesaDoppio.h"

#include "LongOperationLock.h"
#include "ULinguaggi.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TAttesaDoppio::TAttesaDoppio(QWidget *mainWindow)
    : QDialog(mainWindow, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , m_mainWindow(mainWindow)
    , m_label1(new QLabel(this))
    , m_bar1(new QProgressBar(this))
    , m_label2(new QLabel(this))
    , m_bar2(new QProgressBar(this))
    , m_hide(new QPushButton(Str(227), this))
    , m_cancel(new QPushButton(Str(278), this))
{
    setWindowTitle(Str(40));
    setModal(false);
    m_bar1->setFixedWidth(288);
    m_label2->setFixedWidth(289);
    for (QProgressBar *bar : {m_bar1, m_bar2}) {
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
    }
    connect(m_hide, &QPushButton::clicked, this, &TAttesaDoppio::Button1Click);
    connect(m_cancel, &QPushButton::clicked, this, &TAttesaDoppio::CancelClick);
    m_cancel->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_hide);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(7, 4, 7, 4);
    layout->setSpacing(2);
    layout->addWidget(m_label1);
    layout->addWidget(m_bar1);
    layout->addWidget(m_label2);
    layout->addWidget(m_bar2);
    layout->addLayout(buttons);
    for (QProgressBar *bar : {m_bar1, m_bar2})
        bar->setFixedHeight(16);
    // a label of a fixed size takes a new text without laying the window out again: a download
    // changes them several times per stock
    for (QLabel *label : {m_label1, m_label2})
        label->setFixedSize(289, label->sizeHint().height());
    setFixedSize(302, 117);
}

TAttesaDoppio::~TAttesaDoppio() = default;

void TAttesaDoppio::holdWhileOpen(LongOperationLock &lock)
{
    m_hold = std::make_unique<LongOperationScope>(lock);
}

void TAttesaDoppio::setCaption(const QString &text)
{
    setWindowTitle(text);
}

void TAttesaDoppio::setOuterText(const QString &text)
{
    // painted with the next window messages, which every request lets run: a repaint here
    // would draw the window once per stock and per year
    m_label1->setText(text);
}

void TAttesaDoppio::setOuterRange(int maximum)
{
    m_bar1->setRange(0, maximum);
}

void TAttesaDoppio::setOuterPosition(int position)
{
    m_bar1->setValue(position);
}

void TAttesaDoppio::stepOuter()
{
    m_bar1->setValue(qMin(m_bar1->value() + 1, m_bar1->maximum()));
}

void TAttesaDoppio::setInnerText(const QString &text)
{
    m_label2->setText(text);
}

void TAttesaDoppio::setInnerRange(int maximum)
{
    m_bar2->setRange(0, maximum);
}

void TAttesaDoppio::setInnerPosition(int position)
{
    m_bar2->setValue(position);
}

void TAttesaDoppio::stepInner()
{
    m_bar2->setValue(qMin(m_bar2->value() + 1, m_bar2->maximum()));
}

void TAttesaDoppio::show()
{
    // once hidden by its button it stays hidden for the rest of the operation
    if (m_hiddenByUser)
        return;
    if (m_mainWindow)
        move(m_mainWindow->geometry().center() - rect().center());
    QDialog::show();
    raise();
}

void TAttesaDoppio::keepAlive()
{
    QCoreApplication::processEvents();
}

void TAttesaDoppio::allowCancel()
{
    m_cancel->show();
}

void TAttesaDoppio::CancelClick()
{
    // the operation stops at its next look; the button tells the click was taken
    m_cancelled = true;
    m_cancel->setEnabled(false);
}

void TAttesaDoppio::Button1Click()
{
    QCoreApplication::processEvents();
    m_hiddenByUser = true;
    hide();
    if (m_mainWindow)
        m_mainWindow->showMinimized();
}

void TAttesaDoppio::reject()
{
}
