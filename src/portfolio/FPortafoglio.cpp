#include "FPortafoglio.h"

#include "InvalidInput.h"
#include "ULinguaggi.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TPortafoglio::TPortafoglio(QWidget *parent)
    : QDialog(parent)
    , m_label(new QLabel(Str(126), this))
    , m_edit(new QLineEdit(Str(126), this))
{
    setWindowTitle(Str(125));
    m_edit->setMaxLength(50); // the width of the list's name column
    m_edit->selectAll();
    m_label->setBuddy(m_edit);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Str(77));
    buttons->button(QDialogButtonBox::Cancel)->setText(Str(78));
    connect(buttons, &QDialogButtonBox::accepted, this, &TPortafoglio::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TPortafoglio::reject);
    connect(m_edit, &QLineEdit::textEdited, this, [this] { ClearInvalid(m_edit, m_label); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    setMinimumWidth(320);
    m_edit->setFocus();
}

QString TPortafoglio::name() const
{
    return m_edit->text();
}

void TPortafoglio::accept()
{
    if (m_edit->text().trimmed().isEmpty()) {
        MarkInvalid(m_edit, m_label);
        return;
    }
    QDialog::accept();
}
