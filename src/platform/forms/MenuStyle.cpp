// SPDX-License-Identifier: MIT
#include "forms/MenuStyle.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

namespace {
class TMenuStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
        if (element != CE_MenuItem || !item ||
            item->checkType == QStyleOptionMenuItem::NotCheckable) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The item drawn as one that cannot be checked keeps the column of
        // the menu's marks (the menu still has checkable items) and leaves
        // it empty.
        QStyleOptionMenuItem plain(*item);
        plain.checkType = QStyleOptionMenuItem::NotCheckable;
        plain.checked = false;
        QProxyStyle::drawControl(element, &plain, painter, widget);
        if (item->checked) {
            DrawCheckMark(*item, painter);
        }
    }

private:
    // A tick in the mark's column, in the colour of the item's text, where
    // Fusion (Qt 6.4) puts its box: 7 pixels in from the item's left edge, a
    // 14 pixel square around the item's middle.
    static void DrawCheckMark(const QStyleOptionMenuItem& item, QPainter* painter) {
        const QRect box(item.rect.left() + 7, item.rect.center().y() - 6, 14, 14);
        const bool selected = item.state & State_Selected;
        const QColor color =
            item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(QPen(color, 2));
        const QPoint points[] = {box.topLeft() + QPoint(3, 7), box.topLeft() + QPoint(6, 10),
                                 box.topLeft() + QPoint(11, 4)};
        painter->drawPolyline(points, 3);
        painter->restore();
    }
};
} // namespace

QStyle* MenuStyle() {
    static QPointer<QStyle> style;
    if (!style) {
        style = new TMenuStyle;
        // Owned by the application object, which outlives every menu.
        style->setParent(QCoreApplication::instance());
    }
    return style;
}
