#include "FElencoAzioni.h"

#include "DMArchivio.h"
#include "Dialogs.h"
#include "FDettagliAzioni.h"
#include "StoreError.h"
#include "ULinguaggi.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QStandardItemModel>
#include <QStyle>
#include <QToolBar>
#include <QTreeView>
#include <QVBoxLayout>

TElencoAzioni::TElencoAzioni(TArchivio &archivio, QWidget *parent)
    : QDialog(parent)
    , m_archivio(archivio)
    , m_model(new QStandardItemModel(0, 2, this))
    , m_grid(new QTreeView(this))
{
    setWindowTitle(Str(211));
    m_grid->setAccessibleName(StrPlain(211));
    auto *tools = new QToolBar(this);
    tools->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_new = addCommand(217, QKeySequence::New);
    m_new->setIcon(style()->standardIcon(QStyle::SP_FileIcon));
    m_change = addCommand(218, QKeySequence(Qt::Key_F2));
    m_change->setIcon(style()->standardIcon(QStyle::SP_FileDialogDetailedView));
    m_delete = addCommand(219, QKeySequence::Delete);
    m_delete->setIcon(style()->standardIcon(QStyle::SP_TrashIcon));
    tools->addActions({ m_new, m_change, m_delete });
    connect(m_new, &QAction::triggered, this, &TElencoAzioni::ANuovaExecute);
    connect(m_change, &QAction::triggered, this, &TElencoAzioni::AModificaExecute);
    connect(m_delete, &QAction::triggered, this, &TElencoAzioni::ACancellaExecute);

    m_grid->setModel(m_model);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setUniformRowHeights(true);
    m_grid->header()->setStretchLastSection(false);
    m_grid->header()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_grid->header()->resizeSection(1, 140);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
        &TElencoAzioni::updateActions);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    buttons->button(QDialogButtonBox::Ok)->setText(Str(77));
    connect(buttons, &QDialogButtonBox::accepted, this, &TElencoAzioni::accept);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(tools);
    layout->addWidget(m_grid);
    layout->addWidget(buttons);
    resize(560, 600);

    requery();
}

QAction *TElencoAzioni::addCommand(int text, const QKeySequence &shortcut)
{
    auto *a = new QAction(Str(text), this);
    a->setToolTip(StrPlain(text));
    a->setShortcut(shortcut);
    addAction(a);
    return a;
}

void TElencoAzioni::requery(std::optional<int> id, const QString &country)
{
    QList<ElencoRow> rows;
    try {
        rows = QElencoAzioni(m_archivio);
    } catch (const StoreError &) {
        // a list that cannot be read stays empty, and the commands then find no row
    }
    m_model->setHorizontalHeaderLabels({ Str(212), Str(213) });
    FillElencoModel(*m_model, rows);
    m_grid->expandAll();
    for (int c = 0; c < m_model->rowCount(); ++c) {
        const QModelIndex country = m_model->index(c, 0);
        m_grid->setFirstColumnSpanned(c, {}, true);
        for (int i = 0; i < m_model->rowCount(country); ++i)
            m_grid->setFirstColumnSpanned(i, country, true);
    }
    if (!id || !select(*id, country)) {
        const QModelIndex first = m_model->index(0, 0, m_model->index(0, 0, m_model->index(0, 0)));
        m_grid->setCurrentIndex(first);
    }
    updateActions();
}

bool TElencoAzioni::select(int id, const QString &country)
{
    const QModelIndex found = FindElencoRow(*m_model, id, country);
    if (!found.isValid())
        return false;
    m_grid->setCurrentIndex(found);
    m_grid->scrollTo(found, QAbstractItemView::PositionAtCenter);
    return true;
}

void TElencoAzioni::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // the row chosen before the list had a size is brought into sight now
    m_grid->scrollTo(m_grid->currentIndex(), QAbstractItemView::PositionAtCenter);
}

std::optional<ElencoRow> TElencoAzioni::current() const
{
    return ElencoRowAt(m_grid->currentIndex());
}

void TElencoAzioni::updateActions()
{
    const bool onStock = current().has_value();
    for (QAction *a : { m_new, m_change, m_delete })
        a->setEnabled(onStock);
}

std::optional<StockRow> TElencoAzioni::positionOnCurrent()
{
    const auto row = current();
    if (!row)
        return std::nullopt;
    try {
        return PositionOn(m_archivio, *row);
    } catch (const StoreError &) {
        return std::nullopt; // its country's tables are gone: nothing to work on
    }
}

void TElencoAzioni::ANuovaExecute()
{
    const auto row = current();
    const auto stock = positionOnCurrent();
    if (!stock)
        return;
    TDettagliAzioni dialog(m_archivio, row->Nazione, row->NomePadre, this);
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    const StockDetails details = dialog.details();
    std::optional<int> added;
    try {
        added = AppendStockDetails(m_archivio, details);
    } catch (const StoreError &) {
        // the row is not added; the list is requeried all the same
    }
    requery(added, details.country);
}

void TElencoAzioni::AModificaExecute()
{
    const auto row = current();
    const auto stock = positionOnCurrent();
    if (!stock)
        return;
    TDettagliAzioni dialog(m_archivio, row->Nazione, row->NomePadre, this);
    dialog.setStock(stock->NomeAzione, stock->NomeDown);
    dialog.fixCountry();
    if (RunModal(dialog) != QDialog::Accepted)
        return;
    try {
        UpdateStockDetails(m_archivio, stock->id, dialog.details());
    } catch (const StoreError &) {
        // the stock keeps its values; the list is requeried all the same
    }
    requery(stock->id, row->Nazione);
}

void TElencoAzioni::ACancellaExecute()
{
    if (ShowMessage(this, QMessageBox::Question, Str(220), QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No)
        != QMessageBox::Yes)
        return;
    const auto row = current();
    if (!row)
        return;
    std::optional<int> next;
    try {
        next = DeleteStockRow(m_archivio, *row);
    } catch (const StoreError &e) {
        ShowMessage(this, QMessageBox::Critical, e.message());
    }
    requery(next, row->Nazione);
}
