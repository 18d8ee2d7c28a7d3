#pragma once

#include "ElencoAzioni.h"

#include <QDialog>

#include <optional>

class QAction;
class QStandardItemModel;
class QTreeView;
class TArchivio;
class TDettagliAzioni;

// Every stock of the registry, grouped by country and index, with the commands that add,
// change and delete one. The indices themselves are not edited here.
class TElencoAzioni : public QDialog
{
    Q_OBJECT
public:
    explicit TElencoAzioni(TArchivio &archivio, QWidget *parent = nullptr);

    void ANuovaExecute();
    void AModificaExecute();
    void ACancellaExecute();

    // the stock row the list stands on; nothing on a group row or an empty list
    std::optional<ElencoRow> current() const;
    bool select(int id, const QString &country);

    QTreeView *dxDBGrid1() const { return m_grid; }
    QStandardItemModel *model() const { return m_model; }
    QAction *ANuova() const { return m_new; }
    QAction *AModifica() const { return m_change; }
    QAction *ACancella() const { return m_delete; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    // reloads the list (empty when it cannot be read) and stands on the given stock, or on the
    // first one
    void requery(std::optional<int> id = {}, const QString &country = {});
    void updateActions();
    // the first step of every command: the registry on the list's current stock
    std::optional<StockRow> positionOnCurrent();
    QAction *addCommand(int text, const QKeySequence &shortcut);

    TArchivio &m_archivio;
    QStandardItemModel *m_model;
    QTreeView *m_grid;
    QAction *m_new;
    QAction *m_change;
    QAction *m_delete;
};
