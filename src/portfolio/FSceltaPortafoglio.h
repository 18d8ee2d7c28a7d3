#pragma once

#include "DMImpostazioni.h"

#include <QDialog>

#include <optional>

class QPushButton;
class QStandardItemModel;
class QTableView;
class QToolButton;

// The list of portfolios: choose one, create one, delete one.
class TSceltaPortafoglio : public QDialog
{
    Q_OBJECT
public:
    // openPortfolioId: the portfolio open now, which may not be deleted; 0 for none
    TSceltaPortafoglio(TImpostazioni &imp, int openPortfolioId, QWidget *parent = nullptr);

    // the row the grid stands on
    std::optional<ImpRow> current() const;
    bool selectPortfolio(int id);

    // new portfolio: asks its name, adds the row and its file, and stands on it
    void ToolButton2Click();
    // delete portfolio: asks, then removes the file and the row
    void ToolButton1Click();

    QTableView *grid() const { return m_grid; }
    QPushButton *okButton() const { return m_ok; }

public slots:
    void accept() override;

private:
    void reload();
    void updateOk();

    TImpostazioni &m_imp;
    int m_openId;
    QStandardItemModel *m_model;
    QTableView *m_grid;
    QToolButton *m_delete;
    QToolButton *m_new;
    QPushButton *m_ok;
};
