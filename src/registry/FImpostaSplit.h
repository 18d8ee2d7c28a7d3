#pragma once

#include <QDialog>

class QAction;
class QTableView;
class SplitListModel;
class TQuotazioni;

// The split list of the open quote file: add, delete and save rows, edit them in the grid.
class TImpostaSplit : public QDialog
{
    Q_OBJECT
public:
    explicit TImpostaSplit(TQuotazioni &quotes, QWidget *parent = nullptr);

    SplitListModel *model() const { return m_model; }
    QTableView *grid() const { return m_grid; }
    QAction *AAggiungiSplit() const { return m_add; }
    QAction *ACancellaSplit() const { return m_delete; }
    QAction *ASalva() const { return m_save; }

    void BBOKClick();

private:
    // runs a change of the list; a store failure is reported and the list stays open
    void run(const std::function<void()> &change);
    void updateActions();

    SplitListModel *m_model;
    QTableView *m_grid;
    QAction *m_add;
    QAction *m_delete;
    QAction *m_save;
};
