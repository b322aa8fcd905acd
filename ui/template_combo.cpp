#include "ui/template_combo.h"

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QProxyStyle>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// QLineEdit keeps this many pixels between its contents' edge and its text on either side.
constexpr int kLineEditTextMargin = 2;

// The drop-down arrow, in pixels: as narrow as a Windows combo box's, so that a box sized
// for Windows ("ModBus RTU" in 65 dialog units) shows its choice whole.
constexpr int kCompactArrowWidth = 12;

class CompactComboStyle : public QProxyStyle {
public:
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget) const override {
        QRect rect = QProxyStyle::subControlRect(control, option, part, widget);
        if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField))
            return rect;
        const int spare =
            QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget).width() -
            kCompactArrowWidth;
        if (spare <= 0)
            return rect;
        if (part == SC_ComboBoxArrow)
            rect.setLeft(rect.left() + spare);
        else
            rect.setRight(rect.right() + spare);
        return rect;
    }
};

QStyle* CompactStyle() {
    // Made once, for the application's lifetime; the boxes do not own their style.
    static QStyle* style = [] {
        auto* compact = new CompactComboStyle;
        compact->setParent(QCoreApplication::instance());
        return compact;
    }();
    return style;
}

} // namespace

TemplateCombo::TemplateCombo(QWidget* parent, bool sorted, Typing typing) : QComboBox(parent) {
    setStyle(CompactStyle());
    connect(this, &QComboBox::currentIndexChanged, this, &TemplateCombo::ShowTextStart);
    if (typing == Typing::Field) {
        setEditable(true);
        // Enter in the edit field must never add the typed text to the list.
        setInsertPolicy(QComboBox::NoInsert);
        setCompleter(nullptr);
        connect(lineEdit(), &QLineEdit::textEdited, this, &TemplateCombo::TrackTypedText);
        connect(lineEdit(), &QLineEdit::textChanged, this,
                [this] { setToolTip(ShowsWholeText() ? QString() : currentText()); });
    }
    if (sorted) {
        // Sorted as text, so "COM10" stands before "COM2".
        QAbstractItemModel* list = model();
        connect(list, &QAbstractItemModel::rowsInserted, this, [list] { list->sort(0); });
    }
}

bool TemplateCombo::ShowsWholeText() const {
    if (const QLineEdit* edit = lineEdit())
        return edit->fontMetrics().horizontalAdvance(edit->text()) <=
               edit->contentsRect().width() - 2 * kLineEditTextMargin;
    QStyleOptionComboBox option;
    initStyleOption(&option);
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    return fontMetrics().horizontalAdvance(currentText()) <=
           field.width() - 2 * kLineEditTextMargin;
}

void TemplateCombo::showPopup() {
    QAbstractItemView* list = view();
    const int frame = 2 * list->frameWidth();
    const int scrollBar = count() > maxVisibleItems()
                              ? style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list)
                              : 0;
    list->setMinimumWidth(list->sizeHintForColumn(0) + frame + scrollBar);
    QComboBox::showPopup();
}

void TemplateCombo::resizeEvent(QResizeEvent* event) {
    QComboBox::resizeEvent(event);
    ShowTextStart();
}

void TemplateCombo::ShowTextStart() {
    // A chosen text that does not fit would show its end, as typing leaves it: "播放不采样"
    // would read "放不采样".
    if (QLineEdit* edit = lineEdit())
        edit->setCursorPosition(0);
    setToolTip(ShowsWholeText() ? QString() : currentText());
}

// The selection follows typing only as far as an exact item match: text that matches no
// item leaves no selection (index -1), yet the typed text stays. The selection change is
// signalled like one from the list, so what a dialog shows beside the box (the play list
// of a mode, the device of a port) always belongs to the selection that will be read.
void TemplateCombo::TrackTypedText(const QString& text) {
    QLineEdit* edit = lineEdit();
    const int cursor = edit->cursorPosition();
    setCurrentIndex(findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive));
    if (edit->text() != text)
        edit->setText(text);
    edit->setCursorPosition(cursor);
}
