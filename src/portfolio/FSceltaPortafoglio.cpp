#include "FSceltaPortafoglio.h"

#include "Dialogs.h"
#include "FPortafoglio.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kIdRole = Qt::UserRole + 1;
}

TSceltaPortafoglio::TSceltaPortafoglio(TImpostazioni &imp, int openPortfolioId, QWidget *parent)
    : QDialog(parent)
    , m_imp(imp)
    , m_openId(openPortfolioId)
    , m_model(new QStandardItemModel(0, 2, this))
    , m_grid(new QTableView(this))
    , m_delete(new QToolButton(this))
    , m_new(new QToolButton(this))
{
    setWindowTitle(Str(120));
    m_model->setHorizontalHeaderLabels({Str(121), Str(122)});

    m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    m_delete->setToolTip(Str(123));
    m_delete->setAccessibleName(Str(123));
    m_grid->setAccessibleName(Str(133));
    m_new->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_new->setToolTip(Str(125));
    m_new->setAccessibleName(Str(125));
    m_new->setShortcut(QKeySequence::New);
    m_delete->setShortcut(QKeySequence::Delete);
    auto *tools = new QToolBar(this);
    tools->addWidget(m_delete);
    tools->addWidget(m_new);
    connect(m_delete, &QToolButton::clicked, this, &TSceltaPortafoglio::ToolButton1Click);
    connect(m_new, &QToolButton::clicked, this, &TSceltaPortafoglio::ToolButton2Click);

    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSortingEnabled(true);
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setStretchLastSection(true);
    m_grid->sortByColumn(1, Qt::AscendingOrder);
    connect(m_grid, &QTableView::doubleClicked, this, &TSceltaPortafoglio::accept);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setText(Str(77));
    buttons->button(QDialogButtonBox::Cancel)->setText(Str(78));
    connect(buttons, &QDialogButtonBox::accepted, this, &TSceltaPortafoglio::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSceltaPortafoglio::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(420, 320);

    reload();
    if (!selectPortfolio(m_openId))
        m_grid->selectRow(0);
    updateOk();
}

void TSceltaPortafoglio::reload()
{
    m_model->removeRows(0, m_model->rowCount());
    QList<ImpRow> rows;
    try {
        rows = m_imp.Imp();
    } catch (const StoreError &e) {
        // an unreadable list offers nothing to open; the open portfolio stays as it is
        ShowMessage(this, QMessageBox::Critical, e.message());
    }
    for (const ImpRow &row : rows) {
        auto *id = new QStandardItem;
        id->setData(row.id, Qt::DisplayRole);
        id->setData(row.id, kIdRole);
        auto *name = new QStandardItem(row.Portafoglio);
        name->setData(row.id, kIdRole);
        m_model->appendRow({id, name});
    }
    m_grid->sortByColumn(m_grid->horizontalHeader()->sortIndicatorSection(),
                         m_grid->horizontalHeader()->sortIndicatorOrder());
}

void TSceltaPortafoglio::updateOk()
{
    m_ok->setEnabled(m_model->rowCount() > 0);
}

bool TSceltaPortafoglio::selectPortfolio(int id)
{
    for (int r = 0; r < m_model->rowCount(); ++r) {
        if (m_model->item(r, 0)->data(kIdRole).toInt() == id) {
            m_grid->selectRow(r);
            return true;
        }
    }
    return false;
}

std::optional<ImpRow> TSceltaPortafoglio::current() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return m_imp.row(rows.first().data(kIdRole).toInt());
}

void TSceltaPortafoglio::ToolButton2Click()
{
    TPortafoglio dialog(this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    try {
        const auto made = m_imp.NewPortfolio(dialog.name());
        reload();
        if (made)
            selectPortfolio(made->id);
        else
            ShowMessage(this, QMessageBox::Warning, Str(243));
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, e.message());
    }
    updateOk();
}

void TSceltaPortafoglio::ToolButton1Click()
{
    const auto row = current();
    if (!row)
        return;
    if (row->id == m_openId) {
        // its file is in use: removing the row would leave the open portfolio unlisted
        ShowMessage(this, QMessageBox::Warning, Str(241));
        return;
    }
    if (ShowMessage(this, QMessageBox::Question, Str(124), QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    try {
        m_imp.DeletePortfolio(row->id);
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, e.message());
    }
    reload();
    m_grid->selectRow(0);
    updateOk();
}

void TSceltaPortafoglio::accept()
{
    if (!current())
        return;
    QDialog::accept();
}
