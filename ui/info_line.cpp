/*
 * Labels are made to wrap, so that placement can derive their height from the width given.
 */
#include "ui/info_line.h"

#include <QLabel>

QLabel* MakeInfoLine(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

int PlaceInfoLine(QLabel* label, int left, int top, int width) {
    // With no text the height is 0, so a top of 40 comes back as 40.
    const int height = label->text().isEmpty() ? 0 : label->heightForWidth(width);
    label->setGeometry(left, top, width, height);
    return top + height;
}
