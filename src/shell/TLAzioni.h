#pragma once

#include "StockTree.h"

#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>

// Draws a node's caption as rich text: the FONT colour and the bold of a stock leaf.
class RichTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // what the node draws as rich text: only a stock's caption is mark-up
    static QString markup(const QModelIndex &index);
};

// The tree of the portfolio's stocks. Each node carries an integer: the stock's id on a stock
// leaf, 0 on a country or an index.
class TLAzioni : public QTreeWidget
{
    Q_OBJECT
public:
    // what identifies a node across rebuilds: the items themselves are made anew each time
    struct NodeKey
    {
        QString country;
        QString index; // empty on a country node
        int stockId = 0;
    };

    explicit TLAzioni(QWidget *parent = nullptr);

    static NodeKey keyOf(const QTreeWidgetItem *item);
    // the node of the key; when it is gone its index's or country's node, else the first node;
    // null only in an empty tree
    QTreeWidgetItem *nearest(const NodeKey &key) const;

    void fill(const QList<CountryEntry> &countries, int colAzioniUp, int colAzioniDown);
    void setBackground(int colSfondoAzioni);

    // the country caption of a node: its own, its parent's or its grandparent's
    static QString countryOf(const QTreeWidgetItem *item);
    static int stockIdOf(const QTreeWidgetItem *item);
    static QString captionOf(const QTreeWidgetItem *item);
    // a stock leaf's caption rebuilt in place, as after a purchase or a sale
    static void setStockCaption(QTreeWidgetItem *item, const QString &caption);
    // a warning icon on every stock leaf whose last download failed, none on the others
    void markFailing(const std::function<bool(const QString &country, int stockId)> &failing);

private:
    // the node's stock id, and its caption without mark-up for screen readers
    static void setNodeData(QTreeWidgetItem *item, int stockId);
};
