#pragma once

#include "StockTree.h"

#include <QFont>
#include <QHash>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <functional>
#include <vector>

// Draws a node's caption as its mark-up shows it: a stock leaf's name, bold when held, and its
// change, both in the leaf's colour; a country or an index in navy. The caption's parts are kept
// in the node beside the mark-up, so that no node is ever laid out as a rich-text document: a
// tree of thousands of stocks is measured and drawn with plain font metrics.
class RichTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    // what the node's caption says as mark-up: only a stock's caption is mark-up
    static QString markup(const QModelIndex &index);

private:
    // the width of a text in the font, summed from each character's advance, which is measured
    // once per font: shaping every caption each time the tree lays itself out would cost more
    // than everything else the tree does
    int textWidth(const QFont &font, const QString &text) const;

    struct Advances
    {
        QFont font;
        QHash<char16_t, int> of;
    };
    mutable std::vector<Advances> m_advances;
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

    // The tree made anew from the entries, with a warning icon on every stock leaf that failing
    // names (country as the tree spells it, stock id). The nodes are built before they enter the
    // tree, which takes them in one insertion, however many there are.
    void fill(const QList<CountryEntry> &countries, int colAzioniUp, int colAzioniDown,
              const std::function<bool(const QString &country, int stockId)> &failing = {});
    void setBackground(int colSfondoAzioni);

    // the country caption of a node: its own, its parent's or its grandparent's
    static QString countryOf(const QTreeWidgetItem *item);
    static int stockIdOf(const QTreeWidgetItem *item);
    static QString captionOf(const QTreeWidgetItem *item);
    // a stock leaf's caption made, or rebuilt in place as after a purchase or a sale
    static void setStock(QTreeWidgetItem *item, const StockEntry &stock, int colAzioniUp, int colAzioniDown);

private:
    // a country's or an index's caption and the id 0
    static void setGroup(QTreeWidgetItem *item, const QString &caption);
};
